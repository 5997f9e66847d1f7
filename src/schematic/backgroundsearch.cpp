/*
 * Runs schematic searches on a pool with one thread and passes their results back to this object's
 * thread. start() and prepare() queue jobs on that thread. Each job takes the document from the
 * cache, which is reopened only when the path, password, modification time or size differ, and
 * reads page texts through pageText(), which stores each page's text once. Every search has a
 * number and its own stop flag: cancel() raises the flag and bumps mRun, so the deliveries of a
 * stale search are dropped when they arrive.
 */
#include "backgroundsearch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPdfDocument>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace parvix::schematic {

struct BackgroundSearch::Cache {
    QString path;
    QString password;
    QDateTime modified;
    qint64 size = -1;
    std::unique_ptr<QPdfDocument> document;
    // One slot per page, empty until that page's text is read; it is sized to the page count when
    // the document opens.
    std::vector<std::optional<QString>> texts; // per page, once read
};

BackgroundSearch::BackgroundSearch(QObject* parent) : QObject(parent) {
    qRegisterMetaType<parvix::schematic::ProbeHit>();
    qRegisterMetaType<QList<parvix::schematic::ProbeHit>>();
    // One worker: a new search waits for the one cancelled before it to finish its page, which
    // keeps two searches from taking turns on Qt PDF's one lock.
    mPool.setMaxThreadCount(1);
    // The cached document lives on that thread: it must stay the same one.
    mPool.setExpiryTimeout(-1);
}

BackgroundSearch::~BackgroundSearch() {
    // Stop flags are raised before queueing the reset, so a running job stops after its current
    // page and the reset does not wait for a whole search.
    if (mStop)
        mStop->store(true);
    if (mPrepareStop)
        mPrepareStop->store(true);
    // The cached document goes on the thread that made it.
    mPool.start([this] { mCache.reset(); });
    // Blocks until the running job and the reset are done, so no job outlives the members it uses.
    mPool.waitForDone();
}

void BackgroundSearch::start(const QString& pdfPath, const QString& password, const Probe& probe) {
    // Probe searches use whole words in any letter case; the empty text marks the job as a probe
    // search.
    startJob({pdfPath, password, probe, {}, {true, Qt::CaseInsensitive}});
}

void BackgroundSearch::start(const QString& pdfPath, const QString& password, const QString& text,
                             const SearchOptions& options) {
    startJob({pdfPath, password, {}, text, options});
}

void BackgroundSearch::prepare(const QString& pdfPath, const QString& password) {
    // A new prepare() ends the previous one's loop, which checks its flag between pages.
    if (mPrepareStop)
        mPrepareStop->store(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    mPrepareStop = stop;
    mPool.start([this, pdfPath, password, stop] {
        // No message pointer: prepare() reports nothing, and a document that cannot be opened ends
        // the loop at once.
        QPdfDocument* document = cachedDocument(pdfPath, password, nullptr);
        for (int page = 0; document && page < document->pageCount() && !stop->load(); ++page)
            pageText(page);
    });
}

QPdfDocument* BackgroundSearch::cachedDocument(const QString& path, const QString& password,
                                               QString* message) {
    const QFileInfo file(path);
    // A cache hit needs the same path and password and an unchanged file: a file rewritten in
    // place changes its time or size and is reopened.
    if (mCache && mCache->path == path && mCache->password == password &&
        mCache->modified == file.lastModified() && mCache->size == file.size())
        return mCache->document.get();
    // The old document is freed first; if opening fails the cache stays empty and the next call
    // tries again.
    mCache.reset();
    auto cache = std::make_unique<Cache>();
    cache->document = std::make_unique<QPdfDocument>();
    if (openDocument(*cache->document, path, password, message) != OpenResult::Ok)
        return nullptr;
    cache->path = path;
    cache->password = password;
    cache->modified = file.lastModified();
    cache->size = file.size();
    cache->texts.resize(static_cast<std::size_t>(std::max(0, cache->document->pageCount())));
    mCache = std::move(cache);
    return mCache->document.get();
}

const QString& BackgroundSearch::pageText(int page) {
    // Callers reach this only after cachedDocument() succeeded, with page below the page count, so
    // the slot exists.
    std::optional<QString>& text = mCache->texts[static_cast<std::size_t>(page)];
    if (!text)
        text = mCache->document->getAllText(page).text();
    return *text;
}

void BackgroundSearch::cancel() {
    if (!mRunning)
        return;
    mStop->store(true);
    mRunning = false;
    // Bumping the number makes every queued delivery of the cancelled search fail its check, so no
    // signal follows finished(true).
    ++mRun;
    emit finished(true);
}

void BackgroundSearch::startJob(Job job) {
    cancel();
    // A search goes ahead of reading the texts in advance; it reads what is still unread itself.
    if (mPrepareStop)
        mPrepareStop->store(true);
    // For example, with mRun at 3 and a search running, cancel() makes it 4 and this makes it 5.
    const int number = ++mRun;
    mStop = std::make_shared<std::atomic<bool>>(false);
    mRunning = true;
    // The flag is captured by value, so the worker keeps its own flag after mStop is replaced.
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
                // Number and running state both guard: a stale number means a newer search, and
                // mRunning is false once finished was sent.
                if (number == mRun && mRunning)
                    send();
            },
            Qt::QueuedConnection);
    };
    QString message;
    QPdfDocument* const document = cachedDocument(job.path, job.password, &message);
    if (!document) {
        deliver([this, message] {
            // mRunning is cleared before emitting, so slots already see isRunning() as false.
            mRunning = false;
            emit failed(message);
            emit finished(false);
        });
        return;
    }
    const int pages = document->pageCount();
    for (int page = 0; page < pages && !stop->load(); ++page) {
        const QString& text = pageText(page);
        QList<ProbeHit> hits;
        if (!job.probe.name.isEmpty()) {
            for (ProbeHit& h : probePageText(*document, page, text, job.probe))
                hits.append(std::move(h));
        } else {
            for (Hit& h : searchPageText(*document, page, text, job.text, job.options))
                hits.append(ProbeHit{std::move(h), false});
        }
        // Every page sends a delivery, even one without hits, so progress advances page by page.
        deliver([this, hits = std::move(hits), page, pages] {
            if (!hits.isEmpty())
                emit pageHits(hits);
            emit progress(page + 1, pages);
        });
    }
    // Queued after every page's delivery, so finished comes last; after a cancel it is dropped
    // like the rest.
    deliver([this] {
        mRunning = false;
        emit finished(false);
    });
}

} // namespace parvix::schematic
