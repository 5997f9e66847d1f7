#pragma once

/// @brief What "Find Pin/Part" and "Draw Net" draw on a view, over its picture and without a
/// redraw: the drawing half of query/find.h and query/nethighlight.h.

#include "boardpainter.h"
#include "core/query/find.h"
#include "core/query/nethighlight.h"

namespace parvix {

/// What the find draws on one view, given SelectedPin and FoundPart as they were before it: a
/// pin search greys the pin selected before and marks each match in style 2 where the view shows
/// its first layer, each match greying the one before; a part search greys the part found before
/// and draws each matching part in style 2, on the view of its side only.
void drawFindResult(BoardPainter& painter, const FindResult& found, Index selectedPinBefore,
                    Index foundPartBefore);

/// The highlight of NetHighlight's nets as "Draw Net" draws it on the painter's view (without
/// any redraw). Returns true when a pin named SavedPin was drawn.
bool drawNetHighlight(BoardPainter& painter, const NetHighlight& highlight);

} // namespace parvix
