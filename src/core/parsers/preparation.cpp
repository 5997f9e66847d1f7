/*
 * Settles the display area and the first two board windows once reading is done.
 * prepareVisualization falls back to the outline extents when the board extents hold no area, can
 * widen the area to the outline, and adds margins, refusing an area that leaves the float range.
 * It then builds a rectangular outline if none exists and uses optimalRotation on the final area
 * for both windows. It changes BoardMin, BoardMax and BoardOutline in place, so a second call
 * would add the margins again.
 */
#include "preparation.h"

#include "../errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace parvix {

// A square area gives 0; from prepareVisualization this sees the extents with their margins.
std::int32_t optimalRotation(const Board& board) {
    return (board.BoardMax.y - board.BoardMin.y) > (board.BoardMax.x - board.BoardMin.x) ? 90 : 0;
}

ViewSetup prepareVisualization(Board& board, bool extendedArea) {
    ViewSetup setup;
    setup.CompInfoPanelHeight = board.ValuesHidden ? 17 : 57;

    // The negated comparison also treats a NaN extent as no area, not only a minimum above its
    // maximum.
    if (!(board.BoardMax.x >= board.BoardMin.x) || !(board.BoardMax.y >= board.BoardMin.y)) {
        board.BoardMax = board.OutlineMax;
        board.BoardMin = board.OutlineMin;
    }
    if (extendedArea) {
        board.BoardMin.x = std::min(board.BoardMin.x, board.OutlineMin.x);
        board.BoardMin.y = std::min(board.BoardMin.y, board.OutlineMin.y);
        board.BoardMax.x = std::max(board.BoardMax.x, board.OutlineMax.x);
        board.BoardMax.y = std::max(board.BoardMax.y, board.OutlineMax.y);
    }
    // The lower margin is 5 % of the width; the upper one is taken from the already widened
    // width, so it comes to 5.25 %.
    // An area whose edges or extent lie beyond the single-precision range cannot be mapped to
    // the screen: it is refused by its values rather than shown as an empty picture.
    const PointF shownMin = board.BoardMin;
    const PointF shownMax = board.BoardMax;
    const auto margins = [&](float& min, float& max) {
        const double w = double(max) - double(min);
        const double lower = double(min) - 0.05 * w;
        // Example: min 0, max 100 gives w 100, lower -5, upper 100 + 0.05 * 105 = 105.25.
        const double upper = double(max) + 0.05 * (double(max) - lower);
        constexpr double kMost = std::numeric_limits<float>::max();
        // The check runs in double before the casts below, so no cast can overflow to infinity;
        // its negated form also refuses NaN.
        if (!(std::fabs(lower) <= kMost && std::fabs(upper) <= kMost && upper - lower <= kMost))
            throw Error(QStringLiteral("The board's area from (%1, %2) to (%3, %4) is too large "
                                       "to be shown: with its margins it reaches beyond %5, the "
                                       "largest coordinate the drawing can map")
                            .arg(double(shownMin.x), 0, 'g', 9)
                            .arg(double(shownMin.y), 0, 'g', 9)
                            .arg(double(shownMax.x), 0, 'g', 9)
                            .arg(double(shownMax.y), 0, 'g', 9)
                            .arg(kMost, 0, 'g', 9));
        min = static_cast<float>(lower);
        max = static_cast<float>(upper);
    };
    margins(board.BoardMin.x, board.BoardMax.x);
    margins(board.BoardMin.y, board.BoardMax.y);

    // Built after the margins, so the rectangle encloses them.
    if (board.BoardOutline.empty())
        board.BoardOutline = {{board.BoardMin.x, board.BoardMin.y},
                              {board.BoardMax.x, board.BoardMin.y},
                              {board.BoardMax.x, board.BoardMax.y},
                              {board.BoardMin.x, board.BoardMax.y}};

    const std::int32_t rotation = optimalRotation(board);
    const QString tail =
        QStringLiteral(" - ") + board.NeuFileName + QStringLiteral("    ") + board.BomFileName;
    // The first window shows the bottom layer, LayerCount; with 4 layers its caption begins "Layer
    // 4 - ".
    setup.Windows[0] = {rotation, board.LayerCount,
                        QStringLiteral("Layer %1").arg(board.LayerCount) + tail};
    setup.Windows[1] = {rotation, 1, QStringLiteral("Layer 1") + tail};
    return setup;
}

} // namespace parvix
