/*
 * Paints a comparison's marks onto a board window's surface inside a paint pass. paintCompareMarks
 * walks the comparison's marks and skips any that are not on the window's current layer or lie
 * outside the repainted area. Pins are drawn as rings, and parts as rectangles around their pins'
 * extent; a moved part also gets an arrow from its older place. Board positions become surface
 * pixels through the window's own mapping, so mirroring and turning follow the view. Every stroke
 * is drawn twice, a wide white pen first and the mark's colour on top, and the coloured stroke is
 * dashed for removed items.
 */
#include "compareoverlay.h"

#include "comparison.h"
#include "mdichild.h"

#include "core/render/viewgeometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace parvix {

namespace {

/// Around a part's pins, and the square of a part without pins, in surface pixels.
constexpr int kPartMargin = 6;
// Half the side of the square drawn for a part with a null box. It is also the slack around a
// moved part's older place in the visibility test.
constexpr int kPartHalf = 9;
constexpr int kPinRadius = 6;
// Length of each arrowhead barb along the shaft; each barb ends half this distance to the side.
constexpr qreal kArrowHead = 9.0;

// Added and removed pins share the part colours; only a pin whose net changed falls through to the
// pin colour.
QColor markColour(const CompareMark& m) {
    switch (m.kind) {
    case CompareMark::Kind::Added:
    case CompareMark::Kind::PinAdded:
        return compareAddedColour();
    case CompareMark::Kind::Removed:
    case CompareMark::Kind::PinRemoved:
        return compareRemovedColour();
    case CompareMark::Kind::Moved:
        return compareMovedColour();
    case CompareMark::Kind::Changed:
        return compareChangedColour();
    case CompareMark::Kind::Pin:
        break;
    }
    return comparePinColour();
}

bool isPin(const CompareMark& m) {
    return m.kind == CompareMark::Kind::Pin || m.kind == CompareMark::Kind::PinAdded ||
           m.kind == CompareMark::Kind::PinRemoved;
}

QPoint toPixel(const TMDIChild& window, PointF p) {
    return {BoardToPixelX(window.Pcb, p), BoardToPixelY(window.Pcb, p)};
}

/// The mark's rectangle on the surface: the part's pins' extent mapped as the window maps the
/// board (mirrored and turned as it is), with a margin.
QRect partRect(const TMDIChild& window, const CompareMark& m) {
    // A QRectF is null only when both width and height are zero, as for a part with one pin. Such
    // a part gets a fixed 18-pixel square centred on its place.
    if (m.box.isNull()) {
        const QPoint at = toPixel(window, m.at);
        return {at.x() - kPartHalf, at.y() - kPartHalf, 2 * kPartHalf, 2 * kPartHalf};
    }
    const QPoint a =
        toPixel(window, {static_cast<float>(m.box.left()), static_cast<float>(m.box.top())});
    const QPoint b =
        toPixel(window, {static_cast<float>(m.box.right()), static_cast<float>(m.box.bottom())});
    // Each corner is mapped on its own and the result is normalized, because a mirrored or turned
    // view can swap the sides. For example, corners mapped to (50,20) and (10,80) give 10..50 by
    // 20..80, and then the 6-pixel margin is added.
    return QRect(a, b).normalized().adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin);
}

void drawArrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    const qreal dx = to.x() - from.x();
    const qreal dy = to.y() - from.y();
    const qreal length = std::hypot(dx, dy);
    // Under one pixel of length there is no usable direction for the head, and zero length would
    // divide by zero, so only the line is drawn.
    if (length < 1.0)
        return;
    const qreal ux = dx / length;
    const qreal uy = dy / length;
    const QPointF back(to.x() - ux * kArrowHead, to.y() - uy * kArrowHead);
    // This is the unit direction turned a quarter and scaled to half the head length. Added to and
    // taken from the point 9 pixels back from the tip, it gives the two barb ends.
    const QPointF side(-uy * kArrowHead / 2, ux * kArrowHead / 2);
    painter.drawLine(to, back + side);
    painter.drawLine(to, back - side);
}

} // namespace

QColor compareAddedColour() {
    return QColor(0x00, 0xc0, 0x30);
}

QColor compareRemovedColour() {
    return QColor(0xe0, 0x10, 0x10);
}

QColor compareMovedColour() {
    return QColor(0x10, 0x80, 0xff);
}

QColor compareChangedColour() {
    return QColor(0xff, 0xb0, 0x00);
}

QColor comparePinColour() {
    return QColor(0xe0, 0x00, 0xe0);
}

void paintCompareMarks(QPainter& painter, TMDIChild& window, QRect area) {
    const Comparison* comparison = window.host().comparison();
    if (!comparison || !comparison->active() || comparison->marks().empty())
        return;
    // A mark shows only when this layer lies within its firstLayer..lastLayer span; parts use
    // their side for both ends.
    const std::int32_t layer = window.Pcb.Layer;
    // Saved so the pen, brush and antialiasing set here do not carry into later painting of the
    // surface.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const CompareMark& m : comparison->marks()) {
        if (layer < m.firstLayer || layer > m.lastLayer)
            continue;
        const QColor colour = markColour(m);
        const bool ghost =
            m.kind == CompareMark::Kind::Removed || m.kind == CompareMark::Kind::PinRemoved;
        if (isPin(m)) {
            const QPoint at = toPixel(window, m.at);
            const QRect r(at.x() - kPinRadius, at.y() - kPinRadius, 2 * kPinRadius, 2 * kPinRadius);
            // The 3-pixel slack covers the outer half of the 4-pixel white pen, so a ring just
            // touching the repainted area is still drawn.
            if (!r.adjusted(-3, -3, 3, 3).intersects(area))
                continue;
            for (const auto& [c, width] :
                 {std::pair{QColor(Qt::white), 4.0}, std::pair{colour, 2.0}}) {
                QPen pen(c, width);
                // Only the coloured stroke is dashed, so the white rim under a removed item's mark
                // stays solid.
                if (ghost && c == colour)
                    pen.setStyle(Qt::DashLine);
                painter.setPen(pen);
                painter.drawEllipse(r);
            }
            continue;
        }
        const QRect r = partRect(window, m);
        QRect reach = r;
        QPoint from;
        const bool moved = m.kind == CompareMark::Kind::Moved;
        // The older place can lie far outside the part's rectangle, so the visibility test covers
        // both.
        if (moved) {
            from = toPixel(window, m.from);
            reach |= QRect(from, from).adjusted(-kPartHalf, -kPartHalf, kPartHalf, kPartHalf);
        }
        if (!reach.adjusted(-3, -3, 3, 3).intersects(area))
            continue;
        // A white rim keeps the mark readable on dark copper and on white paper alike.
        for (const auto& [c, width] : {std::pair{QColor(Qt::white), 4.0}, std::pair{colour, 2.0}}) {
            QPen pen(c, width);
            if (ghost && c == colour)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawRect(r);
            if (moved) {
                // From the older place to the part's edge nearest to it.
                const QPointF centre = r.center();
                // Clamping the older place into the rectangle gives the nearest point of it. When
                // the older place lies inside, that point would be the place itself, so the arrow
                // aims at the centre instead.
                const QPointF to(std::clamp<qreal>(from.x(), r.left(), r.right()),
                                 std::clamp<qreal>(from.y(), r.top(), r.bottom()));
                drawArrow(painter, from, r.contains(from) ? centre : to);
                // A small dot marks the arrow's tail at the older place.
                painter.drawEllipse(QPointF(from), 3.0, 3.0);
            }
        }
    }
    painter.restore();
}

} // namespace parvix
