/*
 * Tests the name rules for input files: which paths count as archives, which names are
 * bill-of-materials or neutral candidates, how a companion file's name is built from a neutral
 * file's name and a kind, and how names are escaped before they appear in messages.
 */
#include "core/io/inputnames.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// Only the last path component's extension counts, and it must start with ".zip" in any case:
// "a.zipfoo" counts, while "a.zip.txt" and "/x.zip/a.rte" do not.
TEST(InputNames, ArchiveIsRecognisedByTheFirstFourCharactersOfTheExtension) {
    for (const char* yes :
         {"a.zip", "a.ZIPS", "/x/a.zip-px", "a.zips.zip", "a.zipfoo", ".zip", "dir.rte/a.Zip"})
        EXPECT_TRUE(isArchivePath(yes)) << yes;
    for (const char* no : {"a.zi", "a.neu", "a.zip.txt", "zip", "a_zip", "/x.zip/a.rte", ""})
        EXPECT_FALSE(isArchivePath(no)) << no;
}

// The neutral names here take three forms: a ".rte" extension, a "pins" start, or "_rte." inside.
// "dir/pins.txt" fails because a folder in front means the name does not begin with "pins".
TEST(InputNames, CandidatesMatchIgnoringCase) {
    EXPECT_TRUE(isBomName("board.BOM"));
    EXPECT_TRUE(isBomName("x.bom"));
    EXPECT_FALSE(isBomName("x.bom.txt"));
    for (const char* yes : {"BOARD.RTE", "x.rte", "PINS.TXT", "pinsfoo", "Pins", "a_RTE.txt"})
        EXPECT_TRUE(isNeutralName(yes)) << yes;
    for (const char* no :
         {"board.txt", "rte", "x.rte.txt", "apins.txt", "a-rte.txt", "dir/pins.txt"})
        EXPECT_FALSE(isNeutralName(no)) << no;
}

// An empty expected name means that kind has no companion for this neutral name.
struct Companion {
    const char* neutral;
    const char* kind;
    const char* expected;
};

class CompanionNaming : public ::testing::TestWithParam<Companion> {};

// A "pins" name takes a fixed name per kind and keeps its extension's letters ("PINS.TXT" with
// "brd" gives "layers.TXT"). A "_rte" name swaps that part for the lower-case kind and gets ".txt"
// ("Board_RTE.TXT" with "sym" gives "Board_sym.txt"). A ".rte" name swaps its extension. "comp"
// and "props" give a name only in the "pins" form.
TEST_P(CompanionNaming, KeepsTheNeutralNamesLettersAndAddsLowerCase) {
    EXPECT_EQ(companionName(GetParam().neutral, GetParam().kind), QString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    InputNames, CompanionNaming,
    ::testing::Values(
        Companion{"pins.txt", "sym", "geoms.txt"}, Companion{"pins.txt", "pad", "pads.txt"},
        Companion{"pins.txt", "brd", "layers.txt"}, Companion{"pins.txt", "Comp", "comps.txt"},
        Companion{"pins.txt", "Props", "props.txt"}, Companion{"PINS.TXT", "brd", "layers.TXT"},
        Companion{"Pins_RTE.TXT", "PAD", "pads_RTE.TXT"},
        Companion{"board_rte.txt", "brd", "board_brd.txt"},
        Companion{"Board_RTE.TXT", "sym", "Board_sym.txt"},
        Companion{"board_rte.txt", "pad", "board_pad.txt"}, Companion{"board_rte.txt", "comp", ""},
        Companion{"board_rte.txt", "props", ""}, Companion{"BOARD.RTE", "sym", "BOARD.sym"},
        Companion{"x.rte", "brd", "x.brd"}, Companion{"x.rte", "pad", "x.pad"},
        Companion{"x.RTE", "Props", ""},
        Companion{"/home/u/pins.txt", "pad", ""}, // a full path never begins with "pins"
        Companion{"/home/u/board_rte.txt", "brd", "/home/u/board_brd.txt"},
        Companion{"board.txt", "brd", ""}, Companion{"pins.txt", "wire", ""}));

} // namespace

// Line breaks, tabs and other control characters, including the C1 character U+0085 and the
// right-to-left override U+202E, become escapes. Ordinary non-ASCII letters stay as they are.
TEST(InputNames, DisplayNameEscapesWhatCouldBreakOrHideAMessage) {
    struct Case {
        QString name;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("dir/board.rte"), QStringLiteral("dir/board.rte")},
        {QStringLiteral("a\nerror: forged"), QStringLiteral("a\\nerror: forged")},
        {QStringLiteral("a\r\tb"), QStringLiteral("a\\r\\tb")},
        {QString::fromUtf8("\x1b[31mred"), QStringLiteral("\\x1b[31mred")},
        {QString(QChar(0)) + u'x', QStringLiteral("\\x00x")},
        {QString::fromUtf8("\xc2\x85"
                           "x"),
         QStringLiteral("\\x85x")},
        {QString::fromUtf8("pins\u202Etxt.zip"), QStringLiteral("pins\\u202etxt.zip")},
        {QString::fromUtf8("Widerstände µ.bom"), QString::fromUtf8("Widerstände µ.bom")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayName(c.name), c.shown) << c.shown.toStdString();
}
