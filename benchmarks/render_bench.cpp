// Full redraw of one layer of a big board (20 copper layers, 30,000 parts with outlines,
// 120,000 pins, 60,000 vias, 1,500,000 etch lines and arcs), as a board window repaints its
// surface image: layer 1 and the bottom layer, at 100 % and 600 % in a 1600 x 1000 window.
// The surface image is made once per case, as the window keeps it; its size is reported.

#include "bigboard.h"
#include "drawbench.h"

#include "core/render/boardpainter.h"
#include "core/render/cullindex.h"
#include "core/render/layerimage.h"
#include "core/render/tiles.h"
#include "core/render/viewgeometry.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const parvix::Board& bigBoard() {
    static const parvix::Board board = parvix::bench::makeBigBoard();
    return board;
}

const parvix::Board& scatteredBoard() {
    static const parvix::Board board = [] {
        parvix::bench::BigBoardSize size;
        size.groupedByNet = false;
        return parvix::bench::makeBigBoard(size);
    }();
    return board;
}

/// args: layer (0 = the bottom layer), zoom percent, designators shown (0/1), etch scattered
/// over the store instead of grouped by net (0/1), text widths forgotten before each redraw, as
/// for the first one (0/1), threads (0: one per processor, 1: one painter).
void BM_Redraw(benchmark::State& state) {
    const parvix::Board& board = state.range(3) ? scatteredBoard() : bigBoard();
    parvix::TPcb pcb;
    pcb.Layer = state.range(0) == 0 ? board.LayerCount : static_cast<std::int32_t>(state.range(0));
    pcb.Zoom = static_cast<float>(state.range(1)) / 100.0f;
    pcb.ShowDesig = static_cast<std::uint8_t>(state.range(2));
    QImage surface = parvix::bench::windowSurface(pcb, board, state);
    if (surface.isNull())
        return;
    const QSize size = surface.size();
    parvix::DrawOptions options;
    options.Threads = static_cast<int>(state.range(5));
    const bool firstRedraw = state.range(4) != 0;
    for (auto _ : state) {
        if (firstRedraw) {
            state.PauseTiming();
            parvix::forgetComponentTextWidths();
            state.ResumeTiming();
        }
        QPainter painter(&surface);
        parvix::BoardPainter(painter, board, pcb, options).redraw();
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.counters["surface_w"] = size.width();
    state.counters["surface_h"] = size.height();
    state.counters["surface_MiB"] = static_cast<double>(surface.sizeInBytes()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_Redraw)
    ->ArgNames({"layer", "zoom", "desig", "scattered", "first", "threads"})
    ->Args({1, 100, 0, 0, 0, 0})
    ->Args({0, 100, 0, 0, 0, 0})
    ->Args({1, 600, 0, 0, 0, 0})
    ->Args({0, 600, 0, 0, 0, 0})
    ->Args({1, 100, 1, 0, 0, 0})
    ->Args({1, 100, 1, 0, 1, 0})
    ->Args({1, 100, 0, 1, 0, 0})
    ->Args({1, 100, 0, 0, 0, 1})
    ->Args({1, 600, 0, 0, 0, 1})
    ->Args({1, 100, 1, 0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Making the 600 % surface image itself (what a zoom costs before its redraw).
void BM_Surface600(benchmark::State& state) {
    const parvix::Board& board = bigBoard();
    parvix::TPcb pcb;
    pcb.Zoom = 6.0f;
    pcb.Rotation = parvix::OptimalRotation(board);
    const QSize size = parvix::fitView(pcb, board, QSize(1600, 1000));
    for (auto _ : state) {
        QImage surface(size, QImage::Format_RGB32);
        surface.fill(Qt::white);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

BENCHMARK(BM_Surface600)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A board window's tiles at 600 %: making every tile of one view in the middle of the picture,
/// as a zoom or a jump there does, through the board's cull index (built once, outside the
/// timing). args: window width and height, layer (0 = the bottom layer), designators shown
/// (0/1), threads (0: one per processor).
void BM_TilesOfAView(benchmark::State& state) {
    const parvix::Board& board = bigBoard();
    static const parvix::CullIndex index(board);
    parvix::TPcb pcb;
    pcb.Layer = state.range(2) == 0 ? board.LayerCount : static_cast<std::int32_t>(state.range(2));
    pcb.Zoom = 6.0f;
    pcb.ShowDesig = static_cast<std::uint8_t>(state.range(3));
    pcb.Rotation = parvix::OptimalRotation(board);
    const QSize window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QSize size = parvix::fitView(pcb, board, window);
    parvix::TiledSurface tiles;
    if (!tiles.resize(size)) {
        state.SkipWithError("surface could not be reserved");
        return;
    }
    const parvix::DrawOptions options;
    const QRect view(
        QPoint((size.width() - window.width()) / 2, (size.height() - window.height()) / 2), window);
    for (auto _ : state) {
        state.PauseTiming();
        tiles.redraw(board, pcb, options);
        state.ResumeTiming();
        tiles.make(view, &index, static_cast<int>(state.range(4)));
    }
    state.counters["tiles"] = static_cast<double>(tiles.tileCount());
    state.counters["view_Mpx"] = window.width() * window.height() / 1e6;
}

BENCHMARK(BM_TilesOfAView)
    ->ArgNames({"w", "h", "layer", "desig", "threads"})
    ->Args({1600, 1000, 1, 0, 0})
    ->Args({3840, 2100, 1, 0, 0})
    ->Args({3840, 2100, 0, 1, 0})
    ->Args({3840, 2100, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return parvix::bench::runGuiBenchmarks(argc, argv);
}
