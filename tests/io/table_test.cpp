/*
 * Tests the reading of '!'-separated tables. splitFields cuts a line into views, and parseDouble,
 * parseSingle and parseWhole convert fields with a decimal point whatever the C locale.
 * detail::plainDecimal and detail::plainDecimalInLine are fast paths, checked bit for bit against
 * the general conversion. ColumnMap maps wanted column names to the field indices of a header
 * line. Record reads the fields of one line through that map and throws FormatError naming file,
 * line and column.
 */
#include "core/errors.h"
#include "core/io/table.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <random>

using namespace parvix;

namespace {

// Fails the test when splitFields refuses the line, and copies the views into strings for
// comparison.
std::vector<std::string> split(std::string_view line) {
    std::vector<std::string_view> f;
    EXPECT_TRUE(splitFields(line, f));
    return {f.begin(), f.end()};
}

// Only '!' separates, and spaces stay in the fields. Only one trailing '!' is dropped, so "a!!"
// keeps one empty field.
TEST(SplitFields, FollowsTheTableRules) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split(""), V{});
    EXPECT_EQ(split("a"), V{"a"});
    EXPECT_EQ(split("a!"), V{"a"});        // a trailing "!" adds no empty field
    EXPECT_EQ(split("a!!"), (V{"a", ""})); // ...but only one is dropped
    EXPECT_EQ(split("!"), V{""});
    EXPECT_EQ(split("!a"), (V{"", "a"}));
    EXPECT_EQ(split("a!!b"), (V{"a", "", "b"}));
    EXPECT_EQ(split(" a ! b "), (V{" a ", " b "})); // no trimming
}

