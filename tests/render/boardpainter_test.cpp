#include "renderfixture.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

constexpr TColor kFrame = 0x008000;
constexpr TColor kEtch = 0x00BF00;
constexpr TColor kPinMark = 0xC0C0C0;
constexpr TColor kPad = 0x0EB1A9;

/// Adds a part with a rectangular outline from (x1, y1) to (x2, y2); returns its index.
Index addPart(Board& b, const std::string& designator, float x1, float y1, float x2, float y2,
              int side = 1) {
    TComPoint c;
    c.Side = side;
    const Index i = b.CompList.add(designator, c);
    TComPoint& part = b.CompList[i];
    b.addLine(part.Outline, line(x1, y1, x2, y1, 0, 0));
    b.addLine(part.Outline, line(x2, y1, x2, y2, 0, 0));
    b.addLine(part.Outline, line(x2, y2, x1, y2, 0, 0));
    b.addLine(part.Outline, line(x1, y2, x1, y1, 0, 0));
    return i;
}

TEST(Redraw, WithoutALoadedFileTheSurfaceStaysBlank) {
    Board b; // no outline: nothing loaded
    Index found = 3;
    DrawOptions o;
    o.FoundPart = &found;
    TPcb pcb;
    ensureGuiApp();
    QImage im = renderLayerImage(b, pcb, QSize(40, 30), o);
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(boundsOf(im, 0xFFFFFF), im.rect());
    EXPECT_EQ(found, -1);

    QPainter painter(&im);
    EXPECT_FALSE(BoardPainter(painter, b, pcb, o).redraw());
}

TEST(Redraw, FrameInColourAndInBlackAndWhite) {
    const Board b = squareBoard();
    const QImage colour = render(b, viewOf(1));
    EXPECT_EQ(colorAt(colour, 50, 50), kFrame);
    EXPECT_EQ(colorAt(colour, 0, 50), kFrame);

    TPcb bw = viewOf(1);
    bw.BlackWhite = 1;
    const QImage mono = render(b, bw);
    EXPECT_EQ(colorAt(mono, 50, 50), 0xFFFFFFu);
    EXPECT_EQ(colorAt(mono, 0, 50), 0x000000u); // left edge
    EXPECT_EQ(colorAt(mono, 50, 0), 0x000000u); // top edge

    // Lowlight darkens the edge (the pen), not the fill (the brush).
    DrawOptions low;
    low.Lowlight = true;
    const QImage dim = render(b, viewOf(1), low);
    EXPECT_EQ(colorAt(dim, 50, 50), kFrame);
    EXPECT_EQ(colorAt(dim, 0, 50), lowlightColor(kFrame));
}

TEST(Redraw, BottomLayerIsMirroredUnlessNoFlip) {
    Board b = squareBoard(4);
    const Index net = b.addNet("N");
    b.addPin(pinAt(net, 20, 80, 1, 4));

    EXPECT_EQ(colorAt(render(b, viewOf(1)), 20, 20), kPinMark);
    EXPECT_EQ(colorAt(render(b, viewOf(2)), 20, 20), kPinMark);
    const QImage bottom = render(b, viewOf(4));
    EXPECT_EQ(colorAt(bottom, 20, 80), kPinMark);
    EXPECT_EQ(colorAt(bottom, 20, 20), kFrame);
    TPcb noFlip = viewOf(4);
    noFlip.NoFlip = 1;
    EXPECT_EQ(colorAt(render(b, noFlip), 20, 20), kPinMark);

    // The plus sign: 3 pixels each way, the far ends left out by the one-pixel pen.
    const QImage top = render(b, viewOf(1));
    EXPECT_EQ(boundsOf(top, kPinMark), QRect(QPoint(17, 17), QPoint(22, 22)));

    // Lowlight: 0xC0C0C0 becomes 0x909090.
    DrawOptions low;
    low.Lowlight = true;
    EXPECT_EQ(colorAt(render(b, viewOf(1), low), 20, 20), 0x909090u);

    // Pins unticked: no marks.
    DrawOptions noPins;
    noPins.ShowPins = false;
    EXPECT_EQ(colorAt(render(b, viewOf(1), noPins), 20, 20), kFrame);
}

