// The search on a worker thread: the same hits as the search in the caller's thread, page by page;
// a cancelled or replaced search sends nothing more.

#include "schematic/backgroundsearch.h"
#include "schematicpdf.h"
#include "support/testsupport.h"

#include <QEventLoop>
#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace parvix::schematic;

namespace {

/// Everything a search sends, in the order it comes.
struct Recorder {
    // Each lambda captures this and appends to the members below, so every vector keeps the order
    // in which the signals arrived.
    explicit Recorder(BackgroundSearch& search) {
        QObject::connect(&search, &BackgroundSearch::pageHits, [this](QList<ProbeHit> found) {
            // A batch of page hits is expected to hold at least one hit: an empty batch fails the
            // test.
            EXPECT_FALSE(found.isEmpty());
            for (const ProbeHit& h : found)
                hits.push_back(h);
        });
        QObject::connect(&search, &BackgroundSearch::progress,
                         [this](int done, int count) { progress.emplace_back(done, count); });
        QObject::connect(&search, &BackgroundSearch::failed,
                         [this](const QString& message) { failures.append(message); });
        QObject::connect(&search, &BackgroundSearch::finished,
                         [this](bool cancelled) { finished.push_back(cancelled); });
    }
    std::vector<ProbeHit> hits;
    std::vector<std::pair<int, int>> progress;
    QStringList failures;
    std::vector<bool> finished;
};

/// Runs the event loop until the search is over (a guard ends a hung search after a minute).
void waitUntilFinished(BackgroundSearch& search) {
    // With no search running, no finished signal would come, and the loop below would wait for the
    // full minute.
    if (!search.isRunning())
        return;
    QEventLoop loop;
    QObject::connect(&search, &BackgroundSearch::finished, &loop, &QEventLoop::quit);
    // The loop ends on whichever comes first, finished or the 60000 ms single shot; the assertion
    // below tells the two apart.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_FALSE(search.isRunning()) << "the search did not finish";
}

// Builds the progress pairs expected for a document of count pages, counted from 1; for example,
// allPages(3) is (1,3), (2,3), (3,3).
std::vector<std::pair<int, int>> allPages(int count) {
    std::vector<std::pair<int, int>> pages;
    for (int i = 1; i <= count; ++i)
        pages.emplace_back(i, count);
    return pages;
}

// Compares hit by hit in order, so the worker must send hits in the order the search in this
// thread finds them; the size assertion stops before either vector is indexed past its end.
void expectSameHits(const std::vector<ProbeHit>& found, const std::vector<ProbeHit>& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].hit.page, expected[i].hit.page);
        EXPECT_EQ(found[i].hit.match, expected[i].hit.match);
        EXPECT_EQ(found[i].hit.rects, expected[i].hit.rects);
        EXPECT_EQ(found[i].hit.context, expected[i].hit.context);
        EXPECT_EQ(found[i].isPin, expected[i].isPin);
    }
}

class BackgroundSearchTest : public ::testing::Test {
protected:
    // Opens the same file, with no password, so the reference searches can run in this thread on
    // the document the worker reads.
    void SetUp() override { ASSERT_EQ(openDocument(document, path, {}, nullptr), OpenResult::Ok); }

    // Gives each text hit found here an isPin of false, so it can be compared with what the worker
    // sends for a text search.
    std::vector<ProbeHit> textHits(const QString& text, const SearchOptions& options) {
        std::vector<ProbeHit> hits;
        for (Hit& h : searchDocument(document, text, options))
            hits.push_back({std::move(h), false});
        return hits;
    }

    const QString& path = parvix::test::schematicPdf();
    QPdfDocument document;
    BackgroundSearch search;
    // Declared after search, because its constructor connects to the search's signals.
    Recorder seen{search};
};

TEST_F(BackgroundSearchTest, ProbeHitsArriveAsTheSearchInTheCallersThreadFindsThem) {
    const Probe probe{"U7", "SDA"};
    search.start(path, {}, probe);
    EXPECT_TRUE(search.isRunning());
    waitUntilFinished(search);
    expectSameHits(seen.hits, searchProbe(document, probe));
    EXPECT_EQ(seen.hits.size(), 4u);
    EXPECT_EQ(seen.progress, allPages(3));
    // A single finished(false) means the search ran to its end without being cancelled.
    EXPECT_EQ(seen.finished, std::vector<bool>{false});
}

TEST_F(BackgroundSearchTest, TextHitsArriveAsTheSearchInTheCallersThreadFindsThem) {
    const SearchOptions options{false, Qt::CaseSensitive};
    search.start(path, {}, "GND", options);
    waitUntilFinished(search);
    expectSameHits(seen.hits, textHits("GND", options));
    EXPECT_EQ(seen.hits.size(), 3u);
    EXPECT_EQ(seen.finished, std::vector<bool>{false});
}

