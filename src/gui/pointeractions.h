#pragma once

/// @brief What a press on a board window's surface does: in zoom-in mode it zooms in one step
/// with the pressed point in the middle of the view; otherwise it selects the pins and vias under
/// the pointer and marks them, and when nothing is hit it starts a measuring rectangle, whose
/// end corner a drag with the left button then moves.

#include <Qt>

namespace parvix {

class BoardHost;
class TMDIChild;

class PointerActions {
public:
    PointerActions(TMDIChild& window, BoardHost& host);

    /// The press handler; only the held buttons and keys are examined. The right button alone
    /// does nothing here (it opens the context menu).
    void Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

    /// Moves the measuring rectangle's end corner to (x, y) and shows its diagonal in status
    /// panel 0.
    void measureTo(int x, int y);
    /// Draws the window's measuring rectangle with the rubber-band pen, which combines by
    /// not-XOR: a second drawing takes it off the picture again.
    void drawMeasureRect();

private:
    void zoomInAt(int x, int y);
    /// Selects and marks what lies under (x, y); false when nothing does.
    bool pick(int x, int y);
    void startMeasuring(int x, int y);

    TMDIChild& mWindow;
    BoardHost& mHost;
};

} // namespace parvix
