#include "search.h"

#include "core/model/text.h"
#include "core/model/valuetext.h"

#include <algorithm>
#include <array>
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

/// Whether folded pattern `p` (with "*" and "?") matches `s`: from its start, or from any
/// position when `freeStart`; to its end when `toEnd`, else any prefix of the rest. One pass
/// that goes back only to the last "*" (as if the pattern began with one when `freeStart`).
bool globMatch(std::string_view p, std::string_view s, bool freeStart, bool toEnd) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    bool star = freeStart;
    std::size_t starJ = 0;
    std::size_t starI = 0;
    for (;;) {
        if (j == p.size()) {
            if (!toEnd || i == s.size())
                return true;
        } else if (p[j] == '*') {
            star = true;
            starJ = ++j;
            starI = i;
            continue;
        } else if (i < s.size() && (p[j] == '?' || sameFolded(s[i], p[j]))) {
            ++i;
            ++j;
            continue;
        }
        if (!star || starI >= s.size())
            return false;
        i = ++starI;
        j = starJ;
    }
}

/// How the index matches query `q` to name `s` (as read): kNoRank, or a SearchRank.
constexpr int kNoRank = -1;

int rankOf(const Query& q, std::string_view s) noexcept {
    const std::string_view p = q.pattern;
    const std::size_t n = s.size();
    if (n < q.minLength)
        return kNoRank;
    if (q.wildcards) {
        if (globMatch(p, s, false, true))
            return static_cast<int>(SearchRank::Whole);
        if (q.whole)
            return kNoRank;
        if (globMatch(p, s, false, false))
            return static_cast<int>(SearchRank::Start);
        // A match found with a free start begins after the first byte: the start had none.
        return globMatch(p, s, true, false) ? static_cast<int>(SearchRank::Elsewhere) : kNoRank;
    }
    const std::size_t m = p.size();
    if (q.whole && n != m)
        return kNoRank;
    const char first = p[0];
    for (std::size_t i = 0; i + m <= n; ++i) {
        if (foldByte(s[i]) != first)
            continue;
        std::size_t j = 1;
        while (j < m && foldByte(s[i + j]) == p[j])
            ++j;
        if (j == m) {
            if (i > 0)
                return static_cast<int>(SearchRank::Elsewhere);
            return static_cast<int>(m == n ? SearchRank::Whole : SearchRank::Start);
        }
        if (q.whole)
            break;
    }
    return kNoRank;
}

/// The kind of a folded byte as one bit of 64: one for each digit and each letter, the other
/// bytes spread over the remaining bits. A text's bits are those of its bytes: a name can only
/// hold a pattern whose bits it has all, and each bit one text has and the other lacks costs one
/// edit at least.
std::uint64_t bitOf(char folded) noexcept {
    const auto c = static_cast<unsigned char>(folded);
    if (c >= '0' && c <= '9')
        return std::uint64_t{1} << (c - '0');
    if (c >= 'a' && c <= 'z')
        return std::uint64_t{1} << (10 + c - 'a');
    return std::uint64_t{1} << (36 + c % 28);
}

/// Whether `bits` has more than `n` bits set (n is small: a few steps, no table or call).
bool moreBitsThan(std::uint64_t bits, std::size_t n) noexcept {
    for (std::size_t k = 0; k < n && bits != 0; ++k)
        bits &= bits - 1;
    return bits != 0;
}

std::uint64_t bitsOf(std::string_view s) noexcept {
    std::uint64_t bits = 0;
    for (const char c : s)
        bits |= bitOf(foldByte(c));
    return bits;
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
    /// Text g's parts are parts[starts[g] .. starts[g + 1]).
    std::vector<std::uint32_t> starts{0};
    std::vector<Index> parts;
};

/// Values, part numbers and types of the board's parts (CompList positions in list order:
/// `order`), nothing when values are hidden.
std::array<DistinctTexts, 3> distinctTexts(const Board& board, const std::vector<Index>& order) {
    std::array<DistinctTexts, 3> all;
    if (board.ValuesHidden)
        return all;
    std::vector<Index> textOf(order.size());
    for (std::size_t k = 0; k < 3; ++k) {
        DistinctTexts& d = all[k];
        detail::FoldMap seen;
        std::vector<std::uint32_t> counts;
        for (std::size_t at = 0; at < order.size(); ++at) {
            const TComPoint& c = board.CompList[order[at]];
            const std::string& t = k == 0 ? c.Value : k == 1 ? c.PartNumber : c.PartName;
            if (t.empty()) {
                textOf[at] = kNone;
                continue;
            }
            const auto [g, added] = seen.emplace(t, static_cast<Index>(d.texts.size()));
            if (added) {
                d.texts.push_back(t);
                counts.push_back(0);
            }
            textOf[at] = g;
            ++counts[static_cast<std::size_t>(g)];
        }
        // Each text's parts in list order, one after the other.
        d.starts.resize(counts.size() + 1);
        for (std::size_t g = 0; g < counts.size(); ++g)
            d.starts[g + 1] = d.starts[g] + counts[g];
        d.parts.resize(d.starts.back());
        std::vector<std::uint32_t> next(d.starts.begin(), d.starts.end() - 1);
        for (std::size_t at = 0; at < order.size(); ++at)
            if (textOf[at] != kNone)
                d.parts[next[static_cast<std::size_t>(textOf[at])]++] = order[at];
    }
    return all;
}

