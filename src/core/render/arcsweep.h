#pragma once

/// @brief The angles of an arc as the board painter draws it: the arc runs counter-clockwise on
/// the ellipse of a pixel box, from the ray through one pixel to the ray through another, both
/// rays starting at the box's centre.

#include <QPoint>
#include <QRectF>

namespace parvix {

/// Angle of the ray from the box centre through a pixel, degrees counter-clockwise on screen.
double rayAngle(const QRectF& box, QPoint p);

/// The degrees counter-clockwise from the ray through `from` to the ray through `to`, above 0
/// and at most 360 (equal rays give the full ellipse).
double arcSweep(const QRectF& box, QPoint from, QPoint to);

/// arcSweep(box, from, to) < 359, the same answer, without the two arc tangents where the rays
/// are clearly more than a degree apart or clearly less (the painter asks this of every arc it
/// may stamp, and the tangents were a seventh of a plain redraw).
bool sweepsUnder359(const QRectF& box, QPoint from, QPoint to);

} // namespace parvix
