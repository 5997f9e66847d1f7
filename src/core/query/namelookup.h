#pragma once

/// @brief What a name stands for on the loaded board: a part (its designator), a pin (its whole
/// pin name) or a net, compared ignoring letter case as every name look-up of the model is. A
/// word taken from another document (a schematic) is shown on the board through this.

#include "core/model/board.h"

#include <optional>
#include <string>
#include <string_view>

namespace parvix {

enum class NamedKind { Part, Pin, Net };

struct NamedItem {
    NamedKind Kind = NamedKind::Part;
    /// Part: CompList position; pin: PinStore position (the first in walk order); net: NetList
    /// position.
    Index Item = kNone;
    /// The name as the board spells it.
    std::string Name;
};

/// The part, pin or net `name` names, tried in that order (a part before a net of the same
/// name); nothing for a name that names none, and for an empty one. The name is taken whole: no
/// "=" prefix, no wildcards, no surrounding blanks.
std::optional<NamedItem> lookupName(const Board& board, std::string_view name);

} // namespace parvix
