// libFuzzer target: the hover index against the reference walk. The input makes a board (copper
// layers, nets, pins with their places and layer spans, lists in any order, even lists that
// leave pins out), views of it (fitted to a window, or with any scale, origin and height) and
// points to search from. Index and walk must give the same pin and distance every time.

#include "core/model/board.h"
#include "core/query/hover.h"
#include "core/query/pick.h"
#include "core/render/viewgeometry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace parvix;

/// A coordinate: mostly on a coarse grid, where equal distances are common; sometimes any float
/// at all, infinities and NaN included.
float coordinate(FuzzedDataProvider& in, float grid) {
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        return in.ConsumeFloatingPoint<float>();
    return grid * static_cast<float>(in.ConsumeIntegralInRange(-20, 120));
}

Board boardOf(FuzzedDataProvider& in) {
    Board b;
    b.LayerCount = in.ConsumeIntegralInRange(1, 6);
    const int nets = in.ConsumeIntegralInRange(1, 6);
    for (int n = 0; n < nets; ++n)
        b.addNet("N" + std::to_string(n));
    const float grid = in.PickValueInArray({0.25f, 1.0f, 7.5f, 1000.0f});
    b.BoardMin = {coordinate(in, grid), coordinate(in, grid)};
    b.BoardMax = {coordinate(in, grid), coordinate(in, grid)};
    b.BoardOutline = {{b.BoardMin.x, b.BoardMin.y}, {b.BoardMax.x, b.BoardMax.y}};
    const int pins = in.ConsumeIntegralInRange(0, 80);
    for (int k = 0; k < pins; ++k) {
        TPinPoint p;
        p.Net = in.ConsumeIntegralInRange(0, nets - 1);
        p.X = coordinate(in, grid);
        p.Y = coordinate(in, grid);
        p.FirstLayer = in.ConsumeIntegralInRange(0, b.LayerCount + 1);
        p.LastLayer = in.ConsumeIntegralInRange(0, b.LayerCount + 1);
        b.addPin(p);
    }
    // Lists in another order, or leaving pins out.
    if (in.ConsumeBool())
        for (TNetPoint& net : b.NetList) {
            std::vector<Index> order;
            for (auto it = b.pinsOf(net).begin(); it != b.pinsOf(net).end(); ++it)
                if (in.ConsumeIntegralInRange(0, 9) != 0)
                    order.push_back(it.index());
            if (!order.empty())
                std::rotate(order.begin(),
                            order.begin() + in.ConsumeIntegralInRange<std::ptrdiff_t>(
                                                0, static_cast<std::ptrdiff_t>(order.size()) - 1),
                            order.end());
            net.Pins = kNone;
            for (const Index pin : order) {
                b.PinStore[static_cast<std::size_t>(pin)].Next = net.Pins;
                net.Pins = pin;
            }
        }
    return b;
}

TPcb viewOf(FuzzedDataProvider& in, const Board& b) {
    TPcb pcb;
    pcb.Layer = in.ConsumeIntegralInRange(0, b.LayerCount + 1);
    pcb.Rotation = in.PickValueInArray({0, 90, 180, 270, 45});
    pcb.NoFlip = in.ConsumeBool() ? 1 : 0;
    pcb.Zoom = static_cast<float>(in.ConsumeIntegralInRange(2, 12)) / 2.0f;
    fitView(pcb, b, QSize(in.ConsumeIntegralInRange(1, 2000), in.ConsumeIntegralInRange(1, 2000)));
    if (in.ConsumeBool()) {
        // Any constants at all: the index must still agree, or leave the answer to the walk.
        pcb.Scale = in.ConsumeFloatingPoint<float>();
        pcb.ViewMin = {in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>()};
        pcb.RotationOrigin = {in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>()};
        pcb.Height = in.ConsumeIntegral<std::int32_t>();
    }
    return pcb;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Board board = boardOf(in);
    const HoverIndex index(board);
    for (int v = in.ConsumeIntegralInRange(1, 4); v > 0 && in.remaining_bytes() > 0; --v) {
        const TPcb pcb = viewOf(in, board);
        const PixelMap map(pcb);
        for (int k = in.ConsumeIntegralInRange(1, 16); k > 0 && in.remaining_bytes() > 0; --k) {
            int x, y;
            if (!board.PinStore.empty() && in.ConsumeBool()) {
                // Near a pin: at, or just inside or outside, the pick radius.
                const TPinPoint& p = board.PinStore[in.ConsumeIntegralInRange<std::size_t>(
                    0, board.PinStore.size() - 1)];
                const QPoint at = map(p.X, p.Y);
                const int d = in.PickValueInArray({0, 1, 3, 4, 49, 50, 51});
                const int dx = in.ConsumeIntegralInRange(0, d);
                x = static_cast<int>(std::clamp<std::int64_t>(
                    std::int64_t{at.x()} + (in.ConsumeBool() ? dx : -dx), INT32_MIN, INT32_MAX));
                y = static_cast<int>(std::clamp<std::int64_t>(
                    std::int64_t{at.y()} + (in.ConsumeBool() ? d - dx : dx - d), INT32_MIN,
                    INT32_MAX));
            } else {
                x = in.ConsumeIntegral<int>();
                y = in.ConsumeIntegral<int>();
            }
            if (index.nearest(board, pcb, x, y) != nearestPinWalk(board, pcb, x, y))
                std::abort();
            // The pick has no second implementation; it must only not fail.
            (void)pickAt(board, pcb, x, y, PickOptions{true, true});
        }
    }
    return 0;
}
