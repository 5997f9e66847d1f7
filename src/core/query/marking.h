#pragma once

/// @brief Which parts the parts list marks on the board: "Show Components" draws, for each
/// selected row, the parts of the pins whose designator (the pin name before its first "-") is
/// the row's caption, ignoring letter case.

#include "core/model/board.h"

#include <string>
#include <vector>

namespace parvix {

/// The parts to draw for rows with these captions (model bytes), in row order and, within a row,
/// in walk order of the pins (nets in NetList order, each net's pins in list order); pins without
/// a part are left out. A part met again right after itself is listed once (drawing it again
/// changes nothing). A caption that no pin's designator matches adds nothing.
std::vector<Index> partsOfDesignators(const Board& board,
                                      const std::vector<std::string>& designators);

} // namespace parvix