TEST(Redraw, LineWidthsFollowTheScaleWithOnePixelAtLeast) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    b.addLine(b.NetList[static_cast<std::size_t>(net)].Lines, line(10, 50, 60, 50, 0, 0));
    b.addLine(b.FreeLines, line(10, 20, 60, 20, 5, 0));

    const QImage im = render(b, viewOf(1));
    // Width 0: one pixel high, from the first point up to, not including, the last.
    EXPECT_EQ(colorAt(im, 10, 50), kEtch);
    EXPECT_EQ(colorAt(im, 59, 50), kEtch);
    EXPECT_EQ(colorAt(im, 60, 50), kFrame);
    EXPECT_EQ(colorAt(im, 30, 49), kFrame);
    EXPECT_EQ(colorAt(im, 30, 51), kFrame);
    // Width 5 at one pixel per unit: five rows about the line, round ends.
    int rows = 0;
    for (int y = 70; y <= 90; ++y)
        rows += colorAt(im, 30, y) == kEtch;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(colorAt(im, 30, 80), kEtch);

    // Another copper layer's etch is not drawn; neither is any etch with "Wires" clear.
    EXPECT_EQ(boundsOf(render(b, viewOf(2)), kEtch), QRect());
    DrawOptions noWires;
    noWires.WiresTicked = false;
    noWires.ShowWires = false;
    EXPECT_EQ(boundsOf(render(b, viewOf(1), noWires), kEtch), QRect());
    // The window's Wires toggle alone hides the nets' etch but not the free lines.
    DrawOptions windowOff;
    windowOff.ShowWires = false;
    const QImage partly = render(b, viewOf(1), windowOff);
    EXPECT_EQ(colorAt(partly, 30, 50), kFrame);
    EXPECT_EQ(colorAt(partly, 30, 80), kEtch);
}

struct ArcCase {
    const char* name;
    bool clockwise;
    int layer;  // 4 is the mirrored bottom layer
    bool south; // the arc from east to north runs through the south of its circle
};

class ArcDirection : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcDirection, RunsTheWayTheBoardSaysOnMirroredAndUnmirroredViews) {
    const ArcCase& c = GetParam();
    Board b = squareBoard(4);
    // Centre (50, 50), radius 20, from the east point (70, 50) to the north point (50, 70).
    b.addLine(b.FreeLines, arc(50, 50, 20, 70, 50, 50, 70, c.clockwise, c.layer - 1));
    const QImage im = render(b, viewOf(c.layer));
    const bool mirrored = c.layer == 4;
    const auto pixel = [&](float x, float y) {
        return QPoint(int(x), mirrored ? int(y) : 100 - int(y));
    };
    const QPoint south = pixel(50, 30);
    const QPoint west = pixel(30, 50);
    const QPoint northEast = pixel(64, 64);
    EXPECT_EQ(colorNear(im, south.x(), south.y(), kEtch), c.south);
    EXPECT_EQ(colorNear(im, west.x(), west.y(), kEtch), c.south);
    EXPECT_EQ(colorNear(im, northEast.x(), northEast.y(), kEtch), !c.south);
}

