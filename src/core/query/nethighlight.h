#pragma once

/// @brief "Draw Net": the nets a name stands for and what their highlight on a view takes — the
/// etch of the view's copper layer, optionally the etch on every ticked graphic layer
/// (look-through), the nets' pins, their pads on the outer layers and their vias (drawn by
/// render/findnetdraw.h).

#include "core/model/board.h"

#include <string>
#include <string_view>
#include <vector>

namespace parvix {

/// Every net whose name equals `name` ignoring letter case, in NetList order (through the
/// board's net index; the same nets a walk over NetList comparing names finds).
std::vector<Index> netsNamed(const Board& board, std::string_view name);

/// What a net highlight draws besides the view's own options.
struct NetHighlight {
    std::vector<Index> Nets;  ///< positions in NetList
    bool LookThrough = false; ///< "Show marked thru layers": the etch on every ticked layer too
    // The main window's boxes; the view's own toggles come with the painter's options.
    bool PinsTicked = true;
    bool PadsTicked = false;
    bool ViasTicked = false;
    /// The pin drop-down's text before the draw: a pin of that very name (letter case counts)
    /// is drawn emphasised (style 2) instead of highlighted (style 4).
    std::string SavedPin;
};

} // namespace parvix
