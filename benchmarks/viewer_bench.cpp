// The viewer opening the generator's big board: the whole load as a user starts it (the
// loading sequence, then the board windows, the drop-downs of nets and parts and the layer
// panel filled), offscreen, with the bill of materials chosen as the dialog would. The core's
// share alone is parvix_bench_load's; what this adds is the windows' own part.

#include "answeringui.h"
#include "generatedboard.h"

#include "core/io/choicemodel.h"
#include "gui/guiinteraction.h"
#include "gui/mainform.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ViewerOpensBigBoard(benchmark::State& state) {
    const auto& big = parvix::bench::generatedBigBoard();
    const QString neutral = big.path("board_rte.txt");
    for (auto _ : state) {
        state.PauseTiming();
        auto ui = std::make_unique<parvix::bench::AnsweringUi>();
        parvix::bench::AnsweringUi* answers = ui.get();
        auto main = std::make_unique<parvix::TMainForm>(QStringList{}, std::move(ui));
        main->show();
        QApplication::processEvents();
        state.ResumeTiming();

        main->GlobFileOpen(neutral);
        QApplication::processEvents();

        state.PauseTiming();
        if (!answers->errors.isEmpty() || main->boardWindows().empty())
            state.SkipWithError("the board did not open");
        main.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerOpensBigBoard)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
