#pragma once

// Shared bits of the reader fuzz targets: a silent interaction, and a board with a few copper
// layers, nets, pins and pad stacks for the companion readers to work on.

#include "core/load/interaction.h"
#include "core/model/board.h"

namespace parvix::fuzz {

class Silent : public Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
};

inline void seedBoard(Board& b) {
    for (const char* layer : {"TOP", "IN2", "BOTTOM"})
        b.LayerNameList.add(layer);
    b.LayerCount = 3;
    const Index gnd = b.addNet("GND");
    for (const char* name : {"U1-1", "C1-1", "R1-2"}) {
        TPinPoint p;
        p.Net = gnd;
        p.PinName = name;
        p.PadStackName = "SMD";
        b.addPin(p);
    }
    b.PadStackList.add("VIA", {});
    b.CompList.add("U1", {});
    b.CompList.add("C1", {});
}

} // namespace parvix::fuzz
