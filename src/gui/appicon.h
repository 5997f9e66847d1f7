#pragma once

#include <QIcon>

class QPainter;

namespace parvix {

/// The program's icon: a small board with a track between two pads, drawn at the sizes window
/// frames and task bars ask for.
QIcon appIcon();

/// Paints the icon into the square from (0, 0) to (size, size) of any painter: a pixmap, an
/// image or a vector drawing.
void paintAppIcon(QPainter& painter, int size);

} // namespace parvix
