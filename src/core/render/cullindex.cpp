#include "cullindex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace parvix {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr BoardRect kUnboundedBox{kNaN, kNaN, kNaN, kNaN};

/// Cells a box may reach in a grid's cells; beyond, it is one of the grid's large boxes.
constexpr std::uint64_t kMaxSpan = 64;
/// Boxes per cell a grid aims at: few enough that a tile tests little beyond what it draws.
constexpr double kBoxesPerCell = 2;
/// Cells of one grid at most (16 MB of cell starts).
constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 22;
/// Cell entries per box (a box counted once per cell it reaches) beyond which the cells are
/// made coarser: boxes much bigger than the cells would multiply the memory.
constexpr std::uint64_t kMaxEntriesPerBox = 4;
/// A grid spans its boxes but for this share at each end, as seen in a sample of this many.
constexpr std::size_t kTrimShare = 1024;
constexpr std::size_t kSpanSamples = 4096;
/// Ranks are 32-bit.
constexpr std::size_t kMaxRanks = std::numeric_limits<std::uint32_t>::max();

bool finite(float v) noexcept {
    return std::isfinite(v);
}

bool bounded(const BoardRect& b) noexcept {
    return finite(b.MinX) && finite(b.MinY) && finite(b.MaxX) && finite(b.MaxY);
}

bool meets(const BoardRect& b, const BoardRect& area) noexcept {
    return b.MinX <= area.MaxX && area.MinX <= b.MaxX && b.MinY <= area.MaxY && area.MinY <= b.MaxY;
}

/// The box, or the unbounded one when a number it was made from was not finite (std::min and
/// std::max would drop a NaN) or the box overflowed.
BoardRect checked(const BoardRect& b, bool madeFromFinite) noexcept {
    return madeFromFinite && bounded(b) ? b : kUnboundedBox;
}

BoardRect around(float x, float y, float reach, bool madeFromFinite) noexcept {
    return checked({x - reach, y - reach, x + reach, y + reach},
                   madeFromFinite && finite(x) && finite(y));
}

BoardRect lineBox(const TLinePoint& e) noexcept {
    const float halfWidth = std::abs(e.Width) / 2;
    // Anything but an arc is drawn as a line.
    if (e.Kind == 1)
        return around(e.CenterX, e.CenterY, std::abs(e.Radius) + halfWidth,
                      finite(e.Radius) && finite(e.Width));
    return checked({std::min(e.X1, e.X2) - halfWidth, std::min(e.Y1, e.Y2) - halfWidth,
                    std::max(e.X1, e.X2) + halfWidth, std::max(e.Y1, e.Y2) + halfWidth},
                   finite(e.X1) && finite(e.Y1) && finite(e.X2) && finite(e.Y2) && finite(e.Width));
}

BoardRect pinBox(const TPinPoint& p) noexcept {
    // The pad's centre lies within the offset's length of the pin, whichever way the offset is
    // taken, and the pad within its half diagonal of its centre, however it is turned.
    const float reach =
        std::hypot(p.PadOffsetX, p.PadOffsetY) + std::hypot(p.PadWidth / 2, p.PadHeight / 2);
    return around(p.X, p.Y, reach,
                  finite(p.PadOffsetX) && finite(p.PadOffsetY) && finite(p.PadWidth) &&
                      finite(p.PadHeight));
}

BoardRect viaBox(const Board& board, const TViaPoint& v) {
    // The via is drawn with its stack's diameter on the layer shown: the largest covers them all.
    float diameter = 0;
    bool allFinite = true;
    if (v.PadStackIndex >= 0 && v.PadStackIndex < board.PadStackList.size())
        for (const float d : board.PadStackList[v.PadStackIndex].Diameters) {
            allFinite = allFinite && finite(d);
            diameter = std::max(diameter, std::abs(d));
        }
    return around(v.X, v.Y, diameter / 2, allFinite);
}

/// Appends the positions of the list from `head`, cut where the next index is outside the store
/// and after as many records as the store holds.
template <class Record>
void walk(const std::vector<Record>& store, Index head, std::vector<Index>& out) {
    std::size_t left = store.size();
    for (Index i = head;
         i >= 0 && static_cast<std::size_t>(i) < store.size() && left > 0 && out.size() < kMaxRanks;
         --left) {
        out.push_back(i);
        i = store[static_cast<std::size_t>(i)].Next;
    }
}

