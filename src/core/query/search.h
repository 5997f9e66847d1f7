#pragma once

/// @brief The search box's index: every designator, pin name, net name, value, part number and
/// part type of a loaded board, searched as one types.
///
/// Query language (letter case never matters):
/// - plain text matches anywhere in a name ("u7" finds "U7", "U70", "RU7A");
/// - `*` stands for any run of characters, `?` for one character;
/// - a leading "=" asks for the whole name ("=u7" finds "U7" only; wildcards still apply);
/// - a leading `part:`, `pin:`, `net:`, `value:`, `pn:` or `type:` keeps one kind (the prefix
///   before a "=": "pin:=u7-1");
/// - a value also matches by its shorthand as the board shows it ("2k" finds "2.0k").
/// Blanks around the query are ignored; an empty query (or a prefix alone) finds nothing.
/// (Blanks after a prefix and after "=" are ignored too; a prefix is recognised in any letter
/// case, an unknown word before ":" is plain text.)
///
/// Answers are ranked: the whole name, then the start of a name, then elsewhere; within a rank by
/// kind (SearchKind order), then in the model's order (parts in list order, pins in walk order,
/// nets in NetList order, values, part numbers and types in the order their first part has in
/// the list).

#include "core/model/board.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace parvix {

/// What a result is, in the order results of one rank are grouped.
enum class SearchKind : std::uint8_t { Part, Pin, Net, Value, PartNumber, Type };

/// The kind's name as the CLI writes it and the query prefix names it (without ":"): "part",
/// "pin", "net", "value", "pn", "type".
std::string_view kindName(SearchKind kind) noexcept;

/// How a result's name matched.
enum class SearchRank : std::uint8_t { Whole, Start, Elsewhere };

/// One result.
struct SearchHit {
    SearchKind Kind = SearchKind::Part;
    SearchRank Rank = SearchRank::Elsewhere;
    /// Part: CompList position; pin: PinStore position; net: NetList position; value, part
    /// number, type: the entry's position among the index's distinct texts of that kind
    /// (SearchIndex::partsOf gives its parts).
    Index Item = kNone;
    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

/// What a query found.
struct SearchAnswer {
    std::size_t Count = 0;        ///< all results
    std::vector<SearchHit> Hits;  ///< the first `limit` of them, in rank order
    /// Up to five names close to the query (by edit distance, then in rank order), only when
    /// nothing was found and the query was not empty.
    /// (The whole name against the query's text after its prefix and "=", wildcards as plain
    /// characters, ignoring letter case; at most 1 edit away for texts of up to 4 characters, 2
    /// up to 8, 3 beyond; names equal ignoring case once; only names of the prefix's kind.)
    std::vector<std::string> Suggestions;
};

/// @brief The index of one loaded board. Built once the model is complete; stale once the board
/// changes (a new load). Searches may run from any thread while the board is unchanged.
class SearchIndex {
public:
    SearchIndex() = default;
    explicit SearchIndex(const Board& board);

    /// Searches; at most `limit` hits are returned, `Count` counts all.
    SearchAnswer search(std::string_view query, std::size_t limit = 200) const;

    /// The name a hit shows (the designator, pin name, net name, value text, part number, type).
    std::string_view name(const SearchHit& hit) const;
    /// The parts a hit stands for: a part itself, a pin's part (none when it has none), every
    /// part of a value, part number or type in list order; a net: none.
    std::span<const Index> partsOf(const SearchHit& hit) const;

    /// Entries indexed (for the benchmark's figures).
    std::size_t size() const noexcept;
    /// Bytes the index holds besides the names' own characters.
    std::size_t overheadBytes() const noexcept;

private:
    // The implementation's own layout.
    struct Data;
    std::shared_ptr<const Data> mData;
};

/// The query a typed text stands for: its bytes as the model holds names (Latin-1); nothing
/// when it holds a character outside Latin-1, which no name can hold (as a byte it would become
/// "?", a wildcard), so that such a text finds nothing.
std::optional<std::string> queryBytes(const QString& typed);

/// The answer SearchIndex(board).search(query, limit) gives, found by a plain walk over the
/// board's tables without an index: the reference the index is tested against. Hits of values,
/// part numbers and types number the distinct texts as the index does.
SearchAnswer searchBoard(const Board& board, std::string_view query, std::size_t limit = 200);

} // namespace parvix
