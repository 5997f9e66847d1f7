/*
 * Tests roundHalfEven, which turns a double into an int32_t. It rounds to the nearest whole number
 * with ties going to the even neighbour, holds values outside the int32 range at its limits, and
 * gives 0 for NaN. A table covers the edges, then 200000 values are compared with a spelled-out
 * reference clamped to the range.
 */
#include "core/model/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace parvix;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

/// Round half to even spelled out: the nearest whole number, and on a tie the even one.
double tieToEven(double x) {
    // Example: for 2.5, floor gives 2 and diff is 0.5, and 2 mod 2 is 0, so the result is 2. For
    // -1.5, floor gives -2, and fmod(-2, 2) is -0, which equals 0.0, so the result is -2.
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbourAndTheRangeSaturates) {
    struct Case {
        double x;
        std::int32_t want;
    };
    // 2147483646.6 rounds to 2147483647, which is kMax. The tie 2147483647.5 goes to the even
    // 2147483648, which lies past the limit and so is held at kMax.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        {2.5000000000000004, 3},
        {1e-300, 0},
        {2147483646.5, 2147483646},
        {2147483646.6, kMax},
        {2147483647.0, kMax},
        {2147483647.5, kMax},
        {1e300, kMax},
        {std::numeric_limits<double>::infinity(), kMax},
        {-2147483647.5, -2147483648},
        {-2147483648.0, kMin},
        {-2147483649.0, kMin},
        {-1e300, kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.x), c.want) << c.x;
}

TEST(RoundHalfEven, AgreesWithTheTieRuleOverTheWholeRange) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> anywhere(-2.2e9, 2.2e9);
    std::uniform_int_distribution<std::int64_t> whole(-2147483000, 2147483000);
    for (int i = 0; i < 200000; ++i) {
        // Every other value is a tie or just beside one, where a slip would show.
        double x = anywhere(rng);
        // Odd i gives either an exact tie or a value 1e-7 above or below one, chosen by i % 6.
        if (i % 2 == 1)
            x = static_cast<double>(whole(rng)) + 0.5 +
                (i % 6 == 1 ? 0.0 : (i % 6 == 3 ? 1e-7 : -1e-7));
        const double r = tieToEven(x);
        // Clamps the reference the same way roundHalfEven is expected to.
        const std::int32_t want =
            r >= kMax ? kMax : (r <= kMin ? kMin : static_cast<std::int32_t>(r));
        ASSERT_EQ(roundHalfEven(x), want) << x;
    }
}

} // namespace
