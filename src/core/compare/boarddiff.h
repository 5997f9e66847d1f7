#pragma once

/// @brief The difference of two revisions of a layout: parts added, removed, renamed, moved,
/// rotated, turned to the other side or given another value or part number; pins that changed
/// net or came and went; nets added, removed or renamed; the copper of every net and layer; tracks
/// and vias added or removed; and whether the board outline changed.
///
/// Both boards are loaded models, read only. Parts are matched by designator (ignoring letter
/// case), the rest by the same pin pattern at the same place (a renamed part). Pins of a matched
/// part are matched by pin number. Nets are matched by name, the rest by the same set of pins (a
/// renamed net). Tracks and vias are matched by their geometry: equal first, then within the
/// tolerance. Positions are in board units as read; the tolerance is in the same units.
///
/// Matching sorts and hashes: the time grows with the size of the boards, not with its square,
/// and what it keeps on top of the boards is a few words per track and via.

#include "core/model/board.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvix {

/// How close two positions must be to count as the same place.
struct DiffOptions {
    /// In board units; 0 or less: defaultTolerance() of the older board.
    float Tolerance = 0.0f;
};

/// The tolerance a comparison uses unless told: 1/2000 of the longer side of the board's display
/// area (half a mil on a board of a thousand mils), and never 0.
float defaultTolerance(const Board& board);

/// What changed about one part (bits of PartDiff::Changes).
namespace PartChange {
inline constexpr std::uint32_t Added = 1u << 0;
inline constexpr std::uint32_t Removed = 1u << 1;
inline constexpr std::uint32_t Renamed = 1u << 2;
inline constexpr std::uint32_t Moved = 1u << 3;
inline constexpr std::uint32_t Rotated = 1u << 4;
inline constexpr std::uint32_t SideChanged = 1u << 5;
inline constexpr std::uint32_t ValueChanged = 1u << 6;
inline constexpr std::uint32_t PartNumberChanged = 1u << 7;
} // namespace PartChange

/// One part that differs. Old and New are positions in the boards' CompList (kNone for the
/// revision that lacks it).
struct PartDiff {
    Index Old = kNone;
    Index New = kNone;
    std::uint32_t Changes = 0;
};

enum class PinChangeKind : std::uint8_t { NetChanged, Added, Removed };

/// One pin that differs. Old and New are PinStore positions (kNone for the revision that lacks
/// it). Pins of added and removed parts are not listed: the part says it.
struct PinDiff {
    PinChangeKind Kind = PinChangeKind::NetChanged;
    Index Old = kNone;
    Index New = kNone;
};

enum class NetChangeKind : std::uint8_t { Added, Removed, Renamed };

/// One net that differs. Old and New are NetList positions.
struct NetDiff {
    NetChangeKind Kind = NetChangeKind::Added;
    Index Old = kNone;
    Index New = kNone;
};

/// The copper of one net on one copper layer where the two revisions differ: the length of its
/// tracks (arcs along the arc) and the vias that reach the layer.
struct CopperDiff {
    std::string Net;   ///< the net's name in the newer revision (the older's when removed)
    std::string Layer; ///< the copper layer's name
    double OldLength = 0.0;
    double NewLength = 0.0;
    std::int32_t OldVias = 0;
    std::int32_t NewVias = 0;
};

/// One track (a line or arc of a net) or via that only one revision has.
struct CopperItemDiff {
    bool Added = false; ///< true: Item is in the newer board, else in the older
    Index Item = kNone; ///< LineStore or ViaStore position
    Index Net = kNone;  ///< NetList position in the same board
};

/// The difference of two boards. Every list is in a fixed order: parts by designator, pins by
/// pin name, nets by name, copper by net and layer, tracks and vias by net then position.
struct BoardDiff {
    float Tolerance = 0.0f;
    std::vector<PartDiff> Parts;
    std::vector<PinDiff> Pins;
    std::vector<NetDiff> Nets;
    std::vector<CopperDiff> Copper;
    std::vector<CopperItemDiff> Tracks;
    std::vector<CopperItemDiff> Vias;
    bool OutlineChanged = false;

    bool empty() const noexcept {
        return Parts.empty() && Pins.empty() && Nets.empty() && Copper.empty() && Tracks.empty() &&
               Vias.empty() && !OutlineChanged;
    }
};

/// The difference from `older` to `newer`.
BoardDiff compareBoards(const Board& older, const Board& newer, const DiffOptions& options = {});

/// The length of a line, or of an arc along its sweep (a whole circle when its ends meet).
double lengthOf(const TLinePoint& element);

/// The number after a pin name's designator ("12" of "U7-12"); the whole name when it has no '-'.
std::string_view pinNumberOf(std::string_view pinName) noexcept;

} // namespace parvix
