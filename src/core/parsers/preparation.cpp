#include "preparation.h"

#include <algorithm>

namespace parvix {

std::int32_t optimalRotation(const Board& board) {
    return (board.BoardMax.y - board.BoardMin.y) > (board.BoardMax.x - board.BoardMin.x) ? 90 : 0;
}

ViewSetup prepareVisualization(Board& board, bool extendedArea) {
    ViewSetup setup;
    setup.CompInfoPanelHeight = board.ValuesHidden ? 17 : 57;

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
    const auto margins = [](float& min, float& max) {
        const double w = double(max) - double(min);
        min = static_cast<float>(double(min) - 0.05 * w);
        max = static_cast<float>(double(max) + 0.05 * (double(max) - double(min)));
    };
    margins(board.BoardMin.x, board.BoardMax.x);
    margins(board.BoardMin.y, board.BoardMax.y);

    if (board.BoardOutline.empty())
        board.BoardOutline = {{board.BoardMin.x, board.BoardMin.y},
                              {board.BoardMax.x, board.BoardMin.y},
                              {board.BoardMax.x, board.BoardMax.y},
                              {board.BoardMin.x, board.BoardMax.y}};

    const std::int32_t rotation = optimalRotation(board);
    const QString tail =
        QStringLiteral(" - ") + board.NeuFileName + QStringLiteral("    ") + board.BomFileName;
    setup.Windows[0] = {rotation, board.LayerCount,
                        QStringLiteral("Layer %1").arg(board.LayerCount) + tail};
    setup.Windows[1] = {rotation, 1, QStringLiteral("Layer 1") + tail};
    return setup;
}

} // namespace parvix
