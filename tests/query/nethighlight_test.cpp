#include "render/netboard.h"

#include "core/model/text.h"
#include "core/query/nethighlight.h"
#include "core/render/findnetdraw.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

/// The nets a walk over NetList comparing names finds.
std::vector<Index> walkNetsNamed(const Board& b, std::string_view name) {
    std::vector<Index> nets;
    for (std::size_t n = 0; n < b.NetList.size(); ++n)
        if (sameText(b.NetList[n].Name, name))
            nets.push_back(static_cast<Index>(n));
    return nets;
}

TEST(NetsNamed, EveryNetOfTheNameInListOrderAsTheWalkFindsThem) {
    Board b = netBoard();
    for (const char* name : {"SIG", "sig", "Gnd", "", "( Net Name )", "SIGX"})
        EXPECT_EQ(netsNamed(b, name), walkNetsNamed(b, name)) << name;
    EXPECT_EQ(netsNamed(b, "sig"), std::vector<Index>{0});
    // A model built with a name twice (the readers never do) still gives every net of it.
    b.addNet("other");
    b.addNet("Sig");
    b.addNet("sIG");
    EXPECT_EQ(netsNamed(b, "SIG"), (std::vector<Index>{0, 3, 4}));
    EXPECT_EQ(netsNamed(b, "SIG"), walkNetsNamed(b, "SIG"));
    b.NetIndex.clear();
    EXPECT_TRUE(netsNamed(b, "SIG").empty());
}

/// The view of `layer` with SIG's highlight drawn over it.
struct Highlighted {
    QImage image;
    bool savedShown = false;
};

Highlighted highlighted(const Board& b, int layer, const DrawOptions& o, NetHighlight h) {
    ensureGuiApp();
    TPcb pcb = viewOf(layer);
    Highlighted out;
    out.image = renderLayerImage(b, pcb, QSize(100, 100), o);
    QPainter painter(&out.image);
    BoardPainter board(painter, b, pcb, o);
    if (h.Nets.empty())
        h.Nets = netsNamed(b, "SIG");
    out.savedShown = drawNetHighlight(board, h);
    return out;
}

/// Every pixel of colour c lies in one of the boxes, and each box holds one at least.
void expectOnlyWithin(const QImage& im, TColor c, std::initializer_list<QRect> boxes,
                      const char* what) {
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (colorAt(im, x, y) == c) {
                bool inside = false;
                for (const QRect& box : boxes)
                    inside = inside || box.contains(x, y);
                ASSERT_TRUE(inside) << what << " at " << x << "," << y;
            }
    for (const QRect& box : boxes) {
        bool seen = false;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                seen = seen || colorAt(im, x, y) == c;
        EXPECT_TRUE(seen) << what << " in " << box.x() << "," << box.y();
    }
}

QRect around(int x, int y, int r) {
    return QRect(x - r, y - r, 2 * r + 1, 2 * r + 1);
}

TEST(NetHighlight, EtchPinsAndViasOfTheNetOnTheTopLayer) {
    const Board b = netBoard();
    const Highlighted top = highlighted(b, 1, {}, {});
    // Style 8 on the layer's etch; style 4 on the pin and the via's pad; nothing of GND.
    expectOnlyWithin(top.image, kNetEtch, {QRect(10, 80, 50, 1)}, "etch");
    EXPECT_EQ(colorAt(top.image, 30, 90), 0x00BF00u); // GND's etch as it was
    expectOnlyWithin(top.image, kHighlighted, {around(20, 30, 5), around(70, 70, 5)}, "pin, via");
    EXPECT_EQ(colorAt(top.image, 20, 30), kHighlighted);
    EXPECT_EQ(colorAt(top.image, 70, 70), kHighlighted);
    EXPECT_EQ(boundsOf(top.image, kNetGraphic), QRect());
    EXPECT_FALSE(top.savedShown);

    // The bottom layer, mirrored: its own etch, J1-1, the via; not U7-1.
    const Highlighted bottom = highlighted(b, 4, {}, {});
    expectOnlyWithin(bottom.image, kNetEtch, {QRect(10, 40, 50, 1)}, "bottom etch");
    expectOnlyWithin(bottom.image, kHighlighted, {around(80, 70, 5), around(70, 30, 5)},
                     "bottom pin, via");

    // An inner layer: only the via, whose stack spans it.
    const Highlighted inner = highlighted(b, 2, {}, {});
    EXPECT_EQ(boundsOf(inner.image, kNetEtch), QRect());
    expectOnlyWithin(inner.image, kHighlighted, {around(70, 70, 5)}, "inner via");
}

