// The cull index against its definition: every query checked against a plain walk of the lists
// in draw order that tests each element's box, on hand-made boards with awkward elements, random
// boards and a generated layout.

#include "core/render/cullindex.h"

#include "boardgen.h"
#include "core/load/loadsequence.h"
#include "renderfixture.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace parvix {
namespace {

using test::arc;
using test::line;
using test::padStack;
using test::pinAt;
using test::viaAt;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- the definition, element by element ---

/// What the index should know of one element.
struct Expected {
    Index At = kNone;
    Index Net = kNone;
    Index Layer = kNone; ///< lines only
    BoardRect Box;
    bool Unbounded = false;
    bool Indexed = true;
};

struct Reference {
    std::vector<Expected> FreeLines, NetLines, Pins, Vias, Components;
};

bool allFinite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

/// The list from head, cut at an index outside the store or after as many records as it holds.
template <class Record> std::vector<Index> listOf(const std::vector<Record>& store, Index head) {
    std::vector<Index> out;
    for (Index i = head;
         i >= 0 && static_cast<std::size_t>(i) < store.size() && out.size() < store.size();
         i = store[static_cast<std::size_t>(i)].Next)
        out.push_back(i);
    return out;
}

/// The box (x, y) +- reach; unbounded unless every input and the box are finite.
Expected around(float x, float y, float reach, bool inputsFinite) {
    Expected e;
    e.Box = {x - reach, y - reach, x + reach, y + reach};
    e.Unbounded =
        !(inputsFinite && allFinite({x, y, e.Box.MinX, e.Box.MinY, e.Box.MaxX, e.Box.MaxY}));
    return e;
}

Expected lineExpected(const TLinePoint& l) {
    const float w = std::abs(l.Width) / 2;
    if (l.Kind == 1)
        return around(l.CenterX, l.CenterY, std::abs(l.Radius) + w, allFinite({l.Radius, l.Width}));
    Expected e;
    e.Box = {std::min(l.X1, l.X2) - w, std::min(l.Y1, l.Y2) - w, std::max(l.X1, l.X2) + w,
             std::max(l.Y1, l.Y2) + w};
    e.Unbounded = !allFinite(
        {l.X1, l.Y1, l.X2, l.Y2, l.Width, e.Box.MinX, e.Box.MinY, e.Box.MaxX, e.Box.MaxY});
    return e;
}

Reference referenceOf(const Board& b) {
    Reference ref;
    const auto addLine = [&](std::vector<Expected>& kind, Index at, Index net) {
        const TLinePoint& l = b.LineStore[static_cast<std::size_t>(at)];
        Expected e = lineExpected(l);
        e.At = at;
        e.Net = net;
        e.Layer = l.LayerIndex;
        e.Indexed = l.LayerIndex >= 0 && l.LayerIndex < b.LayerList.size();
        kind.push_back(e);
    };
    for (const Index at : listOf(b.LineStore, b.FreeLines))
        addLine(ref.FreeLines, at, kNone);
    for (std::size_t n = 0; n < b.NetList.size(); ++n) {
        const TNetPoint& net = b.NetList[n];
        const auto netIndex = static_cast<Index>(n);
        for (const Index at : listOf(b.LineStore, net.Lines))
            addLine(ref.NetLines, at, netIndex);
        for (const Index at : listOf(b.PinStore, net.Pins)) {
            const TPinPoint& p = b.PinStore[static_cast<std::size_t>(at)];
            Expected e = around(p.X, p.Y,
                                std::hypot(p.PadOffsetX, p.PadOffsetY) +
                                    std::hypot(p.PadWidth / 2, p.PadHeight / 2),
                                allFinite({p.PadOffsetX, p.PadOffsetY, p.PadWidth, p.PadHeight}));
            e.At = at;
            e.Net = netIndex;
            ref.Pins.push_back(e);
        }
        for (const Index at : listOf(b.ViaStore, net.Vias)) {
            const TViaPoint& v = b.ViaStore[static_cast<std::size_t>(at)];
            float largest = 0;
            bool finite = true;
            if (v.PadStackIndex >= 0 && v.PadStackIndex < b.PadStackList.size())
                for (const float d : b.PadStackList[v.PadStackIndex].Diameters) {
                    finite = finite && std::isfinite(d);
                    largest = std::max(largest, std::abs(d));
                }
            Expected e = around(v.X, v.Y, largest / 2, finite);
            e.At = at;
            e.Net = netIndex;
            ref.Vias.push_back(e);
        }
    }
    for (const Index c : b.CompList.order()) {
        Expected e;
        e.At = c;
        const std::vector<Index> outline = listOf(b.LineStore, b.CompList[c].Outline);
        e.Indexed = !outline.empty();
        e.Box = {kInf, kInf, -kInf, -kInf};
        for (const Index at : outline) {
            const Expected part = lineExpected(b.LineStore[static_cast<std::size_t>(at)]);
            e.Unbounded = e.Unbounded || part.Unbounded;
            e.Box = {std::min(e.Box.MinX, part.Box.MinX), std::min(e.Box.MinY, part.Box.MinY),
                     std::max(e.Box.MaxX, part.Box.MaxX), std::max(e.Box.MaxY, part.Box.MaxY)};
        }
        ref.Components.push_back(e);
    }
    return ref;
}

/// Ranks of `kind` (on `layer` for lines, any for kNone) the index must return for `area`.
std::vector<std::uint32_t> expectedRanks(const std::vector<Expected>& kind, Index layer,
                                         const BoardRect& area) {
    const bool areaEmpty = !(area.MinX <= area.MaxX && area.MinY <= area.MaxY);
    std::vector<std::uint32_t> out;
    for (std::size_t r = 0; r < kind.size(); ++r) {
        const Expected& e = kind[r];
        if (!e.Indexed || (layer != kNone && e.Layer != layer))
            continue;
        const bool meets = !areaEmpty && e.Box.MinX <= area.MaxX && area.MinX <= e.Box.MaxX &&
                           e.Box.MinY <= area.MaxY && area.MinY <= e.Box.MaxY;
        if (e.Unbounded || meets)
            out.push_back(static_cast<std::uint32_t>(r));
    }
    return out;
}

std::string describe(const BoardRect& a) {
    return "area (" + std::to_string(a.MinX) + ", " + std::to_string(a.MinY) + ") .. (" +
           std::to_string(a.MaxX) + ", " + std::to_string(a.MaxY) + ")";
}

/// Every query kind, on every layer and a few beyond LayerList, for every area, against the
/// reference; stops at the first difference of each kind.
void expectQueriesMatch(const Board& b, const CullIndex& index,
                        const std::vector<BoardRect>& areas) {
    const Reference ref = referenceOf(b);
    using Query = void (CullIndex::*)(const BoardRect&, std::vector<std::uint32_t>&) const;
    using LineQuery =
        void (CullIndex::*)(Index, const BoardRect&, std::vector<std::uint32_t>&) const;
    struct Kind {
        const char* name;
        const std::vector<Expected>* expected;
        Query query;
        LineQuery lineQuery;
    };
    const Kind kinds[] = {
        {"free lines", &ref.FreeLines, nullptr, &CullIndex::freeLines},
        {"net lines", &ref.NetLines, nullptr, &CullIndex::netLines},
        {"pins", &ref.Pins, &CullIndex::pins, nullptr},
        {"vias", &ref.Vias, &CullIndex::vias, nullptr},
        {"components", &ref.Components, &CullIndex::components, nullptr},
    };
    std::vector<Index> layers{kNone - 1, b.LayerList.size(), b.LayerList.size() + 3};
    for (Index l = 0; l < b.LayerList.size(); ++l)
        layers.push_back(l);

    std::vector<std::uint32_t> got;
    for (const Kind& kind : kinds) {
        bool same = true;
        for (std::size_t a = 0; a < areas.size() && same; ++a) {
            for (const Index layer : kind.lineQuery ? layers : std::vector<Index>{kNone}) {
                // A query appends: what the vector held stays in front.
                got.assign(1, 0xDEADu);
                if (kind.lineQuery)
                    (index.*kind.lineQuery)(layer, areas[a], got);
                else
                    (index.*kind.query)(areas[a], got);
                ASSERT_EQ(got.front(), 0xDEADu);
                got.erase(got.begin());
                std::sort(got.begin(), got.end());
                const std::vector<std::uint32_t> want =
                    expectedRanks(*kind.expected, kind.lineQuery ? layer : kNone, areas[a]);
                if (got != want) {
                    ADD_FAILURE() << kind.name << " on layer " << layer << ", "
                                  << describe(areas[a]) << ": " << got.size() << " ranks, "
                                  << want.size() << " expected";
                    same = false;
                    break;
                }
            }
        }
    }
}

/// The rank maps against the walk.
void expectMapsMatch(const Board& b, const CullIndex& index) {
    const Reference ref = referenceOf(b);
    using At = Index (CullIndex::*)(std::uint32_t) const noexcept;
    using Count = std::size_t (CullIndex::*)() const noexcept;
    struct Kind {
        const char* name;
        const std::vector<Expected>* expected;
        Count count;
        At at;
        At net;
    };
    const Kind kinds[] = {
        {"free lines", &ref.FreeLines, &CullIndex::freeLineCount, &CullIndex::freeLineAt, nullptr},
        {"net lines", &ref.NetLines, &CullIndex::netLineCount, &CullIndex::netLineAt,
         &CullIndex::netOfLine},
        {"pins", &ref.Pins, &CullIndex::pinCount, &CullIndex::pinAt, &CullIndex::netOfPin},
        {"vias", &ref.Vias, &CullIndex::viaCount, &CullIndex::viaAt, &CullIndex::netOfVia},
        {"components", &ref.Components, &CullIndex::componentCount, &CullIndex::componentAt,
         nullptr},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<Expected>& want = *kind.expected;
        ASSERT_EQ((index.*kind.count)(), want.size());
        std::vector<Index> at, wantAt, net, wantNet;
        for (std::uint32_t r = 0; r < want.size(); ++r) {
            at.push_back((index.*kind.at)(r));
            wantAt.push_back(want[r].At);
            if (kind.net) {
                net.push_back((index.*kind.net)(r));
                wantNet.push_back(want[r].Net);
            }
        }
        EXPECT_EQ(at, wantAt);
        EXPECT_EQ(net, wantNet);
        const auto past = static_cast<std::uint32_t>(want.size());
        EXPECT_EQ((index.*kind.at)(past), kNone);
        if (kind.net) {
            EXPECT_EQ((index.*kind.net)(past), kNone);
        }
    }
}

// --- boards and areas ---

/// A board of random elements over 0..1000, with elements of every awkward sort among them:
/// without extent, spanning the board, with NaN or infinite numbers or a box that overflows,
/// on layers outside LayerList, components without an outline. `damaged` also cuts a net's line
/// list with an index out of the store, loops a net's pins back to their head and points a
/// component's outline outside the store.
Board randomBoard(std::uint32_t seed, int size, bool damaged) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    Board b = test::squareBoard(4); // graphic layers 0..4
    const Index layers = b.LayerList.size();
    b.PadStackList.add("ROUND", padStack(1, 4, {10, 30, 20}));
    b.PadStackList.add("NONE", padStack(1, 4, {}));
    b.PadStackList.add("NEGATIVE", padStack(1, 4, {-40, 8}));
    b.PadStackList.add("BROKEN", padStack(1, 4, {12, kNaN}));
    constexpr int kNets = 9; // the last one stays empty
    for (int n = 0; n < kNets; ++n)
        b.addNet("N" + std::to_string(n));

