/*
 * Keeps a board window's overlay state (an optional cross-hair point and an optional pin-mark
 * rectangle) and paints it above the picture. Each setter returns the region to repaint: the old
 * place and the new one together, or an empty region when nothing changed. The caller can then
 * update only those pixels, and paint draws the current state clipped to the area asked for.
 */
#include "overlays.h"

#include <QPainter>
#include <QPen>

namespace parvix {

const QColor Overlays::kColour(255, 0, 255);

namespace {

/// The cross-hair's arms stop short of its centre, which stays visible.
constexpr int kGap = 4;
constexpr int kPenWidth = 1;
constexpr int kMarkPen = 2;

} // namespace

QRegion Overlays::crossHairRegion(QPoint at, QRect shown) {
    // A band 2*kPenWidth+1 pixels high (3 with a pen of 1) runs across the shown width on the
    // point's row, clipped to shown; the next line adds the matching column band.
    QRegion r(QRect(shown.left(), at.y() - kPenWidth, shown.width(), 2 * kPenWidth + 1) & shown);
    r += QRect(at.x() - kPenWidth, shown.top(), 2 * kPenWidth + 1, shown.height()) & shown;
    return r;
}

QRegion Overlays::setCrossHair(std::optional<QPoint> at, QRect shown) {
    // Setting the same point again leaves nothing to repaint.
    if (at == mCrossHair)
        return QRegion();
    QRegion dirty;
    if (mCrossHair)
        dirty += crossHairRegion(*mCrossHair, shown);
    mCrossHair = at;
    if (mCrossHair)
        dirty += crossHairRegion(*mCrossHair, shown);
    return dirty;
}

QRegion Overlays::setPinMark(std::optional<QRect> mark) {
    if (mark == mPinMark)
        return QRegion();
    // The 2-pixel pen reaches past the rectangle, so the dirty area is widened by 3 pixels on each
    // side: a 10x10 mark dirties 16x16.
    const int grow = kMarkPen + 1;
    QRegion dirty;
    if (mPinMark)
        dirty += mPinMark->adjusted(-grow, -grow, grow, grow);
    mPinMark = mark;
    if (mPinMark)
        dirty += mPinMark->adjusted(-grow, -grow, grow, grow);
    return dirty;
}

void Overlays::paint(QPainter& painter, QRect area) const {
    if (empty())
        return;
    painter.save();
    painter.setClipRect(area);
    painter.setBrush(Qt::NoBrush);
    if (mPinMark) {
        // Antialiasing is on for the ellipse only and is switched off again before the
        // cross-hair's lines are drawn.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kColour, kMarkPen));
        painter.drawEllipse(*mPinMark);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (mCrossHair) {
        // Across the whole area painted: the arms run over the whole surface.
        const QPoint c = *mCrossHair;
        const QRect& s = area;
        painter.setPen(QPen(kColour, kPenWidth));
        // Each arm stops kGap pixels from the centre: with the centre at x=100, the left arm ends
        // at 96 and the right arm starts at 104.
        painter.drawLine(QPoint(s.left(), c.y()), QPoint(c.x() - kGap, c.y()));
        painter.drawLine(QPoint(c.x() + kGap, c.y()), QPoint(s.right(), c.y()));
        painter.drawLine(QPoint(c.x(), s.top()), QPoint(c.x(), c.y() - kGap));
        painter.drawLine(QPoint(c.x(), c.y() + kGap), QPoint(c.x(), s.bottom()));
    }
    painter.restore();
}

} // namespace parvix
