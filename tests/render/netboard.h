#pragma once

// A small hand-made board for finding and net highlighting: the square 4-layer board of
// renderfixture.h with two parts, a net crossing from the top to the bottom layer through a via,
// and a second net. Drawn in a 100 by 100 window, board (x, y) is pixel (x, 100 - y), on the
// mirrored bottom layer pixel (x, y).
//
//   net SIG:  etch on layer 1 from (10, 20) to (60, 20), on layer 4 from (10, 40) to (60, 40);
//             a via at (70, 30) on layers 1..4 (pad 8); pins U7-1 at (20, 70) on the top layer
//             (rectangular pad 6 x 4) and J1-1 at (80, 70) on the bottom layer (round pad 6)
//   net GND:  etch on layer 1 from (10, 10) to (60, 10); pin U7-2 at (40, 70) on the top layer,
//             and pin Q1-1 at (90, 90) on layer 1 without a part
//   parts:    U7 on the top side, outline (15, 60)..(45, 80); J1 on the bottom side, outline
//             (75, 60)..(85, 80)

#include "renderfixture.h"

#include <string>

namespace parvix::test {

inline constexpr TColor kNetEtch = 0x000080;     // style 8
inline constexpr TColor kEmphasised = 0x000080;  // style 2
inline constexpr TColor kHighlighted = 0x0000FF; // style 4
inline constexpr TColor kNetGraphic = 0x00FFFF;  // style 13
inline constexpr TColor kFound = 0x808080;       // style 3

inline Board netBoard() {
    Board b = squareBoard(4);
    TComPoint top;
    top.Side = 1;
    const Index u7 = b.CompList.add("U7", top);
    TComPoint bottom;
    bottom.Side = 4;
    const Index j1 = b.CompList.add("J1", bottom);
    const auto box = [&](Index part, float x1, float y1, float x2, float y2) {
        Index& outline = b.CompList[part].Outline;
        b.addLine(outline, line(x1, y1, x2, y1, 0, 4));
        b.addLine(outline, line(x2, y1, x2, y2, 0, 4));
        b.addLine(outline, line(x2, y2, x1, y2, 0, 4));
        b.addLine(outline, line(x1, y2, x1, y1, 0, 4));
    };
    box(u7, 15, 60, 45, 80);
    box(j1, 75, 60, 85, 80);
    b.CompList.makeUnsorted();
    const Index u7At = b.CompList.find("U7");
    const Index j1At = b.CompList.find("J1");

    const Index sig = b.addNet("SIG");
    const Index gnd = b.addNet("GND");
    b.addLine(b.NetList[static_cast<std::size_t>(sig)].Lines, line(10, 20, 60, 20, 0, 0));
    b.addLine(b.NetList[static_cast<std::size_t>(sig)].Lines, line(10, 40, 60, 40, 0, 3));
    b.addLine(b.NetList[static_cast<std::size_t>(gnd)].Lines, line(10, 10, 60, 10, 0, 0));
    b.PadStackList.add("V", padStack(1, 4, {8, 8, 8, 8}));
    b.addVia(viaAt(sig, 70, 30));

    TPinPoint u71 = pinAt(sig, 20, 70, 1, 1, "U7-1", u7At);
    u71.PadShape = "RECTANGLE";
    u71.PadWidth = 6;
    u71.PadHeight = 4;
    b.addPin(u71);
    TPinPoint j11 = pinAt(sig, 80, 70, 4, 4, "J1-1", j1At);
    j11.PadShape = "CIRCLE";
    j11.PadWidth = 6;
    b.addPin(j11);
    b.addPin(pinAt(gnd, 40, 70, 1, 1, "U7-2", u7At));
    b.addPin(pinAt(gnd, 90, 90, 1, 1, "Q1-1"));
    return b;
}

} // namespace parvix::test
