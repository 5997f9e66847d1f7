// The pick of a press: pins within 3 pixels, vias within 1, in walk order.

#include "core/query/pick.h"
#include "query/pinboards.h"
#include "render/renderfixture.h"

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Checks how pickAt turns a pressed pixel on a fitted view into an ordered list of pin and via
// hits. Each hit is compared against the helpers' expected hits, whose flag is false for a pin and
// true for a via. The tests cover how far a press reaches, the two option flags that switch pins
// and vias on, the view's layer, and the order of hits. lastPin, lastVia and lastNet read the last
// hit of their kind.
PickHit pinHit(Index i) {
    return {false, i};
}
PickHit viaHit(Index i) {
    return {true, i};
}

TEST(Pick, APinWithinThreePixelsOnBothAxes) {
    Board b = squareBoard();
    const Index pin = addPinAt(b, b.addNet("N"), "U1-1", 50, 50);
    const TPcb pcb = fittedView(b, 1);
    // The reach is a box, not a circle: (3,3) lies about 4.24 pixels away and still hits, while
    // (3,4) misses on y alone.
    const struct {
        QPoint offset;
        bool hit;
    } cases[] = {{{0, 0}, true},  {{3, 3}, true},   {{-3, -3}, true},
                 {{4, 0}, false}, {{0, -4}, false}, {{3, 4}, false}};
    for (const auto& c : cases) {
        const QPoint at = pixelOf(pcb, b, pin) + c.offset;
        // Default options still pick pins, so only the pin reach is tested here.
        const PickResult r = pickAt(b, pcb, at.x(), at.y(), {});
        EXPECT_EQ(r.lastPin(), c.hit ? pin : kNone) << c.offset.x() << "," << c.offset.y();
    }
}

TEST(Pick, AViaWithinOnePixelOnlyAndOnlyWithViasOn) {
    Board b = squareBoard(4);
    b.PadStackList.add("V", padStack(1, 2, {}));
    const Index net = b.addNet("N");
    const Index via = b.addVia(viaAt(net, 50, 50, 0));
    const TPcb pcb = fittedView(b, 1);
    EXPECT_EQ(pickAt(b, pcb, 51, 49, {true, true}).lastVia(), via);
    EXPECT_TRUE(pickAt(b, pcb, 52, 50, {true, true}).empty());
    EXPECT_TRUE(pickAt(b, pcb, 50, 50, {true, false}).empty()) << "Vias box clear";
    EXPECT_TRUE(pickAt(b, fittedView(b, 3), 50, 50, {true, true}).empty()) << "not on layer 3";
    // A via whose pad stack the board lacks lies on no layer.
    b.addVia(viaAt(net, 20, 20, 7));
    // With y running down in the 100-pixel view, board (20,20) is drawn at pixel (20,80).
    EXPECT_TRUE(pickAt(b, pcb, 20, 80, {true, true}).empty());
}

TEST(Pick, EveryPinInReachIsSelectedInTurnAndTheLastStays) {
    Board b = squareBoard();
    const Index a = b.addNet("A");
    const Index c = b.addNet("C");
    const Index p1 = addPinAt(b, c, "C-1", 51, 50);
    const Index p2 = addPinAt(b, a, "A-1", 49, 50);
    const Index p3 = addPinAt(b, a, "A-2", 50, 52);
    const PickResult r = pickAt(b, fittedView(b, 1), 50, 50, {});
    // Nets are walked in the order they were added, and each net's pins newest first. That gives
    // A's p3 and p2, then C's p1, so the last hit is C's pin.
    EXPECT_EQ(r.Hits, (std::vector<PickHit>{pinHit(p3), pinHit(p2), pinHit(p1)}));
    EXPECT_EQ(r.lastPin(), p1);
    EXPECT_EQ(r.lastNet(b), c);
    EXPECT_TRUE(pickAt(b, fittedView(b, 1), 50, 50, {false, false}).empty()) << "Pins box clear";
}

TEST(Pick, APinHitEndsTheViaTriesOfItsNetAndOfTheNetsAfterIt) {
    Board b = squareBoard();
    b.PadStackList.add("V", padStack(1, 4, {}));
    const Index first = b.addNet("FIRST");
    const Index second = b.addNet("SECOND");
    const Index third = b.addNet("THIRD");
    const Index earlyVia = b.addVia(viaAt(first, 50, 50));
    const Index pin = addPinAt(b, second, "S-1", 52, 50);
    b.addVia(viaAt(second, 50, 50));
    b.addVia(viaAt(third, 50, 50));
    const PickResult r = pickAt(b, fittedView(b, 1), 50, 50, {true, true});
    // The first net's via is hit before the second net's pin (two pixels away) is found. The vias
    // of SECOND and THIRD are then never tried.
    EXPECT_EQ(r.Hits, (std::vector<PickHit>{viaHit(earlyVia), pinHit(pin)}));
    EXPECT_EQ(r.lastVia(), earlyVia);
    EXPECT_EQ(r.lastNet(b), second);
    // Without pins the vias of every net are tried.
    const PickResult vias = pickAt(b, fittedView(b, 1), 50, 50, {false, true});
    // With pins off, nothing stops the walk, so all three nets' vias hit and the last net is
    // THIRD.
    EXPECT_EQ(vias.Hits.size(), 3u);
    EXPECT_EQ(vias.lastNet(b), third);
}

} // namespace