    // A coordinate: mostly on the board, some on its border or beyond, a few not finite.
    const auto coordinate = [&]() -> float {
        switch (below(40)) {
        case 0:
            return kNaN;
        case 1:
            return below(2) ? kInf : -kInf;
        case 2:
            return 0;
        case 3:
            return uniform(-3e38f, 3e38f);
        default:
            return uniform(-50, 1050);
        }
    };
    const auto size0to = [&](float most) { return below(6) == 0 ? 0.0f : uniform(0, most); };

    const auto randomLine = [&]() {
        TLinePoint e;
        const int sort = below(20);
        const float x = coordinate(), y = coordinate();
        if (sort < 4) { // an arc
            e = arc(x, y, below(2) ? size0to(30) : -size0to(30), x, y, x, y, false, 0);
        } else if (sort == 4) { // across the whole board
            e = line(-20, uniform(0, 1000), 1020, uniform(0, 1000), 2, 0);
        } else if (sort == 5) { // a point
            e = line(x, y, x, y, 0, 0);
        } else {
            e = line(x, y, x + uniform(-60, 60), y + uniform(-60, 60), size0to(10), 0);
            if (below(10) == 0) // an end of its own, perhaps not finite where the start is
                e.X2 = coordinate();
            if (below(10) == 0)
                e.Y2 = coordinate();
        }
        if (below(50) == 0)
            e.Width = below(2) ? kNaN : 3e38f; // a width that is not a number, or overflows
        const Index outside[] = {kNone, layers, layers + 5};
        e.LayerIndex =
            static_cast<std::int16_t>(below(12) == 0 ? outside[below(3)] : below(layers));
        return e;
    };

