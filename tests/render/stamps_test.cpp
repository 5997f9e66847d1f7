// The full redraw's shortcuts must give the painter's own pixels: figures written again from
// what the painter gave the same shape elsewhere, and component texts fitted on a second thread.

#include "renderfixture.h"

#include "core/render/shapestamps.h"
#include "core/render/viewgeometry.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Arc template: radius, start and end angles in degrees, line width and direction. repeatedFigures
// turns each into an arc placed at a grid point.
struct Shape {
    float r, fromDeg, toDeg, width;
    bool clockwise;
};

/// Arcs of many shapes, each at several places over the board and across its edges, with vias
/// and round pads between them.
Board repeatedFigures() {
    Board b = squareBoard(2);
    // Via stack on copper layers 1..2 with round pads of 3.5 on each.
    b.PadStackList.add("V", padStack(1, 2, {3.5f, 3.5f}));
    const Index net = b.addNet("N");
    // Spans from 1 degree (30 to 31) to nearly a full turn (100 to 99.5), in both directions, some
    // with widths, so differing shapes cannot share one stamp.
    std::vector<Shape> shapes = {
        {2.5f, 0, 90, 0, false},      {2.5f, 0, 90, 0, true},      {4.2f, 30, 31, 0, false},
        {4.2f, 31, 30, 0, true},      {6.7f, 200, 10, 0, false},   {1.2f, 45, 225, 0, true},
        {9.3f, 100, 99.5f, 0, false}, {3.3f, 0, 180, 0.6f, false}, {7.1f, 300, 60, 0.35f, true},
    };
    const float toRadians = 3.14159265f / 180;
    // Small closed ones over the whole board: where the end meets the start depends on rounding.
    for (int k = 0; k < 3000; ++k) {
        // fmod keeps centres in 2..98. The radius runs from 1.5 to 3.7 (k % 23 reaches at most
        // 22), and the angle steps by 37 degrees.
        const float x = 2 + std::fmod(static_cast<float>(k) * 7.31f, 96.0f);
        const float y = 2 + std::fmod(static_cast<float>(k) * 3.77f, 96.0f);
        const float r = 1.5f + static_cast<float>(k % 23) * 0.1f;
        const float a = static_cast<float>(k * 37 % 360) * toRadians;
        // Start equals end, so the arc is closed. It is drawn on LayerList index 2, which on a
        // 2-layer board is the outline layer.
        b.addLine(b.FreeLines, arc(x, y, r, x + r * std::cos(a), y + r * std::sin(a),
                                   x + r * std::cos(a), y + r * std::sin(a), k % 2 == 0, 2));
    }
    std::size_t next = 0;
    // 16 × 19 = 304 arcs. x runs from −6.3 to 103.2 and y from −5.1 to 104.7, so some cross the
    // board's edges.
    for (int column = 0; column < 16; ++column)
        for (int row = 0; row < 19; ++row) {
            const float x = -6.3f + 7.3f * static_cast<float>(column);
            const float y = -5.1f + 6.1f * static_cast<float>(row);
            const Shape& s = shapes[next++ % shapes.size()];
            const float a = s.fromDeg * toRadians;
            const float c = s.toDeg * toRadians;
            TLinePoint e = arc(x, y, s.r, x + s.r * std::cos(a), y + s.r * std::sin(a),
                               x + s.r * std::cos(c), y + s.r * std::sin(c), s.clockwise, 2);
            e.Width = s.width;
            b.addLine(b.FreeLines, e);
            // next has already been incremented, so a via comes after every third arc and a pin
            // after every fourth.
            if (next % 3 == 0)
                b.addVia(viaAt(net, x + 5, y + 4));
            if (next % 4 == 0) {
                TPinPoint pin = pinAt(net, x + 2, y - 4, 1, 2);
                pin.PadShape = "CIRCLE";
                pin.PadWidth = 2.7f;
                b.addPin(pin);
            }
        }
    return b;
}

/// The full redraw of the view in a window of `window` pixels.
QImage redrawn(const Board& b, TPcb& pcb, const DrawOptions& o, QSize window) {
    // pcb is taken by reference, so the caller reuses the view fitted here when drawing the
    // expected image.
    QImage image(fitView(pcb, b, window), QImage::Format_RGB32);
    QPainter painter(&image);
    BoardPainter(painter, b, pcb, o).redraw();
    return image;
}

/// The clear surface and the board frame, then `draw`'s figures one by one outside the full
/// redraw: all through the painter.
QImage drawnOneByOne(QSize size, const Board& b, const TPcb& pcb, const DrawOptions& o,
                     const std::function<void(BoardPainter&)>& draw) {
    // The image is left unfilled, because ClearSurface paints it as the full redraw does.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    BoardPainter p(painter, b, pcb, o);
    p.ClearSurface();
    p.DrawBoardFrame(kStyleBoardFrame);
    draw(p);
    return image;
}

} // namespace