std::uint64_t cellsAlong(double cells) noexcept {
    return static_cast<std::uint64_t>(
        std::clamp(std::ceil(cells), 1.0, static_cast<double>(kMaxCells)));
}

} // namespace

// --- one grid ---

std::size_t CullIndex::Grid::shape(std::uint64_t columns, std::uint64_t rows, double wide,
                                   double high) {
    mColumns = static_cast<std::uint32_t>(columns);
    mRows = static_cast<std::uint32_t>(rows);
    mScaleX = wide > 0 ? static_cast<double>(columns) / wide : 0;
    mScaleY = high > 0 ? static_cast<double>(rows) / high : 0;
    return static_cast<std::size_t>(columns * rows);
}

inline std::uint32_t CullIndex::Grid::column(float x) const noexcept {
    const double t = (static_cast<double>(x) - mLowX) * mScaleX;
    if (!(t > 0)) // a NaN only where the grid has one column
        return 0;
    if (t >= static_cast<double>(mColumns))
        return mColumns - 1;
    return static_cast<std::uint32_t>(t);
}

inline std::uint32_t CullIndex::Grid::row(float y) const noexcept {
    const double t = (static_cast<double>(y) - mLowY) * mScaleY;
    if (!(t > 0))
        return 0;
    if (t >= static_cast<double>(mRows))
        return mRows - 1;
    return static_cast<std::uint32_t>(t);
}

void CullIndex::Grid::build(const BoardRect* boxes, const std::uint32_t* ranks, std::size_t count) {
    *this = Grid();
    // The boxes of the kind are by rank, those of one grid spread among the others: they are
    // read once here, and from then on in a row.
    std::vector<std::uint32_t> items;
    std::vector<BoardRect> itemBoxes;
    items.reserve(count);
    itemBoxes.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const BoardRect& b = boxes[ranks[k]];
        if (!bounded(b)) {
            mUnbounded.push_back(ranks[k]);
            continue;
        }
        items.push_back(ranks[k]);
        itemBoxes.push_back(b);
    }
    mUnbounded.shrink_to_fit();
    if (items.empty())
        return;
    const std::size_t n = items.size();

    // The span leaves out the outermost boxes at each end, so that a stray element far away does
    // not squeeze the others into a few cells; the border cells take what lies beyond. Taken from
    // a sample: the span only shapes the cells, whatever it is the grid finds every box.
    const std::size_t samples = std::min(n, kSpanSamples);
    const std::size_t trim = samples / kTrimShare;
    std::vector<float> values(samples);
    const auto nth = [&](float BoardRect::*field, std::size_t k) {
        for (std::size_t i = 0; i < samples; ++i)
            values[i] = itemBoxes[static_cast<std::uint64_t>(i) * n / samples].*field;
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k),
                         values.end());
        return static_cast<double>(values[k]);
    };
    // The trim-th smallest minimum never lies above the trim-th largest maximum: the span is
    // never negative.
    mLowX = nth(&BoardRect::MinX, trim);
    const double wide = nth(&BoardRect::MaxX, samples - 1 - trim) - mLowX;
    mLowY = nth(&BoardRect::MinY, trim);
    const double high = nth(&BoardRect::MaxY, samples - 1 - trim) - mLowY;

    // Square cells, as many as give a few boxes per cell; one row or column for a flat span.
    const double target = std::clamp(std::floor(static_cast<double>(n) / kBoxesPerCell), 1.0,
                                     static_cast<double>(kMaxCells));
    std::uint64_t columns = 1;
    std::uint64_t rows = 1;
    if (wide > 0 && high > 0) {
        const double side = std::sqrt(wide * high / target);
        columns = cellsAlong(wide / side);
        rows = cellsAlong(high / side);
        if (rows == 1)
            columns = cellsAlong(target);
        else if (columns == 1)
            rows = cellsAlong(target);
    } else if (wide > 0) {
        columns = cellsAlong(target);
    } else if (high > 0) {
        rows = cellsAlong(target);
    }
    while (columns * rows > kMaxCells)
        (columns >= rows ? columns : rows) = (std::max(columns, rows) + 1) / 2;

    // Count each cell's boxes; where the boxes are big for the cells, the cells grow.
    const auto spanOf = [&](const BoardRect& b, std::uint32_t& c0, std::uint32_t& c1,
                            std::uint32_t& r0, std::uint32_t& r1) {
        c0 = column(b.MinX);
        c1 = column(b.MaxX);
        r0 = row(b.MinY);
        r1 = row(b.MaxY);
        return std::uint64_t{c1 - c0 + 1} * (r1 - r0 + 1);
    };
    std::size_t cells = 0;
    for (;;) {
        cells = shape(columns, rows, wide, high);
        mStarts.assign(cells + 1, 0);
        mLarge.clear();
        std::uint64_t entries = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t c0, c1, r0, r1;
            const std::uint64_t span = spanOf(itemBoxes[i], c0, c1, r0, r1);
            if (span > kMaxSpan) {
                mLarge.push_back(items[i]);
                continue;
            }
            entries += span;
            for (std::uint32_t y = r0; y <= r1; ++y)
                for (std::uint32_t x = c0; x <= c1; ++x)
                    ++mStarts[std::size_t{y} * mColumns + x + 1];
        }
        if (cells == 1 || (entries <= kMaxEntriesPerBox * n && mLarge.size() <= n / 8 &&
                           entries <= std::numeric_limits<std::uint32_t>::max()))
            break;
        columns = (columns + 1) / 2;
        rows = (rows + 1) / 2;
    }
    mLarge.shrink_to_fit();

    // Counting sort into the cells: mStarts[c] runs as cell c's cursor, ending where cell c + 1
    // starts, and then moves up one place. Ranks stay ascending within a cell.
    for (std::size_t c = 0; c < cells; ++c)
        mStarts[c + 1] += mStarts[c];
    mRanks.resize(mStarts[cells]);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c0, c1, r0, r1;
        if (spanOf(itemBoxes[i], c0, c1, r0, r1) > kMaxSpan)
            continue;
        for (std::uint32_t y = r0; y <= r1; ++y)
            for (std::uint32_t x = c0; x <= c1; ++x)
                mRanks[mStarts[std::size_t{y} * mColumns + x]++] = items[i];
    }
    std::copy_backward(mStarts.begin(), mStarts.end() - 1, mStarts.end());
    mStarts[0] = 0;
}