TEST_F(BackgroundSearchTest, CancelEndsTheSearchAtOnceAndNothingOfItFollows) {
    search.start(path, {}, "SDA", {});
    search.cancel();
    // Cancel sends finished(true) before it returns, so no event loop is needed to see it.
    EXPECT_EQ(seen.finished, std::vector<bool>{true});
    EXPECT_FALSE(search.isRunning());
    search.cancel(); // nothing to cancel any more
    EXPECT_EQ(seen.finished, std::vector<bool>{true});

    // The worker is one thread: what the cancelled search still found is handed over before
    // anything of the next one, which finds nothing.
    search.start(path, {}, "U9", {});
    waitUntilFinished(search);
    // No hits, and progress for the three pages of the second search alone, show that nothing of
    // the cancelled SDA search reached the recorder.
    EXPECT_TRUE(seen.hits.empty());
    EXPECT_EQ(seen.progress, allPages(3));
    EXPECT_EQ(seen.finished, (std::vector<bool>{true, false}));
}

TEST_F(BackgroundSearchTest, ANewSearchReplacesTheRunningOne) {
    search.start(path, {}, "GND", {});
    search.start(path, {}, Probe{"U8", "SDA"});
    // The replaced search reports finished(true) at once, while the new search keeps running.
    EXPECT_EQ(seen.finished, std::vector<bool>{true});
    EXPECT_TRUE(search.isRunning());
    waitUntilFinished(search);
    // Only the second search's hits: no GND of the first.
    expectSameHits(seen.hits, searchProbe(document, Probe{"U8", "SDA"}));
    EXPECT_EQ(seen.progress, allPages(3));
    EXPECT_EQ(seen.finished, (std::vector<bool>{true, false}));
}

TEST_F(BackgroundSearchTest, TextsReadBeforeOrByAnEarlierSearchGiveTheSameHits) {
    // Reads the file ahead of time; both searches below must still give what the searches in this
    // thread give.
    search.prepare(path, {});
    search.start(path, {}, Probe{"U7", "SDA"});
    waitUntilFinished(search);
    expectSameHits(seen.hits, searchProbe(document, Probe{"U7", "SDA"}));
    seen.hits.clear();
    const SearchOptions options{true, Qt::CaseInsensitive};
    search.start(path, {}, "gnd", options);
    waitUntilFinished(search);
    expectSameHits(seen.hits, textHits("gnd", options));
    EXPECT_EQ(seen.hits.size(), 3u);
}

TEST_F(BackgroundSearchTest, AFileChangedSinceTheLastSearchIsReadAgain) {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("sheet.pdf"));
    ASSERT_TRUE(QFile::copy(path, copy));
    search.start(copy, {}, "U7", {});
    waitUntilFinished(search);
    EXPECT_FALSE(seen.hits.empty());

    // The same name, other contents: one page carrying U9 only.
    ASSERT_TRUE(QFile::remove(copy));
    parvix::test::writeLabelPdf(copy, {{0, QStringLiteral("U9"), {100, 100}}});
    seen.hits.clear();
    search.start(copy, {}, "U7", {});
    waitUntilFinished(search);
    // U7 is no longer found, so the worker read the file again and did not reuse the texts of the
    // first search.
    EXPECT_TRUE(seen.hits.empty());
    search.start(copy, {}, "U9", {});
    waitUntilFinished(search);
    ASSERT_EQ(seen.hits.size(), 1u);
    EXPECT_EQ(seen.hits[0].hit.page, 0);
}

TEST_F(BackgroundSearchTest, AFileItCannotOpenIsReported) {
    search.start(parvix::test::dataPath("schematic/locked.pdf"), {}, "U5", {});
    waitUntilFinished(search);
    ASSERT_EQ(seen.failures.size(), 1);
    // A file that cannot be opened sends one failure message and then finished(false), not a
    // cancel.
    EXPECT_TRUE(seen.failures[0].contains(QLatin1String("locked.pdf needs a password")));
    EXPECT_EQ(seen.finished, std::vector<bool>{false});

    search.start(parvix::test::dataPath("schematic/locked.pdf"), "secret", "U5", {});
    waitUntilFinished(search);
    ASSERT_EQ(seen.hits.size(), 1u);
    EXPECT_EQ(seen.hits[0].hit.page, 0);
    // The locked file has a single page, so progress has only the pair (1,1); hits count that page
    // as 0.
    EXPECT_EQ(seen.progress, allPages(1));
}

} // namespace
