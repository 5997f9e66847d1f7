#pragma once

/// @brief One layer of the board drawn into an image, as a board window would show it: the
/// picture that the clipboard, the command line and the tests take.

#include "boardpainter.h"
#include "viewgeometry.h"

#include <QImage>
#include <QSize>

namespace parvix {

/// Fits `pcb` to a board window whose scroll box is `windowSize` pixels (SetViewBounds, FitScale,
/// surface size; pcb.Layer, Rotation, Zoom, NoFlip, BlackWhite and ShowDesig as the window has
/// them) and draws the full redraw into a new RGB image of the surface size. Returns a null image
/// when the surface is empty or too large to allocate; `pcb` keeps the fitted view either way.
QImage renderLayerImage(const Board& board, TPcb& pcb, QSize windowSize,
                        const DrawOptions& options);

} // namespace parvix
