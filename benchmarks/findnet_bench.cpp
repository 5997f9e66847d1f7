// "Draw Net" and "Find Pin/Part" on the big board of bigboard.h (20 copper layers, 30,000 parts,
// 120,000 pins, 60,000 vias, 1,500,000 etch elements) with one more net of 1,000 etch elements,
// 40 pins and 20 vias. Draw Net is timed on one window's picture, as drawn over it after the
// erase step's redraw (which render_bench times): the net's etch on the window's layer, its pins
// and vias, at 100 % and 600 % in a 1600 x 1000 window, with and without look-through (every
// etch layer ticked). Find is timed through the pin index the viewer keeps and, for reference,
// by the walk over every pin.

#include "bigboard.h"
#include "drawbench.h"

#include "core/query/find.h"
#include "core/query/nethighlight.h"
#include "core/render/boardpainter.h"
#include "core/render/findnetdraw.h"
#include "core/render/viewgeometry.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

/// How the big net's etch is spread: on the layer the window shows (the worst case), or evenly
/// over all layers.
enum Spread { kOnShownLayer = 0, kOverAllLayers = 1 };

parvix::Board& bigBoard() {
    static parvix::Board board = [] {
        parvix::Board b = parvix::bench::makeBigBoard();
        const parvix::Index net = b.addNet("BIGNET");
        std::mt19937 rng(11);
        const float width = b.BoardMax.x * 0.9f;
        const float height = b.BoardMax.y * 0.9f;
        const auto uniform = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng);
        };
        for (int i = 0; i < 1000; ++i) {
            parvix::TLinePoint e;
            e.X1 = uniform(0, width);
            e.Y1 = uniform(0, height);
            e.Width = 12;
            e.LayerIndex = 0; // layer 1's etch
            if (i % 10 == 0) {
                const float r = uniform(10, 60);
                e.Kind = 1;
                e.CenterX = e.X1;
                e.CenterY = e.Y1;
                e.Radius = r;
                e.X1 += r;
                e.X2 = e.CenterX;
                e.Y2 = e.CenterY + r;
            } else {
                const bool horizontal = i % 2 == 0;
                e.X2 = horizontal ? e.X1 + uniform(-300, 300) : e.X1;
                e.Y2 = horizontal ? e.Y1 : e.Y1 + uniform(-300, 300);
            }
            b.addLine(b.NetList[static_cast<std::size_t>(net)].Lines, e);
        }
        for (int i = 0; i < 40; ++i) {
            parvix::TPinPoint pin = b.PinStore[static_cast<std::size_t>(i * 997)];
            pin.Net = net;
            pin.PinName += "B";
            b.addPin(pin);
        }
        for (int i = 0; i < 20; ++i)
            b.addVia(parvix::TViaPoint{net, uniform(0, width), uniform(0, height), parvix::kNone,
                                       i % 4});
        return b;
    }();
    return board;
}

/// Spreads the big net's etch: all on layer 1, or layer by layer in turn.
void spreadBigNet(parvix::Board& b, Spread spread) {
    const parvix::TNetPoint& net = b.NetList.back();
    int k = 0;
    for (parvix::TLinePoint& e : b.lines(net.Lines))
        e.LayerIndex = spread == kOnShownLayer ? 0 : (k++ % b.LayerCount);
}

/// args: zoom percent, look-through (0/1), spread of the etch.
void BM_DrawNet(benchmark::State& state) {
    parvix::Board& board = bigBoard();
    spreadBigNet(board, static_cast<Spread>(state.range(2)));
    const bool lookThrough = state.range(1) != 0;
    for (parvix::Index i = 0; i < board.LayerCount; ++i)
        board.LayerList[i].Shown = lookThrough ? 1 : 0;
    parvix::TPcb pcb;
    pcb.Layer = 1;
    pcb.Zoom = static_cast<float>(state.range(0)) / 100.0f;
    QImage surface = parvix::bench::windowSurface(pcb, board, state);
    if (surface.isNull())
        return;
    const QSize size = surface.size();
    parvix::DrawOptions options;
    options.ShowVias = true;
    options.ShowPads = true;
    {
        QPainter painter(&surface);
        parvix::BoardPainter(painter, board, pcb, options).redraw();
    }
    parvix::NetHighlight h;
    h.LookThrough = lookThrough;
    h.PadsTicked = true;
    h.ViasTicked = true;
    for (auto _ : state) {
        h.Nets = parvix::netsNamed(board, "bignet");
        QPainter painter(&surface);
        parvix::BoardPainter over(painter, board, pcb, options);
        parvix::drawNetHighlight(over, h);
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["surface_w"] = size.width();
    state.counters["surface_h"] = size.height();
}

BENCHMARK(BM_DrawNet)
    ->ArgNames({"zoom", "look_through", "spread"})
    ->Args({100, 0, kOnShownLayer})
    ->Args({600, 0, kOnShownLayer})
    ->Args({100, 1, kOverAllLayers})
    ->Args({600, 1, kOverAllLayers})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const parvix::PinNameIndex& pinIndex() {
    static const parvix::PinNameIndex index(bigBoard());
    return index;
}

/// A part search for a designator (as typed, in lower case), through the index or by the walk.
void BM_FindPart(benchmark::State& state) {
    const parvix::Board& board = bigBoard();
    const parvix::PinNameIndex* index = state.range(0) ? &pinIndex() : nullptr;
    std::size_t found = 0;
    for (auto _ : state) {
        const parvix::FindResult r = parvix::findByName(board, "x=u15000", index);
        found += r.Pins.size();
        benchmark::DoNotOptimize(found);
    }
    if (found == 0)
        state.SkipWithError("the part was not found");
}

BENCHMARK(BM_FindPart)
    ->ArgNames({"indexed"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// Making the pin index, once per board (the first find after a load).
void BM_PinIndex(benchmark::State& state) {
    const parvix::Board& board = bigBoard();
    for (auto _ : state) {
        const parvix::PinNameIndex index(board);
        benchmark::DoNotOptimize(&index);
    }
}

BENCHMARK(BM_PinIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Making the nets' etch index by layer, once per board (the first redraw after a load). A line
/// added to another list between iterations makes the next one build it again.
void BM_NetLineIndex(benchmark::State& state) {
    parvix::Board board = bigBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.netLineIndex().Elements.data());
        state.PauseTiming();
        board.addLine(board.FreeLines, parvix::TLinePoint{});
        state.ResumeTiming();
    }
}

BENCHMARK(BM_NetLineIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return parvix::bench::runGuiBenchmarks(argc, argv);
}