/// Every pin's PinStore position in walk order. Where the lists run down the store the order
/// follows from the store read in its own order, without chasing the lists through memory.
std::vector<Index> pinsInWalkOrder(const Board& board) {
    std::vector<Index> order;
    order.reserve(board.PinStore.size());
    if (!pinListsRunDownTheStore(board)) {
        board.forEachPin([&](const TPinPoint& pin) { order.push_back(board.pinIndex(pin)); });
        return order;
    }
    std::vector<std::uint32_t> next(board.NetList.size() + 1, 0);
    for (const TPinPoint& p : board.PinStore)
        ++next[static_cast<std::size_t>(p.Net) + 1];
    for (std::size_t n = 1; n < next.size(); ++n)
        next[n] += next[n - 1];
    order.resize(board.PinStore.size());
    for (std::size_t i = board.PinStore.size(); i-- > 0;)
        order[next[static_cast<std::size_t>(board.PinStore[i].Net)]++] = static_cast<Index>(i);
    return order;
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
    /// Per entry: the kinds of bytes of its name (bitsOf), a value's with its shorthand's.
    std::vector<std::uint64_t> bits;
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
        bits.push_back(bitsOf(name));
    }
    /// The names of entries begin .. end nearest folded text `p` (see suggestionReach), nearest
    /// first, then in entry order; names equal ignoring case once.
    std::vector<std::string> suggestions(std::string_view p, std::size_t begin,
                                         std::size_t end) const;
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

std::vector<std::string> SearchIndex::Data::suggestions(std::string_view p, std::size_t begin,
                                                        std::size_t end) const {
    const std::size_t reach = suggestionReach(p.size());
    const std::uint64_t pBits = bitsOf(p);
    const std::size_t values = kindStart[kindPosition(SearchKind::Value)];
    const std::size_t valueCount = kindStart[kindPosition(SearchKind::Value) + 1] - values;
    struct Near {
        std::size_t distance;
        std::size_t entry;
    };
    std::vector<Near> near;
    std::vector<std::size_t> row(p.size() + 1);
    for (std::size_t e = begin; e < end; ++e) {
        const std::string_view s = nameAt(e);
        if (s.size() + reach < p.size() || p.size() + reach < s.size())
            continue;
        // Each kind of byte one text has and the other lacks costs an edit: most names are
        // too far by their bits alone (a value's bits hold its shorthand's as well, so only
        // the query's bytes the value lacks count there).
        const bool value = e - values < valueCount;
        if (moreBitsThan(pBits & ~bits[e], reach) ||
            (!value && moreBitsThan(bits[e] & ~pBits, reach)))
            continue;
        for (std::size_t j = 0; j <= p.size(); ++j)
            row[j] = j;
        std::size_t best = 0;
        for (std::size_t i = 1; i <= s.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            best = i;
            for (std::size_t j = 1; j <= p.size(); ++j) {
                const std::size_t up = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                                   diagonal + (sameFolded(s[i - 1], p[j - 1]) ? 0 : 1)});
                diagonal = up;
                best = std::min(best, row[j]);
            }
            if (best > reach)
                break; // a row never goes below its smallest entry
        }
        if (best <= reach && row[p.size()] <= reach)
            near.push_back({row[p.size()], e});
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const Near& a, const Near& b) { return a.distance < b.distance; });
    std::vector<std::string> out;
    std::vector<std::string> folded;
    for (const Near& n : near) {
        if (out.size() == kSuggestions)
            break;
        std::string f = foldCase(nameAt(n.entry));
        if (std::find(folded.begin(), folded.end(), f) != folded.end())
            continue;
        folded.push_back(std::move(f));
        out.emplace_back(nameAt(n.entry));
    }
    return out;
}

