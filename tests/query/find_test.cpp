/*
 * Checks findByName, which turns a typed text into found pins or a found part, on a small
 * hand-made board and on a loaded sample board, and checks how drawFindResult paints what was
 * found. Each name case runs twice, once walking the board and once through a PinNameIndex, so
 * both paths must give the same search kind, pins and part. The second test builds its texts from
 * every pin name of a real board in several spellings and requires index and walk to agree on
 * each. The drawing tests render one layer into a 100 by 100 image, draw a find result over it and
 * read colours back at chosen pixels.
 */
#include "render/netboard.h"
#include "support/testsupport.h"

#include "core/load/loadsequence.h"
#include "core/query/find.h"
#include "core/render/findnetdraw.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

// Turns pin store positions into names so that results compare as readable strings; each index
// must be a valid position in PinStore.
std::vector<std::string> pinNames(const Board& b, const std::vector<Index>& pins) {
    std::vector<std::string> names;
    for (const Index i : pins)
        names.push_back(b.PinStore[static_cast<std::size_t>(i)].PinName);
    return names;
}

// One expectation for findByName: the text typed, whether it is taken as a pin search, the pins in
// the order the walk meets them, and the part found.
struct FindCase {
    const char* text;
    bool pinSearch;
    std::vector<std::string> pins; // in walk order
    const char* part;              // FoundPart after a part search; null for none
};

TEST(Find, NamesFindPinsAndPartsWithAndWithoutTheIndex) {
    const Board b = netBoard();
    // Built once from the same board and shared by every case below.
    const PinNameIndex index(b);
    const std::vector<FindCase> cases{
        {"U7", false, {"U7-1", "U7-2"}, "U7"}, // every pin of the part, nets in list order
        {"u7", false, {"U7-1", "U7-2"}, "U7"},
        {"X=U7", false, {"U7-1", "U7-2"}, "U7"},
        {"A=B=C", false, {}, nullptr}, // stands for "B=C"
        {"U7-1", true, {"U7-1"}, nullptr},
        {"u7-1", true, {"U7-1"}, nullptr},
        {"=J1-1", true, {"J1-1"}, nullptr},
        {"J1", false, {"J1-1"}, "J1"},
        {"Q1", false, {}, nullptr}, // its pin has no part
        {"Q1-1", true, {"Q1-1"}, nullptr},
        {"U7-", true, {}, nullptr},
        {"U", false, {}, nullptr},
        {"", false, {}, nullptr},
        {"( Pin / Part Name )", false, {}, nullptr},
    };
    for (const FindCase& c : cases) {
        // A null index makes findByName walk the board, and the address of index makes it search
        // through the index; each case must pass both ways.
        for (const PinNameIndex* through : {static_cast<const PinNameIndex*>(nullptr), &index}) {
            const FindResult r = findByName(b, c.text, through);
            // The trace names the text and the path taken, so a failure tells walk from index
            // apart.
            SCOPED_TRACE(std::string(c.text) + (through ? " (index)" : " (walk)"));
            EXPECT_EQ(r.PinSearch, c.pinSearch);
            EXPECT_EQ(pinNames(b, r.Pins), c.pins);
            // A part search reports its part both as Part and as the only entry of Parts.
            if (c.part) {
                ASSERT_GE(r.Part, 0);
                EXPECT_EQ(b.CompList.name(r.Part), c.part);
                EXPECT_EQ(r.Parts, std::vector<Index>{r.Part});
            } else {
                // Pin searches and misses leave Part at kNone.
                EXPECT_EQ(r.Part, kNone);
            }
        }
    }
}

