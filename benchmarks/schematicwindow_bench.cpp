// The schematic window on a long PDF: 300 pages of text (designators and net names, as a
// schematic's), written once at start. Figures:
// - the window opening it and showing its first page (open, render, paint);
// - a whole-document search for a designator as the window runs it in the background, from the
//   start to the hits arriving on the main thread;
// - the pointer's hover over a board window (a generated board of a few thousand pins) alone and
//   while such a search runs: the main thread's time per hover step, which must stay what it is
//   alone (the search has its own thread and its own document).
// Run offscreen (QT_QPA_PLATFORM=offscreen unless set otherwise). Times are real times; on a
// machine shared with other work they vary by some tens of per cent.

#include "answeringui.h"

#include "boardgen.h"
#include "gui/mainform.h"
#include "gui/mdichild.h"
#include "gui/schematicwindow.h"
#include "schematic/backgroundsearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPages = 300;

/// The long schematic: each page a grid of designators and net names; the designator searched
/// for stands once on the last page.
struct LongPdf {
    QTemporaryDir dir;
    QString path;
    LongPdf() : path(dir.filePath(QStringLiteral("long.pdf"))) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A3));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        painter.setFont(font);
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                writer.newPage();
            for (int row = 0; row < 40; ++row)
                for (int column = 0; column < 8; ++column) {
                    const int n = (page * 40 + row) * 8 + column;
                    painter.drawText(QPointF(30 + 100 * column, 40 + 28 * row),
                                     QStringLiteral("R%1 N%2 C%3").arg(n).arg(n / 3).arg(n + 7));
                }
            if (page == kPages - 1)
                painter.drawText(QPointF(30, 1150), QStringLiteral("U9999"));
        }
    }
};

const LongPdf& longPdf() {
    static const LongPdf pdf;
    return pdf;
}

void BM_SchematicOpensAndShowsItsFirstPage(benchmark::State& state) {
    const QString path = longPdf().path;
    for (auto _ : state) {
        parvix::SchematicWindow window;
        window.resize(900, 700);
        window.show();
        QString message;
        if (window.open(path, QString(), &message) != parvix::schematic::OpenResult::Ok) {
            state.SkipWithError(qPrintable(message));
            return;
        }
        window.view->viewport()->grab(); // renders and paints the page
        benchmark::DoNotOptimize(window.view->page());
    }
}
BENCHMARK(BM_SchematicOpensAndShowsItsFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

/// Runs one background search for the designator to its end; the hits it brought.
int searchToTheEnd(parvix::schematic::BackgroundSearch& run, const QString& path) {
    int hits = 0;
    bool done = false;
    QObject::connect(&run, &parvix::schematic::BackgroundSearch::pageHits, &run,
                     [&](const auto& h) { hits += static_cast<int>(h.size()); });
    QObject::connect(&run, &parvix::schematic::BackgroundSearch::finished, &run,
                     [&] { done = true; });
    parvix::schematic::SearchOptions whole;
    whole.wholeWord = true;
    run.start(path, QString(), QStringLiteral("U9999"), whole);
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(&run, nullptr, &run, nullptr);
    return hits;
}

/// The first search of the file, which reads every page's text.
void BM_SchematicSearchesAllPagesInTheBackground(benchmark::State& state) {
    const QString path = longPdf().path;
    for (auto _ : state) {
        parvix::schematic::BackgroundSearch run;
        if (searchToTheEnd(run, path) != 1)
            state.SkipWithError("the designator was not found once");
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_SchematicSearchesAllPagesInTheBackground)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

/// The searches after it (or after the window read the texts ahead when it opened the file): the
/// kept texts scanned.
void BM_SchematicSearchesAllPagesAgain(benchmark::State& state) {
    const QString path = longPdf().path;
    parvix::schematic::BackgroundSearch run;
    searchToTheEnd(run, path);
    for (auto _ : state)
        if (searchToTheEnd(run, path) != 1)
            state.SkipWithError("the designator was not found once");
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_SchematicSearchesAllPagesAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The viewer with a generated board of a few thousand pins, its first board window's pins to
/// hover over.
struct HoverBoard {
    QTemporaryDir dir;
    std::unique_ptr<parvix::TMainForm> main;
    std::vector<QPoint> points;
    HoverBoard() {
        parvix::gen::Options o;
        o.seed = 4;
        o.parts = 1500;
        o.pins = 6000;
        o.lines = 20000;
        const QString neutral =
            QString::fromStdString(parvix::gen::writeFolder(o, dir.path().toStdString()));
        main = std::make_unique<parvix::TMainForm>(QStringList{},
                                                   std::make_unique<parvix::bench::AnsweringUi>());
        main->resize(1200, 850);
        main->show();
        QApplication::processEvents();
        main->GlobFileOpen(neutral);
        QApplication::processEvents();
        if (parvix::TMDIChild* w = main->activeBoardWindow())
            for (int i = 0; i < 64; ++i)
                points.emplace_back(20 + (i * 37) % std::max(40, w->Pcb1->width() - 40),
                                    20 + (i * 53) % std::max(40, w->Pcb1->height() - 40));
    }
};

HoverBoard& hoverBoard() {
    static HoverBoard board;
    return board;
}

/// One hover step (the pointer moved, its readout and marker) per iteration; with `searching`, a
/// background search of the long schematic runs all the while (started again as it ends).
void hover(benchmark::State& state, bool searching) {
    HoverBoard& b = hoverBoard();
    parvix::TMDIChild* w = b.main ? b.main->activeBoardWindow() : nullptr;
    if (!w || b.points.empty()) {
        state.SkipWithError("no board window");
        return;
    }
    parvix::schematic::BackgroundSearch run;
    int searches = 0;
    const auto again = [&] {
        parvix::schematic::SearchOptions whole;
        whole.wholeWord = true;
        run.start(longPdf().path, QString(), QStringLiteral("U9999"), whole);
        ++searches;
    };
    QObject::connect(&run, &parvix::schematic::BackgroundSearch::finished, &run, [&] {
        if (searching)
            again();
    });
    if (searching)
        again();
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint p = b.points[i++ % b.points.size()];
        w->Pcb1MouseMove(p.x(), p.y());
        QApplication::processEvents(); // the hover timer's readout, the search's reports
    }
    QObject::disconnect(&run, nullptr, &run, nullptr);
    run.cancel();
    state.counters["searches"] = searches;
}

void BM_HoverAlone(benchmark::State& state) {
    hover(state, false);
}
void BM_HoverWhileTheSchematicIsSearched(benchmark::State& state) {
    hover(state, true);
}
BENCHMARK(BM_HoverAlone)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_HoverWhileTheSchematicIsSearched)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    hoverBoard().main.reset();
    return 0;
}
