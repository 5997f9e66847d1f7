#include "search.h"

#include "core/model/text.h"
#include "core/model/valuetext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

namespace parvix {

namespace {

constexpr std::size_t kKinds = 6;

constexpr std::array<std::string_view, kKinds> kKindNames{"part",  "pin", "net",
                                                          "value", "pn",  "type"};

std::size_t kindPosition(SearchKind kind) noexcept {
    return static_cast<std::size_t>(kind);
}

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) noexcept {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

/// A query taken apart: the kind its prefix keeps, whether it asks for the whole name, and the
/// folded pattern.
struct Query {
    std::optional<SearchKind> kind;
    bool whole = false;
    bool wildcards = false;
    std::string pattern; ///< folded; empty: the query finds nothing
    /// Bytes the pattern needs at least (all but its "*"s).
    std::size_t minLength = 0;
};

Query parseQuery(std::string_view text) {
    Query q;
    text = trimmed(text);
    for (std::size_t k = 0; k < kKinds; ++k) {
        const std::string_view name = kKindNames[k];
        if (text.size() > name.size() && text[name.size()] == ':' && startsWithText(text, name)) {
            q.kind = static_cast<SearchKind>(k);
            text = trimmed(text.substr(name.size() + 1));
            break;
        }
    }
    if (!text.empty() && text.front() == '=') {
        q.whole = true;
        text = trimmed(text.substr(1));
    }
    q.pattern = foldCase(text);
    for (const char c : q.pattern) {
        if (c == '*' || c == '?')
            q.wildcards = true;
        if (c != '*')
            ++q.minLength;
    }
    return q;
}

bool sameFolded(char nameByte, char patternByte) noexcept {
    return foldByte(nameByte) == patternByte;
}

/// Whether folded pattern `p` (with "*" and "?") matches `s` from position `from`: to its end
/// when `toEnd`, else any prefix of the rest.
bool globFrom(std::string_view p, std::string_view s, std::size_t from, bool toEnd) noexcept {
    std::size_t i = from;
    std::size_t j = 0;
    std::size_t starJ = std::string_view::npos;
    std::size_t starI = 0;
    for (;;) {
        if (j == p.size()) {
            if (!toEnd || i == s.size())
                return true;
        } else if (p[j] == '*') {
            starJ = j++;
            starI = i;
            continue;
        } else if (i < s.size() && (p[j] == '?' || sameFolded(s[i], p[j]))) {
            ++i;
            ++j;
            continue;
        }
        if (starJ == std::string_view::npos || starI >= s.size())
            return false;
        i = ++starI;
        j = starJ + 1;
    }
}

/// How folded pattern `q` matches name `s` (as read), if at all.
std::optional<SearchRank> rankOf(const Query& q, std::string_view s) noexcept {
    const std::string_view p = q.pattern;
    if (s.size() < q.minLength)
        return std::nullopt;
    if (!q.wildcards) {
        const std::size_t m = p.size();
        if (q.whole && s.size() != m)
            return std::nullopt;
        for (std::size_t i = 0; i + m <= s.size(); ++i) {
            std::size_t j = 0;
            while (j < m && sameFolded(s[i + j], p[j]))
                ++j;
            if (j == m) {
                if (i > 0)
                    return SearchRank::Elsewhere;
                return m == s.size() ? SearchRank::Whole : SearchRank::Start;
            }
        }
        return std::nullopt;
    }
    if (globFrom(p, s, 0, true))
        return SearchRank::Whole;
    if (q.whole)
        return std::nullopt;
    if (globFrom(p, s, 0, false))
        return SearchRank::Start;
    for (std::size_t from = 1; from + q.minLength <= s.size(); ++from)
        if (globFrom(p, s, from, false))
            return SearchRank::Elsewhere;
    return std::nullopt;
}

std::optional<SearchRank> better(std::optional<SearchRank> a, std::optional<SearchRank> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

/// A value's shorthand as the board shows it, without the blanks that pad short ones.
std::string shorthandOf(std::string_view value) {
    return std::string(trimmed(ShortValueText(value)));
}

/// The edit distance a suggestion may be away from the query: more for longer queries.
std::size_t suggestionReach(std::size_t patternLength) noexcept {
    return patternLength <= 4 ? 1 : patternLength <= 8 ? 2 : 3;
}

constexpr std::size_t kSuggestions = 5;

/// The texts of parts (value, part number, type) that one entry each stands for, with their parts
/// in list order.
struct DistinctTexts {
    std::vector<std::string_view> texts; ///< the first part's spelling
    std::vector<std::vector<Index>> parts;
};

/// Values, part numbers and types of the board's parts in list order (nothing when values are
/// hidden).
std::array<DistinctTexts, 3> distinctTexts(const Board& board) {
    std::array<DistinctTexts, 3> all;
    if (board.ValuesHidden)
        return all;
    std::array<detail::FoldMap, 3> seen;
    for (const Index part : board.CompList.order()) {
        const TComPoint& c = board.CompList[part];
        const std::array<const std::string*, 3> texts{&c.Value, &c.PartNumber, &c.PartName};
        for (std::size_t k = 0; k < 3; ++k) {
            if (texts[k]->empty())
                continue;
            DistinctTexts& d = all[k];
            const auto [group, added] =
                seen[k].emplace(*texts[k], static_cast<Index>(d.texts.size()));
            if (added) {
                d.texts.push_back(*texts[k]);
                d.parts.emplace_back();
            }
            d.parts[static_cast<std::size_t>(group)].push_back(part);
        }
    }
    return all;
}

} // namespace

std::string_view kindName(SearchKind kind) noexcept {
    const std::size_t k = kindPosition(kind);
    return k < kKinds ? kKindNames[k] : std::string_view();
}

// --- the index -------------------------------------------------------------------------------

struct SearchIndex::Data {
    /// Every indexed name as read, back to back; entry e is names[offsets[e] .. offsets[e + 1]).
    /// Entries stand in result order within a rank: by kind, then in the model's order.
    std::string names;
    std::vector<std::uint32_t> offsets{0};
    /// Entries of kind k: kindStart[k] .. kindStart[k + 1].
    std::array<std::uint32_t, kKinds + 1> kindStart{};
    /// Per entry: the hit's Item (CompList, PinStore or NetList position, or the position among
    /// the distinct texts of its kind).
    std::vector<Index> items;
    /// Per part, pin and net (by its Item): its entry, or kNoEntry when its name is empty.
    std::array<std::vector<std::uint32_t>, 3> entryOf;
    /// Per pin entry: the pin's part (kNone for none).
    std::vector<Index> pinParts;
    /// Per value, part number and type entry (from kindStart[Value] on): its parts are
    /// groupParts[groupStarts[g] .. groupStarts[g + 1]).
    std::vector<std::uint32_t> groupStarts{0};
    std::vector<Index> groupParts;
    /// Per value entry: its shorthand (trimmed), shorthands[shortStarts[v] .. shortStarts[v + 1]).
    std::string shorthands;
    std::vector<std::uint32_t> shortStarts{0};

    static constexpr std::uint32_t kNoEntry = ~std::uint32_t{0};

    std::size_t size() const noexcept { return items.size(); }
    std::string_view nameAt(std::size_t e) const noexcept {
        return std::string_view(names).substr(offsets[e], offsets[e + 1] - offsets[e]);
    }
    std::string_view shorthandAt(std::size_t v) const noexcept {
        return std::string_view(shorthands)
            .substr(shortStarts[v], shortStarts[v + 1] - shortStarts[v]);
    }
    SearchKind kindAt(std::size_t e) const noexcept {
        std::size_t k = 0;
        while (k + 1 < kKinds && e >= kindStart[k + 1])
            ++k;
        return static_cast<SearchKind>(k);
    }
    void add(std::string_view name, Index item) {
        names.append(name);
        offsets.push_back(static_cast<std::uint32_t>(names.size()));
        items.push_back(item);
    }
    /// The entry of a hit, or kNoEntry when the hit names none.
    std::uint32_t entryOfHit(const SearchHit& hit) const noexcept {
        const std::size_t k = kindPosition(hit.Kind);
        if (k >= kKinds || hit.Item < 0)
            return kNoEntry;
        const auto item = static_cast<std::size_t>(hit.Item);
        if (k < 3)
            return item < entryOf[k].size() ? entryOf[k][item] : kNoEntry;
        return item < kindStart[k + 1] - kindStart[k]
                   ? kindStart[k] + static_cast<std::uint32_t>(item)
                   : kNoEntry;
    }
};

SearchIndex::SearchIndex(const Board& board) {
    auto d = std::make_shared<Data>();
    const auto mark = [&](SearchKind k) {
        d->kindStart[kindPosition(k)] = static_cast<std::uint32_t>(d->size());
    };

    mark(SearchKind::Part);
    d->entryOf[0].assign(static_cast<std::size_t>(board.CompList.size()), Data::kNoEntry);
    for (const Index part : board.CompList.order()) {
        const std::string& name = board.CompList.name(part);
        if (name.empty())
            continue;
        d->entryOf[0][static_cast<std::size_t>(part)] = static_cast<std::uint32_t>(d->size());
        d->add(name, part);
    }

    mark(SearchKind::Pin);
    d->entryOf[1].assign(board.PinStore.size(), Data::kNoEntry);
    board.forEachPin([&](const TPinPoint& pin) {
        if (pin.PinName.empty())
            return;
        const Index i = board.pinIndex(pin);
        d->entryOf[1][static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(d->size());
        d->add(pin.PinName, i);
        d->pinParts.push_back(pin.PartIndex);
    });

    mark(SearchKind::Net);
    d->entryOf[2].assign(board.NetList.size(), Data::kNoEntry);
    for (std::size_t n = 0; n < board.NetList.size(); ++n) {
        const std::string& name = board.NetList[n].Name;
        if (name.empty())
            continue;
        d->entryOf[2][n] = static_cast<std::uint32_t>(d->size());
        d->add(name, static_cast<Index>(n));
    }

    const std::array<DistinctTexts, 3> texts = distinctTexts(board);
    for (std::size_t k = 0; k < 3; ++k) {
        mark(static_cast<SearchKind>(k + 3));
        for (std::size_t g = 0; g < texts[k].texts.size(); ++g) {
            d->add(texts[k].texts[g], static_cast<Index>(g));
            const std::vector<Index>& parts = texts[k].parts[g];
            d->groupParts.insert(d->groupParts.end(), parts.begin(), parts.end());
            d->groupStarts.push_back(static_cast<std::uint32_t>(d->groupParts.size()));
            if (k == 0) {
                d->shorthands += shorthandOf(texts[k].texts[g]);
                d->shortStarts.push_back(static_cast<std::uint32_t>(d->shorthands.size()));
            }
        }
    }
    d->kindStart[kKinds] = static_cast<std::uint32_t>(d->size());
    mData = std::move(d);
}

std::size_t SearchIndex::size() const noexcept {
    return mData ? mData->size() : 0;
}

std::size_t SearchIndex::overheadBytes() const noexcept {
    if (!mData)
        return 0;
    const Data& d = *mData;
    const auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    std::size_t n = sizeof(Data) + bytes(d.offsets) + bytes(d.items) + bytes(d.pinParts) +
                    bytes(d.groupStarts) + bytes(d.groupParts) + bytes(d.shortStarts) +
                    d.shorthands.capacity() + (d.names.capacity() - d.names.size());
    for (const auto& e : d.entryOf)
        n += bytes(e);
    return n;
}

std::string_view SearchIndex::name(const SearchHit& hit) const {
    if (!mData)
        return {};
    const std::uint32_t e = mData->entryOfHit(hit);
    return e == Data::kNoEntry ? std::string_view() : mData->nameAt(e);
}

std::span<const Index> SearchIndex::partsOf(const SearchHit& hit) const {
    if (!mData)
        return {};
    const Data& d = *mData;
    const std::uint32_t e = d.entryOfHit(hit);
    if (e == Data::kNoEntry)
        return {};
    switch (hit.Kind) {
    case SearchKind::Part:
        return {&d.items[e], 1};
    case SearchKind::Pin: {
        const Index& part = d.pinParts[e - d.kindStart[kindPosition(SearchKind::Pin)]];
        return part == kNone ? std::span<const Index>() : std::span<const Index>(&part, 1);
    }
    case SearchKind::Net:
        return {};
    default: {
        const std::size_t g = e - d.kindStart[kindPosition(SearchKind::Value)];
        return std::span<const Index>(d.groupParts)
            .subspan(d.groupStarts[g], d.groupStarts[g + 1] - d.groupStarts[g]);
    }
    }
}

SearchAnswer SearchIndex::search(std::string_view text, std::size_t limit) const {
    SearchAnswer answer;
    const Query q = parseQuery(text);
    if (!mData || q.pattern.empty())
        return answer;
    const Data& d = *mData;
    std::size_t begin = 0;
    std::size_t end = d.size();
    if (q.kind) {
        begin = d.kindStart[kindPosition(*q.kind)];
        end = d.kindStart[kindPosition(*q.kind) + 1];
    }
    const std::size_t values = d.kindStart[kindPosition(SearchKind::Value)];
    const std::size_t valuesEnd = d.kindStart[kindPosition(SearchKind::Value) + 1];

    std::array<std::vector<std::uint32_t>, 3> ranked;
    std::array<std::size_t, 3> counts{};
    for (std::size_t e = begin; e < end; ++e) {
        std::optional<SearchRank> r = rankOf(q, d.nameAt(e));
        if (e >= values && e < valuesEnd)
            r = better(r, rankOf(q, d.shorthandAt(e - values)));
        if (!r)
            continue;
        const auto k = static_cast<std::size_t>(*r);
        ++counts[k];
        if (ranked[k].size() < limit)
            ranked[k].push_back(static_cast<std::uint32_t>(e));
    }
    answer.Count = counts[0] + counts[1] + counts[2];
    for (std::size_t k = 0; k < 3 && answer.Hits.size() < limit; ++k)
        for (const std::uint32_t e : ranked[k]) {
            if (answer.Hits.size() == limit)
                break;
            answer.Hits.push_back({d.kindAt(e), static_cast<SearchRank>(k), d.items[e]});
        }
    if (answer.Count == 0) {
        // The names nearest the query, nearest first, then in result order.
        const std::size_t reach = suggestionReach(q.pattern.size());
        struct Near {
            std::size_t distance;
            std::size_t entry;
        };
        std::vector<Near> near;
        std::vector<std::size_t> row;
        for (std::size_t e = begin; e < end; ++e) {
            const std::string_view s = d.nameAt(e);
            const std::string_view p = q.pattern;
            if (s.size() + reach < p.size() || p.size() + reach < s.size())
                continue;
            row.resize(p.size() + 1);
            for (std::size_t j = 0; j <= p.size(); ++j)
                row[j] = j;
            for (std::size_t i = 1; i <= s.size(); ++i) {
                std::size_t diagonal = row[0];
                row[0] = i;
                for (std::size_t j = 1; j <= p.size(); ++j) {
                    const std::size_t up = row[j];
                    row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                                       diagonal + (sameFolded(s[i - 1], p[j - 1]) ? 0 : 1)});
                    diagonal = up;
                }
            }
            if (row[p.size()] <= reach)
                near.push_back({row[p.size()], e});
        }
        std::stable_sort(near.begin(), near.end(),
                         [](const Near& a, const Near& b) { return a.distance < b.distance; });
        std::vector<std::string> folded;
        for (const Near& n : near) {
            if (answer.Suggestions.size() == kSuggestions)
                break;
            std::string f = foldCase(d.nameAt(n.entry));
            if (std::find(folded.begin(), folded.end(), f) != folded.end())
                continue;
            folded.push_back(std::move(f));
            answer.Suggestions.emplace_back(d.nameAt(n.entry));
        }
    }
    return answer;
}

// --- the reference walk ----------------------------------------------------------------------

SearchAnswer searchBoard(const Board& board, std::string_view text, std::size_t limit) {
    SearchAnswer answer;
    const Query q = parseQuery(text);
    if (q.pattern.empty())
        return answer;
    struct Candidate {
        SearchKind kind;
        Index item;
        std::string name;
        std::string shorthand; ///< values only
    };
    std::vector<Candidate> all;
    for (const Index part : board.CompList.order())
        all.push_back({SearchKind::Part, part, board.CompList.name(part), {}});
    board.forEachPin([&](const TPinPoint& pin) {
        all.push_back({SearchKind::Pin, board.pinIndex(pin), pin.PinName, {}});
    });
    for (std::size_t n = 0; n < board.NetList.size(); ++n)
        all.push_back({SearchKind::Net, static_cast<Index>(n), board.NetList[n].Name, {}});
    const std::array<DistinctTexts, 3> texts = distinctTexts(board);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t g = 0; g < texts[k].texts.size(); ++g)
            all.push_back({static_cast<SearchKind>(k + 3), static_cast<Index>(g),
                           std::string(texts[k].texts[g]),
                           k == 0 ? shorthandOf(texts[k].texts[g]) : std::string()});
    std::erase_if(
        all, [&](const Candidate& c) { return c.name.empty() || (q.kind && c.kind != *q.kind); });