void CullIndex::Grid::query(const BoardRect* boxes, const BoardRect& area,
                            std::vector<std::uint32_t>& out) const {
    out.insert(out.end(), mUnbounded.begin(), mUnbounded.end());
    if (!(area.MinX <= area.MaxX && area.MinY <= area.MaxY))
        return;
    for (const std::uint32_t r : mLarge)
        if (meets(boxes[r], area))
            out.push_back(r);
    if (mRanks.empty())
        return;
    const std::uint32_t c0 = column(area.MinX);
    const std::uint32_t c1 = column(area.MaxX);
    const std::uint32_t r0 = row(area.MinY);
    const std::uint32_t r1 = row(area.MaxY);
    for (std::uint32_t y = r0; y <= r1; ++y) {
        for (std::uint32_t x = c0; x <= c1; ++x) {
            const std::size_t cell = std::size_t{y} * mColumns + x;
            for (std::uint32_t k = mStarts[cell]; k < mStarts[cell + 1]; ++k) {
                const std::uint32_t r = mRanks[k];
                const BoardRect& b = boxes[r];
                if (!meets(b, area))
                    continue;
                // A box in several cells of the window is reported from the first of them: the
                // cell of its own first column and row, or the window's first where it starts
                // before the window. Cell positions are monotonic, so that cell is in both.
                if ((x != c0 && column(b.MinX) != x) || (y != r0 && row(b.MinY) != y))
                    continue;
                out.push_back(r);
            }
        }
    }
}

std::size_t CullIndex::Grid::memoryBytes() const noexcept {
    return sizeof(std::uint32_t) *
           (mStarts.capacity() + mRanks.capacity() + mLarge.capacity() + mUnbounded.capacity());
}

// --- the element kinds ---

Index CullIndex::Kind::netOf(std::uint32_t rank) const noexcept {
    if (rank >= At.size() || NetStarts.empty())
        return kNone;
    // The last net starting at or before the rank: empty nets start where the next one does.
    const auto it = std::upper_bound(NetStarts.begin(), NetStarts.end(), rank);
    return static_cast<Index>(it - NetStarts.begin() - 1);
}

