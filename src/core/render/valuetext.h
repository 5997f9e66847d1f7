#pragma once

/// @brief The texts a component shows on the board: the value shorthand and the unfitted-part
/// test (core/model/valuetext.h, shared with the search), and the colour a value is written in.

#include "core/model/valuetext.h"
#include "drawstyle.h"

#include <string_view>

namespace parvix {

/// The colour of a value text by the part's name: capacitors ("C...") 0xFF0000, inductors and
/// ICs ("L...", "I...") 0x006000, resistors ("R...") 0x000080, others keep `current`.
TColor valueColor(std::string_view partName, TColor current) noexcept;

} // namespace parvix
