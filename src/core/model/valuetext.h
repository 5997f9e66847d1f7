#pragma once

/// @brief The texts of a component's value and part number that the board shows and the search
/// matches: the value shorthand ("4.7uF" -> "4u7") and the test for parts that are not fitted.
/// Plain 8-bit text, no drawing.

#include <string>
#include <string_view>

namespace parvix {

/// The value shorthand of a component value (8-bit text as read): units and other letters cut
/// off, the decimal point replaced by the multiplier letter, a few picofarad values given in
/// nanofarads, and one- and two-character results padded with blanks to three.
std::string ShortValueText(std::string_view value);

/// True for a part number that marks a part as not fitted: it begins with "not", "dnp" or
/// "short" in any letter case.
bool isUnfittedPart(std::string_view partNumber) noexcept;

} // namespace parvix