void CullIndex::Kind::netsOf(const std::vector<std::uint32_t>& ranks,
                             std::vector<Index>& nets) const {
    nets.resize(ranks.size());
    // Ascending ranks meet the nets in order: each net is found by stepping on from the last,
    // in growing strides, instead of searching all the nets again.
    std::size_t net = 0;
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        const std::uint32_t rank = ranks[k];
        if (rank >= At.size() || NetStarts.empty() || (k > 0 && rank < ranks[k - 1])) {
            nets[k] = netOf(rank);
            continue;
        }
        // The last net starting at or before the rank, from `net` on.
        std::size_t step = 1;
        std::size_t low = net;
        std::size_t high = net + 1;
        while (high < NetStarts.size() && NetStarts[high] <= rank) {
            low = high;
            high += step;
            step *= 2;
        }
        high = std::min(high, NetStarts.size());
        const auto it =
            std::upper_bound(NetStarts.begin() + static_cast<std::ptrdiff_t>(low),
                             NetStarts.begin() + static_cast<std::ptrdiff_t>(high), rank);
        net = static_cast<std::size_t>(it - NetStarts.begin()) - 1;
        nets[k] = static_cast<Index>(net);
    }
}

std::size_t CullIndex::Kind::memoryBytes() const noexcept {
    return At.capacity() * sizeof(Index) + Boxes.capacity() * sizeof(BoardRect) +
           NetStarts.capacity() * sizeof(std::uint32_t);
}

namespace {

template <class Record>
void walkNets(const Board& board, const std::vector<Record>& store, Index TNetPoint::*head,
              std::vector<Index>& at, std::vector<std::uint32_t>& netStarts) {
    netStarts.reserve(board.NetList.size() + 1);
    for (const TNetPoint& net : board.NetList) {
        netStarts.push_back(static_cast<std::uint32_t>(at.size()));
        walk(store, net.*head, at);
    }
    netStarts.push_back(static_cast<std::uint32_t>(at.size()));
    at.shrink_to_fit();
}

} // namespace

void CullIndex::buildLines(const Board& board, Kind& kind, LayeredGrids& grids) {
    const std::size_t n = kind.At.size();
    const auto layers = static_cast<std::size_t>(board.LayerList.size());
    kind.Boxes.resize(n);
    // Counting sort of the ranks by layer, ranks ascending within a layer.
    std::vector<std::uint32_t> starts(layers + 1, 0);
    std::vector<std::int16_t> layerOf(n);
    for (std::size_t r = 0; r < n; ++r) {
        const TLinePoint& e = board.LineStore[static_cast<std::size_t>(kind.At[r])];
        kind.Boxes[r] = lineBox(e);
        layerOf[r] = e.LayerIndex;
        if (e.LayerIndex >= 0 && static_cast<std::size_t>(e.LayerIndex) < layers)
            ++starts[static_cast<std::size_t>(e.LayerIndex) + 1];
    }
    for (std::size_t l = 0; l < layers; ++l)
        starts[l + 1] += starts[l];
    std::vector<std::uint32_t> byLayer(starts[layers]);
    {
        std::vector<std::uint32_t> cursor(starts.begin(), starts.end() - 1);
        for (std::size_t r = 0; r < n; ++r)
            if (layerOf[r] >= 0 && static_cast<std::size_t>(layerOf[r]) < layers)
                byLayer[cursor[static_cast<std::size_t>(layerOf[r])]++] =
                    static_cast<std::uint32_t>(r);
    }
    layerOf = {};
    grids.GridOf.assign(layers, kNoGrid);
    for (std::size_t l = 0; l < layers; ++l) {
        if (starts[l + 1] == starts[l])
            continue;
        grids.GridOf[l] = static_cast<std::uint32_t>(grids.Grids.size());
        grids.Grids.emplace_back().build(kind.Boxes.data(), byLayer.data() + starts[l],
                                         starts[l + 1] - starts[l]);
    }
    grids.Grids.shrink_to_fit();
}

