#include "arcsweep.h"

#include <cmath>
#include <numbers>

namespace parvix {

double rayAngle(const QRectF& box, QPoint p) {
    const QPointF c = box.center();
    return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / std::numbers::pi;
}

double arcSweep(const QRectF& box, QPoint from, QPoint to) {
    double sweep = rayAngle(box, to) - rayAngle(box, from);
    while (sweep <= 0.0)
        sweep += 360.0; // equal rays give the full ellipse
    return sweep;
}

bool sweepsUnder359(const QRectF& box, QPoint from, QPoint to) {
    // The sweep is 359 or more only where `to` lies at most a degree clockwise of `from`, or on
    // the same ray. The cross and dot products of the rays tell where `to` lies; near either
    // edge of that degree (within a millionth of a degree, or of the same ray) the tangents
    // decide, with their own rounding.
    if (from == to)
        return false; // the full ellipse
    const QPointF c = box.center();
    double ux = from.x() - c.x();
    double uy = c.y() - from.y();
    double vx = to.x() - c.x();
    double vy = c.y() - to.y();
    // The ray through the centre itself has the angle 0 (the tangent of 0 over 0).
    if (ux == 0.0 && uy == 0.0)
        ux = 1.0;
    if (vx == 0.0 && vy == 0.0)
        vx = 1.0;
    const double uu = ux * ux + uy * uy;
    const double vv = vx * vx + vy * vy;
    const double cross = ux * vy - uy * vx; // > 0: `to` counter-clockwise of `from`
    const double dot = ux * vx + uy * vy;
    const double tiny = 1e-9 * std::sqrt(uu * vv); // the sine of 6e-8 degrees
    if (dot < 0.0 || cross > tiny)
        return true; // more than a quarter turn apart, or `to` counter-clockwise
    if (cross < -tiny) {
        // A quarter turn clockwise, or within a degree of that one, or clearly more.
        if (dot == 0.0)
            return true;
        constexpr double kTanBelowOne = 0.017455047469607413; // tan 0.999999 degrees
        constexpr double kTanAboveOne = 0.017455082386827768; // tan 1.000001 degrees
        if (-cross > kTanAboveOne * dot)
            return true;
        if (-cross < kTanBelowOne * dot)
            return false;
    }
    // One ray along an axis, both points on it: the tangents are exactly alike.
    if (cross == 0.0 && ((uy == 0.0 && vy == 0.0) || (ux == 0.0 && vx == 0.0)))
        return false;
    return arcSweep(box, from, to) < 359.0;
}

} // namespace parvix
