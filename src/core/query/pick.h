#pragma once

/// @brief The pick of a press on a view: the pins and vias lying under the pointer, in the order
/// a press selects them one after the other.
///
/// Nets are walked in NetList order; of each net its pins in list order (a pin is under the
/// pointer when its pixel lies less than 4 pixels off on both axes), then, while no pin has been
/// hit by this press, its vias (less than 2 pixels off on both axes). Every hit selects what it
/// hit, so the last pin and the last via hit are the ones that stay selected.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace parvix {

/// Which kinds of record a press may select: the "Pins" and "Vias" boxes.
struct PickOptions {
    bool Pins = true;
    bool Vias = false;
};

/// One selection of a press.
struct PickHit {
    bool Via = false; ///< a via (ViaStore position), else a pin (PinStore position)
    Index Item = kNone;
    friend bool operator==(const PickHit&, const PickHit&) = default;
};

/// Every selection of one press, in order.
struct PickResult {
    std::vector<PickHit> Hits;

    bool empty() const noexcept { return Hits.empty(); }
    /// The pin (via) this press leaves selected, or kNone.
    Index lastPin() const noexcept;
    Index lastVia() const noexcept;
    /// The net of the last selection, or kNone.
    Index lastNet(const Board& board) const noexcept;
};

/// The pins and vias a press at surface pixel (x, y) of the view selects.
PickResult pickAt(const Board& board, const TPcb& pcb, int x, int y, PickOptions options);

/// The layer span of a via: its pad stack's, or none (FirstLayer > LastLayer) when the via names
/// no pad stack of the board.
std::pair<std::int32_t, std::int32_t> viaLayers(const Board& board, const TViaPoint& via) noexcept;

} // namespace parvix
