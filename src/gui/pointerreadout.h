#pragma once

/// @brief The pointer readout of one board window. On every motion over the surface it finds the
/// pin of the window's layer nearest the pointer (through the host's hover index), marks that pin
/// in the hover style, highlights its part and writes pin, net, part number, part type, value and
/// coordinates into the status bar. When the pointer reaches a new pin, the one-shot `Timer1`
/// runs the handler once more 20 ms later at the same point, and that run places and fills the
/// information panel. A drag with the left button alone, while a measuring rectangle is shown,
/// moves the rectangle instead.

#include "boardhost.h"
#include "pointeractions.h"

#include "core/model/board.h"

#include <QPoint>
#include <QTimer>

namespace parvix {

class TMDIChild;

class PointerReadout {
public:
    PointerReadout(TMDIChild& window, BoardHost& host, PointerActions& actions);

    /// The motion handler. `fromTimer` marks the timer's re-run, which alone touches the
    /// information panel.
    void Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                       bool fromTimer = false);
    /// The re-run: the handler at HoverPoint with nothing held; then the timer stops.
    void Timer1Timer();

    /// One-shot, 20 ms, started whenever the pointer reaches a new pin.
    QTimer Timer1;
    /// The point the timer hands back to the handler.
    QPoint HoverPoint;

private:
    void showMiss();
    void showTexts(Index pin);
    /// Draws the hovered pin's part in the hover style, and the part highlighted before back in
    /// its normal style.
    void highlightPart(Index pin);
    /// Moves the hover marker to the pin: the pin marked before gets its own marker back.
    void markPin(Index pin);
    void placeInfoPanel(int x, int y);
    void fillInfoPanel(Index pin);

    TMDIChild& mWindow;
    BoardHost& mHost;
    PointerActions& mActions;
    /// The panel's own height, and whether the notes' lines made it taller.
    int mPanelHeight = 0;
    bool mPanelGrown = false;
};

/// @brief The pointer handling of a board window: motions go to the readout, presses to the
/// actions.
class BoardPointer final : public PointerHandler {
public:
    BoardPointer(TMDIChild& window, BoardHost& host)
        : Actions(window, host), Readout(window, host, Actions) {}

    void Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers) override {
        Actions.Pcb1MouseDown(x, y, buttons, modifiers);
    }
    void Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers) override {
        Readout.Pcb1MouseMove(x, y, buttons, modifiers);
    }

    PointerActions Actions;
    PointerReadout Readout;
};

} // namespace parvix
