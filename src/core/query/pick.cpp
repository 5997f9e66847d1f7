/*
 * Hit-tests a press against pins and vias. pickAt walks every net, testing each pin against a
 * 4-pixel box and, until a pin has been hit, each via against a 2-pixel box, and records the hits
 * in walk order. The PickResult accessors then read the last pin, the last via or the last net
 * from that list.
 */
#include "pick.h"

#include <cstdlib>

namespace parvix {

namespace {

/// Whether a point's pixel lies less than `reach` pixels off (x, y) on both axes.
bool within(const PixelMap& map, PointF p, int x, int y, std::int64_t reach) noexcept {
    // Both axes use strict less-than, so with reach 4 a pixel 3 off counts and one 4 off does not;
    // widening to 64 bits keeps the difference from overflowing.
    return std::llabs(std::int64_t{map.x(p)} - x) < reach &&
           std::llabs(std::int64_t{map.y(p)} - y) < reach;
}

} // namespace

std::pair<std::int32_t, std::int32_t> viaLayers(const Board& board, const TViaPoint& via) noexcept {
    // A negative or out-of-range pad stack index gives {1, 0}, an empty span that no layer lies
    // inside.
    if (via.PadStackIndex < 0 ||
        static_cast<std::size_t>(via.PadStackIndex) >= board.PadStackList.values().size())
        return {1, 0};
    const TPadStackInfo& stack = board.PadStackList[via.PadStackIndex];
    return {stack.FirstLayer, stack.LastLayer};
}

PickResult pickAt(const Board& board, const TPcb& pcb, int x, int y, PickOptions options) {
    const PixelMap map(pcb);
    const std::int32_t layer = pcb.Layer;
    PickResult result;
    // The flag outlives each net: once any pin is hit, the vias of that net and of every later net
    // are skipped, while vias recorded earlier stay.
    bool pinHit = false;
    for (const TNetPoint& net : board.NetList) {
        if (options.Pins) {
            const auto pins = board.pinsOf(net);
            for (auto it = pins.begin(); it != pins.end(); ++it)
                if (it->FirstLayer <= layer && layer <= it->LastLayer &&
                    within(map, {it->X, it->Y}, x, y, 4)) {
                    result.Hits.push_back({false, it.index()});
                    pinHit = true;
                }
        }
        if (options.Vias && !pinHit) {
            const auto vias = board.viasOf(net);
            for (auto it = vias.begin(); it != vias.end(); ++it) {
                const auto [first, last] = viaLayers(board, *it);
                if (first <= layer && layer <= last && within(map, {it->X, it->Y}, x, y, 2))
                    result.Hits.push_back({true, it.index()});
            }
        }
    }
    return result;
}

Index PickResult::lastPin() const noexcept {
    for (auto it = Hits.rbegin(); it != Hits.rend(); ++it)
        if (!it->Via)
            return it->Item;
    return kNone;
}

Index PickResult::lastVia() const noexcept {
    for (auto it = Hits.rbegin(); it != Hits.rend(); ++it)
        if (it->Via)
            return it->Item;
    return kNone;
}

Index PickResult::lastNet(const Board& board) const noexcept {
    if (Hits.empty())
        return kNone;
    const PickHit& last = Hits.back();
    return last.Via ? board.ViaStore[static_cast<std::size_t>(last.Item)].Net
                    : board.PinStore[static_cast<std::size_t>(last.Item)].Net;
}

} // namespace parvix
