// A board window drawing its picture in tiles, on the generator's big board (or the layout
// PARVIX_BENCH_LAYOUT names), offscreen: the
// memory one window takes from 100 % to 600 % while it is scrolled across the board, the time
// from a zoom change to the view drawn, and the time of a scroll by a window height and by a
// small step. Beside them the whole picture drawn into one image at 600 %, as the window drew
// it before it had tiles: its memory and its time. Then linked windows: a scroll step of the
// top layer's window with the bottom layer's window beside it following, against the same step
// alone, and the pointer's move over a linked window with the cross-hair it shows in the other.
//
// Each benchmark takes its window size (the scroll box, W x H) as arguments. The board is loaded
// once per process, outside every timed part. Memory figures are differences of the resident
// set size, so run each memory benchmark in a process of its own (a --benchmark_filter each):
// what an earlier benchmark freed may be kept by the allocator and hide what a later one takes.
// Its "fresh" counter is 1 when the benchmark was the first of its process to use the viewer.
//
// Timed benchmarks report Google Benchmark's mean over their iterations; their counters p50_ms,
// p90_ms, min_ms and max_ms are taken over the single iterations, which matters on a machine
// whose load comes and goes, and p50_cpu_ms (the whole process, helper threads included) and
// p50_main_cpu_ms (the main thread) tell what a step costs when other programs share the
// processors. Google Benchmark's own CPU column counts the main thread only, over the whole
// iteration, untimed setting up included.

#include "answeringui.h"
#include "generatedboard.h"

#include "core/io/choicemodel.h"
#include "core/render/layerimage.h"
#include "core/render/tiles.h"
#include "gui/guiinteraction.h"
#include "gui/linkedviews.h"
#include "gui/mainform.h"
#include "gui/mdichild.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using parvix::TMDIChild;
using Clock = std::chrono::steady_clock;

// --- memory of the process ---

qint64 residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

/// A "Name:   123 kB" line of a /proc file, in bytes; -1 when missing.
qint64 procKilobytes(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stoll(line.substr(name.size() + 1)) * 1024;
    return -1;
}

/// The high-water mark of the resident set, so that a peak inside a paint (helper threads'
/// buffers) counts too, not only what the samples between paints see.
qint64 peakResidentBytes() {
    return procKilobytes("/proc/self/status", "VmHWM");
}

/// Starts the high-water mark again from the current resident set; false when the kernel does
/// not allow it (the peak then comes from samples alone).
bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// --- the viewer ---

/// The viewer with the big board open in one board window, maximised in the main window. The
/// load opens two windows; the one on the bottom layer is closed, so that what is measured is one
/// window's alone.
class BoardViewer {
public:
    /// The viewer of this process, loaded on first use. `fresh` tells whether this call loaded it.
    static BoardViewer& get(bool* fresh = nullptr) {
        if (fresh)
            *fresh = !slot();
        if (!slot())
            slot().reset(new BoardViewer);
        return *slot();
    }
    /// Closes the viewer while the application still exists (its widgets need it).
    static void close() { slot().reset(); }

    const QString& error() const { return mError; }
    TMDIChild& window() { return *mWindow; }
    const parvix::TiledSurface& tiles() { return mWindow->Pcb1->tiles(); }

    /// Sizes the window's scroll box to `box` at 100 %. False (with the error set) when the
    /// main window could not be made large enough for it.
    bool setBox(QSize box) {
        setZoom(100);
        // The main window's frame, menus and bars around the box: grow the main window by what
        // is missing until the box has its size.
        for (int attempt = 0; attempt < 6 && mWindow->boxSize() != box; ++attempt) {
            mMain->resize(mMain->size() + (box - mWindow->boxSize()));
            QApplication::processEvents();
        }
        if (mWindow->boxSize() != box) {
            mError = QStringLiteral("the scroll box is %1 x %2, not %3 x %4")
                         .arg(mWindow->boxSize().width())
                         .arg(mWindow->boxSize().height())
                         .arg(box.width())
                         .arg(box.height());
            return false;
        }
        return true;
    }

