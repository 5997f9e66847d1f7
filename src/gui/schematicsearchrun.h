#pragma once

/// @brief A search of a schematic PDF on a thread of its own, so that the windows stay
/// responsive while a long document is searched: it opens its own QPdfDocument from the file
/// (never the window's), searches with the schematic library and reports its progress, the hits
/// and its end back on the thread that started it. A new start cancels the run before it; what a
/// run cancelled or superseded still finds is never reported.

#include "schematic/schematicsearch.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace parvix {

class SchematicSearchRun : public QObject {
    Q_OBJECT
public:
    explicit SchematicSearchRun(QObject* parent = nullptr);
    /// Cancels a run and waits for its thread.
    ~SchematicSearchRun() override;

    /// What the board asks to see (schematic::searchProbe).
    void start(const QString& pdfPath, const QString& password, const schematic::Probe& probe);
    /// A text (schematic::searchDocument).
    void start(const QString& pdfPath, const QString& password, const QString& text,
               const schematic::SearchOptions& options);
    /// The run stops after its current page; of it only finished(true) follows.
    void cancel();
    bool isRunning() const { return mRunning; }

signals:
    void progress(int pagesDone, int pageCount);
    /// The hits found (text searches: isPin false), in page order then text order.
    void pageHits(const QList<parvix::schematic::ProbeHit>& hits);
    void finished(bool cancelled);

private:
    using Search = std::function<std::vector<schematic::ProbeHit>(
        QPdfDocument&, const std::function<bool(int, int)>&)>;
    void run(const QString& pdfPath, const QString& password, Search search);

    std::uint64_t mRun = 0;
    bool mRunning = false;
    std::shared_ptr<std::atomic_bool> mCancel;
    std::vector<QThread*> mThreads;
};

} // namespace parvix
