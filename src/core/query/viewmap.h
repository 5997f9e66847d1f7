#pragma once

/// @brief A surface point of one board window's view to another's, through board coordinates:
/// what the pointer over one linked window points at in the others, and where a linked window
/// scrolls to follow another. Every rotation, flip and zoom; plain math on the views' state.
///
/// Surface pixels are those of a view's paint surface (x to the right, y down); board points are
/// in the units of the input files, y up.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"

#include <QPoint>
#include <QPointF>
#include <QSize>

namespace parvix {

/// The board point that surface point `at` of `view` shows: the inverse of the view's
/// board-to-pixel mapping, unrounded (a pixel stands for the board point at its own position).
PointF surfaceToBoard(const TPcb& view, QPointF at) noexcept;

/// Where board point `p` lies on the surface of `view`, unrounded.
QPointF boardToSurface(const TPcb& view, PointF p) noexcept;

/// One surface point of a view carried to another view.
struct ViewPoint {
    QPoint At;    ///< the point on the first view's surface
    PointF Board; ///< the board point it shows
    QPoint To;    ///< where that board point lies on the other view's surface, rounded
    bool Inside;  ///< whether To falls on the other view's surface
};

/// Surface point `at` of `from` carried through board coordinates to `to`.
ViewPoint mapViewPoint(const TPcb& from, const TPcb& to, QPoint at) noexcept;

/// The scroll position of a window showing `to` through a visible area of `toVisible` pixels
/// that puts the board point at the middle of the visible area of `from` (scrolled to
/// `fromScroll`, showing `fromVisible` pixels) at the middle of its own: the same board point at
/// the same place relative to each window. Clamped, as a scroll bar clamps, to 0 ..
/// surface - visible along each axis.
QPoint followingScroll(const TPcb& from, QPoint fromScroll, QSize fromVisible, const TPcb& to,
                       QSize toVisible) noexcept;

/// The scroll position that keeps board point `p`, now at `at` of `view`'s surface and at
/// `onScreen` pixels from the visible area's top left, at that same place on screen after a
/// change of `view` (a flip): clamped as in followingScroll.
QPoint scrollKeeping(const TPcb& view, PointF p, QPoint onScreen, QSize visible) noexcept;

} // namespace parvix
