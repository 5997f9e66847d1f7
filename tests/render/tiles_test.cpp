// A board window's picture made of tiles must hold, wherever a tile is made, the very pixels of
// the picture drawn whole: after the redraw, and after everything drawn over it since.

#include "renderfixture.h"
#include "support/testsupport.h"

#include "core/query/find.h"
#include "core/query/nethighlight.h"
#include "core/render/cullindex.h"
#include "core/render/findnetdraw.h"
#include "core/render/tiles.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace parvix {
namespace {

/// A generated four-layer board with its bill of materials, a graphic layer ticked.
const Board& generatedBoard() {
    static const std::unique_ptr<Board> board = [] {
        auto b = std::make_unique<Board>();
        const QString error = test::loadGeneratedLayout(*b, 8, 60, 240, 120, 4000, true);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return b;
    }();
    return *board;
}

/// The board window as it was before tiles: one image of the whole picture, drawn whole, and
/// drawn over directly.
struct WholePicture {
    QImage image;
    TPcb pcb;

    void redraw(const Board& b, QSize window, const DrawOptions& o) {
        image = renderLayerImage(b, pcb, window, o);
    }
    void paintOver(const Board& b, const DrawOptions& o,
                   const std::function<void(BoardPainter&)>& draw) {
        QPainter painter(&image);
        BoardPainter p(painter, b, pcb, o);
        draw(p);
    }
};

/// The first pixel where two pictures differ, for the failure message.
std::string firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "none";
}

struct View {
    const char* name;
    int layer;
    int rotation;
    int zoom; ///< percent
    bool noFlip = false;
    bool blackWhite = false;
    bool desig = true;
    bool values = false;
    bool lowlight = false;
    bool graphicLayers = false;
    bool drawNet = false;
};

void PrintTo(const View& v, std::ostream* os) {
    *os << v.name;
}

class TilesMatchTheWholePicture : public ::testing::TestWithParam<View> {};

TEST_P(TilesMatchTheWholePicture, AfterTheRedraw) {
    test::ensureGuiApp();
    const View& v = GetParam();
    Board board = generatedBoard(); // a copy: the ticks are the test's own
    for (TLayerInfo& info : board.LayerList.values())
        info.Shown = v.graphicLayers && info.CopperLayer == 0 ? 1 : 0;
    const CullIndex index(board);

    TPcb pcb;
    pcb.Layer = v.layer;
    pcb.Rotation = v.rotation;
    pcb.Zoom = static_cast<float>(v.zoom) / 100.0f;
    pcb.NoFlip = v.noFlip ? 1 : 0;
    pcb.BlackWhite = v.blackWhite ? 1 : 0;
    pcb.ShowDesig = v.desig ? 1 : 0;
    DrawOptions options;
    options.ShowPads = true;
    options.ShowVias = true;
    options.ValuesTicked = v.values;
    options.Lowlight = v.lowlight;
    NetHighlight h;
    h.Nets = {1, 3};
    h.PadsTicked = true;
    h.ViasTicked = true;
    h.LookThrough = true;
    int netDraws = 0;
    if (v.drawNet) {
        options.DrawNetDown = true;
        options.DrawNet = [&](BoardPainter& p) {
            ++netDraws;
            drawNetHighlight(p, h);
        };
    }

    const QSize window(420, 300);
    WholePicture whole{QImage(), pcb};
    whole.redraw(board, window, options);
    ASSERT_FALSE(whole.image.isNull());
    netDraws = 0;

    TiledSurface tiles;
    fitView(pcb, board, window);
    ASSERT_TRUE(tiles.resize(QSize(pcb.Width, pcb.Height)));
    ASSERT_TRUE(tiles.redraw(board, pcb, options));
    EXPECT_EQ(netDraws, v.drawNet ? 1 : 0) << "the held net is drawn once, at the redraw";
    const QImage composed = tiles.composed(&index);
    EXPECT_EQ(netDraws, v.drawNet ? 1 : 0) << "tiles draw what it drew, without calling it";
    EXPECT_EQ(composed, whole.image) << firstDifference(composed, whole.image);
    // Without the index every tile walks the whole board, clipped: the same picture.
    TiledSurface walked;
    ASSERT_TRUE(walked.resize(QSize(pcb.Width, pcb.Height)));
    walked.redraw(board, pcb, options);
    EXPECT_EQ(walked.composed(nullptr), whole.image);
    // The reference drawing of the surface itself.
    EXPECT_EQ(tiles.fullPicture(qint64{1} << 30), whole.image);
}