void CullIndex::build(const Board& board) {
    clear();
    try {
        walk(board.LineStore, board.FreeLines, mFreeLines.At);
        mFreeLines.At.shrink_to_fit();
        buildLines(board, mFreeLines, mFreeLineGrids);

        walkNets(board, board.LineStore, &TNetPoint::Lines, mNetLines.At, mNetLines.NetStarts);
        buildLines(board, mNetLines, mNetLineGrids);

        // Every pin and via is indexed: ranks 0 .. n - 1.
        walkNets(board, board.PinStore, &TNetPoint::Pins, mPins.At, mPins.NetStarts);
        mPins.Boxes.resize(mPins.At.size());
        for (std::size_t r = 0; r < mPins.At.size(); ++r)
            mPins.Boxes[r] = pinBox(board.PinStore[static_cast<std::size_t>(mPins.At[r])]);
        mPinGrids.build(mPins, [&](std::uint32_t r) {
            const TPinPoint& p = board.PinStore[static_cast<std::size_t>(mPins.At[r])];
            return std::pair{p.FirstLayer, p.LastLayer};
        });

        walkNets(board, board.ViaStore, &TNetPoint::Vias, mVias.At, mVias.NetStarts);
        mVias.Boxes.resize(mVias.At.size());
        for (std::size_t r = 0; r < mVias.At.size(); ++r)
            mVias.Boxes[r] = viaBox(board, board.ViaStore[static_cast<std::size_t>(mVias.At[r])]);
        mViaGrids.build(mVias, [&](std::uint32_t r) {
            const TViaPoint& v = board.ViaStore[static_cast<std::size_t>(mVias.At[r])];
            if (v.PadStackIndex < 0 || v.PadStackIndex >= board.PadStackList.size())
                return std::pair{1, 0}; // on no layer: never drawn
            const TPadStackInfo& stack = board.PadStackList[v.PadStackIndex];
            return std::pair{stack.FirstLayer, stack.LastLayer};
        });

        mComponents.At = board.CompList.order();
        mComponents.Boxes.assign(mComponents.At.size(), kUnboundedBox);
        std::vector<std::uint32_t> drawn; // components with an outline
        std::vector<Index> outline;
        for (std::size_t r = 0; r < mComponents.At.size(); ++r) {
            outline.clear();
            walk(board.LineStore, board.CompList[mComponents.At[r]].Outline, outline);
            if (outline.empty())
                continue;
            constexpr float kInf = std::numeric_limits<float>::infinity();
            BoardRect box{kInf, kInf, -kInf, -kInf};
            for (const Index i : outline) {
                const BoardRect b = lineBox(board.LineStore[static_cast<std::size_t>(i)]);
                if (!bounded(b)) {
                    box = kUnboundedBox;
                    break;
                }
                box = {std::min(box.MinX, b.MinX), std::min(box.MinY, b.MinY),
                       std::max(box.MaxX, b.MaxX), std::max(box.MaxY, b.MaxY)};
            }
            mComponents.Boxes[r] = box;
            drawn.push_back(static_cast<std::uint32_t>(r));
        }
        mComponentGrid.build(mComponents.Boxes.data(), drawn.data(), drawn.size());
    } catch (...) {
        clear();
        throw;
    }

    mLineStoreSize = board.LineStore.size();
    mPinStoreSize = board.PinStore.size();
    mViaStoreSize = board.ViaStore.size();
    mNetCount = board.NetList.size();
    mLayerCount = board.LayerList.size();
    mComponentListSize = board.CompList.size();
    mBuilt = true;
}

void CullIndex::clear() {
    *this = CullIndex();
}

bool CullIndex::builtFor(const Board& board) const noexcept {
    return mBuilt && mLineStoreSize == board.LineStore.size() &&
           mPinStoreSize == board.PinStore.size() && mViaStoreSize == board.ViaStore.size() &&
           mNetCount == board.NetList.size() && mLayerCount == board.LayerList.size() &&
           mComponentListSize == board.CompList.size();
}

// --- queries ---

void CullIndex::queryLines(const Kind& kind, const LayeredGrids& grids, Index layer,
                           const BoardRect& area, std::vector<std::uint32_t>& out) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= grids.GridOf.size())
        return;
    const std::uint32_t g = grids.GridOf[static_cast<std::size_t>(layer)];
    if (g != kNoGrid)
        grids.Grids[g].query(kind.Boxes.data(), area, out);
}

void CullIndex::freeLines(Index layer, const BoardRect& area,
                          std::vector<std::uint32_t>& out) const {
    queryLines(mFreeLines, mFreeLineGrids, layer, area, out);
}

