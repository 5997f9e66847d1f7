#pragma once

/// @brief `parvix-cli map`: surface points of one board window's view carried to another
/// window's view through board coordinates, as linked windows do it.
///
///   parvix-cli map PATH [load options] --from "LAYER[,ROTATION[,ZOOM]]"
///       --to "LAYER[,ROTATION[,ZOOM]]" [--size WxH] (--at X,Y)...
///
/// ROTATION is 0, 90, 180, 270 or optimal (the default), ZOOM a percentage from 100 to 600
/// (default 100); both windows are --size large (1000 by 700). Prints one JSON object: "from"
/// and "to", each the view's "surface" [width, height] and "scale", and "results", one object per
/// point in order: "at" [X, Y], "board" [x, y], "to" [X, Y] (pixels of the other view's surface)
/// and "inside" (whether that point lies on the other surface).

#include "core/model/board.h"
#include "renderargs.h"

#include <QJsonObject>
#include <QPoint>
#include <QStringList>

#include <vector>

namespace parvix::cli {

extern const char* const kMapUsage;

struct MapArgs {
    ViewArgs from;
    ViewArgs to;
    std::vector<QPoint> points;
};

/// Parses the arguments after PATH and the load options. Throws UsageError.
MapArgs parseMapArgs(const QStringList& args);

/// The answer for a loaded board. Throws parvix::Error for a layer the board does not have.
QJsonObject mapAnswer(const Board& board, const MapArgs& args);

} // namespace parvix::cli
