// libFuzzer target: a board window's tiles against its picture drawn whole. The input makes a
// small board (lines and arcs on copper and graphic layers, pins with pads, vias, parts with
// outlines, coordinates mostly on a grid, now and then any float), a view of it, and a run of
// what a window does: redraws at other layers, rotations and zooms, drawing over the picture
// (pin and via marks, parts, measuring rectangles, net highlights, one-layer redraws), tiles made
// and given back. After every step each tile made must hold the whole picture's pixels.

#include "core/model/board.h"
#include "core/query/nethighlight.h"
#include "core/render/boardpainter.h"
#include "core/render/cullindex.h"
#include "core/render/findnetdraw.h"
#include "core/render/layerimage.h"
#include "core/render/tiles.h"

#include <QGuiApplication>
#include <QPainter>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace parvix;

/// Fonts need an application; one for the whole run, on no screen, taken down at the end so
/// that the font libraries give back what they hold.
void ensureApplication() {
    // Qt requires argc and argv to outlive the application object, hence static storage beside it.
    static int argc = 1;
    static char name[] = "parvix_fuzz_tiles";
    static char* argv[] = {name, nullptr};
    // Built on the first call only; as a function-local static it is destroyed at program exit,
    // after all runs.
    static const std::unique_ptr<QGuiApplication> app = [] {
        // A platform already chosen in the environment is kept; only an unset variable gets the
        // offscreen one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// Mostly grid values: 14 of 16 picks give multiples of 5 from -20 to 120 (e.g. 3 gives 15.0), one
// gives hundredths from -20.00 to 120.00, one any float.
float coordinate(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
        return in.ConsumeFloatingPoint<float>();
    case 1:
        return static_cast<float>(in.ConsumeIntegralInRange(-2000, 12000)) / 100.0f;
    default:
        return 5.0f * static_cast<float>(in.ConsumeIntegralInRange(-4, 24));
    }
}

TLinePoint element(FuzzedDataProvider& in, Index layers) {
    TLinePoint e;
    // One element in four is an arc (Kind 1); the rest are lines.
    e.Kind = in.ConsumeIntegralInRange(0, 3) == 0 ? 1 : 0;
    // Runs from -1 through layers, the layer list's size.
    e.LayerIndex = static_cast<std::int16_t>(in.ConsumeIntegralInRange<int>(-1, layers));
    e.X1 = coordinate(in);
    e.Y1 = coordinate(in);
    e.X2 = coordinate(in);
    e.Y2 = coordinate(in);
    // Widths from 0 to 4 in steps of 0.5.
    e.Width = static_cast<float>(in.ConsumeIntegralInRange(0, 8)) / 2.0f;
    // Arc fields are consumed only for arcs, so a line uses fewer input bytes.
    if (e.Kind == 1) {
        e.CenterX = coordinate(in);
        e.CenterY = coordinate(in);
        e.Radius = static_cast<float>(in.ConsumeIntegralInRange(0, 40));
        e.Clockwise = in.ConsumeBool() ? 1 : 0;
    }
    return e;
}

Board boardOf(FuzzedDataProvider& in) {
    Board b;
    // Copper layers are added first, so their list positions run 0 to LayerCount-1 and the two
    // graphic layers follow.
    b.LayerCount = in.ConsumeIntegralInRange(1, 4);
    for (int n = 1; n <= b.LayerCount; ++n) {
        b.LayerNameList.add("L" + std::to_string(n));
        TLayerInfo info;
        info.CopperLayer = n;
        // Each copper layer gets a distinct colour: n=1 gives 0x0FF000, n=2 0x00FF00, n=3
        // 0x000FF0, n=4 0x0000FF.
        info.Color = 0xFF0000u >> (4 * n);
        // Index is set to the list's size before the add, i.e. the position the layer will take.
        info.Index = b.LayerList.size();
        b.LayerList.add("ETCH-L" + std::to_string(n), info);
    }
    for (const char* name : {"SILK", "OUTLINE"}) {
        TLayerInfo info;
        info.Shown = in.ConsumeBool() ? 1 : 0;
        // Masked to the low 24 bits, the same range the copper colours use.
        info.Color = in.ConsumeIntegral<std::uint32_t>() & 0xFFFFFFu;
        info.Index = b.LayerList.size();
        b.LayerList.add(name, info);
    }
    const Index layers = b.LayerList.size();
    b.BoardMin = {0, 0};
    // The board is always 100 wide with a height from 20 to 160, outlined by its rectangle.
    b.BoardMax = {100, static_cast<float>(in.ConsumeIntegralInRange(20, 160))};
    b.BoardOutline = {{0, 0}, {100, 0}, {100, b.BoardMax.y}, {0, b.BoardMax.y}};
    // The only pad stack, so its index is 0; it spans every copper layer with one size,
    // coordinate()/10, which may be negative or any float.
    b.PadStackList.add("VIA",
                       TPadStackInfo{1, b.LayerCount,
                                     std::vector<float>(static_cast<std::size_t>(b.LayerCount),
                                                        coordinate(in) / 10.0f)});
    // Parts are named counting down, U5 to U1 for five.
    for (int c = in.ConsumeIntegralInRange(0, 5); c > 0; --c) {
        TComPoint part;
        part.Side = in.ConsumeBool() ? 1 : b.LayerCount;
        part.Value = in.PickValueInArray({"", "4.7uF", "10K", "100n"});
        part.PartName = in.PickValueInArray({"CAP", "RES", "IND", ""});
        part.PartNumber = in.PickValueInArray({"PN", "DNP-1"});
        part.Rotation = 90 * in.ConsumeIntegralInRange(0, 3);
        // The returned index locates the part again so its outline lines are added to its own
        // list.
        const Index i = b.CompList.add("U" + std::to_string(c), part);
        for (int k = in.ConsumeIntegralInRange(0, 4); k > 0; --k)
            b.addLine(b.CompList[i].Outline, element(in, layers));
    }
    b.CompList.makeUnsorted();
    // At least one net, so every nets - 1 range below is valid.
    const int nets = in.ConsumeIntegralInRange(1, 4);
    for (int n = 0; n < nets; ++n)
        b.addNet("N" + std::to_string(n));
    for (int k = in.ConsumeIntegralInRange(0, 30); k > 0; --k)
        b.addLine(b.NetList[static_cast<std::size_t>(in.ConsumeIntegralInRange(0, nets - 1))].Lines,
                  element(in, layers));
    for (int k = in.ConsumeIntegralInRange(0, 8); k > 0; --k)
        b.addLine(b.FreeLines, element(in, layers));
    for (int k = in.ConsumeIntegralInRange(0, 20); k > 0; --k) {
        TPinPoint p;
        p.Net = in.ConsumeIntegralInRange(0, nets - 1);
        p.X = coordinate(in);
        p.Y = coordinate(in);
        p.FirstLayer = in.ConsumeIntegralInRange(1, b.LayerCount);
        // Drawn from FirstLayer upward, so FirstLayer never exceeds LastLayer.
        p.LastLayer = in.ConsumeIntegralInRange(p.FirstLayer, b.LayerCount);
        p.PadShape = in.PickValueInArray({"CIRCLE", "RECTANGLE", "OCTAGON"});
        p.PadWidth = static_cast<float>(in.ConsumeIntegralInRange(0, 12));
        p.PadHeight = static_cast<float>(in.ConsumeIntegralInRange(0, 12));
        p.PadOffsetX = static_cast<float>(in.ConsumeIntegralInRange(-3, 3));
        p.PadAngle = in.PickValueInArray({0, 45, 90, -90, -180});
        // With no parts kNone is used; otherwise the pick runs from -1 through the last part.
        p.PartIndex = b.CompList.empty()
                          ? kNone
                          : in.ConsumeIntegralInRange<Index>(-1, b.CompList.size() - 1);
        p.PinName = "P" + std::to_string(k);
        b.addPin(p);
    }
    for (int k = in.ConsumeIntegralInRange(0, 10); k > 0; --k) {
        TViaPoint v;
        v.Net = in.ConsumeIntegralInRange(0, nets - 1);
        v.X = coordinate(in);
        v.Y = coordinate(in);
        // Every via uses the single VIA stack added above.
        v.PadStackIndex = 0;
        b.addVia(v);
    }
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    FuzzedDataProvider in(data, size);
    Board board = boardOf(in);
    // Built once from the board before any step.
    const CullIndex index(board);
    const QSize window(in.ConsumeIntegralInRange(16, 240), in.ConsumeIntegralInRange(16, 240));

    TPcb pcb;
    DrawOptions options;
    QImage whole;
    TiledSurface tiles;
    // Each redraw picks a new view (zoom 1 to 6 in steps of 0.5) and redraws the whole picture and
    // the tiles from the same pcb and options; the tiles are sized from pcb after the picture is
    // drawn.
    const auto redraw = [&] {
        pcb.Layer = in.ConsumeIntegralInRange(1, board.LayerCount);
        pcb.Rotation = 90 * in.ConsumeIntegralInRange(0, 3);
        pcb.Zoom = static_cast<float>(in.ConsumeIntegralInRange(2, 12)) / 2.0f;
        pcb.NoFlip = in.ConsumeBool() ? 1 : 0;
        pcb.BlackWhite = in.ConsumeBool() ? 1 : 0;
        pcb.ShowDesig = in.ConsumeBool() ? 1 : 0;
        options.ShowPads = in.ConsumeBool();
        options.ShowVias = in.ConsumeBool();
        options.ShowWires = in.ConsumeBool();
        options.WiresTicked = in.ConsumeBool();
        options.ValuesTicked = in.ConsumeBool();
        options.Lowlight = in.ConsumeBool();
        options.LayerPanelActive = in.ConsumeBool();
        whole = renderLayerImage(board, pcb, window, options);
        // A failed resize is treated as a finding.
        if (!tiles.resize(QSize(pcb.Width, pcb.Height)))
            std::abort();
        tiles.redraw(board, pcb, options);
    };
    // The same drawing goes onto the whole picture and over the tiles, so the comparison after the
    // step still holds; with no picture only the tiles are drawn and the check is skipped.
    const auto both = [&](const std::function<void(BoardPainter&)>& draw) {
        if (!whole.isNull()) {
            QPainter painter(&whole);
            BoardPainter p(painter, board, pcb, options);
            draw(p);
        }
        tiles.paintOver(pcb, options, draw);
    };
    redraw();
    // Stops early once the input is used up, since the provider then returns range minimums and
    // every further step would repeat the same kind.
    for (int step = in.ConsumeIntegralInRange(1, 12); step > 0 && in.remaining_bytes() > 0;
         --step) {
        const auto pinAt = [&]() -> const TPinPoint* {
            // With no pins, step kind 1 draws nothing.
            if (board.PinStore.empty())
                return nullptr;
            return &board.PinStore[in.ConsumeIntegralInRange<std::size_t>(0, board.PinStore.size() -
                                                                                 1)];
        };
        // Eight kinds: 0 to 6 as cased, 7 falls to the default, trim.
        const int what = in.ConsumeIntegralInRange(0, 7);
        switch (what) {
        case 0:
            redraw();
            break;
        case 1:
            if (const TPinPoint* pin = pinAt()) {
                const int markStyle = in.PickValueInArray({1, 2, 3, 6});
                const int partStyle = in.PickValueInArray({2, 3, 5, 6});
                both([&](BoardPainter& p) {
                    p.DrawPinMark(*pin, markStyle);
                    p.DrawComponent(pin->PartIndex, partStyle);
                });
            }
            break;
        case 2: {
            // Corners may lie outside the picture and in either order.
            const QPoint a(in.ConsumeIntegralInRange(-20, 1500),
                           in.ConsumeIntegralInRange(-20, 1500));
            const QPoint b(in.ConsumeIntegralInRange(-20, 1500),
                           in.ConsumeIntegralInRange(-20, 1500));
            both([&](BoardPainter& p) { p.DrawRectangle(a, b, kStyleRubberBand); });
            break;
        }
        case 3: {
            NetHighlight h;
            h.Nets = {
                in.ConsumeIntegralInRange<Index>(0, static_cast<Index>(board.NetList.size()) - 1)};
            h.LookThrough = in.ConsumeBool();
            h.PadsTicked = in.ConsumeBool();
            h.ViasTicked = in.ConsumeBool();
            both([&](BoardPainter& p) { drawNetHighlight(p, h); });
            break;
        }
        case 4: {
            const Index l = in.ConsumeIntegralInRange<Index>(0, board.LayerList.size() - 1);
            // The layer's visibility changes before the one-layer redraw, so both surfaces redraw
            // it in the new state.
            board.LayerList[l].Shown = in.ConsumeBool() ? 1 : 0;
            both([&](BoardPainter& p) { p.redrawOneLayer(l); });
            break;
        }
        case 5:
            if (!board.ViaStore.empty()) {
                const TViaPoint& via = board.ViaStore[in.ConsumeIntegralInRange<std::size_t>(
                    0, board.ViaStore.size() - 1)];
                both([&](BoardPainter& p) {
                    p.DrawViaMark(via, kStyleEmphasised);
                    // The circle is drawn for the layer currently viewed.
                    p.DrawViaCircle(via, kStyleHighlighted, pcb.Layer);
                });
            }
            break;
        case 6:
            // The cull index is passed only on some calls, so both ways of making tiles are
            // covered.
            tiles.make(QRect(in.ConsumeIntegralInRange(0, 1500), in.ConsumeIntegralInRange(0, 1500),
                             in.ConsumeIntegralInRange(1, 900), in.ConsumeIntegralInRange(1, 400)),
                       in.ConsumeBool() ? &index : nullptr, in.ConsumeIntegralInRange(1, 2));
            break;
        default:
            tiles.trim(
                QRect(in.ConsumeIntegralInRange(0, 1500), in.ConsumeIntegralInRange(0, 1500), 1, 1),
                in.ConsumeIntegralInRange<qint64>(0, 4) * 1024 * 512);
            break;
        }
        // Every tile made holds the whole picture's pixels.
        if (whole.isNull())
            continue;
        // Tile rectangles are clipped to the picture, so edge tiles compare only their part inside
        // it.
        const QRect surface(QPoint(0, 0), whole.size());
        // Visits every tile whose top-left corner lies inside the picture.
        for (int r = 0; r * tiles.tileSize().height() < whole.height(); ++r)
            for (int c = 0; c * tiles.tileSize().width() < whole.width(); ++c) {
                const QRect t = tiles.tileRect(c, r) & surface;
                // Tiles not made are skipped; made ones must equal the picture pixel for pixel.
                if (tiles.made(t) && tiles.image().copy(t) != whole.copy(t)) {
                    std::fprintf(stderr, "tile %d,%d differs after a step of kind %d\n", c, r,
                                 what);
                    // When PARVIX_FUZZ_DUMP is set, its value prefixes the two saved images for
                    // inspection before the abort.
                    if (const QByteArray dump = qgetenv("PARVIX_FUZZ_DUMP"); !dump.isEmpty()) {
                        tiles.image().copy(t).save(QString::fromLocal8Bit(dump) + "-tile.png");
                        whole.copy(t).save(QString::fromLocal8Bit(dump) + "-whole.png");
                    }
                    std::abort();
                }
            }
    }
    return 0;
}