TEST(NetHighlight, LookThroughDrawsTheEtchOfTickedLayersInStyle13) {
    Board b = netBoard();
    NetHighlight h;
    h.LookThrough = true;
    // Nothing but the outline ticked: the other layer's etch stays hidden.
    EXPECT_EQ(boundsOf(highlighted(b, 1, {}, h).image, kNetGraphic), QRect());
    b.LayerList[3].Shown = 1; // ETCH-L4
    const QImage top = highlighted(b, 1, {}, h).image;
    expectOnlyWithin(top, kNetGraphic, {QRect(10, 60, 50, 1)}, "look-through");
    int dots = 0;
    for (int x = 10; x < 60; ++x)
        dots += colorAt(top, x, 60) == kNetGraphic;
    EXPECT_GT(dots, 10); // dotted
    EXPECT_LT(dots, 50);
    // Without look-through the ticked layer shows in its own colour only.
    EXPECT_EQ(boundsOf(highlighted(b, 1, {}, {}).image, kNetGraphic), QRect());
}

TEST(NetHighlight, ThePinNamedInTheDropDownIsEmphasisedWhenItsLetterCaseMatches) {
    const Board b = netBoard();
    NetHighlight h;
    h.SavedPin = "U7-1";
    const Highlighted exact = highlighted(b, 1, {}, h);
    EXPECT_TRUE(exact.savedShown);
    EXPECT_EQ(colorAt(exact.image, 20, 30), kEmphasised);
    EXPECT_EQ(colorAt(exact.image, 21, 31), kEmphasised); // hatched brush, wide pen: the mark
    h.SavedPin = "u7-1";
    const Highlighted other = highlighted(b, 1, {}, h);
    EXPECT_FALSE(other.savedShown);
    EXPECT_EQ(colorAt(other.image, 20, 30), kHighlighted);
    // Shown only where the pin is: not on the bottom layer.
    h.SavedPin = "U7-1";
    EXPECT_FALSE(highlighted(b, 4, {}, h).savedShown);
}

TEST(NetHighlight, PadsOnTheOuterLayersOnlyAndViaMarksWithTheVias) {
    Board b = netBoard();
    // A through-hole pin of SIG at (50, 50) with a round pad of 10.
    TPinPoint through = pinAt(0, 50, 50, 1, 4, "U7-3", b.CompList.find("U7"));
    through.PadShape = "CIRCLE";
    through.PadWidth = 10;
    b.addPin(through);
    DrawOptions o;
    o.ShowPads = true;
    o.ShowVias = true;
    NetHighlight h;
    h.PadsTicked = true;
    h.ViasTicked = true;
    for (const int layer : {1, 4}) {
        const QImage im = highlighted(b, layer, o, h).image;
        EXPECT_EQ(colorAt(im, 53, 53), kHighlighted) << layer; // the pad, beyond the mark
        EXPECT_EQ(colorAt(im, 70, layer == 1 ? 70 : 30), kEmphasised) << layer; // via mark
    }
    const QImage inner = highlighted(b, 2, o, h).image;
    EXPECT_EQ(colorAt(inner, 50, 50), kHighlighted); // the mark
    EXPECT_NE(colorAt(inner, 53, 53), kHighlighted); // no pad
    // The window's own toggles count as well as the boxes.
    o.ShowPads = false;
    o.ShowVias = false;
    const QImage off = highlighted(b, 1, o, h).image;
    EXPECT_NE(colorAt(off, 53, 53), kHighlighted);
    EXPECT_EQ(colorAt(off, 70, 70), kHighlighted); // the via's pad without its mark
}

TEST(NetHighlight, UntickedBoxesLeaveTheirPartOut) {
    const Board b = netBoard();
    NetHighlight noPins;
    noPins.PinsTicked = false;
    const QImage a = highlighted(b, 1, {}, noPins).image;
    EXPECT_NE(colorAt(a, 20, 30), kHighlighted);
    DrawOptions windowNoPins;
    windowNoPins.ShowPins = false;
    EXPECT_NE(colorAt(highlighted(b, 1, windowNoPins, {}).image, 20, 30), kHighlighted);
    // "Wires" unticked: no etch, and the window without wires shows no via pads.
    DrawOptions noWires;
    noWires.WiresTicked = false;
    noWires.ShowWires = false;
    const QImage c = highlighted(b, 1, noWires, {}).image;
    EXPECT_EQ(boundsOf(c, kNetEtch), QRect());
    EXPECT_NE(colorAt(c, 70, 70), kHighlighted);
    // A name of no net draws nothing.
    NetHighlight none;
    none.Nets = {kNone};
    const QImage d = highlighted(b, 1, {}, none).image;
    EXPECT_EQ(boundsOf(d, kNetEtch), QRect());
    EXPECT_EQ(boundsOf(d, kHighlighted), QRect());
}

} // namespace