    /// Sets the zoom as the command bar's spin box does (a value it has already does nothing).
    void setZoom(int percent) { mMain->commandPanel().ZoomSpinEdit->setValue(percent); }

    /// Makes the view draw now, as a paint event from the screen would.
    void repaint() { mWindow->Pcb1->repaint(); }
    /// Updates the window system queued (scroll bars, the scroll's own update) are handled
    /// outside the timed parts.
    /// What happens while the user looks: the events, and the tiles the window makes ahead of
    /// the view meanwhile (at most a second of it).
    void settle() {
        const auto until = Clock::now() + std::chrono::seconds(1);
        do
            QApplication::processEvents();
        while (mWindow->Pcb1->makingTilesAhead() && Clock::now() < until);
    }

    /// With `on`, a second window on the bottom layer beside the first, each with the first's
    /// scroll box, the two linked; without, the first window alone and maximised again. False
    /// (with the error set) when the boxes could not be had.
    bool setPaired(bool on) {
        auto* first = qobject_cast<QMdiSubWindow*>(mWindow->parentWidget());
        if (!on) {
            if (!mSecond)
                return true;
            mMain->links().unlink();
            mSecond->parentWidget()->close();
            mSecond = nullptr;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mMain->mdiArea()->setActiveSubWindow(first);
            first->showMaximized();
            QApplication::processEvents();
            return true;
        }
        if (mSecond)
            return true;
        const QSize box = mWindow->boxSize();
        first->showNormal();
        QApplication::processEvents();
        mMain->Open1Click(-1);
        mSecond = mMain->activeBoardWindow();
        mSecond->Pcb.Layer = mMain->board().LayerCount;
        mSecond->redraw();
        auto* second = qobject_cast<QMdiSubWindow*>(mSecond->parentWidget());
        const QSize frame = second->size() - mSecond->boxSize();
        const QSize outer = box + frame;
        const QSize area = mMain->mdiArea()->viewport()->size();
        mMain->resize(mMain->size() + QSize(std::max(0, 2 * outer.width() - area.width()),
                                            std::max(0, outer.height() - area.height())));
        QApplication::processEvents();
        first->setGeometry(QRect(QPoint(0, 0), outer));
        second->setGeometry(QRect(QPoint(outer.width(), 0), outer));
        mMain->mdiArea()->setActiveSubWindow(first);
        QApplication::processEvents();
        mMain->links().link({mWindow, mSecond}, mWindow);
        if (mWindow->boxSize() != box || mSecond->boxSize() != box) {
            mError = QStringLiteral("the linked windows' boxes are %1 x %2 and %3 x %4")
                         .arg(mWindow->boxSize().width())
                         .arg(mWindow->boxSize().height())
                         .arg(mSecond->boxSize().width())
                         .arg(mSecond->boxSize().height());
            return false;
        }
        return true;
    }
    TMDIChild* second() { return mSecond; }
    /// Paints what is waiting to be painted in the main window, as the screen asks for it.
    void flush() { QCoreApplication::sendPostedEvents(mMain.get(), QEvent::UpdateRequest); }

    /// The view's size in surface pixels, and the surface's.
    QSize viewSize() const { return mWindow->visibleSize(); }
    QSize surfaceSize() const { return mWindow->Pcb1->size(); }

