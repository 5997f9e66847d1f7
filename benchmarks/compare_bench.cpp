// The difference of two revisions of the generator's big board (30,000 parts, 120,000 pins,
// 60,000 vias, 1,500,000 etch elements): the board loaded twice, the second copy changed in
// memory (parts moved, rotated and given other values, nets renamed, tracks rerouted, vias
// moved), then compared. Both loads stay outside the timing; one load of the board is timed
// beside it for scale.
//
// Memory: what the comparison takes at its peak on top of the two boards, counted through the
// program's operator new, against what one loaded board holds (the growth of the resident set
// across its load). Counters: "extra_peak_bytes", "board_bytes", "extra_per_board" (their
// ratio), and the number of changes of each kind found, which must equal the edits made
// ("parts", "nets", "tracks", "vias"; the copper counts follow from them).

#include "benchsupport.h"
#include "core/compare/boarddiff.h"
#include "core/load/loadsequence.h"
#include "core/model/board.h"
#include "generatedboard.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <unistd.h>

namespace {

std::atomic<std::size_t> gAllocated{0};
std::atomic<std::size_t> gPeak{0};

void* counted(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = gAllocated += malloc_usable_size(p);
    std::size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (!p)
        return;
    gAllocated -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

namespace {

using namespace parvix;

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void load(Board& board) {
    bench::Silent ui;
    LoadContext context;
    const LoadResult r =
        GlobFileOpen(board, bench::generatedBigBoard().path("board_rte.txt"), ui, context, {});
    if (r.outcome != LoadOutcome::Loaded)
        std::fprintf(stderr, "the big board did not load: %s\n", qPrintable(r.error));
}

struct Pair {
    Board older;
    Board newer;
    std::size_t boardBytes = 0;
    int parts = 0, nets = 0, tracks = 0, vias = 0; ///< the edits made

    Pair() {
        bench::generatedBigBoard();
        const std::size_t before = residentBytes();
        load(older);
        boardBytes = residentBytes() - before;
        load(newer);
        // Every 1000th part moved, every 1000th (offset) rotated, every 1000th (offset) given
        // another value: each edit on a part of its own.
        for (Index i = 0; i < newer.CompList.size(); ++i) {
            TComPoint& c = newer.CompList[i];
            if (i % 1000 == 0) {
                c.X += 50;
                ++parts;
            } else if (i % 1000 == 333) {
                c.Rotation += 90;
                ++parts;
            } else if (i % 1000 == 666) {
                c.Value = "NEW VALUE";
                ++parts;
            }
        }
        for (std::size_t n = 0; n < newer.NetList.size(); n += 2000) {
            if (newer.NetList[n].Pins == kNone)
                continue;
            newer.NetList[n].Name += "_RENAMED";
            ++nets;
        }
        // Every 10,000th etch element, walked net by net: its end point moved.
        std::size_t k = 0;
        for (const TNetPoint& net : newer.NetList)
            for (TLinePoint& l : newer.lines(net.Lines))
                if (k++ % 10000 == 0) {
                    l.X2 += 30;
                    l.Y2 += 30;
                    ++tracks;
                }
        for (std::size_t v = 0; v < newer.ViaStore.size(); v += 5000) {
            newer.ViaStore[v].X += 40;
            ++vias;
        }
    }
};

const Pair& pair() {
    static const Pair p;
    return p;
}

void BM_BoardLoad(benchmark::State& state) {
    bench::generatedBigBoard();
    for (auto _ : state) {
        Board board;
        load(board);
        benchmark::DoNotOptimize(board.PinStore.data());
    }
}

void BM_CompareBigBoards(benchmark::State& state) {
    const Pair& p = pair();
    std::size_t extraPeak = 0;
    BoardDiff d;
    for (auto _ : state) {
        const std::size_t base = gAllocated.load();
        gPeak = base;
        d = compareBoards(p.older, p.newer);
        extraPeak = std::max(extraPeak, gPeak.load() - base);
        benchmark::DoNotOptimize(d.Parts.data());
    }
    state.counters["extra_peak_bytes"] = static_cast<double>(extraPeak);
    state.counters["board_bytes"] = static_cast<double>(p.boardBytes);
    state.counters["extra_per_board"] =
        static_cast<double>(extraPeak) / static_cast<double>(p.boardBytes);
    state.counters["parts"] = static_cast<double>(d.Parts.size());
    state.counters["parts_edited"] = p.parts;
    state.counters["nets"] = static_cast<double>(d.Nets.size());
    state.counters["nets_edited"] = p.nets;
    // A rerouted track or moved via is one removed and one added.
    state.counters["tracks"] = static_cast<double>(d.Tracks.size());
    state.counters["tracks_edited"] = 2 * p.tracks;
    state.counters["vias"] = static_cast<double>(d.Vias.size());
    state.counters["vias_edited"] = 2 * p.vias;
    state.counters["pins"] = static_cast<double>(d.Pins.size());
    state.counters["copper"] = static_cast<double>(d.Copper.size());
}

void BM_CompareBoardWithItself(benchmark::State& state) {
    const Pair& p = pair();
    for (auto _ : state) {
        const BoardDiff d = compareBoards(p.older, p.older);
        benchmark::DoNotOptimize(d.Parts.data());
    }
}

} // namespace

BENCHMARK(BM_BoardLoad)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompareBigBoards)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompareBoardWithItself)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