INSTANTIATE_TEST_SUITE_P(Table, ArcDirection,
                         ::testing::Values(ArcCase{"ClockwiseTop", true, 1, true},
                                           ArcCase{"ClockwiseBottom", true, 4, true},
                                           ArcCase{"CounterClockwiseTop", false, 1, false},
                                           ArcCase{"CounterClockwiseBottom", false, 4, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Redraw, RoundPadsTakeTheirOffsetLeftAndRectangularPadsRight) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    TPinPoint round = pinAt(net, 50, 70, 1, 1);
    round.PadShape = "CIRCLE";
    round.PadWidth = 6;
    round.PadOffsetX = 10;
    b.addPin(round);
    TPinPoint rect = pinAt(net, 50, 30, 1, 1);
    rect.PadShape = "RECTANGLE";
    rect.PadWidth = 6;
    rect.PadHeight = 6;
    rect.PadOffsetX = 10;
    b.addPin(rect);
    TPinPoint other = pinAt(net, 20, 50, 1, 1);
    other.PadShape = "OBLONG";
    other.PadWidth = 6;
    other.PadHeight = 6;
    b.addPin(other);

    DrawOptions o;
    o.ShowPads = true;
    const QImage im = render(b, viewOf(1), o);
    EXPECT_EQ(colorAt(im, 40, 30), kPad); // round: board (40, 70)
    EXPECT_EQ(colorAt(im, 60, 30), kFrame);
    EXPECT_EQ(colorAt(im, 60, 70), kPad); // rectangular: board (60, 30)
    EXPECT_EQ(colorAt(im, 40, 70), kFrame);
    EXPECT_FALSE(colorNear(im, 20, 50, kPad, 3));
    // The round pad's box is 6 pixels: its figure spans 6 columns.
    EXPECT_EQ(boundsOf(im.copy(30, 20, 20, 20), kPad).width(), 6);

    // Pads unticked, or on the bottom layer (not the pins' first layer): none.
    EXPECT_EQ(boundsOf(render(b, viewOf(1)), kPad), QRect());
    EXPECT_EQ(boundsOf(render(b, viewOf(4), o), kPad), QRect());

    // Black and white: pads grey.
    TPcb bw = viewOf(1);
    bw.BlackWhite = 1;
    EXPECT_EQ(colorAt(render(b, bw, o), 40, 30), 0x909090u);
}

TEST(Redraw, RectangularPadAnglesAndPartRotation) {
    struct Case {
        int padAngle;
        int partRotation; // -1: the pin has no part
        bool alongX;
    };
    for (const Case c :
         {Case{-180, -1, true}, Case{-90, -1, false}, Case{0, -1, true}, Case{90, -1, false},
          Case{0, 90, false}, Case{-180, 90, true}, Case{90, 90, true}}) {
        Board b = squareBoard();
        const Index net = b.addNet("N");
        TPinPoint p = pinAt(net, 50, 50, 1, 1);
        p.PadShape = "RECTANGLE";
        p.PadWidth = 20;
        p.PadHeight = 10;
        p.PadAngle = c.padAngle;
        if (c.partRotation >= 0) {
            TComPoint part;
            part.Rotation = c.partRotation;
            p.PartIndex = b.CompList.add("U1", part);
        }
        b.addPin(p);
        DrawOptions o;
        o.ShowPads = true;
        const QImage im = render(b, viewOf(1), o);
        EXPECT_EQ(colorAt(im, 58, 50) == kPad, c.alongX) << c.padAngle << " " << c.partRotation;
        EXPECT_EQ(colorAt(im, 50, 58) == kPad, !c.alongX) << c.padAngle << " " << c.partRotation;
    }
}

TEST(Redraw, ShieldPartsHaveNoPads) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    TPinPoint p = pinAt(net, 50, 50, 1, 1);
    p.PadShape = "CIRCLE";
    p.PadWidth = 20;
    p.PartIndex = b.CompList.add("SH1", TComPoint{});
    b.addPin(p);
    DrawOptions o;
    o.ShowPads = true;
    EXPECT_EQ(boundsOf(render(b, viewOf(1), o), kPad), QRect());
    b.CompList.rename(p.PartIndex, "XSH1");
    EXPECT_NE(boundsOf(render(b, viewOf(1), o), kPad), QRect());
}

