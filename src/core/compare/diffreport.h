#pragma once

/// @brief The difference of two boards as text: one row per change (what the summary, the CSV
/// table, the report's lists and the viewer's change list show), a JSON object, and a
/// self-contained HTML report. Values, not side effects: the caller prints or saves them.

#include "boarddiff.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace parvix {

/// One change as a row of text. Category: "part", "pin", "net", "copper", "track", "via",
/// "outline". Kind: what happened ("added", "removed", "renamed", "moved", "rotated", "side",
/// "value", "part_number", "net", "length", "vias", "changed"). Item: the designator, pin name or
/// net name in the newer revision (the older's when removed). Layer: copper rows only. Old and
/// New: the value before and after, empty where a revision has none.
struct DiffRow {
    QString Category;
    QString Kind;
    QString Item;
    QString Layer;
    QString Old;
    QString New;
    /// Where to find the change on the board: in the newer board, or in the older one where only
    /// it has the item (a removed part, pin or track).
    PointF Place;
    bool HasPlace = false;
    bool PlaceInOlder = false;
    Index Part = kNone; ///< the part concerned: CompList position in the board Place is in
};

/// Every change as rows, in the lists' order: parts, pins, nets, copper, tracks, vias, outline.
std::vector<DiffRow> diffRows(const Board& older, const Board& newer, const BoardDiff& diff);

/// The readable summary: a count line, then one line per row ("The layouts are the same." when
/// there is nothing). Lines end in "\n".
QString diffSummary(const std::vector<DiffRow>& rows, const BoardDiff& diff);

/// The rows as comma-separated values with a header line (category,kind,item,layer,old,new);
/// fields quoted where they hold a comma, a quote or a line break. Lines end in "\n".
QString diffCsv(const std::vector<DiffRow>& rows);

/// The difference as one JSON object: "equal", "tolerance", "counts", "parts", "pins", "nets",
/// "copper", "tracks", "vias", "outline_changed".
QJsonObject diffJson(const Board& older, const Board& newer, const BoardDiff& diff);

/// A report as one HTML page that needs nothing else: the counts, the lists, and for every
/// changed part (the first `pictureLimit` of them) a small drawing of its pins and outline in
/// each revision, inline SVG. `olderTitle` and `newerTitle` name the two revisions.
QString diffHtml(const Board& older, const Board& newer, const BoardDiff& diff,
                 const QString& olderTitle, const QString& newerTitle, int pictureLimit = 200);

} // namespace parvix
