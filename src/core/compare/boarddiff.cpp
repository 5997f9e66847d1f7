/*
 * Compares an older and a newer board and fills a BoardDiff with changes to parts, nets, pins,
 * copper tracks and vias, copper length and via counts per net and layer, and the outline. The
 * steps run in a fixed order because each leans on the one before. Parts are matched first, by
 * designator and then by position and pin pattern. Nets come next, by name and then by the set of
 * pins they touch, keyed through the part match; pins follow, within matched parts by number and
 * otherwise by name. Copper comes last, and its shared net ids come from the net match. Geometry
 * is first paired exactly by hash within equal-hash runs, and then within a tolerance through grid
 * cells of the tolerance's size. Each result list is sorted by name at the end, so output order
 * does not follow hash-map order.
 */
#include "boarddiff.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace parvix {

namespace {

using FoldIndex = std::unordered_map<std::string_view, Index, detail::FoldHash, detail::FoldEqual>;

// Scrambles a 64-bit value so that inputs differing in a few bits give outputs differing in many.
// The hashes here only need equal inputs to give equal outputs; the scrambling keeps unequal ones
// apart in the maps and in the sorted runs.
std::uint64_t mix(std::uint64_t x) noexcept {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Folds v into the running hash h. The order of folding matters, so folding a then b gives in
// general another value than b then a.
std::uint64_t combine(std::uint64_t h, std::uint64_t v) noexcept {
    return mix(h ^ v);
}

/// The bits of a float with -0 and +0 made one.
std::uint64_t bitsOf(float f) noexcept {
    // Adding +0.0f turns -0.0f into +0.0f, so floats that compare equal with ==, as sameSegment
    // and the via test compare them, give the same bits and the same hash. The 32-bit pattern is
    // widened to 64 bits for combine.
    return std::bit_cast<std::uint32_t>(f + 0.0f);
}

// Uses detail::FoldHash, the same hash the FoldIndex maps use for their keys.
std::uint64_t textHash(std::string_view s) noexcept {
    return detail::FoldHash{}(s);
}

float distance(float x1, float y1, float x2, float y2) noexcept {
    return std::hypot(x1 - x2, y1 - y2);
}

/// Grid cells of the tolerance's size: two points within the tolerance lie in neighbouring cells.
struct Grid {
    // Side of a cell; compareBoards sets it to the tolerance, at least 1e-6. A point and any point
    // within the tolerance of it therefore differ by at most one cell on each axis.
    float cell = 1.0f;
    std::int64_t at(float v) const noexcept {
        // Cell index on one axis, computed in double. With cell 0.5, v = 1.3 gives floor(2.6) = 2
        // and v = -0.2 gives floor(-0.4) = -1.
        const double c = std::floor(static_cast<double>(v) / cell);
        // Far out or not a number: one cell at the edge, never an overflow.
        return c > -1e15 && c < 1e15 ? static_cast<std::int64_t>(c) : 0;
    }
    // Hash key of a cell on one layer: elements on different layers get different keys even in the
    // same cell. Distinct cells may still share a key; the near test, which also checks the layer,
    // sorts them out.
    static std::uint64_t key(std::int64_t layer, std::int64_t cx, std::int64_t cy) noexcept {
        return combine(
            combine(mix(static_cast<std::uint64_t>(layer)), static_cast<std::uint64_t>(cx)),
            static_cast<std::uint64_t>(cy));
    }
};

/// Shared numbering of layers by name across both boards: copper layers by their name, other
/// graphic layers by "CLASS-SUBCLASS".
class LayerNames {
public:
    // Returns the id of a name, handing out the next id counting from 0 on first sight. Lookup
    // goes through FoldIndex, so names that its FoldEqual treats as one share an id.
    std::int32_t id(std::string_view name) {
        const auto it = mIds.find(name);
        if (it != mIds.end())
            return it->second;
        const auto id = static_cast<std::int32_t>(mNames.size());
        mNames.emplace_back(name);
        // The key is a view of the string stored in the deque. emplace_back on a deque never moves
        // earlier elements, so the view stays valid as more names are added.
        mIds.emplace(std::string_view(mNames.back()), id);
        return id;
    }
    const std::string& name(std::int32_t id) const { return mNames[static_cast<std::size_t>(id)]; }

private:
    // Owns the names by id. The deque keeps earlier strings in place as it grows, which the views
    // in mIds depend on.
    std::deque<std::string> mNames;
    FoldIndex mIds;
};

/// A board's graphic and copper layers as shared ids.
struct BoardLayers {
    std::vector<std::int32_t> graphic; ///< by LayerList position
    std::vector<std::int32_t> copper;  ///< by copper layer number - 1
};

// Numbers the copper layers first, in LayerNameList order, then maps each LayerList entry. An
// entry whose CopperLayer is a valid 1-based copper number takes that copper layer's id, so copper
// reached through either list shares one id; any other entry takes the id of its LayerList name.
// compareBoards calls this with one LayerNames for both boards, so equal names get equal ids
// across them.
BoardLayers layersOf(const Board& b, LayerNames& names) {
    BoardLayers l;
    for (const std::string& n : b.LayerNameList)
        l.copper.push_back(names.id(n));
    for (Index i = 0; i < b.LayerList.size(); ++i) {
        const TLayerInfo& info = b.LayerList[i];
        const bool copper =
            info.CopperLayer >= 1 && info.CopperLayer <= static_cast<std::int32_t>(l.copper.size());
        l.graphic.push_back(copper ? l.copper[static_cast<std::size_t>(info.CopperLayer - 1)]
                                   : names.id(b.LayerList.name(i)));
    }
    return l;
}

// ---------------------------------------------------------------------------------------------
// Lines and arcs

/// A line or arc with its ends in a fixed order (the smaller first; an arc's sense follows), so
/// that the same element drawn the other way round is the same.
struct Segment {
    // Shared layer id, or -1 when the element's LayerIndex lies outside the graphic list.
    std::int32_t layer = 0;
    // 1 marks an arc: lengthOf and nearSegment use its centre, radius and sense.
    std::uint8_t kind = 0;
    std::uint8_t clockwise = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, cx = 0, cy = 0, r = 0, w = 0;
};

// Copies a stored line element into shared layer terms and puts its ends in a fixed order, so the
// same element drawn from either end hashes and compares alike.
Segment segmentOf(const TLinePoint& l, const BoardLayers& layers) {
    Segment s;
    s.layer = l.LayerIndex >= 0 && static_cast<std::size_t>(l.LayerIndex) < layers.graphic.size()
                  ? layers.graphic[static_cast<std::size_t>(l.LayerIndex)]
                  : -1;
    s.kind = l.Kind;
    s.clockwise = l.Clockwise;
    s.x1 = l.X1, s.y1 = l.Y1, s.x2 = l.X2, s.y2 = l.Y2;
    s.cx = l.CenterX, s.cy = l.CenterY, s.r = l.Radius, s.w = l.Width;
    // Ends are compared as (x, y) pairs, x first. A line from (5,0) to (1,2) is kept as (1,2) to
    // (5,0). An arc swapped this way has its sense flipped, since walking it from the other end
    // turns the other way.
    if (std::pair(s.x2, s.y2) < std::pair(s.x1, s.y1)) {
        std::swap(s.x1, s.x2);
        std::swap(s.y1, s.y2);
        if (s.kind == 1)
            s.clockwise = s.clockwise ? 0 : 1;
    }
    return s;
}

// Hashes all the fields that sameSegment compares, so segments it calls equal hash equal. Layer,
// kind and sense are packed into one word first (a layer of -1 sets the high bits), then each
// float's bits are folded in.
std::uint64_t hashOf(const Segment& s) noexcept {
    std::uint64_t h =
        mix(static_cast<std::uint64_t>(s.layer) << 16 | std::uint64_t{s.kind} << 8 | s.clockwise);
    for (const float f : {s.x1, s.y1, s.x2, s.y2, s.cx, s.cy, s.r, s.w})
        h = combine(h, bitsOf(f));
    return h;
}

// Exact equality of every field. It serves the equal-hash pairing and the in-step walk of a
// matched net's lines.
bool sameSegment(const Segment& a, const Segment& b) noexcept {
    return a.layer == b.layer && a.kind == b.kind && a.clockwise == b.clockwise && a.x1 == b.x1 &&
           a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.cx == b.cx && a.cy == b.cy &&
           a.r == b.r && a.w == b.w;
}

// Near when layer and kind are equal, widths differ by at most tol, an arc's centres and radii
// agree within tol, and the ends pair up within tol either as stored or crossed. The crossed case
// exists because segmentOf orders the ends exactly, so two nearly equal ends can be ordered
// differently on the two boards. A crossed arc then carries the flipped sense, hence the clockwise
// flags must differ; kind 0 ignores the sense.
bool nearSegment(const Segment& a, const Segment& b, float tol) noexcept {
    if (a.layer != b.layer || a.kind != b.kind || std::abs(a.w - b.w) > tol)
        return false;
    if (a.kind == 1 && (distance(a.cx, a.cy, b.cx, b.cy) > tol || std::abs(a.r - b.r) > tol))
        return false;
    const bool forward = distance(a.x1, a.y1, b.x1, b.y1) <= tol &&
                         distance(a.x2, a.y2, b.x2, b.y2) <= tol &&
                         (a.kind == 0 || a.clockwise == b.clockwise);
    const bool backward = distance(a.x1, a.y1, b.x2, b.y2) <= tol &&
                          distance(a.x2, a.y2, b.x1, b.y1) <= tol &&
                          (a.kind == 0 || a.clockwise != b.clockwise);
    return forward || backward;
}

/// One element to match: its position in its board's store, its net, and the hash of its
/// geometry.
struct ItemRef {
    // pairUp sorts by this hash and pairs exactly only within runs of equal hash.
    std::uint64_t hash = 0;
    // Position in the board's LineStore or ViaStore, which the geometry callbacks index.
    Index item = kNone;
    // Position of the element's net in its own board's NetList, or kNone for outline lines.
    Index net = kNone;
};

/// Pairs the elements of two lists that are the same (sameAt) and then those that are near
/// (nearAt, looked up in the grid cells of cellsOf); what stays unpaired is left in the lists.
/// Geometry of element k of list 0 or 1 comes through the callbacks.
template <class Same, class Near, class CellsOld, class CellNew>
void pairUp(std::vector<ItemRef>& olds, std::vector<ItemRef>& news, Same&& same, Near&& near,
            CellsOld&& cellsOfOld, CellNew&& probesOfNew) {
    // Hash first, store position on ties, so equal-hash runs are contiguous and the pairing within
    // a run does not depend on input order.
    const auto byHash = [](const ItemRef& a, const ItemRef& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.item < b.item;
    };
    std::sort(olds.begin(), olds.end(), byHash);
    std::sort(news.begin(), news.end(), byHash);
    std::vector<ItemRef> oldRest, newRest;
    std::size_t i = 0, j = 0;
    // Walks both sorted lists like a merge: a hash that only one side has sends its element
    // straight to that side's rest.
    while (i < olds.size() || j < news.size()) {
        if (j == news.size() || (i < olds.size() && olds[i].hash < news[j].hash)) {
            oldRest.push_back(olds[i++]);
        } else if (i == olds.size() || news[j].hash < olds[i].hash) {
            newRest.push_back(news[j++]);
        } else {
            // A run of one hash on each side: pair equal elements in order.
            const std::uint64_t h = olds[i].hash;
            std::size_t ie = i, je = j;
            while (ie < olds.size() && olds[ie].hash == h)
                ++ie;
            while (je < news.size() && news[je].hash == h)
                ++je;
            // Within a run, each old element takes the first untaken new one that same() accepts.
            // same() has the last word, so different elements that share a hash stay apart. For
            // example, olds A, B and news B', C in one run with B equal to B' leave A and C
            // unpaired.
            std::vector<bool> taken(je - j, false);
            for (std::size_t a = i; a < ie; ++a) {
                bool paired = false;
                for (std::size_t b = j; b < je && !paired; ++b)
                    if (!taken[b - j] && same(olds[a], news[b]))
                        taken[b - j] = paired = true;
                if (!paired)
                    oldRest.push_back(olds[a]);
            }
            for (std::size_t b = j; b < je; ++b)
                if (!taken[b - j])
                    newRest.push_back(news[b]);
            i = ie;
            j = je;
        }
    }
    // What is left is few: pair it within the tolerance through a grid.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    // Each old element is filed under every cell cellsOfOld gives it. A new element probing the 3
    // x 3 block around one of its points then finds any old whose matching point lies within the
    // tolerance.
    for (std::size_t k = 0; k < oldRest.size(); ++k)
        for (const std::uint64_t c : cellsOfOld(oldRest[k]))
            cells[c].push_back(k);
    std::vector<bool> oldTaken(oldRest.size(), false);
    std::vector<ItemRef> newLeft;
    // Each new element takes the first untaken old one that near() accepts, in the order of its
    // probe cells and then of filing. A taken old is not offered again, so each element pairs at
    // most once. The pairing is greedy; it does not look for the closest pair.
    for (const ItemRef& n : newRest) {
        bool paired = false;
        for (const std::uint64_t c : probesOfNew(n)) {
            const auto it = cells.find(c);
            if (it == cells.end())
                continue;
            for (const std::size_t k : it->second)
                if (!oldTaken[k] && near(oldRest[k], n)) {
                    oldTaken[k] = paired = true;
                    break;
                }
            if (paired)
                break;
        }
        if (!paired)
            newLeft.push_back(n);
    }
    // Leaves only the unpaired elements in both lists, each list in hash order.
    olds.clear();
    for (std::size_t k = 0; k < oldRest.size(); ++k)
        if (!oldTaken[k])
            olds.push_back(oldRest[k]);
    news = std::move(newLeft);
}

/// The 3 x 3 cells around a point.
std::vector<std::uint64_t> around(const Grid& g, std::int64_t layer, float x, float y) {
    // A point in cell (4, 7) gives the nine keys for cells 3..5 by 6..8 on its layer.
    std::vector<std::uint64_t> out;
    out.reserve(9);
    const std::int64_t cx = g.at(x), cy = g.at(y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            out.push_back(Grid::key(layer, cx + dx, cy + dy));
    return out;
}

/// Pairs the line elements of two lists by geometry; the unpaired stay in the lists.
void pairSegments(const Board& ob, const BoardLayers& ol, std::vector<ItemRef>& olds,
                  const Board& nb, const BoardLayers& nl, std::vector<ItemRef>& news,
                  const Grid& grid, float tol) {
    // Segments are rebuilt from the store on each call, so every comparison runs segmentOf again.
    const auto segOld = [&](const ItemRef& r) {
        return segmentOf(ob.LineStore[static_cast<std::size_t>(r.item)], ol);
    };
    const auto segNew = [&](const ItemRef& r) {
        return segmentOf(nb.LineStore[static_cast<std::size_t>(r.item)], nl);
    };
    pairUp(
        olds, news,
        [&](const ItemRef& a, const ItemRef& b) { return sameSegment(segOld(a), segNew(b)); },
        [&](const ItemRef& a, const ItemRef& b) { return nearSegment(segOld(a), segNew(b), tol); },
        [&](const ItemRef& a) {
            const Segment s = segOld(a);
            return std::vector<std::uint64_t>{Grid::key(s.layer, grid.at(s.x1), grid.at(s.y1)),
                                              Grid::key(s.layer, grid.at(s.x2), grid.at(s.y2))};
        },
        [&](const ItemRef& b) {
            const Segment s = segNew(b);
            return around(grid, s.layer, s.x1, s.y1);
        });
}

// ---------------------------------------------------------------------------------------------
// Parts and pins

/// The pins of every part, grouped by part (CompList position), sorted by pin number.
struct PartPins {
    std::vector<Index> start; ///< part p's pins are pins[start[p] .. start[p + 1]]
    std::vector<Index> pins;
    std::vector<Index> loose; ///< pins of no part
};

// Groups pins by part with a counting sort. Each part's pins are counted into start[p + 1], the
// counts become running sums, then each pin drops into the next free slot of its part. Part 0 with
// 2 pins and part 1 with 3 give counts {0, 2, 3} and start {0, 2, 5}. Pins whose PartIndex lies
// outside CompList go to loose, in store order.
PartPins partPinsOf(const Board& b) {
    PartPins pp;
    const auto parts = static_cast<std::size_t>(b.CompList.size());
    pp.start.assign(parts + 1, 0);
    for (const TPinPoint& p : b.PinStore)
        if (p.PartIndex >= 0 && static_cast<std::size_t>(p.PartIndex) < parts)
            ++pp.start[static_cast<std::size_t>(p.PartIndex) + 1];
    for (std::size_t i = 0; i < parts; ++i)
        pp.start[i + 1] += pp.start[i];
    pp.pins.resize(static_cast<std::size_t>(pp.start[parts]));
    // Next free slot of each part, starting at that part's start.
    std::vector<Index> fill(pp.start.begin(), pp.start.end() - 1);
    for (std::size_t i = 0; i < b.PinStore.size(); ++i) {
        const Index part = b.PinStore[i].PartIndex;
        if (part >= 0 && static_cast<std::size_t>(part) < parts)
            pp.pins[static_cast<std::size_t>(fill[static_cast<std::size_t>(part)]++)] =
                static_cast<Index>(i);
        else
            pp.loose.push_back(static_cast<Index>(i));
    }
    // Sorts each part's pins by pin number in compareText order, with store position on ties. The
    // pin merge in compareBoards relies on both boards being sorted in this same order.
    const auto byNumber = [&b](Index x, Index y) {
        const int c = compareText(pinNumberOf(b.PinStore[static_cast<std::size_t>(x)].PinName),
                                  pinNumberOf(b.PinStore[static_cast<std::size_t>(y)].PinName));
        return c != 0 ? c < 0 : x < y;
    };
    for (std::size_t i = 0; i < parts; ++i)
        std::sort(pp.pins.begin() + pp.start[i], pp.pins.begin() + pp.start[i + 1], byNumber);
    return pp;
}

/// True when both parts have the same number of pins at the same places.
bool samePinPattern(const Board& ob, const PartPins& op, Index oi, const Board& nb,
                    const PartPins& np, Index ni, float tol) {
    // A part's pin positions, sorted by x and then y, so the two parts' pins are compared pairwise
    // in that order.
    const auto pinsAt = [](const Board& b, const PartPins& pp, Index i) {
        std::vector<PointF> pts;
        for (Index k = pp.start[static_cast<std::size_t>(i)];
             k < pp.start[static_cast<std::size_t>(i) + 1]; ++k) {
            const TPinPoint& p =
                b.PinStore[static_cast<std::size_t>(pp.pins[static_cast<std::size_t>(k)])];
            pts.push_back({p.X, p.Y});
        }
        std::sort(pts.begin(), pts.end(),
                  [](PointF a, PointF c) { return std::pair(a.x, a.y) < std::pair(c.x, c.y); });
        return pts;
    };
    const std::vector<PointF> a = pinsAt(ob, op, oi), c = pinsAt(nb, np, ni);
    // A part without pins never matches by pattern, and differing pin counts fail at once.
    if (a.empty() || a.size() != c.size())
        return false;
    // Positions are absolute board coordinates, so the two parts must sit at the same place, not
    // merely share a shape.
    for (std::size_t k = 0; k < a.size(); ++k)
        if (distance(a[k].x, a[k].y, c[k].x, c[k].y) > tol)
            return false;
    return true;
}

// Side 1 counts as top; only whether the two parts agree is used.
bool onTop(const TComPoint& c) {
    return c.Side == 1;
}

// Change bits for a matched pair. Renamed compares names exactly, even for a pair matched by name
// through FoldIndex. Moved compares origins within tol, while value and part number are compared
// exactly.
std::uint32_t partChanges(const Board& ob, Index oi, const Board& nb, Index ni, float tol) {
    const TComPoint& a = ob.CompList[oi];
    const TComPoint& c = nb.CompList[ni];
    std::uint32_t changes = 0;
    if (ob.CompList.name(oi) != nb.CompList.name(ni))
        changes |= PartChange::Renamed;
    if (distance(a.X, a.Y, c.X, c.Y) > tol)
        changes |= PartChange::Moved;
    // Rotations are compared modulo 360 in 64 bits. 90 against 450, and -270 against 90, both
    // differ by 360 with remainder 0, so no change; 0 against 90 leaves 90 and counts as Rotated.
    if ((std::int64_t{c.Rotation} - a.Rotation) % 360 != 0)
        changes |= PartChange::Rotated;
    if (onTop(a) != onTop(c))
        changes |= PartChange::SideChanged;
    if (a.Value != c.Value)
        changes |= PartChange::ValueChanged;
    if (a.PartNumber != c.PartNumber)
        changes |= PartChange::PartNumberChanged;
    return changes;
}

} // namespace

// A straight element's length is the distance between its ends; an arc's is the radius times the
// angle swept between its ends around the centre.
double lengthOf(const TLinePoint& l) {
    if (l.Kind != 1)
        return std::hypot(double(l.X2) - l.X1, double(l.Y2) - l.Y1);
    const double a1 = std::atan2(double(l.Y1) - l.CenterY, double(l.X1) - l.CenterX);
    const double a2 = std::atan2(double(l.Y2) - l.CenterY, double(l.X2) - l.CenterX);
    constexpr double kTurn = 2 * std::numbers::pi;
    // Sweep from the first end to the second: counterclockwise unless Clockwise is set.
    double sweep = l.Clockwise ? a1 - a2 : a2 - a1;
    // The raw difference lies between -2π and 2π; adding two turns makes it positive before fmod
    // brings it into [0, 2π). With a1 = 0 and a2 = π/2, counterclockwise gives π/2, while
    // clockwise gives -π/2, then 7π/2, then 3π/2.
    sweep = std::fmod(sweep + 2 * kTurn, kTurn);
    // Both ends at the same angle mean a full circle, not length 0.
    if (sweep == 0.0)
        sweep = kTurn;
    return double(l.Radius) * sweep;
}

// The number is the part after the first '-': "U1-5" gives "5", "A-B-3" gives "B-3", and a name
// without '-' is its own number.
std::string_view pinNumberOf(std::string_view pinName) noexcept {
    const std::size_t dash = pinName.find('-');
    return dash == std::string_view::npos ? pinName : pinName.substr(dash + 1);
}

// One 2000th of the larger side of the board's extents: 100 by 60 gives 0.05. An empty, inverted
// or non-finite extent gives 1e-3.
float defaultTolerance(const Board& board) {
    const float side =
        std::max(board.BoardMax.x - board.BoardMin.x, board.BoardMax.y - board.BoardMin.y);
    return side > 0.0f && std::isfinite(side) ? side / 2000.0f : 1e-3f;
}

BoardDiff compareBoards(const Board& ob, const Board& nb, const DiffOptions& options) {
    BoardDiff d;
    // A tolerance that is not positive asks for the default, which is taken from the older board
    // only.
    const float tol = options.Tolerance > 0.0f ? options.Tolerance : defaultTolerance(ob);
    d.Tolerance = tol;
    // The cell size must not be 0, since Grid::at divides by it.
    const Grid grid{std::max(tol, 1e-6f)};

    // --- parts: by designator, then the rest by their pins' places ---
    const Index oParts = ob.CompList.size(), nParts = nb.CompList.size();
    std::vector<Index> oldToNew(static_cast<std::size_t>(oParts), kNone);
    std::vector<Index> newToOld(static_cast<std::size_t>(nParts), kNone);
    {
        // newByName keeps the first new part of each name, because emplace does not replace. Each
        // new part takes at most one old part, so a second old part of the same name is left for
        // the position match.
        FoldIndex newByName;
        newByName.reserve(static_cast<std::size_t>(nParts));
        for (Index j = 0; j < nParts; ++j)
            newByName.emplace(nb.CompList.name(j), j);
        for (Index i = 0; i < oParts; ++i) {
            const auto it = newByName.find(ob.CompList.name(i));
            if (it != newByName.end() && newToOld[static_cast<std::size_t>(it->second)] == kNone) {
                oldToNew[static_cast<std::size_t>(i)] = it->second;
                newToOld[static_cast<std::size_t>(it->second)] = i;
            }
        }
    }
    const PartPins op = partPinsOf(ob), np = partPinsOf(nb);
    {
        // Unmatched new parts are filed by the cell of their origin. Each unmatched old part
        // probes the 3 x 3 block around its own origin and takes the first unmatched new part
        // within tol whose pins sit at the same places.
        std::unordered_map<std::uint64_t, std::vector<Index>> cells;
        for (Index j = 0; j < nParts; ++j)
            if (newToOld[static_cast<std::size_t>(j)] == kNone) {
                const TComPoint& c = nb.CompList[j];
                cells[Grid::key(0, grid.at(c.X), grid.at(c.Y))].push_back(j);
            }
        // Skipped entirely when every new part was matched by name.
        for (Index i = 0; i < oParts && !cells.empty(); ++i) {
            if (oldToNew[static_cast<std::size_t>(i)] != kNone)
                continue;
            const TComPoint& a = ob.CompList[i];
            for (const std::uint64_t c : around(grid, 0, a.X, a.Y)) {
                const auto it = cells.find(c);
                if (it == cells.end())
                    continue;
                for (const Index j : it->second)
                    if (newToOld[static_cast<std::size_t>(j)] == kNone &&
                        distance(a.X, a.Y, nb.CompList[j].X, nb.CompList[j].Y) <= tol &&
                        samePinPattern(ob, op, i, nb, np, j, tol)) {
                        oldToNew[static_cast<std::size_t>(i)] = j;
                        newToOld[static_cast<std::size_t>(j)] = i;
                        break;
                    }
                if (oldToNew[static_cast<std::size_t>(i)] != kNone)
                    break;
            }
        }
    }
    // A matched pair is listed only when partChanges finds something.
    for (Index i = 0; i < oParts; ++i) {
        const Index j = oldToNew[static_cast<std::size_t>(i)];
        if (j == kNone)
            d.Parts.push_back({i, kNone, PartChange::Removed});
        else if (const std::uint32_t c = partChanges(ob, i, nb, j, tol))
            d.Parts.push_back({i, j, c});
    }
    for (Index j = 0; j < nParts; ++j)
        if (newToOld[static_cast<std::size_t>(j)] == kNone)
            d.Parts.push_back({kNone, j, PartChange::Added});
    const auto partName = [&](const PartDiff& p) -> const std::string& {
        return p.New != kNone ? nb.CompList.name(p.New) : ob.CompList.name(p.Old);
    };
    // Entries sort by the newer name where there is one (Removed entries by their old name), then
    // by their change bits.
    std::sort(d.Parts.begin(), d.Parts.end(), [&](const PartDiff& a, const PartDiff& b) {
        const int c = compareText(partName(a), partName(b));
        return c != 0 ? c < 0 : a.Changes < b.Changes;
    });

    // --- nets: by name, then the rest by their set of pins ---
    // A pin is known by its part (the older board's position for a matched part) and number;
    // a net's pin set by the sum of its pins' hashes.
    const auto oNets = static_cast<Index>(ob.NetList.size());
    const auto nNets = static_cast<Index>(nb.NetList.size());
    // A pin's identity across both boards. A pin of no part is keyed by its whole name; a part's
    // pin by the part's older-board position and its pin number. A part only the newer board has
    // gets oParts plus its index, so it cannot collide with an old position: with 10 old parts,
    // unmatched new part 3 keys as 13.
    const auto pinKey = [&](const TPinPoint& p, bool newer) {
        if (p.PartIndex < 0)
            return combine(0x10ad, textHash(p.PinName));
        std::uint64_t part = static_cast<std::uint64_t>(p.PartIndex);
        if (newer) {
            const Index o = newToOld[static_cast<std::size_t>(p.PartIndex)];
            part = o != kNone ? static_cast<std::uint64_t>(o)
                              : static_cast<std::uint64_t>(oParts) + part;
        }
        return combine(mix(part), textHash(pinNumberOf(p.PinName)));
    };
    std::vector<Index> netOldToNew(static_cast<std::size_t>(oNets), kNone);
    std::vector<Index> netNewToOld(static_cast<std::size_t>(nNets), kNone);
    {
        // As with parts, the first new net of a name is kept, and each new net pairs with at most
        // one old net.
        FoldIndex newByName;
        newByName.reserve(static_cast<std::size_t>(nNets));
        for (Index j = 0; j < nNets; ++j)
            newByName.emplace(nb.NetList[static_cast<std::size_t>(j)].Name, j);
        for (Index i = 0; i < oNets; ++i) {
            const auto it = newByName.find(ob.NetList[static_cast<std::size_t>(i)].Name);
            if (it != newByName.end() &&
                netNewToOld[static_cast<std::size_t>(it->second)] == kNone) {
                netOldToNew[static_cast<std::size_t>(i)] = it->second;
                netNewToOld[static_cast<std::size_t>(it->second)] = i;
            }
        }
        // Sums the mixed pin keys, so the order of a net's pins does not matter, then folds in the
        // count. A net without pins gives 0 and takes no part in this match.
        const auto pinSet = [&](const Board& b, Index n, bool newer) {
            std::uint64_t sum = 0, count = 0;
            for (const TPinPoint& p : b.pinsOf(b.NetList[static_cast<std::size_t>(n)])) {
                sum += mix(pinKey(p, newer));
                ++count;
            }
            return count == 0 ? std::uint64_t{0} : combine(sum, count);
        };
        // Old nets grouped by pin set in index order, so among old nets with the same set the
        // lowest index pairs first.
        std::unordered_map<std::uint64_t, std::vector<Index>> oldSets;
        for (Index i = 0; i < oNets; ++i)
            if (netOldToNew[static_cast<std::size_t>(i)] == kNone)
                if (const std::uint64_t s = pinSet(ob, i, false))
                    oldSets[s].push_back(i);
        for (Index j = 0; j < nNets && !oldSets.empty(); ++j) {
            if (netNewToOld[static_cast<std::size_t>(j)] != kNone)
                continue;
            // A new net's pins are keyed through the part match, so its set equals an old net's
            // set when its pins sit on matched parts with the same numbers.
            const auto it = oldSets.find(pinSet(nb, j, true));
            if (it == oldSets.end() || it->second.empty())
                continue;
            const Index i = it->second.front();
            it->second.erase(it->second.begin());
            netOldToNew[static_cast<std::size_t>(i)] = j;
            netNewToOld[static_cast<std::size_t>(j)] = i;
            // A pair found by pin set is recorded as Renamed.
            d.Nets.push_back({NetChangeKind::Renamed, i, j});
        }
        for (Index i = 0; i < oNets; ++i)
            if (netOldToNew[static_cast<std::size_t>(i)] == kNone)
                d.Nets.push_back({NetChangeKind::Removed, i, kNone});
        for (Index j = 0; j < nNets; ++j)
            if (netNewToOld[static_cast<std::size_t>(j)] == kNone)
                d.Nets.push_back({NetChangeKind::Added, kNone, j});
        const auto netName = [&](const NetDiff& n) -> const std::string& {
            return n.New != kNone ? nb.NetList[static_cast<std::size_t>(n.New)].Name
                                  : ob.NetList[static_cast<std::size_t>(n.Old)].Name;
        };
        // Sorted by name (the newer one where present), then by kind.
        std::sort(d.Nets.begin(), d.Nets.end(), [&](const NetDiff& a, const NetDiff& b) {
            const int c = compareText(netName(a), netName(b));
            return c != 0 ? c < 0 : a.Kind < b.Kind;
        });
    }

    // --- pins: of matched parts by number, pins of no part by name ---
    const auto comparePins = [&](Index oPin, Index nPin) {
        const TPinPoint& a = ob.PinStore[static_cast<std::size_t>(oPin)];
        const TPinPoint& c = nb.PinStore[static_cast<std::size_t>(nPin)];
        // The old pin's net, mapped into the newer board's numbering. The pin is NetChanged when
        // its new net is not that one, which includes an old net that found no match.
        const Index expected = a.Net >= 0 ? netOldToNew[static_cast<std::size_t>(a.Net)] : kNone;
        if (expected != c.Net)
            d.Pins.push_back({PinChangeKind::NetChanged, oPin, nPin});
    };
    for (Index i = 0; i < oParts; ++i) {
        const Index j = oldToNew[static_cast<std::size_t>(i)];
        if (j == kNone)
            continue;
        // Merge walk over the two parts' pins, both sorted by number in partPinsOf's order. A
        // number only the old part has is Removed, one only the new part has is Added, and equal
        // numbers are compared for their net. Duplicate numbers pair in order.
        Index a = op.start[static_cast<std::size_t>(i)];
        const Index ae = op.start[static_cast<std::size_t>(i) + 1];
        Index c = np.start[static_cast<std::size_t>(j)];
        const Index ce = np.start[static_cast<std::size_t>(j) + 1];
        while (a < ae || c < ce) {
            const Index oPin = a < ae ? op.pins[static_cast<std::size_t>(a)] : kNone;
            const Index nPin = c < ce ? np.pins[static_cast<std::size_t>(c)] : kNone;
            // An exhausted side sorts last: 1 takes the new pin, -1 the old one.
            const int cmp =
                oPin == kNone ? 1
                : nPin == kNone
                    ? -1
                    : compareText(pinNumberOf(ob.PinStore[static_cast<std::size_t>(oPin)].PinName),
                                  pinNumberOf(nb.PinStore[static_cast<std::size_t>(nPin)].PinName));
            if (cmp < 0) {
                d.Pins.push_back({PinChangeKind::Removed, oPin, kNone});
                ++a;
            } else if (cmp > 0) {
                d.Pins.push_back({PinChangeKind::Added, kNone, nPin});
                ++c;
            } else {
                comparePins(oPin, nPin);
                ++a;
                ++c;
            }
        }
    }
    {
        // Loose new pins by name under FoldHash and FoldEqual, each name's list in store order.
        // Each old loose pin takes and removes the first entry of its name, or is Removed.
        std::unordered_map<std::string_view, std::vector<Index>, detail::FoldHash,
                           detail::FoldEqual>
            newLoose;
        for (const Index p : np.loose)
            newLoose[nb.PinStore[static_cast<std::size_t>(p)].PinName].push_back(p);
        for (const Index p : op.loose) {
            const auto it = newLoose.find(ob.PinStore[static_cast<std::size_t>(p)].PinName);
            if (it == newLoose.end() || it->second.empty()) {
                d.Pins.push_back({PinChangeKind::Removed, p, kNone});
                continue;
            }
            comparePins(p, it->second.front());
            it->second.erase(it->second.begin());
        }
        // New loose pins still left in their name's list were not taken, so they are Added.
        for (const Index p : np.loose) {
            auto& left = newLoose[nb.PinStore[static_cast<std::size_t>(p)].PinName];
            if (std::find(left.begin(), left.end(), p) != left.end())
                d.Pins.push_back({PinChangeKind::Added, kNone, p});
        }
    }
    const auto pinName = [&](const PinDiff& p) -> const std::string& {
        return p.New != kNone ? nb.PinStore[static_cast<std::size_t>(p.New)].PinName
                              : ob.PinStore[static_cast<std::size_t>(p.Old)].PinName;
    };
    std::sort(d.Pins.begin(), d.Pins.end(), [&](const PinDiff& a, const PinDiff& b) {
        const int c = compareText(pinName(a), pinName(b));
        return c != 0 ? c < 0 : a.Kind < b.Kind;
    });

    // --- copper: every net's tracks and vias, matched by geometry; lengths and counts ---
    LayerNames layerNames;
    // One LayerNames for both boards, so a layer of the same name gets the same id on each and the
    // statistics keys agree.
    const BoardLayers ol = layersOf(ob, layerNames), nl = layersOf(nb, layerNames);
    // A net's shared id: the older board's position, or past them for a net only the newer has.
    const auto sharedNet = [&](Index n, bool newer) -> std::int64_t {
        if (!newer)
            return n;
        const Index o = netNewToOld[static_cast<std::size_t>(n)];
        // With 40 old nets, unmatched new net 2 becomes 42.
        return o != kNone ? o : static_cast<std::int64_t>(oNets) + n;
    };
    struct Stat {
        // Index 0 is the older board, 1 the newer.
        double length[2] = {0.0, 0.0};
        std::int32_t vias[2] = {0, 0};
    };
    std::unordered_map<std::uint64_t, Stat> stats;
    // Packs a shared net and a shared layer into one key, with the layer shifted up by one into
    // the low 24 bits so that -1 (no layer) becomes 0. Net 5 on layer 3 gives 5 << 24 | 4. The
    // report loop decodes keys the same way, so layer + 1 has to stay below 2^24.
    const auto statKey = [](std::int64_t net, std::int32_t layer) {
        return static_cast<std::uint64_t>(net) << 24 | static_cast<std::uint32_t>(layer + 1);
    };
    // The via's pad stack name, or an empty view when its index lies outside PadStackList.
    const auto stackName = [](const Board& b, const TViaPoint& v) -> std::string_view {
        return v.PadStackIndex >= 0 && v.PadStackIndex < b.PadStackList.size()
                   ? std::string_view(b.PadStackList.name(v.PadStackIndex))
                   : std::string_view();
    };
    // One net's copper in one board, added to the statistics.
    const auto addStats = [&](const Board& b, const BoardLayers& layers, Index n, bool newer) {
        const int side = newer ? 1 : 0;
        const TNetPoint& net = b.NetList[static_cast<std::size_t>(n)];
        const std::int64_t shared = sharedNet(n, newer);
        // A net's tracks come in runs of one layer: its statistics are looked up per run.
        Stat* stat = nullptr;
        // -2 is no layer id at all, not even the -1 of an unknown layer, so the first line always
        // looks up its entry.
        std::int32_t statLayer = -2;
        for (const TLinePoint& l : b.lines(net.Lines)) {
            const std::int32_t layer = segmentOf(l, layers).layer;
            if (layer != statLayer) {
                // The pointer stays valid while other entries are inserted, because
                // std::unordered_map does not move its elements on rehash.
                stat = &stats[statKey(shared, layer)];
                statLayer = layer;
            }
            stat->length[side] += lengthOf(l);
        }
        // A via counts once on each copper layer its stack spans, with FirstLayer raised to 1 and
        // LastLayer cut to the copper count. A stack from 1 to 4 on a two-layer board counts on
        // layers 1 and 2. A via whose stack index is invalid is skipped.
        for (const TViaPoint& v : b.viasOf(net)) {
            if (v.PadStackIndex < 0 || v.PadStackIndex >= b.PadStackList.size())
                continue;
            const TPadStackInfo& st = b.PadStackList[v.PadStackIndex];
            const auto last = std::min<std::int32_t>(
                st.LastLayer, static_cast<std::int32_t>(layers.copper.size()));
            for (std::int32_t l = std::max(st.FirstLayer, 1); l <= last; ++l)
                ++stats[statKey(shared, layers.copper[static_cast<std::size_t>(l - 1)])].vias[side];
        }
    };
    std::vector<ItemRef> oTracks, nTracks, oVias, nVias;
    const auto keepLines = [](const BoardLayers& layers, auto it, auto end, Index n,
                              std::vector<ItemRef>& out) {
        // it.index() is the element's position in the store, which the pairing callbacks index.
        for (; it != end; ++it)
            out.push_back({hashOf(segmentOf(*it, layers)), it.index(), n});
    };
    const auto keepVias = [&](const Board& b, auto it, auto end, Index n,
                              std::vector<ItemRef>& out) {
        // The via hash covers exactly what the exact via test compares: position bits and pad
        // stack name.
        for (; it != end; ++it)
            out.push_back(
                {combine(combine(mix(bitsOf(it->X)), bitsOf(it->Y)), textHash(stackName(b, *it))),
                 it.index(), n});
    };
    // A net both boards have is walked in step: as long as its elements are the same, in the same
    // order, there is nothing to tell; from the first that differs on, the rest of both lists go
    // to the matching by geometry, and the net's copper is counted.
    for (Index i = 0; i < oNets; ++i) {
        const TNetPoint& on = ob.NetList[static_cast<std::size_t>(i)];
        const auto oLines = ob.lines(on.Lines);
        const auto oViaList = ob.viasOf(on);
        const Index j = netOldToNew[static_cast<std::size_t>(i)];
        // An old net without a match: all of its copper is still unpaired, and all of it counts
        // toward its statistics.
        if (j == kNone) {
            keepLines(ol, oLines.begin(), oLines.end(), i, oTracks);
            keepVias(ob, oViaList.begin(), oViaList.end(), i, oVias);
            addStats(ob, ol, i, false);
            continue;
        }
        const TNetPoint& nn = nb.NetList[static_cast<std::size_t>(j)];
        const auto nLines = nb.lines(nn.Lines);
        const auto nViaList = nb.viasOf(nn);
        auto a = oLines.begin();
        auto c = nLines.begin();
        // Skips the common prefix. An element moved to another place in the list ends the prefix;
        // the geometric matching can still pair it later.
        while (a != oLines.end() && c != nLines.end() &&
               sameSegment(segmentOf(*a, ol), segmentOf(*c, nl))) {
            ++a;
            ++c;
        }
        bool differs = a != oLines.end() || c != nLines.end();
        keepLines(ol, a, oLines.end(), i, oTracks);
        keepLines(nl, c, nLines.end(), j, nTracks);
        auto va = oViaList.begin();
        auto vc = nViaList.begin();
        while (va != oViaList.end() && vc != nViaList.end() && va->X == vc->X && va->Y == vc->Y &&
               sameText(stackName(ob, *va), stackName(nb, *vc))) {
            ++va;
            ++vc;
        }
        differs = differs || va != oViaList.end() || vc != nViaList.end();
        keepVias(ob, va, oViaList.end(), i, oVias);
        keepVias(nb, vc, nViaList.end(), j, nVias);
        // Only nets whose copper differs add statistics, so a net equal in step yields no Copper
        // entry. Both boards add into the same keys through sharedNet.
        if (differs) {
            addStats(ob, ol, i, false);
            addStats(nb, nl, j, true);
        }
    }
    for (Index j = 0; j < nNets; ++j) {
        if (netNewToOld[static_cast<std::size_t>(j)] != kNone)
            continue;
        const TNetPoint& nn = nb.NetList[static_cast<std::size_t>(j)];
        // A net that only the newer board has.
        keepLines(nl, nb.lines(nn.Lines).begin(), nb.lines(nn.Lines).end(), j, nTracks);
        keepVias(nb, nb.viasOf(nn).begin(), nb.viasOf(nn).end(), j, nVias);
        addStats(nb, nl, j, true);
    }

    // Tracks left after the prefix walk are paired across all nets at once, so a track that kept
    // its geometry but sits in another net is paired and not listed.
    pairSegments(ob, ol, oTracks, nb, nl, nTracks, grid, tol);

    const auto oVia = [&](const ItemRef& r) -> const TViaPoint& {
        return ob.ViaStore[static_cast<std::size_t>(r.item)];
    };
    const auto nVia = [&](const ItemRef& r) -> const TViaPoint& {
        return nb.ViaStore[static_cast<std::size_t>(r.item)];
    };
    // Vias pair exactly by position and stack name, then within tol with the same stack name. Olds
    // are filed under their own cell and news probe the nine cells around them.
    pairUp(
        oVias, nVias,
        [&](const ItemRef& a, const ItemRef& b) {
            return oVia(a).X == nVia(b).X && oVia(a).Y == nVia(b).Y &&
                   sameText(stackName(ob, oVia(a)), stackName(nb, nVia(b)));
        },
        [&](const ItemRef& a, const ItemRef& b) {
            return distance(oVia(a).X, oVia(a).Y, nVia(b).X, nVia(b).Y) <= tol &&
                   sameText(stackName(ob, oVia(a)), stackName(nb, nVia(b)));
        },
        [&](const ItemRef& a) {
            return std::vector<std::uint64_t>{Grid::key(0, grid.at(oVia(a).X), grid.at(oVia(a).Y))};
        },
        [&](const ItemRef& b) { return around(grid, 0, nVia(b).X, nVia(b).Y); });

    // added picks which board the net index belongs to.
    const auto netOf = [&](bool added, Index n) -> const std::string& {
        return added ? nb.NetList[static_cast<std::size_t>(n)].Name
                     : ob.NetList[static_cast<std::size_t>(n)].Name;
    };
    // Unpaired old items become entries with Added false, unpaired new items entries with Added
    // true.
    const auto itemList = [&](const std::vector<ItemRef>& olds, const std::vector<ItemRef>& news) {
        std::vector<CopperItemDiff> out;
        for (const ItemRef& r : olds)
            out.push_back({false, r.item, r.net});
        for (const ItemRef& r : news)
            out.push_back({true, r.item, r.net});
        // Sorted by net name, then removed before added, then store position.
        std::sort(out.begin(), out.end(), [&](const CopperItemDiff& a, const CopperItemDiff& b) {
            const int c = compareText(netOf(a.Added, a.Net), netOf(b.Added, b.Net));
            if (c != 0)
                return c < 0;
            return a.Added != b.Added ? b.Added : a.Item < b.Item;
        });
        return out;
    };
    d.Tracks = itemList(oTracks, nTracks);
    d.Vias = itemList(oVias, nVias);

    for (const auto& [key, s] : stats) {
        // Reported when the lengths differ by more than the tolerance, or the via counts differ at
        // all.
        const bool lengthChanged = std::abs(s.length[0] - s.length[1]) > tol;
        if (!lengthChanged && s.vias[0] == s.vias[1])
            continue;
        const auto shared = static_cast<std::int64_t>(key >> 24);
        const auto layer = static_cast<std::int32_t>(key & 0xFFFFFF) - 1;
        CopperDiff c;
        // Shared ids below oNets are old nets, named by their newer name when matched; the rest
        // are new-only nets at shared - oNets.
        if (shared < oNets) {
            const Index n = netOldToNew[static_cast<std::size_t>(shared)];
            c.Net = n != kNone ? nb.NetList[static_cast<std::size_t>(n)].Name
                               : ob.NetList[static_cast<std::size_t>(shared)].Name;
        } else {
            c.Net = nb.NetList[static_cast<std::size_t>(shared - oNets)].Name;
        }
        // An unknown layer (-1) is reported with an empty layer name.
        c.Layer = layer >= 0 ? layerNames.name(layer) : std::string();
        c.OldLength = s.length[0];
        c.NewLength = s.length[1];
        c.OldVias = s.vias[0];
        c.NewVias = s.vias[1];
        d.Copper.push_back(std::move(c));
    }
    // stats is an unordered map, so this sort fixes the report order: net name, then layer name.
    std::sort(d.Copper.begin(), d.Copper.end(), [](const CopperDiff& a, const CopperDiff& b) {
        const int c = compareText(a.Net, b.Net);
        return c != 0 ? c < 0 : compareText(a.Layer, b.Layer) < 0;
    });

    // --- the board outline: its lines among the free lines, else the outline's extents ---
    {
        // Outline lines are the free lines on a LayerList layer whose name starts with "BOARD
        // GEOMETRY-" and contains "outline" after foldCase.
        const auto outlineLines = [](const Board& b) {
            std::vector<ItemRef> out;
            for (auto it = b.lines(b.FreeLines).begin(); it != b.lines(b.FreeLines).end(); ++it) {
                const Index layer = it->LayerIndex;
                if (layer < 0 || layer >= b.LayerList.size())
                    continue;
                const std::string& name = b.LayerList.name(layer);
                if (startsWithText(name, "BOARD GEOMETRY-") &&
                    foldCase(name).find("outline") != std::string::npos)
                    out.push_back({0, it.index(), kNone});
            }
            return out;
        };
        std::vector<ItemRef> oOut = outlineLines(ob), nOut = outlineLines(nb);
        // With no outline lines on either board, the outline's extents are compared instead, each
        // corner within tol.
        if (oOut.empty() && nOut.empty()) {
            d.OutlineChanged =
                distance(ob.OutlineMin.x, ob.OutlineMin.y, nb.OutlineMin.x, nb.OutlineMin.y) >
                    tol ||
                distance(ob.OutlineMax.x, ob.OutlineMax.y, nb.OutlineMax.x, nb.OutlineMax.y) > tol;
        } else {
            // The hash is filled in only here, since pairSegments needs it for the exact pass.
            for (ItemRef& r : oOut)
                r.hash = hashOf(segmentOf(ob.LineStore[static_cast<std::size_t>(r.item)], ol));
            for (ItemRef& r : nOut)
                r.hash = hashOf(segmentOf(nb.LineStore[static_cast<std::size_t>(r.item)], nl));
            pairSegments(ob, ol, oOut, nb, nl, nOut, grid, tol);
            // Any unpaired outline line on either side counts as a change, so a board with outline
            // lines against one without always differs.
            d.OutlineChanged = !oOut.empty() || !nOut.empty();
        }
    }
    return d;
}

} // namespace parvix
