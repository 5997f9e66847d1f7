#pragma once

/// @brief The marks of a comparison, drawn above a board window's picture, never into it: added
/// parts outlined green, removed ones as red dashed ghosts at their older place, moved ones
/// outlined blue with an arrow from the older place, other changed parts (value, part number,
/// rotation, side, name) amber, and pins that changed net (or came and went) ringed. Each window
/// shows the marks of its own copper layer; a print, a copy or a redraw of the picture holds none.

#include <QColor>
#include <QRect>

class QPainter;

namespace parvix {

class TMDIChild;
struct CompareMark;

/// The colours of the marks.
QColor compareAddedColour();
QColor compareRemovedColour();
QColor compareMovedColour();
QColor compareChangedColour();
QColor comparePinColour();

/// Paints the comparison's marks of `window` that fall into `area` (surface pixels) with
/// `painter`, which paints the window's surface. Paints nothing while nothing is compared.
void paintCompareMarks(QPainter& painter, TMDIChild& window, QRect area);

} // namespace parvix