TEST(Redraw, ViaCirclesNeedTheLayerNameAndViaMarksTheLayerRange) {
    Board b = squareBoard(2);
    b.LayerCount = 6; // more copper layers than names
    b.PadStackList.add("V", padStack(1, 4, {10, 10}));
    const Index net = b.addNet("N");
    b.addVia(viaAt(net, 50, 50));

    DrawOptions o;
    o.ShowVias = true;
    const QImage l1 = render(b, viewOf(1), o);
    EXPECT_EQ(colorAt(l1, 53, 51), kEtch); // circle, under the mark's diagonals
    EXPECT_EQ(colorAt(l1, 50, 50), 0x000000u);
    const QImage l3 = render(b, viewOf(3), o);
    EXPECT_EQ(boundsOf(l3, kEtch), QRect());
    EXPECT_EQ(colorAt(l3, 50, 50), 0x000000u);
    const QImage l5 = render(b, viewOf(5), o);
    EXPECT_EQ(colorAt(l5, 50, 50), kFrame);
    // Without vias ticked only the circle; without wires not even that.
    EXPECT_EQ(colorAt(render(b, viewOf(1)), 50, 50), kEtch);
    DrawOptions noWires;
    noWires.ShowWires = false;
    EXPECT_EQ(colorAt(render(b, viewOf(1), noWires), 50, 50), kFrame);
}

// A pin or via so far off that its pixel is held at the end of the pixel range is on no view:
// its mark draws nothing, in the redraw and over it (its ends would run past the range and back
// across the picture).
TEST(Redraw, MarksOfFarOffPinsAndViasDrawNothing) {
    Board b = squareBoard(2);
    b.PadStackList.add("V", padStack(1, 2, {}));
    const Index net = b.addNet("N");
    DrawOptions o;
    o.ShowVias = true;
    const QImage plain = render(b, viewOf(1), o);
    for (const float far : {1e12f, -1e12f}) {
        b.addPin(pinAt(net, far, 50, 1, 2));
        b.addPin(pinAt(net, 50, far, 1, 2));
        b.addVia(viaAt(net, far, far));
    }
    TPcb pcb = viewOf(1);
    QImage picture = renderLayerImage(b, pcb, QSize(100, 100), o);
    EXPECT_EQ(picture, plain);
    {
        QPainter painter(&picture);
        BoardPainter p(painter, b, pcb, o);
        for (const TPinPoint& pin : b.PinStore)
            p.DrawPinMark(pin, kStyleEmphasised);
        for (const TViaPoint& via : b.ViaStore)
            p.DrawViaMark(via, kStyleFound);
    }
    EXPECT_EQ(picture, plain);
}

TEST(Redraw, AnArcOfAHugeRadiusThroughTheViewIsDrawnAsItsPiece) {
    // Its circle's box lies two thousand million pixels across: its pixel arithmetic must hold.
    // The top of the circle is at y = 64 (both numbers are exact floats).
    Board b = squareBoard(2);
    const float r = 1e9f;
    b.addLine(b.FreeLines, arc(50, 64 - r, r, 10, 64, 90, 64, true, 0));
    const QImage im = render(b, viewOf(1));
    int etch = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            etch += colorAt(im, x, y) == kEtch;
    EXPECT_TRUE(colorNear(im, 50, 100 - 64, kEtch));
    EXPECT_GT(etch, 40); // the piece crosses the view along one row, and nothing else is drawn
    EXPECT_LT(etch, 200);
}