INSTANTIATE_TEST_SUITE_P(
    Views, TilesMatchTheWholePicture,
    ::testing::Values(
        View{"TopAt100", 1, 0, 100}, View{"BottomMirroredAt250", 4, 0, 250},
        View{"BottomUnflippedAt600", 4, 90, 600, true}, View{"Turned90At600", 1, 90, 600},
        View{"Turned180BlackWhite", 4, 180, 250, false, true},
        View{"Turned270ValuesLowlight", 1, 270, 600, false, false, true, true, true},
        View{"InnerLayerGraphics", 2, 0, 600, false, false, false, false, false, true},
        View{"DrawNetHeldAt600", 1, 0, 600, false, false, true, false, false, true, true},
        View{"DrawNetHeldBottom", 4, 270, 250, false, true, true, true, false, false, true}),
    [](const ::testing::TestParamInfo<View>& p) { return std::string(p.param.name); });

// On a screen of two device pixels per surface pixel the tiles are drawn at the device's
// resolution; they must still be the picture drawn whole at that resolution.
TEST(TiledSurface, AtTwoDevicePixelsPerSurfacePixelTilesMatchTheWholePicture) {
    test::ensureGuiApp();
    const Board& board = generatedBoard();
    const CullIndex index(board);
    for (const int layer : {1, 4}) {
        TPcb pcb;
        pcb.Layer = layer;
        pcb.Rotation = layer == 1 ? 0 : 90;
        pcb.Zoom = 4.0f;
        pcb.ShowDesig = 1;
        DrawOptions options;
        options.ShowPads = true;
        options.ShowVias = true;
        options.ValuesTicked = layer == 4;
        NetHighlight h;
        h.Nets = {2};
        h.PadsTicked = true;
        options.DrawNetDown = layer == 4;
        options.DrawNet = [&](BoardPainter& p) { drawNetHighlight(p, h); };
        const QSize size = fitView(pcb, board, QSize(260, 200));

        QImage whole(size * 2, QImage::Format_RGB32);
        whole.setDevicePixelRatio(2);
        const auto over = [&](BoardPainter& p) {
            p.DrawPinMark(board.PinStore[7], kStyleEmphasised);
            p.DrawComponent(3, kStyleHover);
            p.DrawRectangle(QPoint(40, 30), QPoint(700, 500), kStyleRubberBand);
        };
        {
            QPainter painter(&whole);
            BoardPainter p(painter, board, pcb, options);
            p.redraw();
            over(p);
        }
        TiledSurface tiles;
        // On a plain screen first: drawn over, then moved to the sharper one.
        ASSERT_TRUE(tiles.resize(size, 1));
        tiles.redraw(board, pcb, options);
        tiles.make(QRect(0, 0, 300, 200), &index);
        tiles.paintOver(pcb, options, over);
        ASSERT_TRUE(tiles.resize(size, 2));
        EXPECT_EQ(tiles.tileCount(), 0u);
        tiles.make(QRect(0, 0, 300, 200), &index);
        const QImage composed = tiles.composed(&index);
        EXPECT_EQ(composed.size(), size * 2);
        EXPECT_EQ(composed, whole) << "layer " << layer << ": " << firstDifference(composed, whole);
    }
}

// The pointer going to and fro between two pins for a long time draws their marks and parts
// again and again; the list of what was drawn keeps what still shows, not every stroke, and the
// tiles made later still get the picture.
TEST(TiledSurface, MarksDrawnAgainAndAgainDoNotGrowTheReplayList) {
    test::ensureGuiApp();
    const Board& board = generatedBoard();
    const CullIndex index(board);
    TPcb pcb;
    pcb.ShowDesig = 1;
    const DrawOptions options;
    WholePicture whole{QImage(), pcb};
    whole.redraw(board, QSize(300, 220), options);
    pcb = whole.pcb;
    TiledSurface tiles;
    ASSERT_TRUE(tiles.resize(QSize(pcb.Width, pcb.Height)));
    tiles.redraw(board, pcb, options);
    tiles.make(QRect(0, 0, 50, 50), &index);
    const TPinPoint& a = board.PinStore[3];
    const TPinPoint& b = board.PinStore[40];
    for (int k = 0; k < 6000; ++k) {
        const TPinPoint& from = k % 2 ? a : b;
        const TPinPoint& to = k % 2 ? b : a;
        const auto move = [&](BoardPainter& p) {
            p.DrawPinMark(from, kStylePinMark);
            p.DrawPinMark(to, kStyleHover);
            p.DrawPad(to, kStyleHighlighted);
        };
        tiles.paintOver(pcb, options, move);
        whole.paintOver(board, options, move);
    }
    EXPECT_LT(tiles.replayList().Ops.size(), 9000u); // of 18,000 drawn
    EXPECT_EQ(tiles.composed(&index), whole.image);
}