    for (int i = 0; i < 60 * size; ++i)
        b.addLine(b.FreeLines, randomLine());
    for (int i = 0; i < 200 * size; ++i)
        b.addLine(b.NetList[static_cast<std::size_t>(below(kNets - 1))].Lines, randomLine());
    for (int i = 0; i < 80 * size; ++i) {
        TPinPoint p = pinAt(below(kNets - 1), coordinate(), coordinate(), 1, 1);
        p.PadWidth = size0to(20);
        p.PadHeight = below(2) ? -size0to(20) : size0to(20);
        p.PadOffsetX = below(3) ? 0 : uniform(-10, 10);
        p.PadOffsetY = below(3) ? 0 : uniform(-10, 10);
        if (below(40) == 0)
            p.PadOffsetY = kInf;
        b.addPin(p);
    }
    for (int i = 0; i < 40 * size; ++i)
        b.addVia(viaAt(below(kNets - 1), coordinate(), coordinate(),
                       below(8) == 0 ? 9 : below(b.PadStackList.size())));
    for (int i = 0; i < 20 * size; ++i) {
        // Designators out of creation order, so that the draw order is not the list's.
        const Index c = b.CompList.add("U" + std::to_string((i * 7919) % 100003), TComPoint{});
        const int outline = below(5); // none for a fifth of them
        for (int k = 0; k < outline; ++k)
            b.addLine(b.CompList[c].Outline, randomLine());
    }

