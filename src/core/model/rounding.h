#pragma once

/// @brief Rounding as the program does it everywhere: to the nearest integer, halves to even.

#include <cmath>
#include <cstdint>
#include <limits>

namespace parvix {

/// x rounded to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double roundHalfEvenF(double x) noexcept {
    const double r = std::round(x); // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

/// roundHalfEvenF, saturated to the 32-bit range (NaN gives 0). For pixel positions, where a
/// far-off point must still land somewhere harmless.
inline std::int32_t roundHalfEven(double x) noexcept {
    if (std::fabs(x) < 2147483647.0) {
        // Adding and taking away 1.5·2^52 leaves x rounded to a whole number by the processor's
        // own rounding, to the nearest with halves to even: the same result, without the calls.
        constexpr double kShift = 6755399441055744.0;
        return static_cast<std::int32_t>((x + kShift) - kShift);
    }
    if (std::isnan(x))
        return 0;
    const double r = roundHalfEvenF(x);
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

} // namespace parvix