// A random run of what a board window draws over its picture and how it is used: markers and
// highlights under the pointer, picks, measuring rectangles, finds, net highlights, one-layer
// redraws, redraws at other zooms and layers, and tiles made, dropped and made again as the view
// scrolls. After every step each tile made holds the whole picture's pixels.
TEST(TiledSurface, RandomRunsOfDrawingMatchTheWholePicture) {
    test::ensureGuiApp();
    Board board = generatedBoard();
    const CullIndex index(board);
    const QSize window(300, 220);
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        TPcb pcb;
        DrawOptions options;
        WholePicture whole;
        TiledSurface tiles;
        const auto redraw = [&] {
            pcb.Layer = 1 + pick(4);
            pcb.Rotation = 90 * pick(4);
            pcb.Zoom = static_cast<float>(1 + pick(11)) / 2.0f;
            pcb.ShowDesig = pick(2) ? 1 : 0;
            options.ValuesTicked = pick(2) != 0;
            options.ShowPads = pick(2) != 0;
            whole.pcb = pcb;
            whole.redraw(board, window, options);
            fitView(pcb, board, window);
            ASSERT_TRUE(tiles.resize(QSize(pcb.Width, pcb.Height)));
            tiles.redraw(board, pcb, options);
        };
        const auto both = [&](const std::function<void(BoardPainter&)>& draw) {
            whole.paintOver(board, options, draw);
            tiles.paintOver(pcb, options, draw);
        };
        ASSERT_NO_FATAL_FAILURE(redraw());
        for (int step = 0; step < 60; ++step) {
            const auto pinIndex = [&] {
                return static_cast<std::size_t>(pick(static_cast<int>(board.PinStore.size())));
            };
            switch (pick(10)) {
            case 0:
                ASSERT_NO_FATAL_FAILURE(redraw());
                break;
            case 1: { // the pointer over a pin: its mark and its part emphasised, then normal
                const TPinPoint& pin = board.PinStore[pinIndex()];
                both([&](BoardPainter& p) {
                    p.DrawPinMark(pin, kStyleHover);
                    p.DrawComponent(pin.PartIndex, kStyleHover);
                });
                both([&](BoardPainter& p) { p.DrawPinMark(pin, kStylePinMark); });
                break;
            }
            case 2: { // a measuring rectangle, drawn and drawn again to remove it
                const QPoint a(pick(pcb.Width + 40) - 20, pick(pcb.Height + 40) - 20);
                const QPoint b(pick(pcb.Width + 40) - 20, pick(pcb.Height + 40) - 20);
                both([&](BoardPainter& p) { p.DrawRectangle(a, b, kStyleRubberBand); });
                if (pick(2))
                    both([&](BoardPainter& p) { p.DrawRectangle(a, b, kStyleRubberBand); });
                break;
            }
            case 3: { // a find
                const TPinPoint& pin = board.PinStore[pinIndex()];
                const FindResult found = findByName(board, pin.PinName);
                both([&](BoardPainter& p) { drawFindResult(p, found, kNone, kNone); });
                break;
            }
            case 4: { // Draw Net
                NetHighlight h;
                h.Nets = {static_cast<Index>(pick(static_cast<int>(board.NetList.size())))};
                h.LookThrough = pick(2) != 0;
                h.PadsTicked = true;
                h.ViasTicked = pick(2) != 0;
                both([&](BoardPainter& p) { drawNetHighlight(p, h); });
                break;
            }
            case 5: { // a graphic layer ticked and drawn on top
                auto& layers = board.LayerList.values();
                const Index l = static_cast<Index>(pick(static_cast<int>(layers.size())));
                layers[static_cast<std::size_t>(l)].Shown = 1;
                both([&](BoardPainter& p) { p.redrawOneLayer(l); });
                break;
            }
            case 6: // a part of the picture made, as a scroll shows it
            case 7: {
                const QRect area(pick(std::max(1, pcb.Width)), pick(std::max(1, pcb.Height)),
                                 1 + pick(400), 1 + pick(300));
                tiles.make(area, &index, 1 + pick(2));
                break;
            }
            case 8: // tiles given back, as when the view moves far
                tiles.trim(QRect(pick(std::max(1, pcb.Width)), 0, 10, 10),
                           pick(3) * qint64{512} * 1024);
                break;
            default: { // a pick: the part of a pin marked
                const TPinPoint& pin = board.PinStore[pinIndex()];
                both([&](BoardPainter& p) {
                    p.DrawPinMark(pin, kStyleEmphasised);
                    p.DrawComponent(pin.PartIndex, kStyleFound);
                });
                break;
            }
            }
            // Every tile made holds the whole picture's pixels.
            const QImage& made = tiles.image();
            for (int r = 0; r * tiles.tileSize().height() < pcb.Height; ++r)
                for (int c = 0; c * tiles.tileSize().width() < pcb.Width; ++c) {
                    const QRect t = tiles.tileRect(c, r) & QRect(0, 0, pcb.Width, pcb.Height);
                    if (!tiles.made(t))
                        continue;
                    ASSERT_EQ(made.copy(t), whole.image.copy(t))
                        << "seed " << seed << ", step " << step << ", tile " << c << "," << r;
                }
        }
        // And the whole of it, made of tiles.
        const QImage composed = tiles.composed(&index);
        ASSERT_EQ(composed, whole.image)
            << "seed " << seed << ": " << firstDifference(composed, whole.image);
    }
}

} // namespace
} // namespace parvix
