#pragma once

/// @brief Reader of the wiring and graphics table: every line and arc becomes a TLinePoint filed
/// under its graphic layer ("CLASS-SUBCLASS") and hung on its net, its part, or the free lines;
/// parts are created from their assembly outlines; the board outline is measured; and the
/// additional-layers list is built and labelled.

#include "../io/blockpipeline.h"
#include "../model/board.h"
#include "tableinput.h"

#include <functional>

namespace parvix {

class Interaction;

struct WiringOptions {
    /// Random source for the bluish colours of "ETCH" layers: returns 0 <= r < n. Empty: a
    /// generator seeded from the system.
    std::function<int(int n)> random;
    /// How the table is split over the processors (tests make blocks small).
    PipelineOptions pipeline;
};

/// Reads the table into the board. The closing pass (layer matching, labels, sorting,
/// `WiringMatched`) runs also when reading stops on an error, before the error travels on.
/// Progress goes to ui.showProgress every 1000 non-empty lines and is hidden at the end, also on
/// an error. A table that does not exist throws "No file found".
void parseWIR(Board& board, const TableInput& input, Interaction& ui,
              const WiringOptions& options = {});

/// The bluish colour of a new "ETCH" layer for the two random numbers: blue 255, green 8 * g
/// (g in 0..30), red r (r in 0..95). Colours are 0x00BBGGRR.
constexpr std::uint32_t etchColor(int g, int r) {
    return 0xFF0000u + static_cast<std::uint32_t>(g) * 0x800u + static_cast<std::uint32_t>(r);
}

} // namespace parvix
