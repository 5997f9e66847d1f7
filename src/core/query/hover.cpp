#include "hover.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace parvix {

namespace {

/// The walk's starting best distance: a pin must be nearer than this to be found at all.
constexpr std::int64_t kFar = 999999999;

bool onLayer(const TPinPoint& pin, std::int32_t layer) noexcept {
    return pin.FirstLayer <= layer && layer <= pin.LastLayer;
}

std::int64_t gap(std::int32_t a, std::int64_t b) noexcept {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    return d < 0 ? -d : d;
}

std::int64_t distanceOf(const PixelMap& map, const TPinPoint& pin, int x, int y) noexcept {
    const PointF p{pin.X, pin.Y};
    return gap(map.x(p), x) + gap(map.y(p), y);
}

HoverResult resultOf(Index pin, std::int64_t best) noexcept {
    return pin == kNone ? HoverResult{} : HoverResult{pin, static_cast<std::int32_t>(best)};
}

/// Pins per band: about the square root of the group's size, so that a search looks at a few
/// bands of a few dozen pins each.
std::size_t bandSize(std::size_t pins) noexcept {
    const auto root = static_cast<std::size_t>(std::sqrt(static_cast<double>(pins)));
    return std::clamp<std::size_t>(root, 16, 512);
}

constexpr std::uint32_t kUnwalked = std::numeric_limits<std::uint32_t>::max();

bool finiteView(const TPcb& pcb) noexcept {
    return std::isfinite(pcb.Scale) && std::isfinite(pcb.ViewMin.x) &&
           std::isfinite(pcb.ViewMin.y) && std::isfinite(pcb.RotationOrigin.x) &&
           std::isfinite(pcb.RotationOrigin.y);
}

} // namespace

bool hoverHit(const HoverResult& result, bool detached) noexcept {
    return result.Pin != kNone && (detached || result.Distance <= kPickRadius);
}

HoverResult nearestPinWalk(const Board& board, const TPcb& pcb, int x, int y) {
    const PixelMap map(pcb);
    std::int64_t best = kFar;
    Index hover = kNone;
    for (const TNetPoint& net : board.NetList) {
        const auto pins = board.pinsOf(net);
        for (auto it = pins.begin(); it != pins.end(); ++it) {
            if (!onLayer(*it, pcb.Layer))
                continue;
            const std::int64_t d = distanceOf(map, *it, x, y);
            if (d < best) {
                best = d;
                hover = it.index();
            }
        }
    }
    return resultOf(hover, best);
}

// --- building ---

void HoverIndex::clear() {
    *this = HoverIndex();
}

bool HoverIndex::builtFor(const Board& board) const noexcept {
    return mBuilt && mStore == board.PinStore.data() && mPinCount == board.PinStore.size() &&
           mNetCount == board.NetList.size();
}

