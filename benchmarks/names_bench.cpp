// Net look-ups by name on maps of a small and of a big board's size (40,000 and 250,000 nets)
// and beyond, with the names in random order (every look-up another net, as in a table whose
// rows are not grouped by net): one find() after another against the batch look-up.

#include "core/model/namelist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Names {
    parvix::NetNameIndex index;
    std::vector<std::string> lookups; ///< in random order, every one there
};

const Names& names(std::int64_t count) {
    static std::vector<std::pair<std::int64_t, std::unique_ptr<Names>>> made;
    for (const auto& [n, m] : made)
        if (n == count)
            return *m;
    auto m = std::make_unique<Names>();
    for (std::int64_t i = 0; i < count; ++i)
        m->index.add("N" + std::to_string(i), static_cast<parvix::Index>(i));
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1 << 20; ++i)
        m->lookups.push_back("N" + std::to_string(rng() % static_cast<std::uint64_t>(count)));
    made.emplace_back(count, std::move(m));
    return *made.back().second;
}

void BM_FindOneByOne(benchmark::State& state) {
    const Names& n = names(state.range(0));
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::string& name : n.lookups)
            sum += n.index.find(name);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.lookups.size()));
}

void BM_FindBatch(benchmark::State& state) {
    const Names& n = names(state.range(0));
    // In blocks of a wiring block's rows.
    constexpr std::size_t kBlock = 2500;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t at = 0; at < n.lookups.size(); at += kBlock) {
            const std::size_t count = std::min(kBlock, n.lookups.size() - at);
            n.index.findBatch(
                count, [&](std::size_t i) { return std::string_view(n.lookups[at + i]); },
                [&](std::size_t, parvix::Index net) { sum += net; });
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n.lookups.size()));
}

BENCHMARK(BM_FindOneByOne)
    ->ArgName("nets")
    ->Arg(40000)
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBatch)
    ->ArgName("nets")
    ->Arg(40000)
    ->Arg(250000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