    /// The whole picture at `percent` for the window's box, drawn into one image: what the
    /// window drew at each zoom before it had tiles.
    QImage wholePicture(int percent) {
        parvix::TPcb pcb = mWindow->Pcb;
        pcb.Zoom = float(percent) / 100.0f;
        return parvix::renderLayerImage(mMain->board(), pcb, mWindow->boxSize(),
                                        mMain->drawOptions(*mWindow));
    }
    /// Pixels of that picture, without drawing it.
    qint64 wholePicturePixels(int percent) {
        parvix::TPcb pcb = mWindow->Pcb;
        pcb.Zoom = float(percent) / 100.0f;
        const QSize size = parvix::fitView(pcb, mMain->board(), mWindow->boxSize());
        return qint64(size.width()) * size.height();
    }

private:
    BoardViewer() {
        // PARVIX_BENCH_LAYOUT names another layout to open (the neutral table's path), for
        // boards larger than the generated one.
        const QString named = qEnvironmentVariable("PARVIX_BENCH_LAYOUT");
        const QString neutral =
            named.isEmpty() ? parvix::bench::generatedBigBoard().path("board_rte.txt") : named;
        auto ui = std::make_unique<parvix::bench::AnsweringUi>();
        parvix::bench::AnsweringUi* answers = ui.get();
        mMain = std::make_unique<parvix::TMainForm>(QStringList{}, std::move(ui));
        mMain->show();
        QApplication::processEvents();
        mMain->GlobFileOpen(neutral);
        QApplication::processEvents();
        const QList<TMDIChild*> windows = mMain->boardWindows();
        if (!answers->errors.isEmpty() || windows.isEmpty()) {
            mError = QStringLiteral("the board did not open");
            return;
        }
        mWindow = windows.back(); // layer 1, in front
        for (TMDIChild* other : windows)
            if (other != mWindow)
                other->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(mWindow->parentWidget());
        mMain->mdiArea()->setActiveSubWindow(sub);
        sub->showMaximized();
        QApplication::processEvents();
        if (mMain->boardWindows().size() != 1 || mMain->activeBoardWindow() != mWindow)
            mError = QStringLiteral("the other board window did not close");
    }

    static std::unique_ptr<BoardViewer>& slot() {
        static std::unique_ptr<BoardViewer> viewer;
        return viewer;
    }

    std::unique_ptr<parvix::TMainForm> mMain;
    TMDIChild* mWindow = nullptr;
    TMDIChild* mSecond = nullptr; ///< the bottom layer's window beside it, linked
    QString mError;
};

/// The viewer sized for the benchmark's arguments (box width, height); null after reporting an
/// error to the state.
BoardViewer* viewerFor(benchmark::State& state, bool* fresh = nullptr) {
    BoardViewer& v = BoardViewer::get(fresh);
    if (!v.error().isEmpty() || !v.setBox(QSize(int(state.range(0)), int(state.range(1))))) {
        static std::string message; // the message is kept by pointer until reported
        message = v.error().toStdString();
        state.SkipWithError(message.c_str());
        return nullptr;
    }
    return &v;
}

// --- figures ---

/// CPU time of the whole process (helper threads included) and of the calling thread: beside the
/// elapsed time they show what a step costs when other programs take the processors from it,
/// and how much of it runs beside the main thread.
double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

