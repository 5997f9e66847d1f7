#pragma once

/// @brief The marks of the notes on pins and parts, drawn above a board window's picture, never
/// into it: a print, a copy or a full redraw of the picture holds none of them.

#include <QColor>
#include <QRect>

class QPainter;

namespace parvix {

class TMDIChild;
enum class NoteState;

/// The colour of a note's mark: blue while nothing is measured, green good, red bad.
QColor noteMarkColour(NoteState state);

/// Paints the note marks of `window` that fall into `area` (surface pixels) with `painter`, which
/// paints the window's surface. Paints nothing while there are no notes.
void paintNoteMarks(QPainter& painter, TMDIChild& window, QRect area);

} // namespace parvix
