// Bill-of-materials reconciliation and the part-list text on a big generated board:
// 30,000 parts, 120,000 pins (seed 7), every part listed in the bill but about 5 %.

#include "benchsupport.h"
#include "boardgen.h"
#include "core/export/partlist.h"
#include "core/io/bytestream.h"
#include "core/interaction.h"
#include "core/model/board.h"
#include "core/parsers/bomreconcile.h"
#include "core/parsers/neutralparser.h"

#include <QTemporaryFile>
#include <benchmark/benchmark.h>

namespace {

using parvix::bench::Silent;

struct Fixture {
    parvix::Board board; ///< neutral file read, one part per designator, CompList still sorted
    QByteArray bom;
};

// Builds the fixture once, on the first call, and every later call returns that same object. The
// generator's files are scanned by name: the neutral text is kept and the bill's bytes are copied
// into a QByteArray.
const Fixture& fixture() {
    static const Fixture f = [] {
        parvix::gen::Options o;
        o.seed = 7;
        o.parts = 30000;
        o.pins = 120000;
        // No vias or etch are generated, so the fixture holds just parts and pins.
        o.vias = 0;
        o.lines = 0;
        o.layers = 6;
        Fixture out;
        std::string neutral;
        for (auto& file : parvix::gen::generate(o)) {
            if (file.name == parvix::gen::neutralName(o))
                neutral = file.bytes;
            else if (file.name == o.base + ".BOM")
                out.bom = QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
        }
        // The temporary file is opened so that a real file name exists to pass as the container
        // path; the neutral text itself is read from the memory stream.
        QTemporaryFile container;
        container.open();
        parvix::MemoryStream stream(
            QByteArray(neutral.data(), static_cast<qsizetype>(neutral.size())));
        Silent ui;
        parvix::parseNeutral(out.board,
                             {container.fileName(), "board_rte.txt", &stream, "board.BOM"}, ui);
        // Each pin whose designator has no part yet gets an empty one added, so every designator
        // found on a pin has a part.
        out.board.forEachPin([&](const parvix::TPinPoint& pin) {
            const std::string designator(parvix::designatorOf(pin.PinName));
            if (out.board.CompList.find(designator) == parvix::kNone)
                out.board.CompList.add(designator, parvix::TComPoint{});
        });
        return out;
    }();
    return f;
}

void BM_Reconcile(benchmark::State& state) {
    const Fixture& f = fixture();
    Silent ui;
    for (auto _ : state) {
        // Every iteration reconciles its own fresh copy of the board and a new stream over the
        // bill; making them is kept out of the timing.
        state.PauseTiming();
        parvix::Board board = f.board;
        parvix::MemoryStream stream(f.bom);
        parvix::BomWarningState warnings;
        state.ResumeTiming();
        const parvix::BomResult r = parvix::reconcileBom(board, "board.BOM", &stream, ui, warnings);
        benchmark::DoNotOptimize(r.rows.data());
    }
    state.counters["parts"] = static_cast<double>(f.board.CompList.size());
    state.counters["pins"] = static_cast<double>(f.board.PinStore.size());
}

void BM_SortAndPartListText(benchmark::State& state) {
    const Fixture& f = fixture();
    Silent ui;
    parvix::Board board = f.board;
    parvix::MemoryStream stream(f.bom);
    parvix::BomWarningState warnings;
    // Reconciled once, outside the loop, so only the sort and the text are timed.
    const std::vector<parvix::BomRow> rows =
        parvix::reconcileBom(board, "board.BOM", &stream, ui, warnings).rows;
    // A fixed English (United States) collator keeps the order the same on any machine's locale.
    const QCollator collator =
        parvix::bomCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    for (auto _ : state) {
        // The rows are copied every iteration so that each sort starts from the same unsorted
        // order.
        std::vector<parvix::BomRow> sorted = rows;
        parvix::sortBomRows(sorted, static_cast<int>(state.range(0)), collator);
        const QString text = parvix::partListText(sorted, "board_rte.txt", "21.03.24 14:05:09");
        benchmark::DoNotOptimize(text.size());
    }
}

BENCHMARK(BM_Reconcile)->Unit(benchmark::kMillisecond);
// Each Arg value reaches sortBomRows as state.range(0).
BENCHMARK(BM_SortAndPartListText)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
