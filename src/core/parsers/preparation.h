#pragma once

/// @brief Display preparation after the last reader: the display area with its margins, the
/// board's rectangular outline, and the two first board windows' rotation, layer and caption as
/// data for the viewer to apply.

#include "../model/board.h"

#include <QString>

#include <array>

namespace parvix {

/// One board window as the preparation sets it up.
struct WindowSetup {
    std::int32_t Rotation = 0; ///< the "Optimal" rotation: 90 when the area is taller than wide
    std::int32_t Layer = 1;
    QString Caption;
};

struct ViewSetup {
    /// In creation order: the first window (bottom layer) and the second, which is in front
    /// (layer 1).
    std::array<WindowSetup, 2> Windows;
    /// Height of the component information panel: 17 when values are hidden, else 57.
    int CompInfoPanelHeight = 57;
};

/// "Optimal" rotation for the display area: 90 when taller than wide, else 0.
std::int32_t optimalRotation(const Board& board);

/// Fixes BoardMin/BoardMax to the display area (pin extents, or the outline extents when there
/// are no pins; widened to the outline with `extendedArea`; 5 % / 5.25 % margins), builds
/// BoardOutline when empty, and returns the two windows' setup.
ViewSetup prepareVisualization(Board& board, bool extendedArea);

} // namespace parvix
