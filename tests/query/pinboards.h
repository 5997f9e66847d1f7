#pragma once

// Pins on small boards and the views to look at them, for the pointer's searches.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"
#include "render/renderfixture.h"

#include <QPoint>
#include <QSize>

#include <string>
#include <utility>

namespace parvix::test {

/// Adds a pin of net `net` on layers first..last; returns its PinStore position.
inline Index addPinAt(Board& b, Index net, const std::string& name, float x, float y, int first = 1,
                      int last = 1, Index part = kNone) {
    return b.addPin(pinAt(net, x, y, first, last, name, part));
}

/// A part with these texts.
inline TComPoint partWith(std::string number, std::string name, std::string value) {
    TComPoint c;
    c.PartNumber = std::move(number);
    c.PartName = std::move(name);
    c.Value = std::move(value);
    return c;
}

/// A board window's view of `layer` as it is drawn in a scroll box of `box` pixels.
inline TPcb fittedView(const Board& b, int layer, int rotation = 0, int zoomPercent = 100,
                       QSize box = QSize(100, 100), bool noFlip = false) {
    TPcb pcb;
    pcb.Layer = layer;
    pcb.Rotation = rotation;
    pcb.Zoom = static_cast<float>(zoomPercent) / 100.0f;
    pcb.NoFlip = noFlip ? 1 : 0;
    fitView(pcb, b, box);
    return pcb;
}

/// Where a pin is drawn on a view.
inline QPoint pixelOf(const TPcb& pcb, const Board& b, Index pin) {
    const TPinPoint& p = b.PinStore[static_cast<std::size_t>(pin)];
    return PixelMap(pcb)(p.X, p.Y);
}

} // namespace parvix::test
