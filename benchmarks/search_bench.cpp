// The search box on the generator's big board (30,000 parts, 120,000 pins, about 39,000 nets):
// the time of one keystroke's query (the first 200 results and the count of all), the index's
// build against the board's whole load, and the index's memory per entry besides the names.
//
// Before timing, each query is answered by the plain walk as well; the "mismatches" counter must
// be 0. Counters: "count" (results of the query), "entries" and "overhead_bytes_per_entry".

#include "benchsupport.h"
#include "core/load/loadsequence.h"
#include "core/model/board.h"
#include "core/query/search.h"
#include "generatedboard.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace parvix;

struct Loaded {
    Board board;
    SearchIndex index;
    Loaded() {
        const bench::GeneratedBigBoard& files = bench::generatedBigBoard();
        bench::Silent ui;
        LoadContext context;
        const LoadResult r = GlobFileOpen(board, files.path("board_rte.txt"), ui, context, {});
        if (r.outcome != LoadOutcome::Loaded)
            std::fprintf(stderr, "the big board did not load: %s\n", qPrintable(r.error));
        index = SearchIndex(board);
    }
};

const Loaded& loaded() {
    static const Loaded l;
    return l;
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

void BM_SearchIndexBuild(benchmark::State& state) {
    const Loaded& l = loaded();
    std::size_t entries = 0;
    std::size_t overhead = 0;
    for (auto _ : state) {
        const SearchIndex index(l.board);
        entries = index.size();
        overhead = index.overheadBytes();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["overhead_bytes_per_entry"] =
        static_cast<double>(overhead) / static_cast<double>(entries);
}

void BM_Search(benchmark::State& state, const std::string& query) {
    const Loaded& l = loaded();
    const SearchAnswer walk = searchBoard(l.board, query);
    const SearchAnswer indexed = l.index.search(query);
    const bool same = walk.Count == indexed.Count && walk.Hits == indexed.Hits &&
                      walk.Suggestions == indexed.Suggestions;
    std::size_t count = 0;
    for (auto _ : state) {
        const SearchAnswer a = l.index.search(query);
        count = a.Count + a.Suggestions.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = static_cast<double>(indexed.Count);
    state.counters["suggestions"] = static_cast<double>(indexed.Suggestions.size());
    state.counters["mismatches"] = same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BoardLoad", BM_BoardLoad)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("SearchIndexBuild", BM_SearchIndexBuild)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    // One keystroke each: a letter, two letters, a designator, a wildcard, a whole name, a query
    // that finds nothing (and so looks for suggestions), a value by its shorthand.
    const std::pair<const char*, const char*> queries[] = {
        {"one_letter", "u"},          {"two_letters", "u1"},      {"designator", "U1234"},
        {"wildcard", "u1*-2"},        {"whole", "=n123"},         {"no_hit", "xq17"},
        {"no_hit_long", "gnd_x_vcc"}, {"no_hit_pin", "u12345-9"}, {"part_number", "pn-1234"},
    };
    for (const auto& [name, query] : queries)
        benchmark::RegisterBenchmark((std::string("Search/") + name).c_str(), BM_Search,
                                     std::string(query))
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
