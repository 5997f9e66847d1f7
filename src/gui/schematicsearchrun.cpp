/*
 * Runs each schematic search on a new QThread and hands its results back by queued calls to this
 * object. Each run takes a fresh run number and its own cancel flag. start sets the previous run's
 * flag, and every posted call checks that its run number is still the current one. Threads are
 * kept until they end: run deletes the finished ones, and the destructor cancels the current run,
 * then waits for every thread before deleting it.
 */
#include "schematicsearchrun.h"

#include <QPdfDocument>
#include <QThread>

#include <algorithm>

namespace parvix {

SchematicSearchRun::SchematicSearchRun(QObject* parent) : QObject(parent) {}

SchematicSearchRun::~SchematicSearchRun() {
    // Cancelled before the waits, so the current run stops after its page instead of searching to
    // the end.
    if (mCancel)
        *mCancel = true;
    for (QThread* thread : mThreads) {
        thread->wait();
        delete thread;
    }
}

void SchematicSearchRun::start(const QString& pdfPath, const QString& password,
                               const schematic::Probe& probe) {
    run(pdfPath, password,
        [probe](QPdfDocument& document, const std::function<bool(int, int)>& progress) {
            return schematic::searchProbe(document, probe, progress);
        });
}

void SchematicSearchRun::start(const QString& pdfPath, const QString& password, const QString& text,
                               const schematic::SearchOptions& options) {
    run(pdfPath, password,
        [text, options](QPdfDocument& document, const std::function<bool(int, int)>& progress) {
            std::vector<schematic::ProbeHit> hits;
            for (schematic::Hit& hit : schematic::searchDocument(document, text, options, progress))
                hits.push_back(schematic::ProbeHit{std::move(hit), false});
            return hits;
        });
}

void SchematicSearchRun::cancel() {
    if (mCancel)
        *mCancel = true;
}

void SchematicSearchRun::run(const QString& pdfPath, const QString& password, Search search) {
    cancel();
    // Threads of earlier runs that have ended go.
    mThreads.erase(std::remove_if(mThreads.begin(), mThreads.end(),
                                  [](QThread* thread) {
                                      if (!thread->isFinished())
                                          return false;
                                      delete thread;
                                      return true;
                                  }),
                   mThreads.end());
    // Run numbers only grow, so a queued call from an older run no longer equals mRun and is
    // dropped.
    const std::uint64_t run = ++mRun;
    mRunning = true;
    // A new flag for each run, shared with its thread; cancelling the old run sets the old flag
    // without touching this one.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    mCancel = cancelled;
    // Back on this object's thread, and only while the run is still the current one. (A call
    // queued for an object that is gone is dropped; the object waits for its threads anyway.)
    const auto post = [this, run](auto what) {
        QMetaObject::invokeMethod(
            this,
            [this, run, what] {
                if (mRun == run)
                    what(*this);
            },
            Qt::QueuedConnection);
    };
    QThread* thread = QThread::create([=] {
        QPdfDocument document;
        std::vector<schematic::ProbeHit> hits;
        // A document that fails to open is not searched; the run ends with no hits and only
        // finished is emitted.
        if (schematic::openDocument(document, pdfPath, password, nullptr) ==
            schematic::OpenResult::Ok)
            hits = search(document, [&](int done, int count) {
                // Returning false stops the search; once cancelled, no further progress is posted.
                if (*cancelled)
                    return false;
                post([done, count, cancelled](SchematicSearchRun& s) {
                    if (!*cancelled)
                        emit s.progress(done, count);
                });
                return !*cancelled;
            });
        const bool stopped = *cancelled;
        // The hits are copied into a QList held by the posted call, so they outlive the worker's
        // vector, which ends with the thread.
        post([hits = QList<schematic::ProbeHit>(hits.begin(), hits.end()),
              stopped](SchematicSearchRun& s) {
            // Cleared only by the current run's final call, since calls from older runs are
            // dropped.
            s.mRunning = false;
            if (!stopped && !hits.isEmpty())
                emit s.pageHits(hits);
            emit s.finished(stopped);
        });
    });
    mThreads.push_back(thread);
    thread->start();
}

} // namespace parvix
