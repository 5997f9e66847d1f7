/*
 * Table tests for ShortValueText, which shortens component value texts, and for isUnfittedPart,
 * which picks out part names marking parts that are not fitted.
 */
#include "core/model/valuetext.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// The table shows the unit letter taking the decimal point's place ("4.7k" becomes "4k7"), some
// picofarad values moving to n ("1500p" becomes "1n5"), short results padded with spaces, and text
// without digits becoming empty.
TEST(ShortValueText, ShortensValuesAsTheBoardShowsThem) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"4.7uF", "4u7"}, {"100nF", "100n"},       {"1000pF", "1n "}, {"4700p", "4n7"},
        {"10K", "10k"},   {".01uF", "10n"},        {"1.0k", "1k "},   {"2.2", "2.2"},
        {"5", " 5 "},     {"22", "22 "},           {"ohm", ""},       {"   ", ""},
        {"", ""},         {"4.7k", "4k7"},         {"2.2uF", "2u2"},  {"1500p", "1n5"},
        {"2200p", "2n2"}, {"2700pF", "2n7"},       {"5600p", "5n6"},  {"3300p", "3300p"},
        {"R 470", "470"}, {"10uF/16V", "10uF/16"}, {"0.1uF", "0u1"},  {"1K5", "1k5"},
        {"10", "10 "},    {"10k0", "10k"},         {"1.5M", "1M5"},   {"100R", "100"},
        {"k10", "10 "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ShortValueText(in), out) << '"' << in << '"';
}

TEST(ComponentText, UnfittedParts) {
    // The accepted names are matched ignoring case, with or without a suffix, while "SHOR" and
    // "123-DNP" are rejected.
    for (const char* pn : {"NOTPLACED", "DNP-123", "SHORT-1", "nothing", "dnp", "Short"})
        EXPECT_TRUE(isUnfittedPart(pn)) << pn;
    for (const char* pn : {"", "no", "SHOR", "123-DNP", "shor-t"})
        EXPECT_FALSE(isUnfittedPart(pn)) << pn;
}

} // namespace
