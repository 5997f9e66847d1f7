/*
 * Parses search arguments and answers them as JSON over a loaded board. With --named the query is
 * looked up as one whole name and reported as a part, pin or net, or as null. Otherwise a
 * SearchIndex built from the board finds ranked hits, and each hit gains fields by its kind: a
 * part's value, a pin's part and net, or the parts sharing a value, part number or type. When the
 * count is zero the answer adds suggestions.
 */
#include "searchcommand.h"

#include "core/model/text.h"
#include "core/query/namelookup.h"
#include "core/query/search.h"
#include "usage.h"

#include <QJsonArray>

#include <optional>

namespace parvix::cli {

const char* const kSearchUsage =
    "       parvix-cli search PATH [load options] QUERY [--limit N]\n"
    "                  (QUERY: text anywhere in a name, * and ? as wildcards, =TEXT the whole\n"
    "                  name, part: pin: net: value: pn: type: in front keep one kind)\n"
    "       parvix-cli search PATH [load options] NAME --named\n"
    "                  (the part, pin or net NAME names, whole and ignoring letter case)\n";

namespace {

// Text that is no whole number and negative numbers throw, e.g. "5x" or "-1"; "0" is taken as 0.
std::size_t limitOption(const QString& value) {
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (!ok || n < 0)
        throw UsageError(
            ("--limit wants a whole number of 0 or more, not \"" + value + "\"").toStdString());
    return static_cast<std::size_t>(n);
}

QJsonValue text(std::string_view s) {
    return QJsonValue(toQString(s));
}

// Elsewhere breaks out of the switch so the return after it covers it as well as any value outside
// the enum.
const char* rankName(SearchRank rank) {
    switch (rank) {
    case SearchRank::Whole:
        return "whole";
    case SearchRank::Start:
        return "start";
    case SearchRank::Elsewhere:
        break;
    }
    return "elsewhere";
}

} // namespace

SearchArgs parseSearchArgs(const QStringList& args) {
    SearchArgs s;
    bool queryGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--limit")) {
            s.limit = limitOption(optionValue(args, i));
        } else if (a == QLatin1String("--named")) {
            s.named = true;
        } else if (a.startsWith(QLatin1String("--")) || queryGiven) {
            throw UsageError(("unexpected argument " + a).toStdString());
        } else {
            s.query = a;
            queryGiven = true;
        }
    }
    if (!queryGiven)
        throw UsageError("missing QUERY");
    return s;
}

QJsonObject searchAnswer(const Board& board, const SearchArgs& args) {
    if (args.named) {
        const std::optional<std::string> name = queryBytes(args.query);
        // When queryBytes gives nothing the lookup is skipped and the answer is the same null as
        // for no match.
        const std::optional<NamedItem> item = name ? lookupName(board, *name) : std::nullopt;
        if (!item)
            return {{"named", QJsonValue(QJsonValue::Null)}};
        const char* kind = item->Kind == NamedKind::Part  ? "part"
                           : item->Kind == NamedKind::Pin ? "pin"
                                                          : "net";
        return {{"named", QJsonObject{{"kind", kind}, {"name", text(item->Name)}}}};
    }
    const SearchIndex index(board);
    const std::optional<std::string> query = queryBytes(args.query);
    // A query queryBytes cannot give is answered with a default SearchAnswer instead of searching.
    const SearchAnswer found = query ? index.search(*query, args.limit) : SearchAnswer();
    QJsonArray results;
    for (const SearchHit& hit : found.Hits) {
        QJsonObject r{{"kind", text(kindName(hit.Kind))},
                      {"rank", rankName(hit.Rank)},
                      {"name", text(index.name(hit))}};
        switch (hit.Kind) {
        case SearchKind::Part:
            // A hidden value is left out of the hit, not written as null.
            if (!board.ValuesHidden)
                r["value"] = text(board.CompList[hit.Item].Value);
            break;
        case SearchKind::Pin: {
            const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(hit.Item)];
            // A pin that belongs to no part gets a JSON null part.
            r["part"] = pin.PartIndex != kNone ? text(board.CompList.name(pin.PartIndex))
                                               : QJsonValue(QJsonValue::Null);
            r["net"] = text(board.NetList[static_cast<std::size_t>(pin.Net)].Name);
            break;
        }
        case SearchKind::Net:
            break;
        case SearchKind::Value:
        case SearchKind::PartNumber:
        case SearchKind::Type: {
            QJsonArray parts;
            for (const Index part : index.partsOf(hit))
                parts.append(text(board.CompList.name(part)));
            r["parts"] = parts;
            break;
        }
        }
        results.append(r);
    }
    // count is the search's Count, not the number of results listed.
    QJsonObject answer{{"count", static_cast<qint64>(found.Count)}, {"results", results}};
    if (found.Count == 0) {
        QJsonArray suggestions;
        for (const std::string& s : found.Suggestions)
            suggestions.append(text(s));
        answer["suggestions"] = suggestions;
    }
    return answer;
}

} // namespace parvix::cli