    // Every name through the wildcard matcher, literal patterns included.
    const auto rank = [&](const std::string& name) -> std::optional<SearchRank> {
        if (name.empty())
            return std::nullopt;
        if (globFrom(q.pattern, name, 0, true))
            return SearchRank::Whole;
        if (q.whole)
            return std::nullopt;
        if (globFrom(q.pattern, name, 0, false))
            return SearchRank::Start;
        for (std::size_t from = 1; from < name.size(); ++from)
            if (globFrom(q.pattern, name, from, false))
                return SearchRank::Elsewhere;
        return std::nullopt;
    };
    std::vector<SearchHit> hits;
    for (const Candidate& c : all) {
        std::optional<SearchRank> r = rank(c.name);
        if (c.kind == SearchKind::Value)
            r = better(r, rank(c.shorthand));
        if (r)
            hits.push_back({c.kind, *r, c.item});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit& a, const SearchHit& b) { return a.Rank < b.Rank; });
    answer.Count = hits.size();
    hits.resize(std::min(hits.size(), limit));
    answer.Hits = std::move(hits);
    if (answer.Count > 0)
        return answer;

    // Suggestions: the full edit distance of every name.
    const auto distance = [](const std::string& a, const std::string& b) {
        std::vector<std::vector<std::size_t>> t(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1));
        for (std::size_t i = 0; i <= a.size(); ++i)
            t[i][0] = i;
        for (std::size_t j = 0; j <= b.size(); ++j)
            t[0][j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j)
                t[i][j] = std::min({t[i - 1][j] + 1, t[i][j - 1] + 1,
                                    t[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        return t[a.size()][b.size()];
    };
    const std::size_t reach = suggestionReach(q.pattern.size());
    std::vector<std::pair<std::size_t, const Candidate*>> near;
    for (const Candidate& c : all)
        if (const std::size_t dist = distance(foldCase(c.name), q.pattern); dist <= reach)
            near.emplace_back(dist, &c);
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> seen;
    for (const auto& [dist, c] : near) {
        const std::string f = foldCase(c->name);
        if (answer.Suggestions.size() < kSuggestions &&
            std::find(seen.begin(), seen.end(), f) == seen.end()) {
            seen.push_back(f);
            answer.Suggestions.push_back(c->name);
        }
    }
    return answer;
}

} // namespace parvix
