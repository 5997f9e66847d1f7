// Finding a name in a page's text: whole words, letter case, names wrapped over two lines.

#include "schematic/schematicsearch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace parvix::schematic;

namespace {

struct FindCase {
    const char* name;
    QString text;
    QString needle;
    bool wholeWord;
    Qt::CaseSensitivity cs;
    std::vector<TextMatch> expected;
};

// kAnyCase and kCase keep the table rows short; each row names the letter-case rule it runs under.
constexpr auto kAnyCase = Qt::CaseInsensitive;
constexpr auto kCase = Qt::CaseSensitive;

// Expected matches are start and length in the searched text itself. A wrapped match therefore
// also counts the break characters. In "x VCC_ \n  3V3 y", the match starts at index 2 on the V
// and ends at index 12 on the last 3, which gives length 11 for a needle of 7 letters.
const FindCase kCases[] = {
    {"EveryOccurrenceInOrder", "R1 R10 R1", "R1", false, kAnyCase, {{0, 2}, {3, 2}, {7, 2}}},
    {"WholeWordSkipsALongerDesignator", "R1 R10 R1", "R1", true, kAnyCase, {{0, 2}, {7, 2}}},
    {"WholeWordSkipsANameInsideAnother", "AGND GND", "GND", true, kAnyCase, {{5, 3}}},
    {"PunctuationEndsAWord", "U7-12 (U7)", "U7", true, kAnyCase, {{0, 2}, {7, 2}}},
    {"UnderscoreIsPartOfAWord", "VCC_3V3 3V3_A", "3V3", true, kAnyCase, {}},
    {"NeighboursOfASignAreChecked", "A+3V3 +3V3,", "+3V3", true, kAnyCase, {{6, 4}}},
    {"AnyLetterCase", "gnd Gnd", "GND", true, kAnyCase, {{0, 3}, {4, 3}}},
    {"ExactLetterCase", "gnd GND Gnd", "GND", true, kCase, {{4, 3}}},
    {"WrappedWithCarriageReturnLineFeed", "VCC_\r\n3V3", "VCC_3V3", true, kAnyCase, {{0, 9}}},
    {"WrappedWithSpacesAroundTheBreak", "x VCC_ \n  3V3 y", "vcc_3v3", true, kAnyCase, {{2, 11}}},
    {"WrappedWithACarriageReturn", "VC\rC_3V3", "VCC_3V3", false, kAnyCase, {{0, 8}}},
    {"APlainSpaceInsideANameIsNoBreak", "C1 0.1uF", "C10", true, kAnyCase, {}},
    {"WrappedNameInsideAWordIsNoWholeWord", "XVCC_\r\n3V3", "VCC_3V3", true, kAnyCase, {}},
    {"HalvesOfAWrappedNameAreWordsToo", "VCC_\r\n3V3", "3V3", true, kAnyCase, {{6, 3}}},
    {"SpaceInTheNeedleMatchesAnyRun",
     "NET \r\n A NET A",
     "NET A",
     true,
     kAnyCase,
     {{0, 8}, {9, 5}}},
    {"SpaceInTheNeedleNeedsSpaceInTheText", "NETA", "NET A", false, kAnyCase, {}},
    {"SpaceAroundTheNeedleIsIgnored", "GND", "  GND\n", true, kAnyCase, {{0, 3}}},
    {"EmptyNeedleFindsNothing", "GND", " ", false, kAnyCase, {}},
    {"MatchesDoNotOverlap", "AAAAA", "AA", false, kAnyCase, {{0, 2}, {2, 2}}},
    {"LetterCaseBeyondAscii",
     QStringLiteral("\u00c4NDERUNG"),
     QStringLiteral("\u00e4nderung"),
     true,
     kAnyCase,
     {{0, 8}}},
    {"TextEndsInsideTheNeedle", "R1 VCC_\r\n", "VCC_3V3", false, kAnyCase, {}},
};

class FindInText : public ::testing::TestWithParam<FindCase> {};

// Results are compared as a whole vector, so the order of matches matters as well as their
// positions.
TEST_P(FindInText, FindsTheExpectedMatches) {
    const FindCase& c = GetParam();
    EXPECT_EQ(findInText(c.text, c.needle, {c.wholeWord, c.cs}), c.expected);
}

// Each case's name becomes its test name, so names must stay unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, FindInText, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A letter beyond ASCII (é) counts as a word character, as do digits and underscore. Spaces,
// signs, punctuation, CR and LF do not. The streamed code point tells which character failed.
TEST(WordChar, LettersDigitsAndUnderscoreOnly) {
    for (const QChar c : QStringLiteral("aZ09_\u00e9"))
        EXPECT_TRUE(isWordChar(c)) << int(c.unicode());
    for (const QChar c : QStringLiteral(" -+.,()/#\r\n"))
        EXPECT_FALSE(isWordChar(c)) << int(c.unicode());
}

} // namespace