TEST(SplitFields, LongLinesSplitAsByteByByte) {
    // Lines longer than one scan step, separators on and around its borders.
    std::mt19937 random(11);
    for (int n = 0; n < 2000; ++n) {
        std::string line(random() % 80, 'x');
        for (char& c : line)
            c = random() % 4 == 0 ? '!' : static_cast<char>('a' + random() % 26);
        std::vector<std::string> want;
        std::string field;
        // A byte-by-byte reference: each '!' closes a field, and the last field is kept only when
        // it is not empty. This drops one trailing '!' and gives no field for an empty line.
        for (char c : line) {
            if (c == '!') {
                want.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (!field.empty())
            want.push_back(field);
        ASSERT_EQ(split(line), want) << line;
    }
}

struct NumberCase {
    const char* text;
    std::optional<double> value;
};

// The German locale writes a comma as the decimal point, so accepting "1.5" and refusing "1,5"
// shows the conversion ignores the locale. If that locale is not installed the call fails and the
// C locale stays.
TEST(Numbers, ConvertWithPointWhateverTheLocale) {
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // harmless when missing
    // Surrounding spaces and a leading '+' are accepted. inf, nan, hex and overflow ("1e400") are
    // refused, while underflow ("1e-400") gives 0.
    const NumberCase cases[] = {
        {"1.5", 1.5}, {"-2.25", -2.25}, {"+3", 3.0},    {" 4 ", 4.0},  {".5", 0.5},
        {"5.", 5.0},  {"1e3", 1000.0},  {"1E-2", 0.01}, {"", {}},      {" ", {}},
        {"1,5", {}},  {"abc", {}},      {"1.2.3", {}},  {"inf", {}},   {"nan", {}},
        {"0x10", {}}, {"1e", {}},       {"--1", {}},    {"1e400", {}}, {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        const auto got = parseDouble(c.text);
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
    // Restores the C locale for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(Numbers, PlainDecimalsConvertAsTheGeneralConversion) {
    // Plain decimals take a short cut; it must give the correctly rounded value, bit for bit, for
    // every digit count and point position, on both sides of its 15-digit limit.
    std::mt19937_64 random(5);
    for (int n = 0; n < 200000; ++n) {
        // Texts have 1 to 17 digits, spanning the fast path's 15-digit limit, and about a third of
        // them are negative.
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text = random() % 3 == 0 ? "-" : "";
        // The point may stand before any digit, and only half the time, but never after the last
        // digit, since the loop stops before index digits.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && random() % 2)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double want = 0;
        // The sign is stripped before std::from_chars and applied afterwards, so "-0" gives -0.0.
        const auto body = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
        std::from_chars(body.data(), body.data() + body.size(), want);
        if (text[0] == '-')
            want = -want;
        const auto got = parseDouble(text);
        ASSERT_TRUE(got.has_value()) << text;
        // Bit patterns are compared so that 0.0 and -0.0, which are equal as doubles, still count
        // as different.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(want)) << text;
    }
}

TEST(Numbers, DecimalsInALineConvertAsAlone) {
    // A field of a line in memory is converted sixteen bytes at a time: it must give what the
    // plain conversion gives (the same value bit for bit, or the same refusal) for every text,
    // wherever the field stands in the line and whatever stands before and after it.
    const char* tricky[] = {"",
                            "-",
                            ".",
                            "-.",
                            "5.",
                            ".5",
                            "-.5",
                            "-0.000",
                            "0",
                            "62453.829",
                            "1.2.3",
                            "..5",
                            "5-3",
                            "--5",
                            "+5",
                            " 5",
                            "5 ",
                            "1e3",
                            "12345678901234.5",
                            "123456789012345",
                            "1234567890123456",
                            "123456789012345.",
                            ".123456789012345",
                            ".1234567890123456",
                            "99999999999999.9",
                            "\xc3\xa9.5",
                            "5/",
                            "5:",
                            "/5"};
    std::mt19937_64 random(17);
    std::vector<std::string> texts(std::begin(tricky), std::end(tricky));
    // Seven characters in eight are digits; the rest are drawn from all 24 characters, which adds
    // '.', '-' and 'x'.
    const char alphabet[] = "0123456789.-.0123456789x";
    for (int n = 0; n < 100000; ++n) {
        std::string text;
        const int length = static_cast<int>(random() % 19);
        for (int i = 0; i < length; ++i)
            text += random() % 8 ? alphabet[random() % 10] : alphabet[random() % 24];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // Offsets 0, 1, 16, 17 and 30 put the field at, just past and well past a sixteen-byte
        // step.
        for (const std::size_t before : {0u, 1u, 16u, 17u, 30u}) {
            // The neighbours '!', '9' and '.' stand right after the field. A '9' or '.' taken in
            // would change the value, so the result must still match the plain conversion.
            for (const char* around : {"!", "9", "."}) {
                std::string line;
                for (std::size_t i = 0; i < before; ++i)
                    line += around;
                line += text;
                line += around;
                // The view points into the line, so the in-line conversion can reach the bytes
                // around the field.
                const std::string_view field(line.data() + before, text.size());
                double want = 0.0;
                double got = 0.0;
                const bool wanted = detail::plainDecimal(field, want);
                ASSERT_EQ(detail::plainDecimalInLine(line.data(), field, got), wanted)
                    << text << " after " << before;
                if (wanted) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
                        << text << " after " << before;
                }
            }
        }
    }
}

TEST(Numbers, SinglesAreThirtyTwoBit) {
    EXPECT_EQ(parseSingle("1234.56"), 1234.56f);
    EXPECT_FALSE(parseSingle("1e39").has_value()); // beyond the float range
}

// Halves go to the even neighbour: 89.5 to 90, 90.5 to 90 and -2.5 to -2. 2.500001 lies above the
// half and goes to 3, and "3e10" is beyond 32-bit range and refused.
TEST(Numbers, WholeNumbersRoundHalfToEven) {
    const std::pair<const char*, int> cases[] = {{"89.5", 90}, {"90.5", 90},   {"270.0", 270},
                                                 {"0.5", 0},   {"1.5", 2},     {"-2.5", -2},
                                                 {"-0.4", 0},  {"2.500001", 3}};
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parseWhole(text), want) << text;
    EXPECT_FALSE(parseWhole("3e10").has_value());
    EXPECT_FALSE(parseWhole("x").has_value());
}

TEST(Record, WholeNumbersAreParseWholesEveryWay) {
    // Record::whole converts plain decimals inline: it must give what parseWhole gives, halves,
    // signs and the edges of the 32-bit range included, and fail where it fails.
    ColumnMap map({"A", "N"});
    std::vector<std::string_view> header;
    ASSERT_TRUE(splitFields("A!N!", header));
    // Header "A!N!" puts column N at field 1. The 1 is the header's line number, which error
    // messages quote.
    map.mapHeader(header, 1);
    const QString file = "t.txt";
    // The texts sit on halves and around the 32-bit limits, for example 2147483647.4 and
    // 2147483647.5 on either side of rounding past the largest int. Exponents, spaces, a '+' and a
    // 15-digit number are included too.
    const char* texts[] = {"89.5",          "90.5",           "-2.5",         "-0.5",
                           "0.49999999",    "2.500001",       "180.000",      "-270",
                           "2147483646.5",  "2147483647.4",   "2147483647.5", "-2147483648.5",
                           "-2147483648.4", "-2147483649",    "1e2",          " 7 ",
                           "+3.5",          "999999999999999"};
    for (const char* text : texts) {
        std::vector<std::string_view> fields{"S", text};
        // Each record has "S" as field 0 and the text as field 1, reached through map index 1.
        const Record rec(file, 2, fields, map);
        const auto want = parseWhole(text);
        if (want) {
            EXPECT_EQ(rec.whole(1), *want) << text;
        } else {
            EXPECT_THROW(rec.whole(1), FormatError) << text;
        }
    }
}

// "X" appears at fields 1 and 3, and the later one wins. Names must match in case, so "y" does not
// count, and the absent "Z" maps to -1. The map's indices follow the order of the names given to
// ColumnMap.
TEST(ColumnMap, ExactNamesLastDuplicateWinsAbsentIsMinusOne) {
    ColumnMap map({"A", "X", "Y", "Z"});
    std::vector<std::string_view> header;
    ASSERT_TRUE(splitFields("A!X!y!X!Y!", header));
    map.mapHeader(header, 1);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 3);
    EXPECT_EQ(map[2], 4); // "y" does not count for "Y"
    EXPECT_EQ(map[3], -1);
}

TEST(Record, ErrorsNameFileLineAndColumn) {
    ColumnMap map({"A", "CLASS", "PIN_X"});
    std::vector<std::string_view> header;
    ASSERT_TRUE(splitFields("A!PIN_X!", header));
    map.mapHeader(header, 1);
    const QString file = "board.RTE";

    std::vector<std::string_view> fields;
    ASSERT_TRUE(splitFields("S!abc!", fields));
    // Map index 1 is CLASS, which the header lacks. Index 2 is PIN_X at header field 1, which
    // holds "abc".
    const Record rec(file, 7, fields, map);
    const auto message = [&](auto f) {
        try {
            f();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.line(), 7);
            return e.message().toStdString();
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(message([&] { rec.field(1); }),
              "board.RTE, line 7: column CLASS is missing from the header on line 1");
    EXPECT_EQ(message([&] { rec.single(2); }),
              "board.RTE, line 7: column PIN_X: \"abc\" is not a number");

    // What a field is, not only that it does not convert: a number out of range, an overlong
    // field cut, control characters escaped.
    const std::string huge = "S!1e308!1e999!" + std::string(5000, '7') + "x!a\nerror: b!";
    ASSERT_TRUE(splitFields(huge, fields));
    const Record hugeRec(file, 7, fields, map);
    const std::string prefix = "board.RTE, line 7: column PIN_X: ";
    struct Case {
        std::size_t field;
        bool single;
        std::string message;
    };
    // 1e308 fits a double but not a single, and 1e999 fits neither. The 5001-character field is
    // shown as its first 40 characters, then "..." and its length, and the newline is escaped.
    for (const Case& c : {
             Case{1, true,
                  "\"1e308\" is a number beyond the single-precision range (-3.4e38 to 3.4e38) "
                  "the layout's values are read in"},
             Case{2, true,
                  "\"1e999\" is a number beyond the single-precision range (-3.4e38 to 3.4e38) "
                  "the layout's values are read in"},
             Case{2, false, "\"1e999\" is a number beyond the double-precision range"},
             Case{3, true, "\"" + std::string(40, '7') + "... (5001 characters)\" is not a number"},
             Case{4, true, "\"a\\nerror: b\" is not a number"},
         }) {
        std::vector<std::string_view> h(c.field + 1, "-");
        h[0] = "A";
        h[c.field] = "PIN_X";
        // Each case remaps PIN_X to field c.field, filling the other header fields with "-", so
        // map index 2 reads a different field of hugeRec each time.
        map.mapHeader(h, 1);
        // The cast turns the float into a double so both branches of the conditional share one
        // type.
        EXPECT_EQ(message([&] { return c.single ? double(hugeRec.single(2)) : hugeRec.number(2); }),
                  prefix + c.message);
    }

    std::vector<std::string_view> shortFields;
    ASSERT_TRUE(splitFields("S", shortFields));
    // This record has one field, and after the loop PIN_X maps to field 4, past its end. So
    // field(2) throws while fieldOr returns the default.
    const Record shortRec(file, 8, shortFields, map);
    EXPECT_THROW(shortRec.field(2), FormatError);
    EXPECT_EQ(shortRec.fieldOr(2, "dflt"), "dflt");
}

} // namespace
