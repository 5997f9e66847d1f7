// Full load of a big generated board against a plain line count of the same files.
// Board: 20 copper layers, 30,000 parts, 120,000 pins, 60,000 vias, 1,500,000 etch elements
// (about 220 MB of tables), written once to a temporary folder. Each case runs on the board as
// exports mostly list it (interleaved:0, the etch net by net) and with its etch rows of all nets
// and layers shuffled (interleaved:1), where every row looks up another net.
//
// Peak memory is not measured here (the generator's own buffers would count); measure it on the
// command-line tool instead: /usr/bin/time -v parvix-cli info FOLDER/board_rte.txt

#include "benchsupport.h"
#include "core/interaction.h"
#include "core/io/bytestream.h"
#include "core/model/board.h"
#include "core/parsers/layerreader.h"
#include "core/parsers/neutralparser.h"
#include "core/parsers/padreader.h"
#include "core/parsers/wiringreader.h"
#include "generatedboard.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using parvix::bench::Silent;

using BigBoard = parvix::bench::GeneratedBigBoard;

const BigBoard& board(const benchmark::State& state) {
    return state.range(0) != 0 ? parvix::bench::generatedInterleavedBigBoard()
                               : parvix::bench::generatedBigBoard();
}

void BM_LineCountFiles(benchmark::State& state) {
    const BigBoard& b = board(state);
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        long long lines = 0;
        for (const QString& f : b.files) {
            parvix::FileStream s(f);
            for (;;) {
                const auto n = s.read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
                if (n <= 0)
                    break;
                lines += parvix::bench::countLines(
                    std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * b.bytes);
}

/// The tables the wiring table builds on: the neutral table and the layers.
void readNeutralAndLayers(const BigBoard& b, parvix::Board& model, Silent& ui) {
    parvix::FileStream neutral(b.path("board_rte.txt"));
    parvix::parseNeutral(model, {b.path("board_rte.txt"), "board_rte.txt", &neutral, "board.BOM"},
                         ui);
    parvix::FileStream layers(b.path("board_brd.txt"));
    parvix::readLayerList(model, {b.path("board_brd.txt"), "board_brd.txt", &layers});
}

void BM_LoadReaders(benchmark::State& state) {
    const BigBoard& b = board(state);
    Silent ui;
    for (auto _ : state) {
        parvix::Board model;
        readNeutralAndLayers(b, model, ui);
        {
            parvix::FileStream s(b.path("board_pad.txt"));
            parvix::readPadStacks(model, {b.path("board_pad.txt"), "board_pad.txt", &s});
        }
        {
            parvix::FileStream s(b.path("board_sym.txt"));
            parvix::WiringOptions o;
            o.random = [](int n) { return n / 2; };
            parvix::parseWIR(model, {b.path("board_sym.txt"), "board_sym.txt", &s}, ui, o);
        }
        benchmark::DoNotOptimize(model.LineStore.size());
    }
    state.SetBytesProcessed(state.iterations() * b.bytes);
}

/// The wiring table alone, on the calling thread only: what its lines cost, without the noise
/// of a second thread (the neutral table and the layers are read once, before).
void BM_WiringOneThread(benchmark::State& state) {
    const BigBoard& b = board(state);
    Silent ui;
    parvix::Board model;
    readNeutralAndLayers(b, model, ui);
    for (auto _ : state) {
        parvix::FileStream s(b.path("board_sym.txt"));
        parvix::WiringOptions o;
        o.random = [](int n) { return n / 2; };
        o.pipeline.threads = 1;
        parvix::parseWIR(model, {b.path("board_sym.txt"), "board_sym.txt", &s}, ui, o);
        benchmark::DoNotOptimize(model.LineStore.size());
    }
}

BENCHMARK(BM_LineCountFiles)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_LoadReaders)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WiringOneThread)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
