#pragma once

/// @brief Program-wide interaction state shared by the main window and every board window: the
/// pins and parts the pointer, clicks and searches refer to, and the flags of the zoom steps and
/// of closing. Pins and vias are indices into the
/// board's stores (kNone for none), parts positions in CompList.

#include "core/model/board.h"
#include "core/query/hover.h"

namespace parvix {

struct ProgramState {
    /// The largest Manhattan distance, in surface pixels, at which the pointer hits a pin.
    static constexpr int PickRadius = kPickRadius;

    Index HoverPin = kNone;
    Index MarkedHoverPin = kNone;
    Index HighlightedPartPin = kNone;
    Index SelectedPin = kNone;
    Index SelectedVia = kNone;
    Index FoundPart = kNone;
    bool ZoomDone = false;
    /// The side of the pointer the attached information panel goes to.
    bool PanelRight = false;
    bool PanelBelow = true;
    bool CloseGuard = false;

    /// Forgets every pin and via reference (a new board is read, or the board is closed).
    void clearPins() {
        HoverPin = MarkedHoverPin = HighlightedPartPin = SelectedPin = SelectedVia = kNone;
        FoundPart = kNone;
    }
};

} // namespace parvix
