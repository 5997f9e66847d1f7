#pragma once

/// @brief "Find Pin/Part": which pins and which part a name finds (what the find draws on a view:
/// render/findnetdraw.h). A text with a "-" names pins (the whole pin name), one without names a
/// part (the pins whose designator, the pin name before its first "-", is the text); both ignore
/// letter case and visit the pins in walk order (nets in NetList order, each net's pins in list
/// order).

#include "core/model/board.h"

#include <span>
#include <string_view>
#include <vector>

namespace parvix {

/// The name a drop-down text stands for: the part after its first "=", else the whole text
/// ("X=U7" stands for "U7", "A=B=C" for "B=C").
std::string_view normalisedName(std::string_view text) noexcept;

/// @brief The board's pins grouped by designator, each group in walk order, so that a find
/// visits only the pins it can match. Made from a loaded board; stale once the board changes.
class PinNameIndex {
public:
    explicit PinNameIndex(const Board& board);
    /// The pins whose designator equals `designator` ignoring letter case, in walk order.
    std::span<const Index> pinsOf(std::string_view designator) const;

private:
    detail::FoldMap mGroups;            ///< designator -> group
    std::vector<std::uint32_t> mStarts; ///< group g is mPins[mStarts[g]] .. mPins[mStarts[g + 1]]
    std::vector<Index> mPins;           ///< PinStore positions
};

/// What a find found.
struct FindResult {
    bool PinSearch = false;  ///< the name has a "-": a pin search
    std::vector<Index> Pins; ///< the matching pins (PinStore positions), in walk order
    /// Part search: the parts of the matching pins in walk order, a part repeated in a row kept
    /// once (drawing it again changes nothing).
    std::vector<Index> Parts;
    /// Part search: the part found last, what FoundPart becomes (kNone when nothing matched).
    Index Part = kNone;
};

/// Finds by the drop-down text (normalised here). With an index only the pins of the name's
/// designator are visited; without one every pin is walked. Both give the same result.
FindResult findByName(const Board& board, std::string_view text,
                      const PinNameIndex* index = nullptr);

} // namespace parvix