void HoverIndex::build(const Board& board) {
    clear();
    struct Item {
        std::int32_t First;
        std::int32_t Last;
        Entry E;
    };
    std::vector<Item> items;
    items.reserve(board.PinStore.size());

    const auto take = [&](Index pin) {
        const TPinPoint& p = board.PinStore[static_cast<std::size_t>(pin)];
        if (p.FirstLayer > p.LastLayer)
            return; // on no layer
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            mOdd.push_back(pin);
        else
            items.push_back({p.FirstLayer, p.LastLayer, {p.X, p.Y, pin}});
    };
    // With the lists the board's builders make, walk order follows from the store positions, and
    // the store is read in its own order. Otherwise the lists are walked and every pin gets its
    // walk position.
    if (pinListsRunDownTheStore(board)) {
        for (std::size_t i = 0; i < board.PinStore.size(); ++i)
            take(static_cast<Index>(i));
    } else {
        mRank.assign(board.PinStore.size(), kUnwalked);
        std::uint32_t walked = 0;
        for (const TNetPoint& net : board.NetList) {
            const auto pins = board.pinsOf(net);
            for (auto it = pins.begin(); it != pins.end(); ++it) {
                // A pin met twice is found, if at all, where it was met first.
                std::uint32_t& r = mRank[static_cast<std::size_t>(it.index())];
                if (r != kUnwalked)
                    continue;
                r = walked++;
                take(it.index());
            }
        }
    }

    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.First != b.First ? a.First < b.First : a.Last < b.Last;
    });
    mEntries.reserve(items.size());
    for (std::size_t g = 0; g < items.size();) {
        std::size_t end = g;
        while (end < items.size() && items[end].First == items[g].First &&
               items[end].Last == items[g].Last)
            ++end;
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(g),
                  items.begin() + static_cast<std::ptrdiff_t>(end),
                  [](const Item& a, const Item& b) { return a.E.X < b.E.X; });
        Group group{items[g].First,
                    items[g].Last,
                    static_cast<std::uint32_t>(mBands.size()),
                    0,
                    std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()};
        const std::size_t per = bandSize(end - g);
        for (std::size_t b = g; b < end; b += per) {
            const std::size_t bandEnd = std::min(end, b + per);
            const auto begin = static_cast<std::uint32_t>(mEntries.size());
            mBands.push_back({items[b].E.X, items[bandEnd - 1].E.X, begin});
            for (std::size_t k = b; k < bandEnd; ++k) {
                mEntries.push_back(items[k].E);
                group.MinY = std::min(group.MinY, items[k].E.Y);
                group.MaxY = std::max(group.MaxY, items[k].E.Y);
            }
            std::sort(mEntries.begin() + begin, mEntries.end(),
                      [](const Entry& a, const Entry& c) { return a.Y < c.Y; });
        }
        group.BandEnd = static_cast<std::uint32_t>(mBands.size());
        mGroups.push_back(group);
        g = end;
    }
    mBands.push_back({0.0f, 0.0f, static_cast<std::uint32_t>(mEntries.size())});
    mEntries.shrink_to_fit();
    mBands.shrink_to_fit();
    mOdd.shrink_to_fit();

    mStore = board.PinStore.data();
    mPinCount = board.PinStore.size();
    mNetCount = board.NetList.size();
    mBuilt = true;
}

std::size_t HoverIndex::memoryBytes() const noexcept {
    return sizeof(*this) + mEntries.capacity() * sizeof(Entry) + mBands.capacity() * sizeof(Band) +
           mGroups.capacity() * sizeof(Group) + mOdd.capacity() * sizeof(Index) +
           mRank.capacity() * sizeof(std::uint32_t);
}

bool HoverIndex::walksBefore(const Board& board, Index a, Index b) const noexcept {
    if (!mRank.empty())
        return mRank[static_cast<std::size_t>(a)] < mRank[static_cast<std::size_t>(b)];
    const Index na = board.PinStore[static_cast<std::size_t>(a)].Net;
    const Index nb = board.PinStore[static_cast<std::size_t>(b)].Net;
    return na != nb ? na < nb : a > b;
}

// --- searching ---

/// One search: the view's mapping split into its two axes, and the best pin so far.
///
/// Bands are cut along board x, and each band is sorted by board y. `across` maps a board x to
/// the pixel coordinate that depends on x alone (the column on an upright view, the row on a
/// view turned by 90 or 270 degrees); `along` maps a board y to the other one.
struct HoverIndex::Search {
    const HoverIndex& index;
    const Board& board;
    const PixelMap map;
    const bool turned;
    const std::int64_t qa; ///< the point's coordinate on the across axis
    const std::int64_t qb; ///< and on the along axis
    std::int64_t best = kFar;
    Index pin = kNone;

    Search(const HoverIndex& i, const Board& b, const TPcb& pcb, int x, int y)
        : index(i), board(b), map(pcb), turned(pcb.Rotation == 90 || pcb.Rotation == 270),
          qa(turned ? y : x), qb(turned ? x : y) {}

    std::int32_t across(float bx) const noexcept {
        return turned ? map.y(PointF{bx, 0.0f}) : map.x(PointF{bx, 0.0f});
    }
    std::int32_t along(float by) const noexcept {
        return turned ? map.x(PointF{0.0f, by}) : map.y(PointF{0.0f, by});
    }

    /// Keeps the candidate when the walk would: strictly nearer, or as near and met earlier.
    void offer(Index candidate, std::int64_t d) noexcept {
        if (d < best || (d == best && pin != kNone && index.walksBefore(board, candidate, pin))) {
            best = d;
            pin = candidate;
        }
    }