TEST(Redraw, ThinLinesAndMarksAreThePaintersUpToTheImageEdges) {
    // The full redraw may write thin straight lines and pin and via marks into an image itself;
    // they must be the bytes the painter's one-pixel lines give, clipped at every edge, in every
    // 32-bit format and between the via circles the painter draws.
    ensureGuiApp();
    Board b = squareBoard(2);
    b.PadStackList.add("V", padStack(1, 2, {6, 6}));
    const Index pins = b.addNet("P");
    const Index vias = b.addNet("V");
    const float at[] = {-4, -3, -2, -1, 0, 1, 2, 3, 50, 97, 98, 99, 100, 101, 102, 103, 104};
    for (const float x : at)
        for (const float y : at) {
            b.addPin(pinAt(pins, x, y, 1, 2));
            b.addVia(viaAt(vias, x + 1, y));
        }
    // Straight lines both ways round, up to and across the edges.
    const Index outlineLayer = 2;
    for (const float v : at) {
        b.addLine(b.FreeLines, line(v, v, v + 7, v, 0, outlineLayer));
        b.addLine(b.FreeLines, line(v + 7, v + 3, v, v + 3, 0, outlineLayer));
        b.addLine(b.FreeLines, line(v, v, v, v + 9, 0, outlineLayer));
        b.addLine(b.FreeLines, line(v + 2, v + 9, v + 2, v, 0, outlineLayer));
    }
    b.addLine(b.FreeLines, line(-50, 40, 150, 40, 0, outlineLayer));
    b.addLine(b.FreeLines, line(60, 150, 60, -50, 0, outlineLayer));
    DrawOptions o;
    o.ShowVias = true;

    const auto byThePainter = [&](QImage& im, const TPcb& pcb) {
        QPainter painter(&im);
        BoardPainter p(painter, b, pcb, o);
        p.ClearSurface();
        p.DrawBoardFrame(kStyleBoardFrame);
        p.DrawLayerLines(b.FreeLines, kStyleEtch, -1);
        for (const TNetPoint& net : b.NetList) {
            for (const TPinPoint& pin : b.pinsOf(net))
                p.DrawPinMark(pin, kStylePinMark);
            for (const TViaPoint& via : b.viasOf(net)) {
                p.DrawViaCircle(via, kStyleEtch, pcb.Layer);
                p.DrawViaMark(via, kStyleViaMark);
            }
        }
    };

    for (const int layer : {1, 2})
        for (const int blackWhite : {0, 1})
            for (const bool lowlight : {false, true})
                for (const QImage::Format format :
                     {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                    TPcb pcb = viewOf(layer);
                    pcb.BlackWhite = static_cast<std::uint8_t>(blackWhite);
                    o.Lowlight = lowlight;
                    const QSize size = fitView(pcb, b, QSize(100, 100));
                    // Rows padded beyond the image's width, with guard rows above and below
                    // that nothing may touch, as well as packed rows.
                    const int stride = size.width() * 4 + 20;
                    const int guardRows = 4;
                    std::vector<uchar> padded(
                        static_cast<std::size_t>(stride * (size.height() + 2 * guardRows)), 0xA5);
                    const std::vector<uchar> untouched = padded;
                    QImage direct(padded.data() + stride * guardRows, size.width(), size.height(),
                                  stride, format);
                    {
                        QPainter painter(&direct);
                        BoardPainter(painter, b, pcb, o).redraw();
                    }
                    for (std::size_t k = 0; k < padded.size(); ++k) {
                        const std::size_t row = k / static_cast<std::size_t>(stride);
                        const std::size_t column = k % static_cast<std::size_t>(stride);
                        const bool inImage =
                            row >= static_cast<std::size_t>(guardRows) &&
                            row < static_cast<std::size_t>(guardRows + size.height()) &&
                            column < static_cast<std::size_t>(size.width() * 4);
                        if (!inImage && padded[k] != untouched[k]) {
                            ADD_FAILURE() << "byte outside the image written: row " << row
                                          << " column " << column;
                            break;
                        }
                    }
                    QImage packed(size, format);
                    {
                        QPainter painter(&packed);
                        BoardPainter(painter, b, pcb, o).redraw();
                    }
                    QImage expected(size, format);
                    byThePainter(expected, pcb);
                    const std::string what = "layer " + std::to_string(layer) + " bw " +
                                             std::to_string(blackWhite) + " lowlight " +
                                             std::to_string(lowlight) + " format " +
                                             std::to_string(static_cast<int>(format));
                    EXPECT_EQ(direct, expected) << what;
                    EXPECT_EQ(packed, expected) << what;
                    if (layer == 1 && blackWhite == 0 && !lowlight) {
                        EXPECT_EQ(colorAt(expected, 47, 50), kPinMark);  // the plus's left arm
                        EXPECT_EQ(colorAt(expected, 48, 47), 0x000000u); // the cross's arm
                    }
                }
}

TEST(Redraw, GraphicLayersOfThePanelInTheirColours) {
    Board b = squareBoard(4);
    TLayerInfo silk;
    silk.Color = 0x00FFFF;
    silk.Index = b.LayerList.size();
    const Index silkIndex = b.LayerList.add("SILK-TOP", silk);
    const Index net = b.addNet("N");
    Index& netLines = b.NetList[static_cast<std::size_t>(net)].Lines;
    b.addLine(netLines, line(10, 90, 90, 90, 0, 0));            // ETCH-L1, y row 10
    b.addLine(netLines, line(10, 80, 90, 80, 0, 1));            // ETCH-L2, row 20
    b.addLine(b.FreeLines, line(10, 70, 90, 70, 0, silkIndex)); // silk, row 30

    // Nothing ticked but the outline: the copper etch of layer 1 only.
    QImage im = render(b, viewOf(1));
    EXPECT_EQ(colorAt(im, 50, 10), kEtch);
    EXPECT_EQ(colorAt(im, 50, 20), kFrame);
    EXPECT_EQ(colorAt(im, 50, 30), kFrame);

    b.LayerList[0].Shown = 1;
    b.LayerList[1].Shown = 1;
    b.LayerList[silkIndex].Shown = 1;
    im = render(b, viewOf(1));
    EXPECT_EQ(colorAt(im, 50, 10), kEtch);     // the shown copper layer keeps the etch colour
    EXPECT_EQ(colorAt(im, 50, 20), 0xFF0000u); // another copper layer in its panel colour
    EXPECT_EQ(colorAt(im, 50, 30), 0x00FFFFu);

    // "Wires" clear: no etch of its own, but the ticked layers in their colours.
    DrawOptions noWires;
    noWires.WiresTicked = false;
    noWires.ShowWires = false;
    im = render(b, viewOf(1), noWires);
    EXPECT_EQ(colorAt(im, 50, 10), 0xFF0000u);
    EXPECT_EQ(colorAt(im, 50, 20), 0xFF0000u);
    EXPECT_EQ(colorAt(im, 50, 30), 0x00FFFFu);

    // The panel closed (inactive): none of its layers.
    DrawOptions closed;
    closed.LayerPanelActive = false;
    im = render(b, viewOf(1), closed);
    EXPECT_EQ(colorAt(im, 50, 10), kEtch);
    EXPECT_EQ(colorAt(im, 50, 20), kFrame);
    EXPECT_EQ(colorAt(im, 50, 30), kFrame);

    // One layer drawn over a picture that lacks it.
    b.LayerList[silkIndex].Shown = 0;
    TPcb pcb = viewOf(1);
    QImage over = renderLayerImage(b, pcb, QSize(100, 100), DrawOptions{});
    EXPECT_EQ(colorAt(over, 50, 30), kFrame);
    b.LayerList[silkIndex].Shown = 1;
    {
        QPainter painter(&over);
        BoardPainter(painter, b, pcb, DrawOptions{}).redrawOneLayer(silkIndex);
    }
    EXPECT_EQ(colorAt(over, 50, 30), 0x00FFFFu);
}

TEST(Redraw, RubberBandDrawnTwiceRestoresThePicture) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    b.addPin(pinAt(net, 30, 30, 1, 1));
    TPcb pcb = viewOf(1);
    QImage im = render(b, pcb);
    const QImage before = im.copy();
    fitView(pcb, b, QSize(100, 100));
    QPainter painter(&im);
    {
        BoardPainter bp(painter, b, pcb, DrawOptions{});
        const TLinePoint band = line(10, 30, 90, 30, 0, 0);
        bp.DrawLine(band, kStyleRubberBand);
        EXPECT_NE(im, before);
        bp.DrawLine(band, kStyleRubberBand);
        EXPECT_EQ(im, before);
        // After it, ordinary styles paint in copy mode again.
        bp.DrawPinMark(b.PinStore[0], kStyleHighlighted);
    }
    painter.end();
    EXPECT_EQ(colorAt(im, 30, 70), 0x0000FFu);
}

