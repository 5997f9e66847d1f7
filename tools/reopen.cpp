// parvix-reopen: opens, closes and opens again one layout many times in one process and prints
// the process's resident memory after every load and close, and its peak after the first and
// after the last load. Memory that the loads keep (a leak, a cache that grows, a pool that is
// never given back) shows as a peak that climbs from load to load.
//
//   parvix-reopen [PATH] [--times N] [--gui]
//
// Without PATH the big generated board (20 layers, 30,000 parts, 120,000 pins, 60,000 vias,
// 1,500,000 lines) is written to a temporary folder first. The loads go through the core's
// loading sequence, as the command-line tool loads; --gui loads into the viewer's real main
// window on the offscreen platform instead, with its board windows, and closes with "&Close".
// A measurement, not a test: it prints figures and passes no judgement.

#include "boardgen.h"
#include "core/interaction.h"
#include "core/io/choicemodel.h"
#include "core/load/loadsequence.h"
#include "core/model/board.h"

#ifdef PARVIX_REOPEN_GUI
#include "gui/guiinteraction.h"
#include "gui/mainform.h"
#include <QApplication>
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace parvix;

/// The process's resident memory now, in MiB.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The most the process has had resident so far, in MiB.
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

/// Answers the load: OK on the preselected inputs, Yes to every question.
class Answers final : public Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
};

#ifdef PARVIX_REOPEN_GUI
class GuiAnswers final : public GuiInteraction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
    void error(const QString& message) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    }
    bool chooseInputs(ChoiceModel& m) override { return Interaction::chooseInputs(m); }
};
#endif

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s [PATH] [--times N] [--gui]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QString path;
    int times = 20;
    bool gui = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--times" && i + 1 < argc)
            times = std::max(1, std::atoi(argv[++i]));
        else if (a == "--gui")
            gui = true;
        else if (!a.empty() && a[0] != '-' && path.isEmpty())
            path = QString::fromLocal8Bit(argv[i]);
        else
            return usage(argv[0]);
    }
#ifndef PARVIX_REOPEN_GUI
    if (gui) {
        std::fprintf(stderr, "error: built without the viewer\n");
        return 2;
    }
#endif

    std::unique_ptr<QCoreApplication> app;
#ifdef PARVIX_REOPEN_GUI
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
#endif
    if (!app)
        app = std::make_unique<QCoreApplication>(argc, argv);

    QTemporaryDir dir;
    if (path.isEmpty()) {
        const gen::Options o = gen::bigBoard();
        std::printf("writing the big board (%d layers, %d parts, %d pins, %d vias, %lld lines)\n",
                    o.layers, o.parts, o.pins, o.vias, static_cast<long long>(o.lines));
        std::fflush(stdout);
        path = QString::fromStdString(gen::writeFolder(o, dir.path().toStdString()));
    }
    std::printf("before the first load: %.1f MiB resident\n", residentMiB());

    double firstPeak = 0;
    QElapsedTimer clock;
#ifdef PARVIX_REOPEN_GUI
    std::unique_ptr<TMainForm> main;
    if (gui) {
        main = std::make_unique<TMainForm>(QStringList{}, std::make_unique<GuiAnswers>());
        main->show();
        QCoreApplication::processEvents();
    }
#endif
    Board board;
    Answers answers;
    LoadContext context;
    for (int n = 1; n <= times; ++n) {
        clock.start();
        bool loaded = false;
#ifdef PARVIX_REOPEN_GUI
        if (gui) {
            main->GlobFileOpen(path);
            QCoreApplication::processEvents();
            loaded = !main->boardWindows().isEmpty();
        }
#endif
        if (!gui)
            loaded = GlobFileOpen(board, path, answers, context).outcome == LoadOutcome::Loaded;
        if (!loaded) {
            std::fprintf(stderr, "error: load %d did not succeed\n", n);
            return 1;
        }
        const double loadSeconds = clock.elapsed() / 1000.0;
        const double afterLoad = residentMiB();
        if (n == 1)
            firstPeak = peakMiB();
#ifdef PARVIX_REOPEN_GUI
        if (gui) {
            main->FileCloseItemClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
#endif
        if (!gui)
            board.reset();
        std::printf("load %2d: %.1f s, %.1f MiB resident after the load, %.1f MiB after closing, "
                    "peak %.1f MiB\n",
                    n, loadSeconds, afterLoad, residentMiB(), peakMiB());
        std::fflush(stdout);
    }
    const double lastPeak = peakMiB();
    std::printf("peak resident memory: %.1f MiB after the first load, %.1f MiB after the last "
                "(%+.1f %%)\n",
                firstPeak, lastPeak, 100.0 * (lastPeak - firstPeak) / firstPeak);
    return 0;
}
