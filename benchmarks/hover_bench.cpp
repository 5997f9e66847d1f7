// The hover search on the generator's big board (20 layers, 120,000 pins, 60,000 vias): time per
// query of the reference walk and of the index side by side, at 100 % and 600 %, attached and
// detached, on layers 1, 10 and 20; the index's build time and memory against the board's load.
//
// Attached, the pointer rests near pins of the layer (within 30 pixels each way); detached, it
// is anywhere on the surface. The search itself is the same in both modes: the mode only decides
// whether the pin found is reported. Before timing, every query of every case is answered by
// both implementations; the "mismatches" counter must be 0.

#include "benchsupport.h"
#include "core/load/loadsequence.h"
#include "core/model/board.h"
#include "core/query/hover.h"
#include "core/render/viewgeometry.h"
#include "generatedboard.h"

#include <QPoint>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace parvix;

struct Loaded {
    Board board;
    HoverIndex index;
    Loaded() {
        const bench::GeneratedBigBoard& files = bench::generatedBigBoard();
        bench::Silent ui;
        LoadContext context;
        const LoadResult r = GlobFileOpen(board, files.path("board_rte.txt"), ui, context, {});
        if (r.outcome != LoadOutcome::Loaded)
            std::fprintf(stderr, "the big board did not load: %s\n", qPrintable(r.error));
        index.build(board);
    }
};

const Loaded& loaded() {
    static const Loaded l;
    return l;
}

struct Case {
    TPcb pcb;
    std::vector<QPoint> points;
    int mismatches = 0;
};

Case makeCase(int zoom, int layer, bool detached) {
    const Loaded& l = loaded();
    Case c;
    c.pcb.Layer = layer;
    c.pcb.Rotation = OptimalRotation(l.board);
    c.pcb.Zoom = static_cast<float>(zoom) / 100.0f;
    fitView(c.pcb, l.board, QSize(1000, 700));
    std::mt19937 rng(static_cast<unsigned>(zoom * 100 + layer * 2 + detached));
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<QPoint> pins;
    const PixelMap map(c.pcb);
    l.board.forEachPin([&](const TPinPoint& p) {
        if (p.FirstLayer <= layer && layer <= p.LastLayer)
            pins.push_back(map(p.X, p.Y));
    });
    while (c.points.size() < 1024) {
        if (detached || pins.empty())
            c.points.emplace_back(below(c.pcb.Width), below(c.pcb.Height));
        else
            c.points.push_back(
                pins[static_cast<std::size_t>(below(static_cast<int>(pins.size())))] +
                QPoint(below(61) - 30, below(61) - 30));
    }
    for (const QPoint p : c.points)
        c.mismatches += nearestPinWalk(l.board, c.pcb, p.x(), p.y()) !=
                        l.index.nearest(l.board, c.pcb, p.x(), p.y());
    return c;
}

const Case& caseFor(int zoom, int layer, bool detached) {
    static std::map<std::tuple<int, int, bool>, Case> cases;
    const auto key = std::make_tuple(zoom, layer, detached);
    auto it = cases.find(key);
    if (it == cases.end())
        it = cases.emplace(key, makeCase(zoom, layer, detached)).first;
    return it->second;
}

void BM_Hover(benchmark::State& state, HoverSearch how, int zoom, int layer, bool detached) {
    const Loaded& l = loaded();
    const Case& c = caseFor(zoom, layer, detached);
    std::size_t k = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        const QPoint p = c.points[k++ % c.points.size()];
        const HoverResult r = findHoverPin(l.board, l.index, c.pcb, p.x(), p.y(), how);
        hits += hoverHit(r, detached);
        benchmark::DoNotOptimize(r);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(k);
    state.counters["mismatches"] = c.mismatches;
}

/// The whole load of the board, as the viewer runs it: what the index's build is measured against.
void BM_BoardLoad(benchmark::State& state) {
    const bench::GeneratedBigBoard& files = bench::generatedBigBoard();
    for (auto _ : state) {
        Board board;
        bench::Silent ui;
        LoadContext context;
        const LoadResult r = GlobFileOpen(board, files.path("board_rte.txt"), ui, context, {});
        benchmark::DoNotOptimize(r.outcome);
    }
}

void BM_HoverIndexBuild(benchmark::State& state) {
    const Loaded& l = loaded();
    std::size_t bytes = 0;
    for (auto _ : state) {
        HoverIndex index(l.board);
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pins"] = static_cast<double>(l.board.PinStore.size());
    state.counters["bytes_per_pin"] =
        static_cast<double>(bytes) / static_cast<double>(l.board.PinStore.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BoardLoad", BM_BoardLoad)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("HoverIndexBuild", BM_HoverIndexBuild)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    for (const int zoom : {100, 600})
        for (const bool detached : {false, true})
            for (const int layer : {1, 10, 20})
                for (const HoverSearch how : {HoverSearch::Walk, HoverSearch::Indexed}) {
                    const std::string name = "Hover/zoom:" + std::to_string(zoom) +
                                             (detached ? "/detached" : "/attached") +
                                             "/layer:" + std::to_string(layer) +
                                             (how == HoverSearch::Walk ? "/walk" : "/index");
                    benchmark::RegisterBenchmark(name.c_str(), BM_Hover, how, zoom, layer, detached)
                        ->Unit(benchmark::kMicrosecond)
                        ->MinTime(how == HoverSearch::Walk ? 1.0 : 0.5);
                }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