    if (damaged) {
        const std::vector<Index> lines = listOf(b.LineStore, b.NetList[2].Lines);
        if (lines.size() > 2)
            b.LineStore[static_cast<std::size_t>(lines[lines.size() / 2])].Next =
                static_cast<Index>(b.LineStore.size() + 7);
        const TNetPoint& loop = b.NetList[3];
        const std::vector<Index> pins = listOf(b.PinStore, loop.Pins);
        if (!pins.empty())
            b.PinStore[static_cast<std::size_t>(pins.back())].Next = loop.Pins;
        b.CompList[0].Outline = static_cast<Index>(b.LineStore.size());
        b.NetList[4].Vias = -5;
    }
    return b;
}

/// Random query areas over a board spanning lo..hi: inside, partly outside, without extent,
/// inverted, the whole plane, and areas touching the boxes of the reference's elements at an
/// edge or a corner, or missing them by the least float step.
std::vector<BoardRect> randomAreas(std::uint32_t seed, const Reference& ref, float lo, float hi,
                                   int count) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(rng);
    };
    const float span = hi - lo;
    std::vector<const Expected*> bounded;
    for (const auto* kind : {&ref.FreeLines, &ref.NetLines, &ref.Pins, &ref.Vias, &ref.Components})
        for (const Expected& e : *kind)
            if (e.Indexed && !e.Unbounded)
                bounded.push_back(&e);

    std::vector<BoardRect> areas{
        {-kInf, -kInf, kInf, kInf}, {lo - span, lo - span, hi + span, hi + span},
        {lo, lo, lo, lo},           {hi, lo, lo, hi}, // inverted
        {kNaN, lo, hi, hi},
    };
    for (int i = 0; i < count; ++i) {
        const int sort = i % 5;
        BoardRect a;
        if (sort == 0 || bounded.empty()) { // inside
            const float x = uniform(lo, hi), y = uniform(lo, hi);
            a = {x, y, x + uniform(0, span / 8), y + uniform(0, span / 8)};
        } else if (sort == 1) { // partly outside
            const float x = uniform(lo - span / 2, hi), y = uniform(lo - span / 2, hi);
            a = {x, y, x + uniform(0, span), y + uniform(0, span)};
        } else if (sort == 2) { // a point or a segment
            const float x = uniform(lo, hi), y = uniform(lo, hi);
            a = {x, y, i % 2 ? x : x + uniform(0, span / 4), y};
        } else { // against an element's box
            const BoardRect& box =
                bounded[std::uniform_int_distribution<std::size_t>(0, bounded.size() - 1)(rng)]
                    ->Box;
            const float w = uniform(0, span / 10);
            const float edge = sort == 3 ? box.MaxX : std::nextafter(box.MaxX, kInf);
            switch (i % 4) {
            case 0: // its right edge
                a = {edge, box.MinY - w, edge + w, box.MaxY + w};
                break;
            case 1: // its bottom edge, from below
                a = {box.MinX, box.MinY - w, box.MaxX,
                     sort == 3 ? box.MinY : std::nextafter(box.MinY, -kInf)};
                break;
            case 2: // its top right corner
                a = {edge, sort == 3 ? box.MaxY : std::nextafter(box.MaxY, kInf), edge + w,
                     box.MaxY + w};
                break;
            default: // the box itself
                a = box;
                break;
            }
        }
        areas.push_back(a);
    }
    return areas;
}

