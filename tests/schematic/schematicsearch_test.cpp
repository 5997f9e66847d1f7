// Searching a schematic PDF the test writes itself: each name on its pages, where it sits, in
// order; a part's pin on its part's pages; the word under a double-click.

#include "schematic/schematicsearch.h"
#include "schematicpdf.h"

#include <QPdfDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace parvix::schematic;
using parvix::test::labelIndex;
using parvix::test::labelRect;
using parvix::test::PdfLabel;
using parvix::test::schematicLabels;

namespace {

/// A part of a label a hit should cover.
struct Covered {
    // page and label pick the label through labelIndex. from and length pick the part of it, with
    // -1 meaning to the end.
    int page;
    QString label;
    int from = 0;
    int length = -1;
    int nth = 0; // of the labels with that text on that page
};

class SchematicSearch : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(openDocument(document, parvix::test::schematicPdf(), {}, nullptr),
                  OpenResult::Ok);
        ASSERT_EQ(document.pageCount(), 3);
    }

    QPdfDocument document;
};

/// Whether `found` is where the glyphs of `expected` are, give or take what glyph boxes of one
/// font differ by between a PDF reader and Qt's font metrics.
::testing::AssertionResult sameBox(const QRectF& found, const QRectF& expected) {
    // Each edge may be off by up to 1.5 points on its own, so a box may shift or change size
    // within that limit.
    constexpr qreal kSlack = 1.5;
    if (std::abs(found.left() - expected.left()) <= kSlack &&
        std::abs(found.right() - expected.right()) <= kSlack &&
        std::abs(found.top() - expected.top()) <= kSlack &&
        std::abs(found.bottom() - expected.bottom()) <= kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "found (" << found.left() << ", " << found.top() << ", " << found.width() << " x "
           << found.height() << "), expected (" << expected.left() << ", " << expected.top() << ", "
           << expected.width() << " x " << expected.height() << ")";
}

// A single-line hit must have exactly one line rect, equal to its overall rect and inside an A4
// page of 595 by 842 points.
void expectHitCovers(const Hit& hit, const Covered& c) {
    const PdfLabel& label = schematicLabels()[labelIndex(c.page, c.label, c.nth)];
    EXPECT_EQ(hit.page, c.page);
    ASSERT_EQ(hit.rects.size(), 1);
    EXPECT_TRUE(sameBox(hit.rect, labelRect(label, c.from, c.length)));
    EXPECT_EQ(hit.rect, hit.rects.front());
    EXPECT_TRUE(QRectF(0, 0, 595, 842).contains(hit.rect));
}

struct DocumentCase {
    const char* name;
    QString needle;
    SearchOptions options;
    std::vector<Covered> expected;
};

// Expected hits are listed page by page, in the order they sit on the page. "U7" as a whole word
// also covers the first two letters of U7-12, because the hyphen ends a word. The AGND entry with
// from 1 covers the GND inside AGND.
const DocumentCase kDocumentCases[] = {
    {"DesignatorAsAWholeWord", "U7", {true, Qt::CaseInsensitive}, {{0, "U7"}, {1, "U7-12", 0, 2}}},
    {"DesignatorNotInALongerOne", "R1", {true, Qt::CaseInsensitive}, {{0, "R1"}, {1, "R1"}}},
    {"DesignatorInsideALongerOne",
     "r1",
     {false, Qt::CaseInsensitive},
     {{0, "R1"}, {0, "R10", 0, 2}, {1, "R1"}}},
    {"NetTwiceOnAPageAndInAnyCase",
     "GND",
     {true, Qt::CaseInsensitive},
     {{0, "GND"}, {0, "GND", 0, -1, 1}, {2, "Gnd"}}},
    {"NetInExactCase", "GND", {true, Qt::CaseSensitive}, {{0, "GND"}, {0, "GND", 0, -1, 1}}},
    {"NetInsideAnother",
     "GND",
     {false, Qt::CaseSensitive},
     {{0, "GND"}, {0, "AGND", 1}, {0, "GND", 0, -1, 1}}},
    {"PinNameOnEveryPage",
     "sda",
     {true, Qt::CaseInsensitive},
     {{0, "SDA"}, {1, "SDA"}, {2, "SDA"}}},
    {"NameWithASign", "+3V3", {true, Qt::CaseInsensitive}, {{1, "+3V3"}}},
    {"NothingToFind", "U9", {false, Qt::CaseInsensitive}, {}},
};

class SchematicSearchCases : public SchematicSearch,
                             public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(SchematicSearchCases, FindsEachNameWhereItIsWritten) {
    const DocumentCase& c = GetParam();
    const std::vector<Hit> hits = searchDocument(document, c.needle, c.options);
    ASSERT_EQ(hits.size(), c.expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // The trace shows which hit failed when several are compared.
        SCOPED_TRACE(i);
        expectHitCovers(hits[i], c.expected[i]);
    }
    // Hits on one line of a page come left to right.
    for (std::size_t i = 1; i < hits.size(); ++i) {
        // Only hits whose tops are exactly equal are compared, as for GND at x 72 and AGND at x
        // 200, both on baseline 200.
        if (hits[i].page == hits[i - 1].page && hits[i].rect.top() == hits[i - 1].rect.top()) {
            EXPECT_GT(hits[i].rect.left(), hits[i - 1].rect.left());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SchematicSearchCases, ::testing::ValuesIn(kDocumentCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The first VCC_3V3 is wrapped over two labels on the second page, VCC_ above 3V3. Its overall
// rect is the union of its two line rects.
TEST_F(SchematicSearch, FindsANameWrappedOverTwoLinesWithARectPerLine) {
    const std::vector<Hit> hits = searchDocument(document, "VCC_3V3", {true, Qt::CaseInsensitive});
    ASSERT_EQ(hits.size(), 2u);
    const Hit& wrapped = hits[0];
    EXPECT_EQ(wrapped.page, 1);
    ASSERT_EQ(wrapped.rects.size(), 2);
    EXPECT_TRUE(sameBox(wrapped.rects[0], labelRect(schematicLabels()[labelIndex(1, "VCC_")])));
    EXPECT_TRUE(sameBox(wrapped.rects[1], labelRect(schematicLabels()[labelIndex(1, "3V3")])));
    EXPECT_EQ(wrapped.rect, wrapped.rects[0].united(wrapped.rects[1]));
    // The context joins the two halves of the wrapped name with a space.
    EXPECT_EQ(wrapped.context.contains(QLatin1String("VCC_ 3V3")), true)
        << wrapped.context.toStdString();
    expectHitCovers(hits[1], {2, "VCC_3V3"});
}

// hit.match indexes the string getAllText returns for the page, so the same slice of it must read
// AGND.
TEST_F(SchematicSearch, HitsKnowTheirPlaceInThePageTextAndTheirContext) {
    const QString text = document.getAllText(0).text();
    const std::vector<Hit> hits = searchPage(document, 0, "agnd", {true, Qt::CaseInsensitive});
    ASSERT_EQ(hits.size(), 1u);
    for (const Hit& hit : hits) {
        EXPECT_EQ(text.mid(hit.match.start, hit.match.length), QLatin1String("AGND"));
        // A few words around it, on one line.
        EXPECT_TRUE(hit.context.contains(QLatin1String("GND AGND"))) << hit.context.toStdString();
        EXPECT_FALSE(hit.context.contains(QLatin1Char('\n')));
        EXPECT_LT(hit.context.size(), 80);
    }
    // A needle of only spaces finds nothing, even with default options.
    EXPECT_TRUE(searchPage(document, 0, "  ", {}).empty());
}

TEST_F(SchematicSearch, ProgressCountsPagesAndCanStopTheSearch) {
    std::vector<std::pair<int, int>> calls;
    // The callback gets the pages done and the page count after each page, and the search goes on
    // while it returns true.
    const std::vector<Hit> all = searchDocument(document, "SDA", {}, [&](int done, int count) {
        calls.emplace_back(done, count);
        return true;
    });
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    // Returning done < 1 is false after the first page, so only page 0's SDA is kept.
    const std::vector<Hit> first =
        searchDocument(document, "SDA", {}, [](int done, int) { return done < 1; });
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].page, 0);
}

struct ProbeCase {
    const char* name;
    Probe probe;
    // Each expected hit pairs the part of a label it covers with whether it is the pin's name
    // rather than the part's.
    std::vector<std::pair<Covered, bool>> expected; // covered, is the pin
};

const ProbeCase kProbeCases[] = {
    // The pin's name only on the pages of its part: SDA on page 3 belongs to U8.
    {"PinOnThePagesOfItsPart",
     {"U7", "SDA"},
     {{{0, "U7"}, false}, {{0, "SDA"}, true}, {{1, "U7-12", 0, 2}, false}, {{1, "SDA"}, true}}},
    {"PinOfAnotherPart", {"u8", "sda"}, {{{2, "U8"}, false}, {{2, "SDA"}, true}}},
    {"PartAlone", {"R1", ""}, {{{0, "R1"}, false}, {{1, "R1"}, false}}},
    {"NetAsAWholeWord", {"agnd", {}}, {{{0, "AGND"}, false}}},
    {"PinOfAPartNotShown", {"U9", "SDA"}, {}},
};

class SchematicProbe : public SchematicSearch, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(SchematicProbe, FindsThePartAndItsPinOnItsPages) {
    const ProbeCase& c = GetParam();
    const std::vector<ProbeHit> hits = searchProbe(document, c.probe);
    ASSERT_EQ(hits.size(), c.expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        expectHitCovers(hits[i].hit, c.expected[i].first);
        EXPECT_EQ(hits[i].isPin, c.expected[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Probes, SchematicProbe, ::testing::ValuesIn(kProbeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(SchematicSearch, WordAtAPointIsTheNameWrittenThere) {
    // centreOf gives the middle of a whole label's predicted glyph box on its page.
    auto centreOf = [](int page, const QString& label) {
        return labelRect(schematicLabels()[labelIndex(page, label)]).center();
    };
    // U7-12 is on the second page, so the same point on the first page falls on blank paper.
    const QPointF u7 = centreOf(1, "U7-12");
    const struct {
        int page;
        QPointF at;
        QString word;
    } cases[] = {
        {0, centreOf(0, "AGND"), "AGND"},
        {1, u7, "U7-12"},
        {1, u7 + QPointF(0, 30), ""}, // below it, on blank paper
        {0, u7, ""},                  // the same place on another page
        {2, centreOf(2, "(SYS_RST),"), "SYS_RST"},
        {1, centreOf(1, "3V3"), "3V3"}, // the second half of a wrapped name is a word of its own
        {2, centreOf(2, "VCC_3V3"), "VCC_3V3"},
    };
    // The expected words show the rule: the brackets and comma around SYS_RST are left out, but
    // U7-12 comes back whole with its hyphen.
    for (const auto& c : cases)
        EXPECT_EQ(wordAt(document, c.page, c.at), c.word)
            << c.page << " " << c.at.x() << "," << c.at.y();
}

} // namespace
