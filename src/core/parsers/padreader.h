#pragma once

/// @brief Reader of the pad-stack table: per-layer round-pad diameters and layer spans of the pad
/// stacks vias use, and the top-layer pad (shape, size, offset) of every pin.

#include "../model/board.h"
#include "tableinput.h"

namespace parvix {

/// Needs the layer list read before. A table that does not exist throws "No file found"; a bad
/// record stops with a FormatError, leaving the via data entered so far and giving no pin pads.
void readPadStacks(Board& board, const TableInput& input);

} // namespace parvix
