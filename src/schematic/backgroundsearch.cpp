#include "backgroundsearch.h"

#include <QPdfDocument>

#include <utility>

namespace parvix::schematic {

BackgroundSearch::BackgroundSearch(QObject* parent) : QObject(parent) {
    qRegisterMetaType<parvix::schematic::ProbeHit>();
    qRegisterMetaType<QList<parvix::schematic::ProbeHit>>();
    // One worker: a new search waits for the one cancelled before it to finish its page, which
    // keeps two searches from taking turns on Qt PDF's one lock.
    mPool.setMaxThreadCount(1);
}

BackgroundSearch::~BackgroundSearch() {
    if (mStop)
        mStop->store(true);
    mPool.waitForDone();
}

void BackgroundSearch::start(const QString& pdfPath, const QString& password, const Probe& probe) {
    startJob({pdfPath, password, probe, {}, {true, Qt::CaseInsensitive}});
}

void BackgroundSearch::start(const QString& pdfPath, const QString& password, const QString& text,
                             const SearchOptions& options) {
    startJob({pdfPath, password, {}, text, options});
}

void BackgroundSearch::cancel() {
    if (!mRunning)
        return;
    mStop->store(true);
    mRunning = false;
    ++mRun;
    emit finished(true);
}

void BackgroundSearch::startJob(Job job) {
    cancel();
    const int number = ++mRun;
    mStop = std::make_shared<std::atomic<bool>>(false);
    mRunning = true;
    mPool.start([this, job = std::move(job), number, stop = mStop] { run(job, number, stop); });
}

void BackgroundSearch::run(const Job& job, int number,
                           const std::shared_ptr<std::atomic<bool>>& stop) {
    // What the worker finds is handed to this object's thread, where a search cancelled or
    // replaced meanwhile is told by its number.
    auto deliver = [this, number](auto&& send) {
        QMetaObject::invokeMethod(
            this,
            [this, number, send = std::forward<decltype(send)>(send)] {
                if (number == mRun && mRunning)
                    send();
            },
            Qt::QueuedConnection);
    };
    QPdfDocument document;
    QString message;
    if (openDocument(document, job.path, job.password, &message) != OpenResult::Ok) {
        deliver([this, message] {
            mRunning = false;
            emit failed(message);
            emit finished(false);
        });
        return;
    }
    const int pages = document.pageCount();
    for (int page = 0; page < pages && !stop->load(); ++page) {
        QList<ProbeHit> hits;
        if (!job.probe.name.isEmpty()) {
            for (ProbeHit& h : probePage(document, page, job.probe))
                hits.append(std::move(h));
        } else {
            for (Hit& h : searchPage(document, page, job.text, job.options))
                hits.append(ProbeHit{std::move(h), false});
        }
        deliver([this, hits = std::move(hits), page, pages] {
            if (!hits.isEmpty())
                emit pageHits(hits);
            emit progress(page + 1, pages);
        });
    }
    deliver([this] {
        mRunning = false;
        emit finished(false);
    });
}

} // namespace parvix::schematic
