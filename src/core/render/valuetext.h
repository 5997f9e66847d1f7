#pragma once

/// @brief The texts a component shows on the board: the value shorthand ("4.7uF" -> "4u7"), the
/// colour a value is written in, and the test for parts that are not fitted.

#include "drawstyle.h"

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

/// The colour of a value text by the part's name: capacitors ("C...") 0xFF0000, inductors and
/// ICs ("L...", "I...") 0x006000, resistors ("R...") 0x000080, others keep `current`.
TColor valueColor(std::string_view partName, TColor current) noexcept;

} // namespace parvix
