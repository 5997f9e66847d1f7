#pragma once

/// @brief Readers of the symbol table (part rotations) and the component table (part numbers,
/// values, part names) of "pins" layouts. Neither creates parts: designators not already in the
/// component list are skipped.

#include "../model/board.h"
#include "tableinput.h"

namespace parvix {

/// Sets Rotation from SYM_ROTATE (rounded, halves to even). Throws "No file found" for a table
/// that does not exist, a FormatError for a missing REFDES column or a bad SYM_ROTATE.
void readSymbolTable(Board& board, const TableInput& input);

/// Sets PartNumber, Value and PartName; a column missing from the header empties its field only.
void readComponentTable(Board& board, const TableInput& input);

} // namespace parvix
