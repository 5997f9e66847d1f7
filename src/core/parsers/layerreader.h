#pragma once

/// @brief Reader of the layer list: the copper layer names in stack order (layer n is the n-th
/// distinct name) and their count.

#include "../model/board.h"
#include "tableinput.h"

namespace parvix {

/// Appends the distinct LAYER_SUBCLASS names to LayerNameList and sets LayerCount to their
/// number. A table that does not exist sets LayerCount to 2 and throws "No layer file found".
void readLayerList(Board& board, const TableInput& input);

} // namespace parvix