TEST(Redraw, HeldNetHighlightIsDrawnBeforeTheComponents) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    b.addPin(pinAt(net, 50, 50, 1, 1));
    addPart(b, "U1", 20, 50, 80, 60);
    int calls = 0;
    DrawOptions o;
    o.DrawNet = [&](BoardPainter& bp) {
        ++calls;
        for (const TPinPoint& p : bp.board().pinsOf(bp.board().NetList[0]))
            bp.DrawPinMark(p, kStyleHighlighted);
    };
    QImage im = render(b, viewOf(1), o);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(colorAt(im, 50, 48), kPinMark);

    o.DrawNetDown = true;
    im = render(b, viewOf(1), o);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(colorAt(im, 50, 48), 0x0000FFu);
    EXPECT_EQ(colorAt(im, 50, 50), kPinMark); // the part outline lies on top
}

TEST(Components, DrawnOnlyOnTheViewOfTheirSide) {
    Board b = squareBoard(4);
    addPart(b, "U1", 10, 10, 40, 40, 1);
    addPart(b, "U2", 60, 60, 90, 90, 4);
    const QImage top = render(b, viewOf(1));
    EXPECT_EQ(colorAt(top, 10, 80), kPinMark); // U1's corner (10, 20) -> row 80
    EXPECT_EQ(colorAt(top, 60, 20), kFrame);
    const QImage inner = render(b, viewOf(2));
    EXPECT_EQ(boundsOf(inner, kPinMark), QRect());
    const QImage bottom = render(b, viewOf(4));
    EXPECT_EQ(colorAt(bottom, 60, 70), kPinMark); // U2 mirrored: (60, 70) stays row 70
    EXPECT_EQ(colorAt(bottom, 10, 20), kFrame);
}

