/*
 * Converts between a view's surface pixels and board coordinates, and uses that to carry a pointer
 * from one linked window to another and to pick scroll positions. surfaceToBoard undoes the y flip
 * (skipped when mirrored), the zoom, the ViewMin offset and then the rotation about
 * RotationOrigin. boardToSurface goes the other way through PixelMap's transform. The other
 * functions chain the two and round or clamp the result.
 */
#include "viewmap.h"

#include "core/model/rounding.h"

#include <algorithm>
#include <cmath>

namespace parvix {

namespace {

// Rounds half to even, then clamps to 0 .. surface - visible; a visible area wider than the
// surface gives 0. Example: want 350.5, surface 1000, visible 400 rounds to 350, within 0..600.
int clampScroll(double want, int surface, int visible) noexcept {
    const int most = std::max(0, surface - visible);
    return std::clamp(roundHalfEven(want), 0, most);
}

} // namespace

PointF surfaceToBoard(const TPcb& view, QPointF at) noexcept {
    // A zero or negative scale is taken as 1 so the divisions below stay finite.
    const double scale = view.Scale > 0.0f ? static_cast<double>(view.Scale) : 1.0;
    // On an unmirrored view board y runs up, so surface rows count from the bottom edge.
    const double v = view.mirrored() ? at.y() : view.Height - at.y();
    const double tx = at.x() / scale + view.ViewMin.x;
    const double ty = v / scale + view.ViewMin.y;
    if (view.Rotation == 0)
        return PointF{static_cast<float>(tx), static_cast<float>(ty)};
    // T(p) = O + R·p, so p = R⁻¹·(T(p) - O); the quarter turns stay exact.
    const double dx = tx - view.RotationOrigin.x;
    const double dy = ty - view.RotationOrigin.y;
    double x = 0.0;
    double y = 0.0;
    switch (view.Rotation) {
    // Example: dx 1, dy 0 at 90 degrees gives the board offset (0, -1).
    case 90:
        x = dy;
        y = -dx;
        break;
    case 180:
        x = -dx;
        y = -dy;
        break;
    case 270:
        x = -dy;
        y = dx;
        break;
    default: {
        const double r = -view.Rotation * 2.0 * 3.14159265358979323846 / 360.0;
        x = dx * std::cos(r) - dy * std::sin(r);
        y = dx * std::sin(r) + dy * std::cos(r);
    }
    }
    return PointF{static_cast<float>(x), static_cast<float>(y)};
}

QPointF boardToSurface(const TPcb& view, PointF p) noexcept {
    const PixelMap map(view);
    const PointF t = map.transform(p);
    const double x = (static_cast<double>(t.x) - view.ViewMin.x) * view.Scale;
    const double v = (static_cast<double>(t.y) - view.ViewMin.y) * view.Scale;
    return QPointF(x, view.mirrored() ? v : view.Height - v);
}

ViewPoint mapViewPoint(const TPcb& from, const TPcb& to, QPoint at) noexcept {
    ViewPoint r;
    r.At = at;
    r.Board = surfaceToBoard(from, QPointF(at));
    const QPointF q = boardToSurface(to, r.Board);
    r.To = QPoint(roundHalfEven(q.x()), roundHalfEven(q.y()));
    // Half-open bounds: x equal to Width or y equal to Height is already off the surface.
    r.Inside = r.To.x() >= 0 && r.To.y() >= 0 && r.To.x() < to.Width && r.To.y() < to.Height;
    return r;
}

QPoint followingScroll(const TPcb& from, QPoint fromScroll, QSize fromVisible, const TPcb& to,
                       QSize toVisible) noexcept {
    // Example: scroll (100, 0) with a 400x300 visible area gives the middle (300, 150).
    const QPointF middle(fromScroll.x() + fromVisible.width() / 2.0,
                         fromScroll.y() + fromVisible.height() / 2.0);
    const QPointF there = boardToSurface(to, surfaceToBoard(from, middle));
    return QPoint(clampScroll(there.x() - toVisible.width() / 2.0, to.Width, toVisible.width()),
                  clampScroll(there.y() - toVisible.height() / 2.0, to.Height, toVisible.height()));
}

QPoint scrollKeeping(const TPcb& view, PointF p, QPoint onScreen, QSize visible) noexcept {
    const QPointF there = boardToSurface(view, p);
    return QPoint(clampScroll(there.x() - onScreen.x(), view.Width, visible.width()),
                  clampScroll(there.y() - onScreen.y(), view.Height, visible.height()));
}

} // namespace parvix