TEST(Stamps, RepeatedArcsAndRoundFiguresAreThePaintersWhereverTheyLie) {
    ensureGuiApp();
    const Board b = repeatedFigures();
    DrawOptions o;
    o.ShowPads = true;
    for (const int layer : {1, 2})
        for (const int zoom : {100, 250, 600})
            for (const bool lowlight : {false, true}) {
                // 2 layers × 3 zooms × 2 lowlight settings gives 12 comparisons.
                o.Lowlight = lowlight; // pen and brush of a via then differ
                TPcb pcb = viewOf(layer);
                pcb.Zoom = static_cast<float>(zoom) / 100.0f;
                const QImage full = redrawn(b, pcb, o, QSize(100, 100));
                const QImage expected = drawnOneByOne(full.size(), b, pcb, o, [&](BoardPainter& p) {
                    p.DrawLayerLines(b.FreeLines, kStyleEtch, -1);
                    for (const TPinPoint& pin : b.pinsOf(b.NetList[0])) {
                        // Pads only for pins whose first layer is the shown one; pin marks for
                        // every pin.
                        if (pin.FirstLayer == layer)
                            p.DrawPad(pin, kStylePad);
                        p.DrawPinMark(pin, kStylePinMark);
                    }
                    for (const TViaPoint& via : b.viasOf(b.NetList[0]))
                        p.DrawViaCircle(via, kStyleEtch, layer);
                });
                EXPECT_EQ(full, expected)
                    << "layer " << layer << " zoom " << zoom << " lowlight " << lowlight;
            }
}

TEST(Stamps, AShapeIsKeptOnceAndWrittenOnlyWhereItFitsWhole) {
    ensureGuiApp();
    ShapeStamps stamps;
    ShapeStamps::Key key;
    // A 5 by 4 figure with a 1-pixel pen. drawRect with width − 1 and height − 1 covers exactly
    // that box, so written at (3, 3) it spans x 3..7 and y 3..6.
    key.Kind = 9;
    key.PenWidth = 1;
    key.Width = 5;
    key.Height = 4;
    int drawn = 0;
    const auto draw = [&](QPainter& painter, QPoint at, QColor pen, QColor brush) {
        ++drawn;
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawRect(at.x(), at.y(), key.Width - 1, key.Height - 1);
    };
    // A 20 by 10 buffer, row-major with a stride of 20, as the at lambda reads it.
    std::vector<QRgb> pixels(20 * 10, 0);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 20 + x)]; };
    const QRgb pen = 0xFF112233u;
    const QRgb brush = 0xFF445566u;
    ASSERT_TRUE(stamps.write(key, 2, QPoint(3, 3), draw, pixels.data(), 20, 20, 10, pen, brush));
    ASSERT_TRUE(stamps.write(key, 2, QPoint(12, 3), draw, pixels.data(), 20, 20, 10, pen, brush));
    // The second write reuses the kept figure, so draw runs once while two copies are written.
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(stamps.made(), 1u);
    EXPECT_EQ(stamps.written(), 2u);
    EXPECT_EQ(at(3, 3), pen);   // corner
    EXPECT_EQ(at(7, 6), pen);   // opposite corner
    EXPECT_EQ(at(5, 5), brush); // inside
    EXPECT_EQ(at(8, 3), 0u);    // just outside
    EXPECT_EQ(at(12, 3), pen);
    EXPECT_EQ(at(14, 4), brush);
    // Too near an edge (the margin included): the caller draws it.
    const std::vector<QRgb> before = pixels;
    EXPECT_FALSE(stamps.write(key, 2, QPoint(1, 3), draw, pixels.data(), 20, 20, 10, pen, brush));
    EXPECT_FALSE(stamps.write(key, 2, QPoint(14, 3), draw, pixels.data(), 20, 20, 10, pen, brush));
    EXPECT_FALSE(stamps.write(key, 2, QPoint(8, 4), draw, pixels.data(), 20, 20, 10, pen, brush));
    EXPECT_EQ(pixels, before);

    // A figure reaching beyond its margin is never kept.
    ShapeStamps wide;
    const auto spill = [&](QPainter& painter, QPoint p, QColor c, QColor) {
        painter.fillRect(QRect(p.x() - 3, p.y(), 3, 1), c);
    };
    // The spill lambda paints three pixels left of its point, outside the figure's box. Such a
    // figure is refused on its first write and leaves the buffer untouched.
    EXPECT_FALSE(wide.write(key, 2, QPoint(8, 3), spill, pixels.data(), 20, 20, 10, pen, brush));
    EXPECT_EQ(pixels, before);
}

