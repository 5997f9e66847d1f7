/*
 * Maps board points to surface pixels for one view. SetViewBounds turns the board's corners into
 * ViewMin and ViewMax, FitScale turns those and the box into the scales, and SurfaceSize gives the
 * bitmap size. PixelMap then copies the view's values once and rotates, shifts, scales and rounds
 * each point. fitView runs the setup steps in the order they depend on.
 */
#include "viewgeometry.h"

#include "core/model/rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace parvix {

namespace {

PointF pointOf(double x, double y) noexcept {
    return PointF{static_cast<float>(x), static_cast<float>(y)};
}

/// A fit scale as stored (a float), or nothing when it would not be a finite positive number:
/// the view has no extent along that axis (or an absurdly small one).
bool fitAlong(double span, double extent, float& out) noexcept {
    // The negated test also turns away a NaN extent. A tiny extent can still overflow the float
    // quotient to infinity, which the second test catches.
    if (!(extent > 0.0) || !std::isfinite(extent))
        return false;
    const auto s = static_cast<float>(span / extent);
    if (!std::isfinite(s))
        return false;
    out = s;
    return true;
}

} // namespace

Rotation::Rotation(double angle) noexcept : mAngle(angle) {
    // For exact quarter turns, mCos and mSin keep their defaults unused, because operator() swaps
    // and negates coordinates instead, with no rounding from cos and sin.
    if (angle == 0.0 || angle == 90.0 || angle == 180.0 || angle == 270.0)
        return;
    const double r = angle * 2.0 * std::numbers::pi / 360.0;
    mCos = std::cos(r);
    mSin = std::sin(r);
}

PointF Rotation::operator()(PointF origin, PointF p) const noexcept {
    const double ox = origin.x;
    const double oy = origin.y;
    const double x = p.x;
    const double y = p.y;
    if (mAngle == 0.0)
        return pointOf(ox + x, oy + y);
    if (mAngle == 90.0)
        return pointOf(ox - y, oy + x);
    if (mAngle == 180.0)
        return pointOf(ox - x, oy - y);
    if (mAngle == 270.0)
        return pointOf(ox + y, oy - x);
    return pointOf(ox + x * mCos - y * mSin, oy + x * mSin + y * mCos);
}

PointF RotatePoint(double angle, PointF origin, PointF p) noexcept {
    return Rotation(angle)(origin, p);
}

std::int32_t OptimalRotation(const Board& board) noexcept {
    const double w = static_cast<double>(board.BoardMax.x) - board.BoardMin.x;
    const double h = static_cast<double>(board.BoardMax.y) - board.BoardMin.y;
    // A square area, with equal width and height, keeps rotation 0.
    return h > w ? 90 : 0;
}

void SetViewBounds(TPcb& pcb, const Board& board) noexcept {
    // An empty outline rotates about (0, 0). RotationOrigin must be stored before the PixelMap
    // below copies it.
    pcb.RotationOrigin = board.BoardOutline.empty()
                             ? PointF{}
                             : PointF{board.BoardOutline.front().X, board.BoardOutline.front().Y};
    pcb.LayerCount = board.LayerCount;
    // Only this map's transform is used here, and it reads just Rotation and RotationOrigin, so
    // the stale ViewMin and Scale do not matter.
    const PixelMap map(pcb);
    const PointF a = map.transform(board.BoardMin);
    const PointF b = map.transform(board.BoardMax);
    // Min and max are taken per axis because a turn can make BoardMin's image the larger corner;
    // at 180 degrees both axes swap.
    pcb.ViewMin = PointF{std::min(a.x, b.x), std::min(a.y, b.y)};
    pcb.ViewMax = PointF{std::max(a.x, b.x), std::max(a.y, b.y)};
}

