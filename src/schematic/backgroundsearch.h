#pragma once

/// @brief A search of a whole schematic on a worker thread, so that a window stays responsive on a
/// document of hundreds of pages: hits come page by page with the progress, and the search can be
/// cancelled. The worker opens the file on its own (Qt PDF documents are not shared between
/// threads), never the document a window shows. It keeps that document and the text of every
/// page it has read for the next search of the same file: reading a page's text is nearly all
/// a search costs, so a second search of a file only scans text. prepare() reads the texts ahead.

#include "schematicsearch.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace parvix::schematic {

class BackgroundSearch : public QObject {
    Q_OBJECT
public:
    explicit BackgroundSearch(QObject* parent = nullptr);
    /// Cancels a running search and waits for the worker to finish its page.
    ~BackgroundSearch() override;

    /// Searches the PDF at pdfPath for a probe (searchProbe) ...
    void start(const QString& pdfPath, const QString& password, const Probe& probe);
    /// ... or for a text (searchDocument; the hits' isPin is false). A search still running is
    /// cancelled first: no signal of it arrives after start() returns.
    void start(const QString& pdfPath, const QString& password, const QString& text,
               const SearchOptions& options);
    /// Reads the text of every page of the PDF on the worker, quietly (no signal), so that the
    /// searches that follow only scan text. A search started meanwhile goes first and carries on
    /// from the pages read so far.
    void prepare(const QString& pdfPath, const QString& password);
    /// Stops the running search: finished(true) is emitted at once and no other signal of that
    /// search follows; the worker stops after the page it is at. Nothing happens when none runs.
    void cancel();
    /// From start() until finished().
    bool isRunning() const { return mRunning; }

signals:
    void progress(int pagesDone, int pageCount);
    /// The hits of one page as they come, in page order (pages without hits send nothing).
    void pageHits(QList<parvix::schematic::ProbeHit> hits);
    /// The worker could not open the file (the message names it); finished(false) follows.
    void failed(QString message);
    void finished(bool cancelled);

private:
    struct Cache;
    struct Job {
        QString path;
        QString password;
        Probe probe;  // a probe search when probe.name is not empty,
        QString text; // else a text search
        SearchOptions options;
    };
    void startJob(Job job);
    /// On the worker thread.
    void run(const Job& job, int number, const std::shared_ptr<std::atomic<bool>>& stop);
    /// On the worker thread: the document of `path` from the cache, opened when the cache holds
    /// another file (or this one changed since); null when it cannot be opened.
    QPdfDocument* cachedDocument(const QString& path, const QString& password, QString* message);
    /// On the worker thread: the text of a page, read once.
    const QString& pageText(int page);

    QThreadPool mPool;
    int mRun = 0; // the current search's number: what an earlier one sends is dropped
    bool mRunning = false;
    std::shared_ptr<std::atomic<bool>> mStop;
    /// The stop flag of a prepare() still reading.
    std::shared_ptr<std::atomic<bool>> mPrepareStop;
    /// Touched by the worker thread only (the pool's one thread, which never expires).
    std::unique_ptr<Cache> mCache;
};

} // namespace parvix::schematic

Q_DECLARE_METATYPE(parvix::schematic::ProbeHit)
