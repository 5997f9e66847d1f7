// Neutral table parse against a plain line count of the same bytes, and what the notes' content
// key adds to the parse of a table read from a file (hashed as it is read).
// Board: 120,000 pins and 60,000 vias (generated, seed 7).

#include "benchsupport.h"
#include "boardgen.h"
#include "core/interaction.h"
#include "core/io/bytestream.h"
#include "core/io/linereader.h"
#include "core/model/board.h"
#include "core/notes/contentkey.h"
#include "core/parsers/neutralparser.h"

#include <QTemporaryFile>

#include <benchmark/benchmark.h>

namespace {

using parvix::bench::Silent;

const std::string& neutralBytes() {
    static const std::string bytes = [] {
        parvix::gen::Options o;
        o.seed = 7;
        o.parts = 30000;
        o.pins = 120000;
        o.vias = 60000;
        o.lines = 0;
        o.layers = 6;
        o.bom = false;
        for (auto& f : parvix::gen::generate(o))
            if (f.name == parvix::gen::neutralName(o))
                return f.bytes;
        return std::string();
    }();
    return bytes;
}

void BM_LineCount(benchmark::State& state) {
    const std::string& bytes = neutralBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(parvix::bench::countLines(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

/// The same bytes read line by line through the program's line reader, doing nothing else.
void BM_LineReaderCount(benchmark::State& state) {
    const std::string& bytes = neutralBytes();
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (auto _ : state) {
        parvix::MemoryStream stream(data);
        parvix::TaaReadTextFilter reader(&stream);
        long long n = 0;
        while (!reader.AtEnd()) {
            benchmark::DoNotOptimize(reader.ReadLine().size());
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

void BM_NeutralParse(benchmark::State& state) {
    const std::string& bytes = neutralBytes();
    // The parser tests that its container exists; any existing file will do.
    QTemporaryFile container;
    container.open();
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    Silent ui;
    for (auto _ : state) {
        parvix::MemoryStream stream(data);
        parvix::Board board;
        parvix::NeutralInput in{container.fileName(), "board_rte.txt", &stream, "board.BOM"};
        parvix::parseNeutral(board, in, ui);
        benchmark::DoNotOptimize(board.PinStore.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

/// The notes' key of the neutral bytes alone, as a table from an archive is keyed.
void BM_ContentKey(benchmark::State& state) {
    const std::string& bytes = neutralBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(parvix::contentKey(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

/// The parse of a table that hands its bytes out only by reading, as a file does: plain
/// (argument 0), and through the hashing stream that keys it on the way (1), as the load does.
void BM_NeutralParseReading(benchmark::State& state) {
    const std::string& bytes = neutralBytes();
    QTemporaryFile container;
    container.open();
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    Silent ui;
    const bool keyed = state.range(0) != 0;
    for (auto _ : state) {
        // A memory stream seen only through read(): the parser copies blocks as from a file.
        struct Reading final : parvix::ByteStream {
            explicit Reading(const QByteArray& d) : inner(d) {}
            std::int64_t read(char* b, std::int64_t n) override { return inner.read(b, n); }
            std::int64_t position() const override { return inner.position(); }
            std::int64_t size() const override { return inner.size(); }
            parvix::MemoryStream inner;
        } reading(data);
        parvix::HashingStream hashing(reading);
        parvix::ByteStream* stream = keyed ? static_cast<parvix::ByteStream*>(&hashing) : &reading;
        parvix::Board board;
        parvix::NeutralInput in{container.fileName(), "board_rte.txt", stream, "board.BOM"};
        parvix::parseNeutral(board, in, ui);
        if (keyed)
            benchmark::DoNotOptimize(hashing.finish());
        benchmark::DoNotOptimize(board.PinStore.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_LineCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineReaderCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeutralParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContentKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeutralParseReading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