TEST(Components, UnfittedPartsAreDottedAndOnePixelWide) {
    for (const char* partNumber : {"DNP-1", "NOTPLACED", "short-2", "123"}) {
        Board b = squareBoard();
        TComPoint c;
        c.PartNumber = partNumber;
        const Index i = b.CompList.add("U1", c);
        b.addLine(b.CompList[i].Outline, line(10, 50, 90, 50, 5, 0));
        const QImage im = render(b, viewOf(1));
        int gaps = 0;
        for (int x = 12; x < 88; ++x)
            gaps += colorAt(im, x, 50) == kFrame;
        const bool dotted = std::string(partNumber) != "123";
        EXPECT_EQ(gaps > 10, dotted) << partNumber;
        EXPECT_EQ(colorAt(im, 50, 48) == kPinMark, !dotted) << partNumber;
    }
}

/// The size the text should get: the largest of 1..19 whose measured width stays below span.
int expectedSize(const QString& text, int span) {
    int fitted = 0;
    for (int s = 1; s <= 19; ++s)
        if (QFontMetrics(componentFont(s, 96)).horizontalAdvance(text) < span)
            fitted = s;
        else
            break;
    return fitted;
}

TEST(Components, TextIsFittedToTheBoxAndCentred) {
    ensureGuiApp();
    Board b = squareBoard();
    b.CompList.add("W", TComPoint{});        // no outline: nothing, not even text
    addPart(b, "U12345678", 10, 40, 90, 60); // 80 wide, 20 high: horizontal
    TPcb pcb = viewOf(1);
    pcb.ShowDesig = 1;
    DrawOptions grey; // "Values" without a value: the designator in grey, apart from the outline
    grey.ValuesTicked = true;
    const QImage im = render(b, pcb, grey);

    const int size = expectedSize("U12345678", 80);
    ASSERT_GT(size, 1);
    ASSERT_LT(size, 19);
    const QFontMetrics fm(componentFont(size, 96));
    const QRect ink = inkBounds(im, im.rect(), {kFrame, kPinMark});
    // The glyphs lie within the measured advance, centred on the box (centre column 50).
    EXPECT_LE(ink.width(), fm.horizontalAdvance("U12345678"));
    EXPECT_GT(ink.width(), fm.horizontalAdvance("U12345678") - fm.height());
    EXPECT_NEAR(ink.center().x(), 50, 2);
    EXPECT_NEAR(ink.center().y(), 50, fm.height() / 2);
    EXPECT_GT(ink.width(), ink.height());

    // Without "Desig" no text.
    pcb.ShowDesig = 0;
    EXPECT_EQ(inkBounds(render(b, pcb, grey), im.rect(), {kFrame, kPinMark}), QRect());
}