SearchIndex::SearchIndex(const Board& board) {
    auto d = std::make_shared<Data>();
    const std::vector<Index> parts = board.CompList.order();
    const std::vector<Index> pins = pinsInWalkOrder(board);
    const std::array<DistinctTexts, 3> texts = distinctTexts(board, parts);
    const std::size_t entries = parts.size() + pins.size() + board.NetList.size() +
                                texts[0].texts.size() + texts[1].texts.size() +
                                texts[2].texts.size();
    d->offsets.reserve(entries + 1);
    d->items.reserve(entries);
    d->bits.reserve(entries);
    d->names.reserve(entries * 8);
    const auto mark = [&](SearchKind k) {
        d->kindStart[kindPosition(k)] = static_cast<std::uint32_t>(d->size());
    };

    mark(SearchKind::Part);
    d->entryOf[0].assign(static_cast<std::size_t>(board.CompList.size()), Data::kNoEntry);
    for (const Index part : parts) {
        const std::string& name = board.CompList.name(part);
        if (name.empty())
            continue;
        d->entryOf[0][static_cast<std::size_t>(part)] = static_cast<std::uint32_t>(d->size());
        d->add(name, part);
    }

    mark(SearchKind::Pin);
    d->entryOf[1].assign(board.PinStore.size(), Data::kNoEntry);
    d->pinParts.reserve(pins.size());
    // The pins lie all over the store: the two parts of their records read here are asked for
    // a few pins ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        if (k + kAhead < pins.size()) {
            const TPinPoint& ahead = board.PinStore[static_cast<std::size_t>(pins[k + kAhead])];
            detail::prefetchMemory(&ahead.PinName);
            detail::prefetchMemory(&ahead.PartIndex);
        }
        const Index i = pins[k];
        const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(i)];
        if (pin.PinName.empty())
            continue;
        d->entryOf[1][static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(d->size());
        d->add(pin.PinName, i);
        d->pinParts.push_back(pin.PartIndex);
    }

    mark(SearchKind::Net);
    d->entryOf[2].assign(board.NetList.size(), Data::kNoEntry);
    for (std::size_t n = 0; n < board.NetList.size(); ++n) {
        const std::string& name = board.NetList[n].Name;
        if (name.empty())
            continue;
        d->entryOf[2][n] = static_cast<std::uint32_t>(d->size());
        d->add(name, static_cast<Index>(n));
    }

    for (std::size_t k = 0; k < 3; ++k) {
        mark(static_cast<SearchKind>(k + 3));
        const DistinctTexts& t = texts[k];
        for (std::size_t g = 0; g < t.texts.size(); ++g) {
            d->add(t.texts[g], static_cast<Index>(g));
            if (k == 0) {
                const std::string shorthand = shorthandOf(t.texts[g]);
                d->bits.back() |= bitsOf(shorthand);
                d->shorthands += shorthand;
                d->shortStarts.push_back(static_cast<std::uint32_t>(d->shorthands.size()));
            }
        }
        const std::uint32_t base = static_cast<std::uint32_t>(d->groupParts.size());
        d->groupParts.insert(d->groupParts.end(), t.parts.begin(), t.parts.end());
        for (std::size_t g = 1; g < t.starts.size(); ++g)
            d->groupStarts.push_back(base + t.starts[g]);
    }
    d->names.shrink_to_fit();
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
    std::size_t n = sizeof(Data) + bytes(d.offsets) + bytes(d.bits) + bytes(d.items) +
                    bytes(d.pinParts) + bytes(d.groupStarts) + bytes(d.groupParts) +
                    bytes(d.shortStarts) + d.shorthands.capacity() +
                    (d.names.capacity() - d.names.size());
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
    const std::size_t valueCount = d.kindStart[kindPosition(SearchKind::Value) + 1] - values;
    std::uint64_t need = 0;
    for (const char c : q.pattern)
        if (c != '*' && c != '?')
            need |= bitOf(c);

    // Entries stand in result order within a rank, so each rank's first `limit` are the first
    // met; the rest are only counted.
    std::array<std::vector<std::uint32_t>, 3> ranked;
    std::array<std::size_t, 3> counts{};
    const char* names = d.names.data();
    const std::uint32_t* offsets = d.offsets.data();
    const std::uint64_t* bits = d.bits.data();
    for (std::size_t e = begin; e < end; ++e) {
        if ((bits[e] & need) != need)
            continue;
        const std::string_view name(names + offsets[e], offsets[e + 1] - offsets[e]);
        int r = rankOf(q, name);
        if (e - values < valueCount) {
            const int byShorthand = rankOf(q, d.shorthandAt(e - values));
            if (byShorthand != kNoRank && (r == kNoRank || byShorthand < r))
                r = byShorthand;
        }
        if (r == kNoRank)
            continue;
        const auto k = static_cast<std::size_t>(r);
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
    if (answer.Count == 0)
        answer.Suggestions = d.suggestions(q.pattern, begin, end);
    return answer;
}

std::optional<std::string> queryBytes(const QString& typed) {
    for (const QChar c : typed)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    return fromQString(typed);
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
    const std::array<DistinctTexts, 3> texts = distinctTexts(board, board.CompList.order());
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