TEST(ComponentTexts, FittedAheadAsEachIsFittedWhenDrawn) {
    // Enough parts for the fitting to run beside the drawing; boxes wide, tall, tiny and flat,
    // designators and values of every length, on both sides.
    ensureGuiApp();
    Board b = squareBoard(2);
    for (int k = 0; k < 1500; ++k) {
        TComPoint c;
        // Every fifth part goes to side 2; every third part has an empty value, and the others
        // have 1 to 9 W's followed by "k".
        c.Side = k % 5 == 0 ? 2 : 1;
        c.Value = k % 3 == 0 ? "" : std::string(static_cast<std::size_t>(1 + k % 9), 'W') + "k";
        // 7919 shares no factor with 100000, so the 1500 designators are distinct.
        const Index i = b.CompList.add("U" + std::to_string(k * 7919 % 100000), c);
        const float x = static_cast<float>(k % 37) * 2.6f;
        const float y = static_cast<float>(k % 41) * 2.4f;
        // Widths run from 1 to 23 and heights from 0.5 to 27.7 board units, giving wide, tall,
        // tiny and flat boxes.
        const float w = 1.0f + static_cast<float>(k % 23);
        const float h = 0.5f + static_cast<float>(k % 17) * 1.7f;
        TComPoint& part = b.CompList[i];
        b.addLine(part.Outline, line(x, y, x + w, y, 0, 0));
        b.addLine(part.Outline, line(x + w, y, x + w, y + h, 0, 0));
        if (k % 2 == 0)
            b.addLine(part.Outline,
                      arc(x, y + h, w / 2, x + w / 2, y + h, x - w / 2, y + h, false, 0));
    }
    for (const bool values : {false, true})
        for (const int layer : {1, 2}) {
            TPcb pcb = viewOf(layer);
            pcb.ShowDesig = 1;
            pcb.Zoom = 2.5f;
            DrawOptions o;
            o.ValuesTicked = values;
            const QImage full = redrawn(b, pcb, o, QSize(400, 300));
            const QImage expected = drawnOneByOne(full.size(), b, pcb, o, [&](BoardPainter& p) {
                for (const Index i : b.CompList.order())
                    p.DrawComponent(i, kStyleComponent);
            });
            EXPECT_EQ(full, expected) << "values " << values << " layer " << layer;

            // The sizes themselves, against the fit of each text on its own.
            const std::vector<Index> order = b.CompList.order();
            // fitComponentTexts writes one size per entry of order. −1 marks a part not on the
            // shown side.
            std::vector<std::int8_t> sizes(order.size());
            fitComponentTexts(b, pcb, values, 96, order.data(), order.size(), sizes.data());
            int drawnText = 0;
            for (std::size_t k = 0; k < order.size(); ++k) {
                const TComPoint& c = b.CompList[order[k]];
                // Side 1 parts belong to layer 1 and the others to layer 2.
                if ((c.Side == 1) != (layer == 1)) {
                    EXPECT_EQ(sizes[k], -1);
                    continue;
                }
                const QString text = componentText(b, order[k], values);
                const PixelMap map(pcb);
                // Pixel bounding box of the outline. An arc contributes its whole circle's box,
                // from centre − radius to centre + radius.
                QPoint lo(1 << 30, 1 << 30);
                QPoint hi(-(1 << 30), -(1 << 30));
                for (const TLinePoint& e : b.lines(c.Outline)) {
                    const bool isArc = e.Kind == 1;
                    for (const QPoint p :
                         {isArc ? map(e.CenterX - e.Radius, e.CenterY - e.Radius) : map(e.X1, e.Y1),
                          isArc ? map(e.CenterX + e.Radius, e.CenterY + e.Radius)
                                : map(e.X2, e.Y2)}) {
                        lo = QPoint(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()));
                        hi = QPoint(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()));
                    }
                }
                // The larger pixel extent is the room a text may take.
                const int span = std::max(hi.x() - lo.x(), hi.y() - lo.y());
                const int expectedSize = fitFontSize(span, [&](int s) {
                    return QFontMetrics(componentFont(s, 96)).horizontalAdvance(text);
                });
                EXPECT_EQ(sizes[k], expectedSize) << text.toStdString();
                // Sizes above 1 count as drawn texts; more than 100 of them keep the comparison
                // from passing on empty output.
                drawnText += expectedSize > 1;
            }
            EXPECT_GT(drawnText, 100);
        }

    // Kept widths belong to their resolution: a printer's fit is not the window's.
    TPcb pcb = viewOf(1);
    pcb.Zoom = 2.5f;
    fitView(pcb, b, QSize(400, 300));
    const std::vector<Index> order = b.CompList.order();
    // 300 dpi sits between two 96 dpi runs. If widths kept at 300 were used at 96, the cached
    // sizes would differ from the freshly computed ones after forgetComponentTextWidths.
    for (const int dpi : {96, 300, 96}) {
        std::vector<std::int8_t> sizes(order.size());
        fitComponentTexts(b, pcb, false, dpi, order.data(), order.size(), sizes.data());
        std::vector<std::int8_t> fresh(order.size());
        forgetComponentTextWidths();
        fitComponentTexts(b, pcb, false, dpi, order.data(), order.size(), fresh.data());
        EXPECT_EQ(sizes, fresh) << dpi;
    }
}