float FitScale(TPcb& pcb, QSize box) noexcept {
    const double dx = static_cast<double>(pcb.ViewMax.x) - pcb.ViewMin.x;
    const double dy = static_cast<double>(pcb.ViewMax.y) - pcb.ViewMin.y;
    const double zoom = pcb.Printing == 1 ? 1.0 : static_cast<double>(pcb.Zoom);
    const double w = box.width() * zoom;
    const double h = box.height() * zoom;

    float sx = 0.0f;
    float sy = 0.0f;
    const bool hasX = fitAlong(w, dx, sx);
    const bool hasY = fitAlong(h, dy, sy);
    // Worked example: a box of 800 by 600 at zoom 1 with a view 400 by 200 units gives sx 2 and sy
    // 3, so Scale is 2. A view with no height would take sy = sx = 2.
    if (!hasX && !hasY)
        sx = sy = 1.0f;
    else if (!hasX)
        sx = sy;
    else if (!hasY)
        sy = sx;

    pcb.ScaleX = sx;
    pcb.ScaleY = sy;
    pcb.Scale = sx < sy ? sx : sy;
    return pcb.Scale;
}

QSize SurfaceSize(const TPcb& pcb, QSize box) noexcept {
    const double zoom = pcb.Zoom;
    const double scale = pcb.Scale;
    const auto along = [&](int span, float fit) -> int {
        if (!(fit > 0.0f))
            return 0;
        // Worked example: a box of 800 by 600 with Zoom 2, Scale 2, ScaleX 2 and ScaleY 3 gives
        // 1600 by 800. A fit that is not positive returns 0 rather than being divided by.
        return std::max(0, roundHalfEven(span * zoom * scale / fit));
    };
    return QSize(along(box.width(), pcb.ScaleX), along(box.height(), pcb.ScaleY));
}

QSize fitView(TPcb& pcb, const Board& board, QSize box) noexcept {
    // The order matters: FitScale reads the new ViewMin and ViewMax, SurfaceSize reads the new
    // scales, and Width and Height, set last, are the Height that PixelMap::y counts rows up from.
    SetViewBounds(pcb, board);
    FitScale(pcb, box);
    const QSize size = SurfaceSize(pcb, box);
    pcb.Width = size.width();
    pcb.Height = size.height();
    return size;
}

// --- PixelMap ---

PixelMap::PixelMap(const TPcb& pcb) noexcept
    : mRotation(pcb.Rotation), mOrigin(pcb.RotationOrigin), mMinX(pcb.ViewMin.x),
      mMinY(pcb.ViewMin.y), mScale(pcb.Scale), mHeight(pcb.Height), mMirrored(pcb.mirrored()) {}

PointF PixelMap::transform(PointF p) const noexcept {
    // At rotation 0 the point is not shifted by the origin, while other rotations add it. ViewMin
    // goes through this same transform, so the shift cancels in every pixel position.
    if (mRotation == 0)
        return p;
    return RotatePoint(mRotation, mOrigin, p);
}

std::int32_t PixelMap::x(PointF p) const noexcept {
    return roundHalfEven((static_cast<double>(transform(p).x) - mMinX) * mScale);
}

std::int32_t PixelMap::y(PointF p) const noexcept {
    const std::int32_t v = roundHalfEven((static_cast<double>(transform(p).y) - mMinY) * mScale);
    if (mMirrored)
        return v;
    // Saturated so that a far-off point stays far off instead of wrapping round.
    const std::int64_t r = static_cast<std::int64_t>(mHeight) - v;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

QPoint PixelMap::operator()(float bx, float by) const noexcept {
    // This repeats the work of x() and y() with one rotation for both coordinates, so the three
    // must be kept in step.
    const PointF t = mRotation == 0 ? PointF{bx, by} : RotatePoint(mRotation, mOrigin, {bx, by});
    const std::int32_t px = roundHalfEven((static_cast<double>(t.x) - mMinX) * mScale);
    const std::int32_t v = roundHalfEven((static_cast<double>(t.y) - mMinY) * mScale);
    if (mMirrored)
        return QPoint(px, v);
    const std::int64_t r = static_cast<std::int64_t>(mHeight) - v;
    return QPoint(px, static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX)));
}

std::int32_t BoardToPixelX(const TPcb& pcb, PointF p) noexcept {
    return PixelMap(pcb).x(p);
}

std::int32_t BoardToPixelY(const TPcb& pcb, PointF p) noexcept {
    return PixelMap(pcb).y(p);
}

} // namespace parvix