/// Times single iterations (elapsed, the process's CPU time, the main thread's, the pages first
/// touched) and sums them up as counters; steps can be marked as found made (every tile they show
/// existed before), which are summed up on their own too (made_*).
class StepTimer {
public:
    void start() {
        mFaultsStart = minorFaults();
        mProcessStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        mThreadStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        mStart = Clock::now();
    }
    /// Notes the time from the start to now: the first part of a step.
    void lap() {
        mLapMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - mStart).count());
    }
    /// Ends the iteration's timed part and gives its elapsed time to the state.
    void stop(benchmark::State& state, bool made = false) {
        const auto took = Clock::now() - mStart;
        const double ms = std::chrono::duration<double, std::milli>(took).count();
        const double processMs = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - mProcessStart;
        const double threadMs = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mThreadStart;
        const double faults = double(minorFaults() - mFaultsStart);
        mFaults.push_back(faults);
        mMs.push_back(ms);
        mCpuMs.push_back(processMs);
        mMainCpuMs.push_back(threadMs);
        if (made) {
            mMadeMs.push_back(ms);
            mMadeCpuMs.push_back(processMs);
            mMadeMainCpuMs.push_back(threadMs);
            mMadeFaults.push_back(faults);
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    void report(benchmark::State& state) {
        if (mMs.empty())
            return;
        state.counters["p50_ms"] = quantile(mMs, 0.5);
        state.counters["p90_ms"] = quantile(mMs, 0.9);
        state.counters["min_ms"] = quantile(mMs, 0.0);
        state.counters["max_ms"] = quantile(mMs, 1.0);
        state.counters["p50_cpu_ms"] = quantile(mCpuMs, 0.5);
        state.counters["p50_main_cpu_ms"] = quantile(mMainCpuMs, 0.5);
        state.counters["p50_page_faults"] = quantile(mFaults, 0.5);
        if (!mLapMs.empty())
            state.counters["p50_lap_ms"] = quantile(mLapMs, 0.5);
        if (!mMadeMs.empty()) {
            state.counters["made_p50_ms"] = quantile(mMadeMs, 0.5);
            state.counters["made_p50_cpu_ms"] = quantile(mMadeCpuMs, 0.5);
            state.counters["made_p50_main_cpu_ms"] = quantile(mMadeMainCpuMs, 0.5);
            state.counters["made_p50_page_faults"] = quantile(mMadeFaults, 0.5);
        }
    }

private:
    static double quantile(std::vector<double> values, double q) {
        std::sort(values.begin(), values.end());
        return values[std::min(values.size() - 1,
                               std::size_t(q * double(values.size() - 1) + 0.5))];
    }

    /// Pages the process touched for the first time (or again after giving them back).
    static long minorFaults() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    }

    Clock::time_point mStart;
    long mFaultsStart = 0;
    double mProcessStart = 0;
    double mThreadStart = 0;
    std::vector<double> mMs;
    std::vector<double> mCpuMs;
    std::vector<double> mMainCpuMs;
    std::vector<double> mLapMs;
    std::vector<double> mMadeMs;
    std::vector<double> mMadeCpuMs;
    std::vector<double> mMadeMainCpuMs;
    std::vector<double> mFaults;
    std::vector<double> mMadeFaults;
};

/// The view's size and its pixel bytes, the measure every memory figure is divided by.
qint64 reportView(benchmark::State& state, BoardViewer& v) {
    const QSize view = v.viewSize();
    const int ratio = v.tiles().ratio();
    state.counters["view_w"] = view.width();
    state.counters["view_h"] = view.height();
    state.counters["surface_w"] = v.surfaceSize().width();
    state.counters["surface_h"] = v.surfaceSize().height();
    return qint64(view.width()) * view.height() * ratio * ratio * 4;
}

constexpr double kMB = 1024.0 * 1024.0;

/// Steps the view across the picture: down by `step` pixels, and at the bottom on to the next
/// column of views, which starts at the top again (it wraps round to the first column at the
/// right edge).
class Walk {
public:
    Walk(BoardViewer& v, int step) : mViewer(v), mStep(step) {}

    /// The next view; `newColumn` tells that it begins a column.
    QPoint next(bool& newColumn) {
        const QSize view = mViewer.viewSize();
        const QSize surface = mViewer.surfaceSize();
        newColumn = false;
        mY += mStep;
        if (mY + view.height() > surface.height()) {
            newColumn = true;
            mY = 0;
            mX += view.width();
            if (mX + view.width() > surface.width())
                mX = 0;
        }
        return {mX, mY};
    }

private:
    BoardViewer& mViewer;
    int mStep;
    int mX = 0;
    int mY = 0;
};

// --- memory ---