void CullIndex::netLines(Index layer, const BoardRect& area,
                         std::vector<std::uint32_t>& out) const {
    queryLines(mNetLines, mNetLineGrids, layer, area, out);
}

namespace {

constexpr std::size_t kMostSpans = 16;

} // namespace

template <class SpanOf> void CullIndex::SpanGrids::build(const Kind& kind, SpanOf spanOf) {
    Spans.clear();
    Grids.clear();
    // The commonest spans get grids of their own; the rest one together.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::uint32_t>> bySpan;
    for (std::uint32_t r = 0; r < kind.At.size(); ++r)
        bySpan[spanOf(r)].push_back(r);
    std::vector<std::pair<std::size_t, std::pair<std::int32_t, std::int32_t>>> counts;
    for (const auto& [span, ranks] : bySpan)
        counts.emplace_back(ranks.size(), span);
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::uint32_t> mixed;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        std::vector<std::uint32_t>& ranks = bySpan[counts[k].second];
        if (k + 1 < kMostSpans || counts.size() <= kMostSpans) {
            Spans.push_back({counts[k].second.first, counts[k].second.second, false});
            Grids.emplace_back().build(kind.Boxes.data(), ranks.data(), ranks.size());
        } else {
            mixed.insert(mixed.end(), ranks.begin(), ranks.end());
        }
        std::vector<std::uint32_t>().swap(ranks);
    }
    if (!mixed.empty()) {
        Spans.push_back({0, 0, true});
        Grids.emplace_back().build(kind.Boxes.data(), mixed.data(), mixed.size());
    }
}

void CullIndex::SpanGrids::query(const Kind& kind, const BoardRect& area,
                                 bool (*shown)(const Span&, std::int32_t), std::int32_t layer,
                                 std::vector<std::uint32_t>& out) const {
    for (std::size_t g = 0; g < Grids.size(); ++g)
        if (!shown || Spans[g].Mixed || shown(Spans[g], layer))
            Grids[g].query(kind.Boxes.data(), area, out);
}

std::size_t CullIndex::SpanGrids::memoryBytes() const noexcept {
    std::size_t bytes = Spans.capacity() * sizeof(Span) + Grids.capacity() * sizeof(Grid);
    for (const Grid& g : Grids)
        bytes += g.memoryBytes();
    return bytes;
}

void CullIndex::pins(const BoardRect& area, std::vector<std::uint32_t>& out) const {
    mPinGrids.query(mPins, area, nullptr, 0, out);
}

void CullIndex::pinsOnLayer(const BoardRect& area, std::int32_t layer,
                            std::vector<std::uint32_t>& out) const {
    // A pad on the pin's first layer, its mark on every layer of its span.
    mPinGrids.query(
        mPins, area,
        [](const SpanGrids::Span& s, std::int32_t l) {
            return s.First == l || (s.First <= l && l <= s.Last);
        },
        layer, out);
}

void CullIndex::viasOnLayer(const BoardRect& area, std::int32_t layer,
                            std::vector<std::uint32_t>& out) const {
    mViaGrids.query(
        mVias, area,
        [](const SpanGrids::Span& s, std::int32_t l) { return s.First <= l && l <= s.Last; }, layer,
        out);
}

void CullIndex::vias(const BoardRect& area, std::vector<std::uint32_t>& out) const {
    mViaGrids.query(mVias, area, nullptr, 0, out);
}

void CullIndex::components(const BoardRect& area, std::vector<std::uint32_t>& out) const {
    mComponentGrid.query(mComponents.Boxes.data(), area, out);
}

std::size_t CullIndex::memoryBytes() const noexcept {
    std::size_t bytes = mFreeLines.memoryBytes() + mNetLines.memoryBytes() + mPins.memoryBytes() +
                        mVias.memoryBytes() + mComponents.memoryBytes() + mPinGrids.memoryBytes() +
                        mViaGrids.memoryBytes() + mComponentGrid.memoryBytes();
    for (const LayeredGrids* grids : {&mFreeLineGrids, &mNetLineGrids}) {
        bytes += grids->GridOf.capacity() * sizeof(std::uint32_t) +
                 grids->Grids.capacity() * sizeof(Grid);
        for (const Grid& g : grids->Grids)
            bytes += g.memoryBytes();
    }
    return bytes;
}

} // namespace parvix
