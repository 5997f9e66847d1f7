#pragma once

/// @brief What is drawn above a board window's picture, never into it: a print, a copy or a
/// full redraw of the picture holds none of it. Today the marks of the notes on pins and parts.

#include <QColor>
#include <QRect>

class QPainter;

namespace parvix {

class TMDIChild;
enum class NoteState;

/// The colour of a note's mark: blue while nothing is measured, green good, red bad.
QColor noteMarkColour(NoteState state);

/// Paints the overlays of `window` that fall into `area` (surface pixels) with `painter`, which
/// paints the window's surface. Paints nothing while there are no notes.
void paintOverlays(QPainter& painter, TMDIChild& window, QRect area);

} // namespace parvix
