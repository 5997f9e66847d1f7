#pragma once

/// @brief What was drawn over a board window's picture since its last full redraw, kept as plain
/// data so that it can be drawn again on any part of the picture made later: each call of a
/// board painter's primitive with its arguments, the pen and brush it started from, the view it
/// was drawn in, and the surface pixels it can have touched.
///
/// Records of the model are named by their store positions; a record that is not in the model's
/// stores (a caller's own) is kept as a copy. Pixel rectangles are surface pixels (logical).

#include "drawstyle.h"
#include "viewgeometry.h"

#include "core/model/board.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace parvix {

/// One call of a board painter's primitive.
struct DrawOp {
    enum class Kind : std::uint8_t {
        Line,
        Arc,
        Pad,
        PinMark,
        ViaMark,
        ViaCircle,
        Frame,
        Clear,
        Component,
        Rectangle,
    };
    Kind What = Kind::Line;
    std::int8_t Style = 0;
    std::int16_t Layer = 0; ///< a via circle's copper layer
    std::uint32_t View = 0; ///< into DrawOpList::Views
    /// Store position of the record (LineStore, PinStore, ViaStore; CompList for a component),
    /// or -2 - k for the k-th copy of its kind in the list.
    Index Record = kNone;
    TColor OverrideColor = 0;
    PenBrush Before; ///< the painter's pen and brush when the call began
    QRect Bounds;    ///< pixels it can have touched; not valid: anywhere
    QPoint A;        ///< a rectangle's corners
    QPoint B;
    /// Drawn over since by a primitive that paints every one of its pixels: it need not be
    /// drawn again.
    bool Dead = false;
};

/// The view state a primitive draws with: the window's view and the options primitives read.
struct DrawOpView {
    TPcb Pcb;
    bool Lowlight = false;
    bool ValuesTicked = false;
    friend bool operator==(const DrawOpView& a, const DrawOpView& b) {
        const TPcb& p = a.Pcb;
        const TPcb& q = b.Pcb;
        return a.Lowlight == b.Lowlight && a.ValuesTicked == b.ValuesTicked &&
               p.Printing == q.Printing && p.ViewMax == q.ViewMax && p.ViewMin == q.ViewMin &&
               p.Rotation == q.Rotation && p.NoFlip == q.NoFlip && p.Layer == q.Layer &&
               p.Scale == q.Scale && p.BlackWhite == q.BlackWhite && p.ShowDesig == q.ShowDesig &&
               p.RotationOrigin == q.RotationOrigin && p.LayerCount == q.LayerCount &&
               p.Width == q.Width && p.Height == q.Height;
    }
};

/// @brief The primitives drawn since a full redraw, in order.
struct DrawOpList {
    std::vector<DrawOp> Ops;
    std::vector<DrawOpView> Views;
    std::vector<TLinePoint> Lines; ///< copies of elements not in the model's store
    std::vector<TPinPoint> Pins;
    std::vector<TViaPoint> Vias;

    void clear() {
        Ops.clear();
        Views.clear();
        Lines.clear();
        Pins.clear();
        Vias.clear();
    }
    bool empty() const noexcept { return Ops.empty(); }
    /// The view for the next operations: the last one when it is the same.
    std::uint32_t view(const DrawOpView& v) {
        if (Views.empty() || !(Views.back() == v))
            Views.push_back(v);
        return static_cast<std::uint32_t>(Views.size() - 1);
    }
};

} // namespace parvix
