#pragma once

/// @brief `parvix-cli search`: what the search box finds for a query.
///
///   parvix-cli search PATH [load options] QUERY [--limit N]
///   parvix-cli search PATH [load options] NAME --named
///
/// Prints one JSON object: "count" (all results), "results" (the first N, default 200, in rank
/// order), and "suggestions" (names near the query) when nothing was found. With --named the
/// argument is one whole name, no query (what a word double-clicked in the viewer's schematic
/// shows on the board): "named" is the part, pin or net it names ("kind", "name" as the board
/// spells it), or null.

#include "core/model/board.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace parvix::cli {

/// The usage lines of the command.
extern const char* const kSearchUsage;

struct SearchArgs {
    QString query;
    std::size_t limit = 200;
    /// --named: the query is one whole name.
    bool named = false;
};

/// Parse the arguments after PATH and the load options: the query (any argument that is not an
/// option, also one beginning with a single "-", as pin numbers may), --limit and --named. Throw
/// UsageError for a wrong option, a missing query or a second one.
SearchArgs parseSearchArgs(const QStringList& args);

/// The answer for a loaded board. Per result: "kind" (part, pin, net, value, pn, type), "rank"
/// (whole, start, elsewhere), "name"; a part: its "value" when values are shown; a pin: its
/// "part" (the designator, or null) and "net"; a value, part number or type: its "parts"
/// (designators in list order).
QJsonObject searchAnswer(const Board& board, const SearchArgs& args);

} // namespace parvix::cli