TEST(Components, TallBoxesGetUpwardText) {
    ensureGuiApp();
    Board b = squareBoard();
    addPart(b, "U1234", 45, 30, 55, 70); // 10 wide, 40 high
    TPcb pcb = viewOf(1);
    pcb.ShowDesig = 1;
    DrawOptions grey;
    grey.ValuesTicked = true;
    const QImage im = render(b, pcb, grey);
    const int size = expectedSize("U1234", 40);
    ASSERT_GT(size, 1);
    const QFontMetrics fm(componentFont(size, 96));
    const QRect ink = inkBounds(im, im.rect(), {kFrame, kPinMark});
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_LE(ink.height(), fm.horizontalAdvance("U1234"));
    EXPECT_GT(ink.height(), fm.horizontalAdvance("U1234") - fm.height());
    EXPECT_NEAR(ink.center().y(), 50, 2);
}

TEST(Components, ValuesInTheColourOfTheirKind) {
    ensureGuiApp();
    struct Case {
        const char* partName;
        const char* value;
        TColor color;
    };
    for (const Case c : {Case{"CAP", "4.7uF", 0xFF0000}, Case{"IND", "10uH", 0x006000},
                         Case{"RES", "10K", 0x000080}, Case{"RES", "", 0x808080},
                         Case{"DIODE", "1N4148", kPinMark}}) {
        Board b = squareBoard();
        const Index i = addPart(b, "U1", 5, 30, 95, 70);
        b.CompList[i].PartName = c.partName;
        b.CompList[i].Value = c.value;
        TPcb pcb = viewOf(1);
        pcb.ShowDesig = 1;
        DrawOptions o;
        o.ValuesTicked = true;
        const QImage im = render(b, pcb, o);
        EXPECT_NE(boundsOf(im.copy(6, 31, 88, 38), c.color), QRect()) << c.partName << c.value;
    }
}

TEST(Components, NoTextInFlatOrTinyBoxes) {
    ensureGuiApp();
    Board b = squareBoard();
    const Index flat = b.CompList.add("U1", TComPoint{});
    b.addLine(b.CompList[flat].Outline, line(10, 50, 90, 50, 0, 0));
    addPart(b, "U2", 20, 20, 23, 22);
    TPcb pcb = viewOf(1);
    pcb.ShowDesig = 1;
    DrawOptions o;
    o.ValuesTicked = true; // no values: the designators would be grey
    const QImage im = render(b, pcb, o);
    EXPECT_EQ(boundsOf(im, 0x808080), QRect());
    EXPECT_EQ(colorAt(im, 50, 50), kPinMark); // the flat outline itself is drawn
}

TEST(FitFontSize, GrowsWhileNarrowerThanTheSpanAndStepsBack) {
    const auto tenPerSize = [](int s) { return 10 * s; };
    EXPECT_EQ(fitFontSize(55, tenPerSize), 5);
    EXPECT_EQ(fitFontSize(50, tenPerSize), 4); // 50 is not below 50
    EXPECT_EQ(fitFontSize(10, tenPerSize), 0);
    EXPECT_EQ(fitFontSize(100000, tenPerSize), 19);
}

} // namespace
