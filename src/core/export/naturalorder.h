#pragma once

/// @brief Natural order of designators and other names: runs of digits compare as numbers, so
/// "R2" < "R10" < "R11"; the rest compares ignoring letter case as the model's names do.

#include <string_view>

namespace parvix {

/// Three-way natural compare of two 8-bit names: <0, 0, >0. Letters compare folded (the model's
/// case folding), digit runs by their value ("007" equals "7" there). Names equal so far are
/// ordered by fewer leading zeros first, then by their plain bytes, so that only equal names
/// compare equal.
int compareNatural(std::string_view a, std::string_view b) noexcept;

/// Strict weak order for sorting: compareNatural(a, b) < 0.
struct NaturalLess {
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return compareNatural(a, b) < 0;
    }
};

} // namespace parvix
