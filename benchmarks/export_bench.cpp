// The board's exports on the big board built in memory (30,000 parts, 120,000 pins, 60,000
// vias): each export written to a file through a QSaveFile, as the CLI and the viewer write it.
// Besides the time, the memory an export adds at its peak ("added_peak_MB", the resident set's
// high-water mark from the start of the export), beside the resident memory of the board itself
// ("board_MB"); a load's peak is above the board's own memory, so an export that adds less than
// the board stays within a load's peak. Run a case in a process of its own (--benchmark_filter)
// for the process's peak as a whole.

#include "bigboard.h"
#include "core/export/boardexport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

/// A "Name:   123 kB" line of /proc/self/status, in bytes; -1 when missing.
double statusBytes(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stod(line.substr(name.size() + 1)) * 1024;
    return -1;
}

/// Starts the resident set's high-water mark again from the current resident set.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

constexpr double kMB = 1024.0 * 1024.0;

struct Loaded {
    parvix::Board board;
    double boardBytes = 0; ///< resident bytes the board added
};

const Loaded& loaded() {
    static const Loaded* l = [] {
        const double before = statusBytes("VmRSS");
        auto* out = new Loaded{parvix::bench::makeBigBoard(), 0};
        out->boardBytes = statusBytes("VmRSS") - before;
        return out;
    }();
    return *l;
}

void BM_Export(benchmark::State& state) {
    const Loaded& l = loaded();
    parvix::ExportOptions options;
    options.format = static_cast<parvix::ExportFormat>(state.range(0));
    options.perPart = state.range(1) != 0;
    options.units = parvix::BoardUnit::Mil;
    options.jobName = QStringLiteral("big.zip-px");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export"));
    double addedPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool peakKnown = resetPeak();
        const double before = statusBytes("VmRSS");
        state.ResumeTiming();
        parvix::exportToFile(l.board, options, path);
        state.PauseTiming();
        if (peakKnown)
            addedPeak = std::max(addedPeak, statusBytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(parvix::formatName(options.format)) +
                   (options.perPart ? " per part" : ""));
    state.counters["file_MB"] = double(QFileInfo(path).size()) / kMB;
    state.counters["added_peak_MB"] = addedPeak / kMB;
    state.counters["board_MB"] = l.boardBytes / kMB;
    state.counters["parts"] = l.board.CompList.size();
    state.counters["pins"] = double(l.board.PinStore.size());
    state.counters["vias"] = double(l.board.ViaStore.size());
}

using F = parvix::ExportFormat;
BENCHMARK(BM_Export)
    ->Args({int(F::Bom), 0})
    ->Args({int(F::Bom), 1})
    ->Args({int(F::Placement), 0})
    ->Args({int(F::Netlist), 0})
    ->Args({int(F::Ipc356), 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
