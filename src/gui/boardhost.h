#pragma once

/// @brief What a board window sees of the main window: the model and the program state, the
/// command bar's drawing options and zoom and layer controls, the status panels, the other board
/// windows and the parts list. The main window implements it; tests give a board window a fake,
/// so that it runs on its own.

#include "core/model/board.h"
#include "core/query/hover.h"
#include "core/render/boardpainter.h"
#include "programstate.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QMenu;

namespace parvix {

class CullIndex;
class NotesController;
class Comparison;
class TForm4;
class TMDIChild;

/// The display toggles a board window keeps for itself (its copies of the command bar's boxes).
struct WindowToggles {
    bool ShowPins = true;
    bool ShowVias = false;
    bool ShowPads = false;
    bool ShowWires = true;
    bool ShowDesig = false;
    bool NoFlip = false;
    bool BlackWhite = false;
};

/// @brief What handles the pointer over one board window: the readout of a motion, and what a
/// press does (zoom in, pick, measure). The host makes one for every window.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons,
                               Qt::KeyboardModifiers modifiers) = 0;
    virtual void Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons,
                               Qt::KeyboardModifiers modifiers) = 0;
};

/// @brief What handles the keys of one board window. The host makes one for every window.
class KeyHandler {
public:
    virtual ~KeyHandler() = default;
    /// A character was typed; commands are chosen by the character.
    virtual void FormKeyPress(QChar key) = 0;
    /// A key went down (up), as a Qt key code; only the Ctrl key acts.
    virtual void FormKeyDown(int key) = 0;
    virtual void FormKeyUp(int key) = 0;
};

/// @brief What handles the component information panel of one board window (dragging it) and
/// the window's context menu. The host makes one for every window.
class InfoPanelHandler {
public:
    virtual ~InfoPanelHandler() = default;
    /// The context menu that the right mouse button opens over the window.
    virtual QMenu& PopupMenu1() = 0;
};

/// The command bar's check boxes that a board window's keys and context menu tick.
enum class CommandBox { Pins, Pads, Vias, Wires, Desig, BlackWhite, ShowMarked };

/// The main window's commands that a board window's keys and context menu give.
enum class HostCommand {
    TopOrBottomLayer, ///< the layer selector to 1 from any other layer, else to the last layer
    ZoomTo300,        ///< "&300%"
    MarkFirstPins,    ///< "Mark Pin 1 (all comp)"
    CopyView,         ///< "&Copy"
    MaximiseMainWindow,
    DrawNet,     ///< "Draw Net"
    TileWindows, ///< "&Tile"
    OpenWindow,  ///< a further board window, rotation 0
    CloseWindow, ///< "&Close" of "&Window"
    ViewBom,     ///< "View &BOM"
};

class BoardHost {
public:
    virtual ~BoardHost() = default;

    virtual Board& board() = 0;
    virtual ProgramState& state() = 0;

    /// What a redraw of `window` takes from the command bar and the additional-layers panel.
    virtual DrawOptions drawOptions(const TMDIChild& window) = 0;
    /// The toggles a new board window starts with: the command bar's boxes after the creation
    /// rule ("Pads" follows "Pins", "Don't flip last layer" cleared), applied without acting on
    /// the window that is active until the new one takes over.
    virtual WindowToggles newWindowToggles() = 0;

    /// Status-bar panel `panel` (0 to 6).
    virtual void setStatusText(int panel, const QString& text) = 0;

    /// The zoom selector in percent (100 to its maximum); setting it zooms the active window.
    virtual int zoomValue() const = 0;
    virtual int zoomMaximum() const = 0;
    virtual void setZoomValue(int percent) = 0;
    /// Zoom-in mode: the tool button that makes the next press on a board zoom in there.
    virtual bool zoomInMode() const = 0;
    virtual void setZoomInMode(bool down) = 0;
    /// The zoom-out command; also what runs when a window's picture cannot be made.
    virtual void ZoomOutClick() = 0;
    /// Steps the layer selector (the wheel with the left Ctrl key).
    virtual void stepLayer(int delta) = 0;
    /// Whether the left Ctrl key (not the right one) is held.
    virtual bool leftCtrlDown() const = 0;

