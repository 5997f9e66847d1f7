#pragma once

/// @brief The view state of one board window's paint surface (`TPcb`) and the one mapping from
/// board points to surface pixels: rotation about the board outline's first corner, fit scale
/// with zoom, and the vertical flip that shows the bottom layer as seen from below.
///
/// Board units are those of the input files, y upwards; pixels are surface pixels, x to the right
/// and y downwards, rounded to the nearest integer with halves to the even neighbour. Plain math:
/// no widget, no painter.

#include "core/model/board.h"

#include <QPoint>
#include <QSize>

#include <cstdint>

namespace parvix {

/// @brief The view state of one board window (or of a printer page while it prints).
///
/// Invariant after `SetViewBounds`: ViewMin <= ViewMax on both axes. `Width` and `Height` are the
/// drawing target's size in pixels (the surface bitmap, or the page while `Printing`); `Height`
/// is the Ht that unmirrored rows are counted up from.
struct TPcb {
    std::uint8_t Printing = 0; ///< 1 while drawing on a printer page: the page replaces the window
    PointF ViewMax;            ///< maximum corner of the rotated display area
    PointF ViewMin;            ///< minimum corner of the rotated display area; pixel origin
    std::int32_t Rotation = 0; ///< view rotation, degrees counter-clockwise (0, 90, 180, 270)
    std::uint8_t NoFlip = 0;   ///< 1: "Don't flip last layer" ticked for this window
    std::int32_t Layer = 1;    ///< copper layer shown, 1..LayerCount
    float Scale = 1.0f;        ///< pixels per board unit
    float ScaleX = 1.0f;       ///< fit scale along x of the last fit
    float ScaleY = 1.0f;       ///< fit scale along y of the last fit
    float Zoom = 1.0f;         ///< 1.0 is 100 %
    std::uint8_t BlackWhite = 0;
    std::uint8_t ShowDesig = 0;

    /// Centre of rotation: the first point of the board outline, taken by SetViewBounds.
    PointF RotationOrigin;
    /// Bottom layer of the board (its LayerCount), taken by SetViewBounds; decides the flip.
    std::int32_t LayerCount = 2;
    /// Size of the drawing target in pixels.
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    /// True when this view shows its layer mirrored top to bottom (bottom layer, not NoFlip).
    bool mirrored() const noexcept { return Layer == LayerCount && NoFlip != 1; }
};

/// origin + R(angle)·p. 0, 90, 180 and 270 degrees are exact; other angles use the general
/// rotation (angle in degrees, counter-clockwise).
PointF RotatePoint(double angle, PointF origin, PointF p) noexcept;

/// @brief RotatePoint at one angle for many points: the general rotation's cosine and sine are
/// worked out once (a pad's centre and corners, the pads of a part), with the same results.
class Rotation {
public:
    explicit Rotation(double angle) noexcept;
    double angle() const noexcept { return mAngle; }
    /// origin + R(angle)·p, as RotatePoint(angle, origin, p).
    PointF operator()(PointF origin, PointF p) const noexcept;

private:
    double mAngle;
    double mCos = 1.0;
    double mSin = 0.0;
};

/// The "Optimal" rotation: 90 when the display area is taller than wide, else 0.
std::int32_t OptimalRotation(const Board& board) noexcept;

/// Recomputes ViewMin and ViewMax from the board's display area and pcb.Rotation; also takes the
/// rotation origin and LayerCount from the board.
void SetViewBounds(TPcb& pcb, const Board& board) noexcept;

/// Recomputes ScaleX, ScaleY and Scale for a scroll box (or, while Printing, a page) of `box`
/// pixels and returns Scale. The smaller fit wins (equal fits take ScaleY). An axis along which
/// the view has no extent does not constrain the fit (it takes the other axis's scale); a view
/// with no extent at all is shown at 1 pixel per unit.
float FitScale(TPcb& pcb, QSize box) noexcept;

/// Size of the paint surface for a scroll box of `box` pixels under the last fit:
/// round(W·Zoom·Scale/ScaleX) by round(H·Zoom·Scale/ScaleY); 0 along an axis whose fit is 0.
QSize SurfaceSize(const TPcb& pcb, QSize box) noexcept;

/// Sets a window's view up for drawing on screen: SetViewBounds, FitScale for the scroll box,
/// and Width/Height := SurfaceSize. Returns the surface size.
QSize fitView(TPcb& pcb, const Board& board, QSize box) noexcept;

/// @brief The board-to-pixel mapping of one view, with the view's constants taken once. Cheap to
/// make; make a new one whenever the view state changes.
class PixelMap {
public:
    explicit PixelMap(const TPcb& pcb) noexcept;

    /// The view transform T(p): p rotated about the rotation origin by the view rotation.
    PointF transform(PointF p) const noexcept;

    std::int32_t x(PointF p) const noexcept;
    std::int32_t y(PointF p) const noexcept;
    QPoint operator()(PointF p) const noexcept { return operator()(p.x, p.y); }
    QPoint operator()(float bx, float by) const noexcept;

    bool mirrored() const noexcept { return mMirrored; }
    double scale() const noexcept { return mScale; }

private:
    std::int32_t mRotation;
    PointF mOrigin;
    double mMinX;
    double mMinY;
    double mScale;
    std::int32_t mHeight;
    bool mMirrored;
};

/// round((T(p).x - ViewMin.x)·Scale).
std::int32_t BoardToPixelX(const TPcb& pcb, PointF p) noexcept;
/// v = round((T(p).y - ViewMin.y)·Scale); v on a mirrored view, else Height - v.
std::int32_t BoardToPixelY(const TPcb& pcb, PointF p) noexcept;

} // namespace parvix