// --- the tests ---

TEST(CullIndex, MatchesTheWalkOnRandomBoards) {
    struct Case {
        std::uint32_t seed;
        int size;
        bool damaged;
    };
    for (const Case c : {Case{1, 1, false}, Case{2, 3, false}, Case{3, 2, true}, Case{4, 30, false},
                         Case{5, 6, true}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Board b = randomBoard(c.seed, c.size, c.damaged);
        const CullIndex index(b);
        ASSERT_TRUE(index.builtFor(b));
        expectMapsMatch(b, index);
        expectQueriesMatch(b, index, randomAreas(c.seed, referenceOf(b), 0, 1000, 150));
    }
}

// The boxes of one element of each kind, met at their edges and missed by the least step.
TEST(CullIndex, BoxesOfEachKind) {
    Board b = test::squareBoard(1); // graphic layers 0 (etch) and 1 (outline)
    const Index net = b.addNet("N");
    // A pin with an offset of length 5 and a 6 by 8 pad: it reaches 5 + 5 from (100, 100).
    TPinPoint pin = pinAt(net, 100, 100, 1, 1);
    pin.PadOffsetX = 3;
    pin.PadOffsetY = -4;
    pin.PadWidth = 6;
    pin.PadHeight = 8;
    b.addPin(pin);
    // A via whose stack's largest diameter is 12, given negative.
    b.PadStackList.add("V", padStack(1, 1, {4, -12, 8}));
    b.addVia(viaAt(net, 200, 100));
    // An arc of radius 5 (given negative) and width 2: the whole circle, 6 from its centre.
    TLinePoint circle = arc(300, 100, -5, 305, 100, 300, 105, false, 0);
    circle.Width = 2;
    b.addLine(b.NetList[0].Lines, circle);
    // A line from (400, 100) to (410, 120), 4 wide, on the outline layer.
    b.addLine(b.FreeLines, line(410, 120, 400, 100, -4, 1));
    // A component outline of two lines: (500, 89) .. (520, 131).
    const Index part = b.CompList.add("U1", TComPoint{});
    b.addLine(b.CompList[part].Outline, line(500, 100, 520, 100, 0, 0));
    b.addLine(b.CompList[part].Outline, line(510, 90, 510, 130, 2, 0));
    const CullIndex index(b);

    const auto past = [](float v) { return std::nextafter(v, kInf); };
    const auto before = [](float v) { return std::nextafter(v, -kInf); };
    struct Case {
        const char* name;
        BoardRect area;
        bool pin, via, arc, line, component;
    };
    const Case cases[] = {
        {"pin's right edge", {110, 0, 150, 100}, true, false, false, false, false},
        {"past the pin's right edge", {past(110), 0, 150, 100}, false, false, false, false, false},
        {"pin's bottom left corner", {0, 0, 90, 90}, true, false, false, false, false},
        {"below the pin's bottom", {0, 0, 100, before(90)}, false, false, false, false, false},
        {"via's left edge, a point", {194, 106, 194, 106}, false, true, false, false, false},
        {"before the via", {150, 100, before(194), 100}, false, false, false, false, false},
        {"arc's circle, top", {300, 106, 300, 200}, false, false, true, false, false},
        {"above the arc's circle", {300, past(106), 300, 200}, false, false, false, false, false},
        {"line's widened end", {412, 122, 450, 150}, false, false, false, true, false},
        {"past the line's end", {past(412), 122, 450, 150}, false, false, false, false, false},
        {"component's bottom", {0, 0, 1000, 89}, false, false, false, false, true},
        {"below the component", {0, 0, 1000, before(89)}, false, false, false, false, false},
        {"component's right side", {520, 131, 600, 200}, false, false, false, false, true},
        {"everything", {0, 0, 1000, 1000}, true, true, true, true, true},
        {"inverted", {1000, 0, 0, 1000}, false, false, false, false, false},
    };
    std::vector<std::uint32_t> out;
    const auto found = [&](auto query) {
        out.clear();
        query();
        return !out.empty();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(found([&] { index.pins(c.area, out); }), c.pin);
        EXPECT_EQ(found([&] { index.vias(c.area, out); }), c.via);
        EXPECT_EQ(found([&] { index.netLines(0, c.area, out); }), c.arc);
        EXPECT_EQ(found([&] { index.freeLines(1, c.area, out); }), c.line);
        EXPECT_EQ(found([&] { index.components(c.area, out); }), c.component);
    }
    // Each kind is on one grid only: the line of the outline layer is not among the etch.
    EXPECT_FALSE(found([&] { index.freeLines(0, {0, 0, 1000, 1000}, out); }));
}

// Many elements on one layer, a third of them big for their number, a few crossing all of it and
// one far away: boxes reaching many cells are found once each, also where the cells had to grow
// for the big ones, and a stray element does not hide the others.
TEST(CullIndex, LongAndStrayElementsAmongMany) {
    Board b = test::squareBoard(1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0, 1000);
    for (int i = 0; i < 5000; ++i) {
        const float x = at(rng), y = at(rng);
        const float size = i % 3 ? 3 : 100;
        b.addLine(b.FreeLines, line(x, y, x + size, y + size * 0.7f, 1, 0));
    }
    b.addLine(b.FreeLines, line(0, 0, 1000, 1000, 1, 0));
    b.addLine(b.FreeLines, line(-5, 500, 1005, 500, 1, 0));
    b.addLine(b.FreeLines, line(2e30f, 2e30f, 2e30f, 2e30f, 1, 0));
    const CullIndex index(b);
    expectQueriesMatch(b, index, randomAreas(8, referenceOf(b), 0, 1000, 200));
    // Through a corner of the whole plane the stray line is among the ranks: the last one added,
    // the head of the list.
    std::vector<std::uint32_t> out;
    index.freeLines(0, {1e30f, 1e30f, kInf, kInf}, out);
    EXPECT_EQ(out, std::vector<std::uint32_t>{0});
}

TEST(CullIndex, BuiltForTheBoardItWasBuiltFrom) {
    Board b = randomBoard(11, 1, false);
    CullIndex index;
    EXPECT_FALSE(index.builtFor(b));
    index.build(b);
    EXPECT_TRUE(index.builtFor(b));
    EXPECT_GT(index.memoryBytes(), 0u);

    Board other = b;
    other.addVia(viaAt(0, 10, 10));
    EXPECT_FALSE(index.builtFor(other));
    // A rebuild replaces everything that was there.
    index.build(other);
    EXPECT_TRUE(index.builtFor(other));
    expectMapsMatch(other, index);
    expectQueriesMatch(other, index, randomAreas(12, referenceOf(other), 0, 1000, 40));

    index.clear();
    EXPECT_FALSE(index.builtFor(other));
    EXPECT_EQ(index.pinCount() + index.viaCount() + index.netLineCount() + index.freeLineCount() +
                  index.componentCount(),
              0u);
    std::vector<std::uint32_t> out;
    index.pins({-kInf, -kInf, kInf, kInf}, out);
    index.netLines(0, {-kInf, -kInf, kInf, kInf}, out);
    EXPECT_TRUE(out.empty());
}

TEST(CullIndex, MatchesTheWalkOnAGeneratedLayout) {
    Board b;
    ASSERT_EQ(test::loadGeneratedLayout(b, 6, 80, 320, 160, 6000, false), QString());
    const CullIndex index(b);
    EXPECT_TRUE(index.builtFor(b));
    expectMapsMatch(b, index);
    const float lo = std::min(b.BoardMin.x, b.BoardMin.y);
    const float hi = std::max(b.BoardMax.x, b.BoardMax.y);
    expectQueriesMatch(b, index, randomAreas(6, referenceOf(b), lo, hi, 150));
}

// A view of one copper layer takes the pins and vias of the spans that reach it: every pin it
// draws (a pad on the first layer, a mark within the span), every via whose stack reaches it,
// and nothing the plain query would not give.
TEST(CullIndex, PinsAndViasOfALayerAreThoseItDraws) {
    Board b;
    ASSERT_EQ(test::loadGeneratedLayout(b, 4, 40, 300, 120, 2000, false), QString());
    // Rare spans too, beyond those a grid of their own is kept for.
    for (int k = 0; k < 40; ++k) {
        TPinPoint p = b.PinStore[static_cast<std::size_t>(k)];
        p.FirstLayer = 1 + k % 5;
        p.LastLayer = k % 7;
        b.addPin(p);
    }
    b.PadStackList.add("ODD", TPadStackInfo{2, 3, {5.0f}});
    TViaPoint v = b.ViaStore.front();
    v.PadStackIndex = b.PadStackList.size() - 1;
    b.addVia(v);
    const CullIndex index(b);
    const BoardRect everywhere{-1e9f, -1e9f, 1e9f, 1e9f};
    std::vector<std::uint32_t> all;
    index.pins(everywhere, all);
    std::sort(all.begin(), all.end());
    std::vector<std::uint32_t> allVias;
    index.vias(everywhere, allVias);
    std::sort(allVias.begin(), allVias.end());
    for (std::int32_t layer = 0; layer <= b.LayerCount + 1; ++layer) {
        std::vector<std::uint32_t> on;
        index.pinsOnLayer(everywhere, layer, on);
        std::sort(on.begin(), on.end());
        EXPECT_TRUE(std::includes(all.begin(), all.end(), on.begin(), on.end()));
        for (std::uint32_t r = 0; r < index.pinCount(); ++r) {
            const TPinPoint& p = b.PinStore[static_cast<std::size_t>(index.pinAt(r))];
            if (p.FirstLayer == layer || (p.FirstLayer <= layer && layer <= p.LastLayer)) {
                EXPECT_TRUE(std::binary_search(on.begin(), on.end(), r))
                    << "pin rank " << r << " on layer " << layer;
            }
        }
        std::vector<std::uint32_t> viasOn;
        index.viasOnLayer(everywhere, layer, viasOn);
        std::sort(viasOn.begin(), viasOn.end());
        EXPECT_TRUE(std::includes(allVias.begin(), allVias.end(), viasOn.begin(), viasOn.end()));
        for (std::uint32_t r = 0; r < index.viaCount(); ++r) {
            const TViaPoint& via = b.ViaStore[static_cast<std::size_t>(index.viaAt(r))];
            const TPadStackInfo& stack = b.PadStackList[via.PadStackIndex];
            if (stack.FirstLayer <= layer && layer <= stack.LastLayer) {
                EXPECT_TRUE(std::binary_search(viasOn.begin(), viasOn.end(), r))
                    << "via rank " << r << " on layer " << layer;
            }
        }
        if (layer == 2) { // an inner layer: the parts' pins on the outer ones are not among them
            EXPECT_LT(on.size(), all.size());
        }
    }
}

// The nets of a sorted run of ranks, found in one pass, are each rank's own: any subset, with
// repeats, ranks of empty nets' neighbours, and ranks beyond the last.
TEST(CullIndex, NetsOfSortedRanksInOnePassAreEachRanksNet) {
    Board b;
    ASSERT_EQ(test::loadGeneratedLayout(b, 9, 30, 200, 90, 3000, false), QString());
    b.addNet("EMPTY");
    const CullIndex index(b);
    std::mt19937 random(3);
    struct Kind {
        std::size_t count;
        std::function<Index(std::uint32_t)> one;
        std::function<void(const std::vector<std::uint32_t>&, std::vector<Index>&)> all;
    };
    const Kind kinds[] = {
        {index.netLineCount(), [&](std::uint32_t r) { return index.netOfLine(r); },
         [&](const auto& r, auto& n) { index.netsOfLines(r, n); }},
        {index.pinCount(), [&](std::uint32_t r) { return index.netOfPin(r); },
         [&](const auto& r, auto& n) { index.netsOfPins(r, n); }},
        {index.viaCount(), [&](std::uint32_t r) { return index.netOfVia(r); },
         [&](const auto& r, auto& n) { index.netsOfVias(r, n); }},
    };
    for (const Kind& kind : kinds)
        for (const std::size_t take :
             {std::size_t{0}, std::size_t{1}, std::size_t{7}, kind.count / 3, kind.count + 5}) {
            std::vector<std::uint32_t> ranks;
            for (std::size_t k = 0; k < take; ++k)
                ranks.push_back(static_cast<std::uint32_t>(random() % (kind.count + 3)));
            std::sort(ranks.begin(), ranks.end());
            std::vector<Index> nets;
            kind.all(ranks, nets);
            ASSERT_EQ(nets.size(), ranks.size());
            for (std::size_t k = 0; k < ranks.size(); ++k)
                ASSERT_EQ(nets[k], kind.one(ranks[k])) << "rank " << ranks[k];
        }
}

} // namespace
} // namespace parvix