    /// A board window became active: its settings into the command bar (a box that changes runs
    /// its handler; the layer and zoom selectors are written without acting) and its layer into
    /// status panel 1.
    virtual void windowActivated(TMDIChild& window) = 0;

    /// The Redraw command: releases "Draw Net" and redraws the active window.
    virtual void redrawActiveCommand() = 0;

    /// Every board window in the frame's order of child windows, and the active one (null when
    /// there is none).
    virtual QList<TMDIChild*> boardWindows() const = 0;
    virtual TMDIChild* activeBoardWindow() const = 0;

    /// The parts-list window.
    virtual TForm4& partsList() = 0;

    /// "Don't flip last layer" enabled again and unticked, acting on no window: the end of the
    /// unmirrored view the left Ctrl key holds.
    virtual void releaseFlipCheckBox() = 0;

    // --- what the pointer reads and writes ---

    /// Whether this program is the active application.
    virtual bool applicationActive() const = 0;
    /// Takes the keyboard focus away from the main window's controls, so that keys reach the
    /// active board window; does nothing while the parts-list window is the active window.
    virtual void takeFocusFromControls() = 0;
    /// Whether the "Pins" ("Vias") box is ticked.
    virtual bool pinsTicked() const = 0;
    virtual bool viasTicked() const = 0;
    /// Sets the text shown in the pin/part (net) drop-down.
    virtual void setPinComboText(const QString& text) = 0;
    virtual void setNetComboText(const QString& text) = 0;
    /// "Draw Net" comes up: the net highlight is no longer held (a pin or via picked).
    virtual void releaseDrawNet() = 0;
    /// The hover search's index over the loaded board's pins.
    virtual const HoverIndex& hoverIndex() = 0;
    /// The loaded board's elements by place, which board windows draw their tiles through;
    /// null while there is none (the tiles then walk the whole board).
    virtual const CullIndex* cullIndex() = 0;
    /// The pointer handling of a new board window (called as the window is made).
    virtual std::unique_ptr<PointerHandler> pointerFor(TMDIChild& window) = 0;

    // --- what the keys and the context menu give ---

    virtual bool boxTicked(CommandBox box) const = 0;
    virtual bool boxEnabled(CommandBox box) const = 0;
    /// Ticks or unticks a box; a change runs the box's handler, as a click does.
    virtual void setBoxTicked(CommandBox box, bool ticked) = 0;
    /// "Don't flip last layer" ticked (its handler acting on the active window) and disabled:
    /// the unmirrored view the left Ctrl key holds.
    virtual void holdFlipCheckBox() = 0;
    virtual void runCommand(HostCommand command) = 0;
    /// The key handling and the information panel's handling of a new board window (called as
    /// the window is made).
    virtual std::unique_ptr<KeyHandler> keysFor(TMDIChild& window) = 0;
    virtual std::unique_ptr<InfoPanelHandler> infoPanelFor(TMDIChild& window) = 0;
    /// "Link windows", for the context menu; null where there is nothing to link.
    virtual QAction* linkWindowsAction() { return nullptr; }

    // --- notes ---

    /// The notes of the loaded layout, marked above the windows' pictures, shown in the
    /// information panel and edited from the context menu; null for a host that keeps none.
    virtual NotesController* notes() { return nullptr; }

    // --- comparison ---

    /// The comparison of the loaded layout with an older revision, marked above the windows'
    /// pictures; null for a host that compares nothing.
    virtual const Comparison* comparison() const { return nullptr; }

    // --- what others follow ---

    /// A click selected the pin `pin` (a PinStore position) on a board window.
    virtual void pinPicked(Index pin) { (void)pin; }
};

} // namespace parvix