    /// The distance along the across axis from the point to every pin of a band, at least.
    std::int64_t bandBound(const Band& band, bool acrossRises) const noexcept {
        std::int64_t lo = across(band.MinX);
        std::int64_t hi = across(band.MaxX);
        if (!acrossRises)
            std::swap(lo, hi);
        return qa < lo ? lo - qa : (qa > hi ? qa - hi : 0);
    }

    void searchBand(std::size_t b, std::int64_t bound, bool alongRises) {
        const Entry* first = index.mEntries.data() + index.mBands[b].Begin;
        const Entry* last = index.mEntries.data() + index.mBands[b + 1].Begin;
        // The first pin on the far side of the point along the band; from there the along
        // distance grows both ways.
        const Entry* mid = std::partition_point(first, last, [&](const Entry& e) {
            const std::int64_t p = along(e.Y);
            return alongRises ? p < qb : p > qb;
        });
        for (const Entry* e = mid; e != last; ++e) {
            const std::int64_t a = gap(along(e->Y), qb);
            if (a + bound > best)
                break;
            offer(e->Pin, a + gap(across(e->X), qa));
        }
        for (const Entry* e = mid; e != first;) {
            --e;
            const std::int64_t a = gap(along(e->Y), qb);
            if (a + bound > best)
                break;
            offer(e->Pin, a + gap(across(e->X), qa));
        }
    }

    void searchGroup(const Group& g) {
        const Band* bands = index.mBands.data();
        const std::size_t begin = g.BandBegin;
        const std::size_t end = g.BandEnd;
        if (begin == end)
            return;
        // A monotone mapping rises over a range when its ends do (equal ends: constant).
        const bool acrossRises = across(bands[begin].MinX) <= across(bands[end - 1].MaxX);
        const bool alongRises = along(g.MinY) <= along(g.MaxY);
        // The first band that reaches the point on the across axis; the bounds grow from it
        // both ways.
        const std::size_t start =
            static_cast<std::size_t>(std::partition_point(bands + begin, bands + end,
                                                          [&](const Band& band) {
                                                              const std::int64_t p =
                                                                  across(band.MaxX);
                                                              return acrossRises ? p < qa : p > qa;
                                                          }) -
                                     bands);
        std::size_t right = start;
        std::size_t left = start; // the next band to the left is left - 1
        std::int64_t rightBound = right < end ? bandBound(bands[right], acrossRises) : kFar + 1;
        std::int64_t leftBound = left > begin ? bandBound(bands[left - 1], acrossRises) : kFar + 1;
        for (;;) {
            const bool goRight = rightBound <= leftBound;
            const std::int64_t bound = goRight ? rightBound : leftBound;
            if (bound > best)
                break;
            if (goRight) {
                searchBand(right, bound, alongRises);
                ++right;
                rightBound = right < end ? bandBound(bands[right], acrossRises) : kFar + 1;
            } else {
                --left;
                searchBand(left, bound, alongRises);
                leftBound = left > begin ? bandBound(bands[left - 1], acrossRises) : kFar + 1;
            }
        }
    }
};

HoverResult HoverIndex::nearest(const Board& board, const TPcb& pcb, int x, int y) const {
    const bool rightAngle =
        pcb.Rotation == 0 || pcb.Rotation == 90 || pcb.Rotation == 180 || pcb.Rotation == 270;
    if (!rightAngle || !finiteView(pcb) || !builtFor(board))
        return nearestPinWalk(board, pcb, x, y);
    Search search(*this, board, pcb, x, y);
    for (const Group& g : mGroups)
        if (g.FirstLayer <= pcb.Layer && pcb.Layer <= g.LastLayer)
            search.searchGroup(g);
    for (const Index pin : mOdd) {
        const TPinPoint& p = board.PinStore[static_cast<std::size_t>(pin)];
        if (onLayer(p, pcb.Layer))
            search.offer(pin, distanceOf(search.map, p, x, y));
    }
    return resultOf(search.pin, search.best);
}

HoverResult findHoverPin(const Board& board, const HoverIndex& index, const TPcb& pcb, int x, int y,
                         HoverSearch how) {
    return how == HoverSearch::Walk ? nearestPinWalk(board, pcb, x, y)
                                    : index.nearest(board, pcb, x, y);
}

} // namespace parvix
