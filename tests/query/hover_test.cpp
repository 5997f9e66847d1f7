// The hover search: the walk's rules on hand-made boards, and the index against the walk on
// generated boards, views and points.

#include "boardgen.h"
#include "core/query/hover.h"
#include "query/pinboards.h"
#include "render/renderfixture.h"
#include "support/testsupport.h"

#include "core/load/loadsequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace parvix;
using namespace parvix::test;

namespace {

/// Both implementations, which must agree, at surface pixel p.
HoverResult searched(const Board& b, const TPcb& pcb, QPoint p) {
    // A fresh index is built on each call, so every probe compares the walk with an index made for
    // the board as it stands.
    const HoverIndex index(b);
    const HoverResult walk = findHoverPin(b, index, pcb, p.x(), p.y(), HoverSearch::Walk);
    // The index answer is only compared here, and the walk's answer goes back to the caller, so a
    // disagreement shows as its own failure without hiding the rule the caller checks.
    EXPECT_EQ(index.nearest(b, pcb, p.x(), p.y()), walk) << "at " << p.x() << "," << p.y();
    return walk;
}

// --- the walk's rules ---

TEST(HoverSearch, ThePickRadiusIsInclusiveWhileAttached) {
    Board b = squareBoard();
    const Index pin = addPinAt(b, b.addNet("N"), "U1-1", 20, 80);
    const TPcb pcb = fittedView(b, 1); // (x, y) on the board is pixel (x, 100 - y)
    ASSERT_EQ(pixelOf(pcb, b, pin), QPoint(20, 20));
    // Each case gives a probe pixel, its distance to the pin at (20, 20) and whether the attached
    // pick accepts it. Distances are city-block sums: (50, 40) is 30 + 20 = 50 and is accepted,
    // (51, 40) is 31 + 20 = 51 and is not, and (90, 90) is 70 + 70 = 140.
    const struct {
        QPoint at;
        int distance;
        bool attachedHit;
    } cases[] = {{{20, 20}, 0, true},
                 {{50, 40}, 50, true},
                 {{51, 40}, 51, false},
                 {{20, 71}, 51, false},
                 {{90, 90}, 140, false}};
    for (const auto& c : cases) {
        const HoverResult r = searched(b, pcb, c.at);
        EXPECT_EQ(r.Pin, pin);
        EXPECT_EQ(r.Distance, c.distance);
        // With false the hit needs a distance of at most 50; with true any found pin counts,
        // whatever its distance.
        EXPECT_EQ(hoverHit(r, false), c.attachedHit) << c.distance;
        EXPECT_TRUE(hoverHit(r, true)) << "detached: any distance";
    }
}

TEST(HoverSearch, OnEqualDistancesThePinMetFirstStays) {
    Board b = squareBoard();
    const Index first = b.addNet("A");
    const Index second = b.addNet("B");
    // The pins at board x 60 and 40 are both 10 pixels from the probe at (50, 50). The pin of net
    // A, made first, wins though it was added second, so nets are searched in list order and a tie
    // keeps the pin met earlier.
    addPinAt(b, second, "R1-1", 60, 50);
    const Index left = addPinAt(b, first, "R1-2", 40, 50);
    const TPcb pcb = fittedView(b, 1);
    // The first net's pin wins, though it was read later.
    EXPECT_EQ(searched(b, pcb, {50, 50}).Pin, left);
    // Within one net the list runs from the pin read last.
    addPinAt(b, second, "R2-1", 80, 20);
    const Index later = addPinAt(b, second, "R2-2", 80, 40);
    // R2-1 and R2-2 map to pixels (80, 80) and (80, 60), each 10 from the probe at (80, 70); R2-2
    // wins because it was added last and a net's list starts from its newest pin.
    const HoverResult r = searched(b, pcb, {80, 70});
    EXPECT_EQ(r.Pin, later);
    EXPECT_EQ(r.Distance, 10);
}

TEST(HoverSearch, OnlyPinsOfTheShownLayerAreFound) {
    Board b = squareBoard(4);
    const Index net = b.addNet("N");
    // The two trailing arguments give the first and last layer of the pin's span; T-1 spans 1 to
    // 4, so it is shown on both outer layers.
    const Index bottom = addPinAt(b, net, "B-1", 50, 50, 4, 4);
    const Index through = addPinAt(b, net, "T-1", 90, 90, 1, 4);
    const Index inner = addPinAt(b, net, "I-1", 51, 50, 2, 3);
    addPinAt(b, net, "X-1", 50, 50, 3, 2); // on no layer at all
    const struct {
        int layer;
        Index expected;
    } cases[] = {{1, through}, {2, inner}, {3, inner}, {4, bottom}};
    for (const auto& c : cases) {
        const TPcb pcb = fittedView(b, c.layer);
        EXPECT_EQ(searched(b, pcb, pixelOf(pcb, b, bottom)).Pin, c.expected) << c.layer;
    }
}

TEST(HoverSearch, WithoutAPinOnTheLayerNothingIsFound) {
    Board b = squareBoard(2);
    addPinAt(b, b.addNet("N"), "U1-1", 50, 50, 2, 2);
    const HoverResult r = searched(b, fittedView(b, 1), {50, 50});
    EXPECT_EQ(r, HoverResult{});
    EXPECT_FALSE(hoverHit(r, true));
    // An empty board, with no pins and no nets, also gives the empty result.
    EXPECT_EQ(searched(Board(), fittedView(Board(), 1), {0, 0}), HoverResult{});
}

TEST(HoverSearch, APinAtLeast999999999PixelsOffIsNeverFound) {
    Board b = squareBoard();
    addPinAt(b, b.addNet("N"), "FAR-1", 3.0e8f, 50); // 3e9 pixels at 10 pixels a unit
    // Rotation 0, zoom 100 and a 1000 by 1000 window.
    const TPcb pcb = fittedView(b, 1, 0, 100, QSize(1000, 1000));
    // With only the far pin on the board nothing is found; once a nearby pin exists, that pin is
    // returned.
    EXPECT_EQ(searched(b, pcb, {0, 500}).Pin, kNone);
    const Index near = addPinAt(b, b.addNet("M"), "NEAR-1", 99, 50);
    EXPECT_EQ(searched(b, pcb, {0, 500}).Pin, near);
}

TEST(HoverSearch, TurnedAndMirroredViewsSearchTheirOwnPixels) {
    Board b = squareBoard(2);
    const Index net = b.addNet("N");
    const Index low = addPinAt(b, net, "A-1", 10, 20, 1, 2);
    const Index high = addPinAt(b, net, "B-1", 10, 80, 1, 2);
    // Every rotation, including 45 degrees, on both layers, mirrored or not: each pin's own pixel,
    // mapped through the same view, must find that pin.
    for (const int rotation : {0, 90, 180, 270, 45})
        for (const int layer : {1, 2})
            for (const bool noFlip : {false, true}) {
                const TPcb pcb = fittedView(b, layer, rotation, 150, QSize(100, 100), noFlip);
                EXPECT_EQ(searched(b, pcb, pixelOf(pcb, b, low)).Pin, low);
                EXPECT_EQ(searched(b, pcb, pixelOf(pcb, b, high)).Pin, high);
            }
}

// --- the index against the walk ---

/// A board made to find faults: pins on a coarse grid (equal distances everywhere), copies of
/// other pins' places, pins off the display area, mixed layer spans, and, on request, lists that
/// do not run down the store, pins that no list reaches and coordinates that are not finite
/// numbers.
struct Spec {
    // Seeds the generator, so a Spec gives the same board each run.
    std::uint32_t seed = 1;
    int layers = 4;
    int nets = 30;
    int pins = 600;
    // Board scale: grid pins step by extent / 20, and scattered pins spread from -0.1 to 1.1 times
    // it across and from -0.08 to 0.72 times it down, partly outside the board.
    float extent = 1000;
    // Relinks each net's list in shuffled order, so lists no longer follow store order.
    bool scrambled = false;
    // Gives about one pin in 25 a NaN or an infinity in one coordinate.
    bool oddCoordinates = false;
    int unreachable = 0; ///< 1: a net's list is empty; 2: a list skips a pin
};

Board randomBoard(const Spec& s) {
    std::mt19937 rng(s.seed);
    // below(n) gives a whole number from 0 to n - 1; n must be positive.
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Board b;
    b.LayerCount = s.layers;
    b.BoardMin = {-0.05f * s.extent, -0.05f * s.extent};
    b.BoardMax = {1.05f * s.extent, 0.8f * s.extent};
    b.BoardOutline = {{b.BoardMin.x, b.BoardMin.y},
                      {b.BoardMax.x, b.BoardMin.y},
                      {b.BoardMax.x, b.BoardMax.y},
                      {b.BoardMin.x, b.BoardMax.y}};
    for (int n = 0; n < s.nets; ++n)
        b.addNet("N" + std::to_string(n));
    for (int k = 0; k < s.pins; ++k) {
        float x, y;
        // About one pin in ten copies the place of an earlier pin, giving exact ties; of the rest,
        // about half land on the grid, so distances repeat, and half scatter.
        if (k > 0 && below(10) == 0) {
            const TPinPoint& other = b.PinStore[static_cast<std::size_t>(below(k))];
            x = other.X;
            y = other.Y;
        } else if (below(2) == 0) {
            x = static_cast<float>(below(21)) * s.extent / 20;
            y = static_cast<float>(below(17)) * s.extent / 20;
        } else {
            x = (static_cast<float>(below(12000)) / 10000.0f - 0.1f) * s.extent;
            y = (static_cast<float>(below(10000)) / 10000.0f - 0.1f) * s.extent * 0.8f;
        }
        if (s.oddCoordinates && below(25) == 0) {
            const float odd[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
            (below(2) == 0 ? x : y) = odd[below(3)];
        }
        // Layer span by below(6): 0 is the bottom only, 1 runs top to bottom, 2 is a random span
        // first..last inside the stack, 3 puts first after last, and 4 or 5 leave the top layer
        // only.
        int first = 1, last = 1;
        switch (below(6)) {
        case 0:
            first = last = s.layers;
            break;
        case 1:
            last = s.layers;
            break;
        case 2:
            // first falls in 1..layers and last in first..layers, so the span stays inside the
            // stack.
            first = 1 + below(s.layers), last = first + below(s.layers - first + 1);
            break;
        case 3:
            first = s.layers, last = 1;
            break; // on no layer
        default:
            break;
        }
        addPinAt(b, below(s.nets), "P" + std::to_string(k), x, y, first, last);
    }
    if (s.scrambled)
        for (TNetPoint& net : b.NetList) {
            std::vector<Index> order;
            for (auto it = b.pinsOf(net).begin(); it != b.pinsOf(net).end(); ++it)
                order.push_back(it.index());
            std::shuffle(order.begin(), order.end(), rng);
            net.Pins = kNone;
            for (const Index pin : order) {
                b.PinStore[static_cast<std::size_t>(pin)].Next = net.Pins;
                net.Pins = pin;
            }
        }
    if (s.unreachable == 1)
        b.NetList[0].Pins = kNone;
    if (s.unreachable == 2)
        for (TNetPoint& net : b.NetList) {
            // Mode 2 takes the first net with at least two pins and links its head past the second
            // pin; only that one net changes.
            TPinPoint* head = net.Pins == kNone ? nullptr : &b.PinStore[std::size_t(net.Pins)];
            if (head && head->Next != kNone) {
                head->Next = b.PinStore[std::size_t(head->Next)].Next; // the second pin
                break;
            }
        }
    return b;
}

/// Halfway from a to b, moved by (dx, dy); pixels of far-off pins are the largest whole numbers,
/// so the sum is taken wide and kept in range.
QPoint between(QPoint a, QPoint b, int dx = 0, int dy = 0) {
    const auto mid = [](std::int64_t u, std::int64_t v, int d) {
        // Example: two pixels at INT32_MAX halve to INT32_MAX, and an offset of 51 is clamped
        // there instead of wrapping to a negative value.
        return static_cast<int>(std::clamp<std::int64_t>((u + v) / 2 + d, INT32_MIN, INT32_MAX));
    };
    return QPoint(mid(a.x(), b.x(), dx), mid(a.y(), b.y(), dy));
}

/// The points a search is asked about on a view: on pins, at 49, 50 and 51 pixels from them,
/// halfway between two pins, anywhere on the surface and far off it.
std::vector<QPoint> probePoints(const Board& b, const TPcb& pcb, std::mt19937& rng) {
    std::vector<QPoint> points;
    // Picks a random pin and maps its board place to a surface pixel through the view; the board
    // needs at least one pin.
    const auto pinPixel = [&] {
        const std::size_t k = rng() % b.PinStore.size();
        return PixelMap(pcb)(b.PinStore[k].X, b.PinStore[k].Y);
    };
    for (int k = 0; k < 8; ++k) {
        const QPoint p = pinPixel();
        points.push_back(p);
        // dx is at most d and the rest goes to y, with random signs, so each probe lies exactly d
        // pixels from the pin by city-block distance, just inside, on and just past the radius of
        // 50.
        for (const int d : {49, 50, 51}) {
            const int dx = static_cast<int>(rng() % static_cast<unsigned>(d + 1));
            const int sx = rng() % 2 ? 1 : -1;
            const int sy = rng() % 2 ? 1 : -1;
            points.push_back(between(p, p, sx * dx, sy * (d - dx)));
        }
        const QPoint q = pinPixel();
        points.push_back(between(p, q));
        // Takes one pin's x and another pin's y, giving probes in line with pins.
        points.push_back(QPoint(p.x(), q.y()));
    }
    // Eight points anywhere on the surface, edges included.
    for (int k = 0; k < 8; ++k)
        points.push_back(QPoint(static_cast<int>(rng() % static_cast<unsigned>(pcb.Width + 1)),
                                static_cast<int>(rng() % static_cast<unsigned>(pcb.Height + 1))));
    // Points far off the surface, up to the int limits, so both searches face huge distances.
    for (const QPoint far :
         {QPoint(-100000, -100000), QPoint(5000000, 20), QPoint(-20, 3000000),
          QPoint(std::numeric_limits<int>::max(), 0), QPoint(0, std::numeric_limits<int>::min())})
        points.push_back(far);
    return points;
}

/// Every view of the board: all rotations, layers top, inner and bottom, mirrored or not,
/// zooms 100 to 600 and several window sizes. Returns the number of searches compared.
int compareEverywhere(const Board& b, std::uint32_t seed) {
    const HoverIndex index(b);
    // The index must report itself built for this board before its answers mean anything.
    EXPECT_TRUE(index.builtFor(b));
    std::mt19937 rng(seed);
    int compared = 0;
    // 4 rotations × 3 layers × 2 mirrorings × 3 zooms × 3 windows give 216 views; each takes 8 × 6
    // + 8 + 5 = 61 probes, so a board yields up to 13176 comparisons.
    for (const int rotation : {0, 90, 180, 270})
        for (const int layer : {1, (b.LayerCount + 1) / 2, b.LayerCount})
            for (const bool noFlip : {false, true})
                for (const int zoom : {100, 250, 600})
                    for (const QSize box : {QSize(1000, 700), QSize(333, 517), QSize(64, 48)}) {
                        const TPcb pcb = fittedView(b, layer, rotation, zoom, box, noFlip);
                        for (const QPoint p : probePoints(b, pcb, rng)) {
                            const HoverResult walk = nearestPinWalk(b, pcb, p.x(), p.y());
                            const HoverResult fast = index.nearest(b, pcb, p.x(), p.y());
                            ++compared;
                            // Stops at the first disagreement, so one fault gives a single message
                            // naming the view and the probe.
                            if (fast != walk) {
                                ADD_FAILURE()
                                    << "rotation " << rotation << " layer " << layer << " noflip "
                                    << noFlip << " zoom " << zoom << " box " << box.width() << "x"
                                    << box.height() << " at " << p.x() << "," << p.y() << ": index "
                                    << fast.Pin << "/" << fast.Distance << ", walk " << walk.Pin
                                    << "/" << walk.Distance;
                                // Returns the count so far, so the caller's count check fails too.
                                return compared;
                            }
                        }
                    }
    return compared;
}

struct Differential {
    const char* name;
    Spec spec;
};

// gtest shows a parameter through PrintTo, so test names and messages give the board's name.
void PrintTo(const Differential& d, std::ostream* os) {
    *os << d.name;
}

class HoverIndexAgainstWalk : public ::testing::TestWithParam<Differential> {};

TEST_P(HoverIndexAgainstWalk, AnswersAsTheWalkDoes) {
    const Board b = randomBoard(GetParam().spec);
    EXPECT_GT(compareEverywhere(b, GetParam().spec.seed), 10000);
}

// Each Spec is written by position: seed, layers, nets, pins, extent, then scrambled,
// oddCoordinates and unreachable when given. The lambda names each instance after its board.
INSTANTIATE_TEST_SUITE_P(
    Boards, HoverIndexAgainstWalk,
    ::testing::Values(Differential{"Mixed", {1, 4, 30, 600, 1000}},
                      Differential{"OneLayerOneNet", {2, 1, 1, 300, 1000}},
                      Differential{"ManyNetsFewPins", {3, 6, 200, 60, 50}},
                      Differential{"DenseAndTiny", {4, 2, 5, 2000, 20}},
                      Differential{"HugeCoordinates", {5, 3, 40, 500, 3.0e7f}},
                      Differential{"ScrambledLists", {6, 4, 20, 700, 1000, true}},
                      Differential{"NotFiniteCoordinates", {7, 4, 30, 600, 1000, false, true}},
                      Differential{"ScrambledAndNotFinite", {8, 5, 10, 400, 500, true, true}},
                      Differential{"NetWithoutList", {9, 3, 4, 300, 500, false, false, 1}},
                      Differential{"ListSkippingAPin", {10, 3, 4, 300, 500, false, false, 2}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HoverIndex, AnswersAsTheWalkOnALoadedGeneratedBoard) {
    // The generator writes a board into a temporary folder, and the regular loader reads it, so
    // the index is checked on a board built by loading.
    QTemporaryDir dir;
    gen::Options o;
    o.seed = 5;
    o.layers = 6;
    o.parts = 150;
    o.pins = 900;
    const QString path = QString::fromStdString(gen::writeFolder(o, dir.path().toStdString()));
    Board b;
    ScriptedInteraction ui;
    LoadContext context;
    ASSERT_EQ(GlobFileOpen(b, path, ui, context, {}).outcome, LoadOutcome::Loaded);
    const HoverIndex index(b);
    // One index entry per pin in the store.
    EXPECT_EQ(index.size(), b.PinStore.size());
    EXPECT_GT(compareEverywhere(b, 11), 10000);
}

TEST(HoverIndex, AnOutdatedIndexIsNotTrusted) {
    Board b = squareBoard();
    const Index net = b.addNet("N");
    addPinAt(b, net, "A-1", 10, 10);
    const HoverIndex index(b);
    const Index added = addPinAt(b, net, "B-1", 50, 50);
    // Adding a pin after the index was built makes builtFor false, yet nearest is still expected
    // to find the added pin.
    EXPECT_FALSE(index.builtFor(b));
    EXPECT_EQ(index.nearest(b, fittedView(b, 1), 50, 50).Pin, added);
    // A default-made index is built for no board.
    EXPECT_FALSE(HoverIndex().builtFor(b));
}

} // namespace