/// The memory one window adds going from 100 % to 600 % and scrolling across the whole picture,
/// a view at a time, row by row.
void BM_TiledWindowMemory(benchmark::State& state) {
    bool fresh = false;
    BoardViewer* v = viewerFor(state, &fresh);
    if (!v)
        return;
    for (auto _ : state) {
        v->repaint();
        v->settle();
        malloc_trim(0);
        const qint64 base = residentBytes();
        const qint64 heldBase = v->tiles().heldBytes();
        const bool peakKnown = resetPeakResident();

        v->setZoom(600);
        v->repaint();
        v->settle();
        qint64 sampledPeak = residentBytes();
        qint64 heldPeak = v->tiles().heldBytes();
        const QSize view = v->viewSize();
        const QSize surface = v->surfaceSize();
        int views = 0;
        for (int y = 0; y < surface.height(); y += view.height())
            for (int x = 0; x < surface.width(); x += view.width()) {
                v->window().scrollTo(x, y);
                v->repaint();
                v->settle();
                sampledPeak = std::max(sampledPeak, residentBytes());
                heldPeak = std::max(heldPeak, v->tiles().heldBytes());
                ++views;
            }
        const qint64 final = residentBytes();
        const qint64 peak = peakKnown ? std::max(sampledPeak, peakResidentBytes()) : sampledPeak;

        const double viewBytes = double(reportView(state, *v));
        state.counters["fresh"] = fresh ? 1 : 0;
        state.counters["views_walked"] = views;
        state.counters["view_MB"] = viewBytes / kMB;
        state.counters["rss_base_MB"] = double(base) / kMB;
        state.counters["added_peak_MB"] = double(peak - base) / kMB;
        state.counters["added_final_MB"] = double(final - base) / kMB;
        state.counters["added_peak_per_view"] = double(peak - base) / viewBytes;
        state.counters["added_final_per_view"] = double(final - base) / viewBytes;
        state.counters["held_base_MB"] = double(heldBase) / kMB;
        state.counters["held_peak_MB"] = double(heldPeak) / kMB;
        state.counters["held_final_MB"] = double(v->tiles().heldBytes()) / kMB;
        state.counters["held_peak_per_view"] = double(heldPeak) / viewBytes;
        state.counters["tiles_final"] = double(v->tiles().tileCount());
        state.counters["peak_from_hwm"] = peakKnown ? 1 : 0;
    }
}
BENCHMARK(BM_TiledWindowMemory)
    ->ArgNames({"W", "H"})
    ->Args({1600, 1000})
    ->Args({3840, 2100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The memory of the whole picture at 600 % in one image, as the window held it before tiles.
/// Drawn when the machine has the memory for it, even above what the window accepted then
/// (old_window_refused: more than PcbSurface::MaxPixels pixels).
void BM_WholePictureMemory(benchmark::State& state) {
    bool fresh = false;
    BoardViewer* v = viewerFor(state, &fresh);
    if (!v)
        return;
    const qint64 pixels = v->wholePicturePixels(600);
    const qint64 needed = pixels * 4;
    state.counters["fresh"] = fresh ? 1 : 0;
    state.counters["needed_MB"] = double(needed) / kMB;
    state.counters["old_window_refused"] = pixels > parvix::PcbSurface::MaxPixels ? 1 : 0;
    const qint64 available = procKilobytes("/proc/meminfo", "MemAvailable");
    if (available >= 0 && needed > available / 2) {
        state.SkipWithError("not enough memory for the whole picture: see needed_MB");
        return;
    }
    for (auto _ : state) {
        v->repaint();
        v->settle();
        malloc_trim(0);
        const qint64 base = residentBytes();
        const bool peakKnown = resetPeakResident();
        QImage whole = v->wholePicture(600);
        const qint64 with = residentBytes();
        const qint64 peak = peakKnown ? std::max(with, peakResidentBytes()) : with;
        if (whole.isNull()) {
            state.SkipWithError("the whole picture could not be made");
            return;
        }
        state.counters["image_w"] = whole.width();
        state.counters["image_h"] = whole.height();
        whole = QImage();
        // The view's size at 600 % (with its scroll bars), which the tiled window's figures are
        // divided by too.
        v->setZoom(600);
        v->settle();
        const double viewBytes = double(reportView(state, *v));
        state.counters["added_MB"] = double(with - base) / kMB;
        state.counters["added_peak_MB"] = double(peak - base) / kMB;
        state.counters["added_per_view"] = double(with - base) / viewBytes;
        state.counters["needed_per_view"] = double(needed) / viewBytes;
    }
}
BENCHMARK(BM_WholePictureMemory)
    ->ArgNames({"W", "H"})
    ->Args({1600, 1000})
    ->Args({3840, 2100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- time ---

/// From a zoom change in the spin box (`from` % to 600 %) to the window's view drawn. The zoom
/// leaves the view at the picture's top left corner; with `centre` set the view is moved to the
/// picture's middle before it is drawn (a denser part of the board). p50_lap_ms is the zoom's
/// own part, before any tile is drawn.
void BM_ZoomToSixHundred(benchmark::State& state) {
    BoardViewer* v = viewerFor(state);
    if (!v)
        return;
    const int from = int(state.range(2));
    const bool centre = state.range(3) != 0;
    StepTimer timer;
    for (auto _ : state) {
        v->setZoom(from);
        v->repaint();
        v->settle();
        timer.start();
        v->setZoom(600);
        timer.lap(); // the zoom itself: the surface reserved and the new picture begun
        if (centre) {
            const QSize view = v->viewSize();
            const QSize surface = v->surfaceSize();
            v->window().scrollTo((surface.width() - view.width()) / 2,
                                 (surface.height() - view.height()) / 2);
        }
        v->repaint();
        timer.stop(state);
        v->settle();
    }
    timer.report(state);
    state.counters["held_MB"] = double(v->tiles().heldBytes()) / kMB;
    reportView(state, *v);
}
BENCHMARK(BM_ZoomToSixHundred)
    ->ArgNames({"W", "H", "from", "centre"})
    ->ArgsProduct({{1600}, {1000}, {550, 100}, {0, 1}})
    ->ArgsProduct({{3840}, {2100}, {550, 100}, {0, 1}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

/// The whole picture at 600 % drawn into one new image: the window's redraw at each zoom before
/// it had tiles.
void BM_WholePictureRedraw(benchmark::State& state) {
    BoardViewer* v = viewerFor(state);
    if (!v)
        return;
    const qint64 pixels = v->wholePicturePixels(600);
    const qint64 available = procKilobytes("/proc/meminfo", "MemAvailable");
    state.counters["old_window_refused"] = pixels > parvix::PcbSurface::MaxPixels ? 1 : 0;
    if (available >= 0 && pixels * 4 > available / 2) {
        state.SkipWithError("not enough memory for the whole picture");
        return;
    }
    StepTimer timer;
    for (auto _ : state) {
        timer.start();
        QImage whole = v->wholePicture(600);
        timer.stop(state);
        if (whole.isNull()) {
            state.SkipWithError("the whole picture could not be made");
            return;
        }
    }
    timer.report(state);
}
BENCHMARK(BM_WholePictureRedraw)
    ->ArgNames({"W", "H"})
    ->Args({1600, 1000})
    ->Args({3840, 2100})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

/// A scroll at 600 % by `step` pixels down (range 2; 0: one view height) and the view drawn,
/// walking down the picture column after column. A view height meets mostly new tiles; a small
/// step mostly made ones (all_made: the share of steps that found every tile made; made_* sum
/// those steps up alone). With `whole` set the whole view is painted again (repaint()); without
/// it the window system's own handling of the scroll paints what it finds out of date, as it
/// does for a user (view_drawn: the share of steps after which the view's tiles were made, which
/// tells that the paint did happen).
void BM_ScrollAtSixHundred(benchmark::State& state) {
    BoardViewer* v = viewerFor(state);
    if (!v)
        return;
    v->setZoom(600);
    v->repaint();
    v->settle();
    const int step = state.range(2) > 0 ? int(state.range(2)) : v->viewSize().height();
    const bool whole = state.range(3) != 0;
    Walk walk(*v, step);
    StepTimer timer;
    int allMade = 0;
    int drawn = 0;
    int steps = 0;
    for (auto _ : state) {
        bool newColumn = false;
        QPoint to = walk.next(newColumn);
        if (newColumn) {
            // The jump to the next column is not a step: it is drawn before the step is timed.
            v->window().scrollTo(to.x(), to.y());
            v->repaint();
            v->settle();
            to = walk.next(newColumn);
        }
        const bool made = v->tiles().made(QRect(to, v->viewSize()));
        allMade += made ? 1 : 0;
        timer.start();
        v->window().scrollTo(to.x(), to.y());
        if (whole)
            v->repaint();
        else
            v->settle();
        timer.stop(state, made);
        ++steps;
        v->settle();
        if (v->tiles().made(v->window().Pcb1->shownRect()))
            ++drawn;
    }
    timer.report(state);
    state.counters["step_px"] = step;
    state.counters["all_made"] = steps > 0 ? double(allMade) / steps : 0.0;
    state.counters["view_drawn"] = steps > 0 ? double(drawn) / steps : 0.0;
    state.counters["held_MB"] = double(v->tiles().heldBytes()) / kMB;
    reportView(state, *v);
}
BENCHMARK(BM_ScrollAtSixHundred)
    ->ArgNames({"W", "H", "step", "whole"})
    ->ArgsProduct({{1600}, {1000}, {0, 40}, {1, 0}})
    ->ArgsProduct({{3840}, {2100}, {0, 40}, {1, 0}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// --- linked windows ---

/// The viewer with one window, or with two linked (windows = 2), each of a W x H box at 600 %;
/// null after reporting an error.
BoardViewer* linkedViewerFor(benchmark::State& state) {
    // One window alone is maximised again before its box is set.
    if (BoardViewer& alone = BoardViewer::get(); alone.error().isEmpty() && state.range(2) != 2)
        alone.setPaired(false);
    BoardViewer* v = viewerFor(state);
    if (!v)
        return nullptr;
    if (!v->setPaired(state.range(2) == 2)) {
        static std::string message;
        message = v->error().toStdString();
        state.SkipWithError(message.c_str());
        return nullptr;
    }
    v->setZoom(600);
    v->flush();
    v->settle();
    return v;
}

/// One scroll step of the top layer's window by `step` pixels down the picture, painted as the
/// screen asks for it: alone, or with the bottom layer's window following it through the link.
void BM_LinkedScrollStep(benchmark::State& state) {
    BoardViewer* v = linkedViewerFor(state);
    if (!v)
        return;
    Walk walk(*v, int(state.range(3)));
    StepTimer timer;
    for (auto _ : state) {
        bool newColumn = false;
        QPoint to = walk.next(newColumn);
        if (newColumn) {
            v->window().scrollTo(to.x(), to.y());
            v->flush();
            v->settle();
            to = walk.next(newColumn);
        }
        timer.start();
        v->window().scrollTo(to.x(), to.y());
        v->flush();
        timer.stop(state);
        v->settle();
    }
    timer.report(state);
    state.counters["windows"] = double(state.range(2));
    if (TMDIChild* other = v->second())
        state.counters["other_moved"] = other->scrollX() + other->scrollY() > 0 ? 1.0 : 0.0;
    reportView(state, *v);
}
BENCHMARK(BM_LinkedScrollStep)
    ->ArgNames({"W", "H", "windows", "step"})
    ->ArgsProduct({{1280}, {800}, {1, 2}, {40}})
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

/// The pointer's move over the top layer's window, linked to the bottom layer's: the readout,
/// the cross-hair and the pin mark in the other window, painted as the screen asks for them.
void BM_LinkedCrossHairMove(benchmark::State& state) {
    BoardViewer* v = linkedViewerFor(state);
    if (!v)
        return;
    TMDIChild& w = v->window();
    w.scrollTo(v->surfaceSize().width() / 3, v->surfaceSize().height() / 3);
    v->flush();
    v->settle();
    const QRect shown = w.Pcb1->shownRect();
    StepTimer timer;
    int k = 0;
    for (auto _ : state) {
        // Across the view in small steps, as a hand moves the pointer.
        const QPoint at(shown.left() + (k * 7) % shown.width(),
                        shown.top() + (k * 5) % shown.height());
        ++k;
        timer.start();
        w.Pcb1MouseMove(at.x(), at.y());
        v->flush();
        timer.stop(state);
    }
    timer.report(state);
    state.counters["windows"] = double(state.range(2));
    reportView(state, *v);
}
BENCHMARK(BM_LinkedCrossHairMove)
    ->ArgNames({"W", "H", "windows"})
    ->ArgsProduct({{1280}, {800}, {2}})
    ->Iterations(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BoardViewer::close();
    return 0;
}