TEST(Find, TheIndexFindsWhatTheWalkFindsOnARealBoard) {
    Board board;
    ScriptedInteraction ui;
    LoadContext context;
    ASSERT_EQ(
        GlobFileOpen(board, dataPath("samples/real-4layer/board_rte.txt"), ui, context).outcome,
        LoadOutcome::Loaded);
    const PinNameIndex index(board);
    // A few odd texts come first; then each pin adds its exact name, its case-folded name, its
    // designator, and its folded designator behind an "a=" prefix, so pin searches, part searches
    // and the "=" form all run on real names.
    std::vector<std::string> texts{"", "-", "nothing", "=", "x=-"};
    for (const TPinPoint& pin : board.PinStore) {
        texts.push_back(pin.PinName);
        texts.push_back(foldCase(pin.PinName));
        texts.push_back(std::string(designatorOf(pin.PinName)));
        texts.push_back("a=" + foldCase(designatorOf(pin.PinName)));
    }
    int parts = 0;
    for (const std::string& t : texts) {
        const FindResult walked = findByName(board, t);
        const FindResult indexed = findByName(board, t, &index);
        ASSERT_EQ(indexed.Pins, walked.Pins) << t;
        ASSERT_EQ(indexed.Parts, walked.Parts) << t;
        ASSERT_EQ(indexed.Part, walked.Part) << t;
        // Counts the texts that found a part, so the last check proves part searches ran instead
        // of every text missing.
        parts += walked.Part >= 0;
    }
    EXPECT_GT(parts, 100); // the texts did find parts
}

/// The view of `layer` in a 100 by 100 window with `found` drawn over it.
QImage drawnFind(const Board& b, int layer, const FindResult& found, Index selected,
                 Index foundPart) {
    ensureGuiApp();
    TPcb pcb = viewOf(layer);
    QImage im = renderLayerImage(b, pcb, QSize(100, 100), {});
    QPainter painter(&im);
    // The BoardPainter draws onto the same image through the same view, so the find marks land on
    // top of the rendered layer.
    BoardPainter board(painter, b, pcb, {});
    drawFindResult(board, found, selected, foundPart);
    return im;
}

// Exact, case-sensitive search through the store in order; gives the first match, or kNone when no
// pin has the name.
Index pinNamed(const Board& b, const std::string& name) {
    for (std::size_t i = 0; i < b.PinStore.size(); ++i)
        if (b.PinStore[i].PinName == name)
            return static_cast<Index>(i);
    return kNone;
}

TEST(FindDrawing, APinIsMarkedWhereItsFirstLayerIsShownAndTheOneBeforeGoesGrey) {
    const Board b = netBoard();
    const FindResult u71 = findByName(b, "U7-1");
    const Index q11 = pinNamed(b, "Q1-1");
    // Q1-1 is passed as the pin selected before: the found U7-1 is expected emphasised at (20,
    // 30), and Q1-1 in kFound at (90, 10).
    const QImage top = drawnFind(b, 1, u71, q11, kNone);
    EXPECT_EQ(colorAt(top, 20, 30), kEmphasised);
    EXPECT_EQ(colorAt(top, 90, 10), kFound);
    // The bottom layer shows neither pin.
    const QImage bottom = drawnFind(b, 4, u71, q11, kNone);
    EXPECT_EQ(boundsOf(bottom, kEmphasised), QRect());
    EXPECT_EQ(boundsOf(bottom, kFound), QRect());
    // The pin selected before is itself found: it stays marked.
    EXPECT_EQ(colorAt(drawnFind(b, 1, u71, pinNamed(b, "U7-1"), kNone), 20, 30), kEmphasised);
}

TEST(FindDrawing, APartIsDrawnOnTheViewOfItsSideOnlyAndThePartFoundBeforeGoesGrey) {
    const Board b = netBoard();
    const Index j1 = b.CompList.find("J1");
    const FindResult u7 = findByName(b, "U7");
    // U7 is the current find and J1 is passed as the part found before.
    const QImage top = drawnFind(b, 1, u7, kNone, j1);
    EXPECT_EQ(colorAt(top, 30, 20), kEmphasised); // the outline's top edge, board y 80
    EXPECT_EQ(boundsOf(top, kFound), QRect());    // J1 is on the bottom side
    // On the mirrored bottom view the current part leaves no emphasised pixel, while J1 on that
    // side appears in kFound.
    const QImage bottom = drawnFind(b, 4, u7, kNone, j1);
    EXPECT_EQ(boundsOf(bottom, kEmphasised), QRect());
    EXPECT_EQ(colorAt(bottom, 80, 80), kFound); // J1's edge at board y 80, mirrored
}

} // namespace
