#pragma once

/// @brief `parvix-cli hover` and `parvix-cli pick`: what the pointer finds, and what a press
/// selects, at surface pixels of a board window's view.
///
///   parvix-cli hover PATH [load options] [view options] [--detached] [--linear] [--timing]
///       (--at X,Y)... [--points FILE]
///   parvix-cli pick PATH [load options] [view options] [--no-pins] [--vias] (--at X,Y)...
///
/// View options as for render (a 1000 by 700 window, layer 1, the "Optimal" rotation, 100 %).
/// Both print one JSON object: "surface": [width, height] and "scale" of the view, and
/// "results", one object per point in order.

#include "core/model/board.h"
#include "renderargs.h"

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

namespace parvix::cli {

/// The usage lines of both commands.
extern const char* const kPointerUsage;

struct HoverArgs {
    ViewArgs view;
    bool detached = false; ///< the information panel is detached: no pick radius
    bool linear = false;   ///< answer with the reference walk instead of the index
    bool timing = false;   ///< report the time the searches took
    std::vector<QPoint> points;
};

struct PickArgs {
    ViewArgs view;
    bool pins = true;
    bool vias = false;
    std::vector<QPoint> points;
};

/// Parse the arguments after PATH and the load options. Throw UsageError for a wrong option,
/// and parvix::Error for a points file that cannot be read or holds a line that is no point.
HoverArgs parseHoverArgs(const QStringList& args);
PickArgs parsePickArgs(const QStringList& args);

/// Per point: "at", "pin" (the name of the pin found, or null when the layer has none), "net",
/// "distance" (or null), "hit" (false when the pointer readout would report no pin). With
/// `timing`, "hover: N queries in T ms" for the searches alone goes to `timing`.
QJsonObject hoverAnswer(const Board& board, const HoverArgs& args, QString* timing = nullptr);

/// Per point, as an independent press: "at", "pin" (the pin the press leaves selected, or null),
/// "via" ([x, y] of the via it leaves selected, or null) and "net" (of what it selected last).
QJsonObject pickAnswer(const Board& board, const PickArgs& args);

} // namespace parvix::cli
