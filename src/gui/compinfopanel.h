#pragma once

/// @brief The component information panel's three modes and the board window's context menu.
/// Attached (the start): the panel goes next to the pointer at each new pin, and only pins within
/// the pick radius are hit. Non-attached: the panel stays where it is, the user drags it, and the
/// nearest pin of the layer is reported at any distance. Off: the panel is hidden, the status bar
/// still reads out. The context menu `PopupMenu1` sets these modes, draws the net, marks the
/// hovered part in the parts list, and gives the window commands of the main window.

#include "boardhost.h"

#include <QObject>
#include <QPoint>

#include <span>

class QMenu;

namespace parvix {

class TMDIChild;

/// Attached mode.
void infoAttached(TMDIChild& window, BoardHost& host);
/// Non-attached mode: the panel stays where it is (visible or not).
void infoNonAttached(TMDIChild& window, BoardHost& host);
/// Off: the panel hidden, and the part the pointer highlighted drawn normally again in `window`.
void infoOff(TMDIChild& window, BoardHost& host);
/// The "I" key: off to attached (the panel shown), attached to non-attached, non-attached to off.
void cycleInfo(TMDIChild& window, BoardHost& host);

/// "mark in BOM + draw BOM": the hovered pin's part selected in the parts list (which opens,
/// sorted by its first column, when it was closed), added to the rows selected before; then every
/// board window redrawn with the selected rows' parts drawn selected. Nothing without a hovered
/// part, or while values are hidden (the parts list is not shown then).
void markHoveredInBom(BoardHost& host);
/// The marking of "mark in BOM + draw BOM" for several parts (CompList positions): their rows
/// selected in the parts list (opened as there when closed), added to the rows selected before
/// or, without `keepSelected`, in their place; then every board window redrawn with the selected
/// rows' parts drawn selected. Nothing while values are hidden.
void markPartsInBom(BoardHost& host, std::span<const Index> parts, bool keepSelected);
/// "umark all in BOM + redraw": no row selected, every board window redrawn.
void unmarkAllInBom(BoardHost& host);

/// @brief The context menu of one board window, and the dragging of its information panel in
/// non-attached mode (the panel follows the pointer while the left button is held on it; in
/// attached mode its list takes the press instead).
class CompInfoMenu final : public QObject, public InfoPanelHandler {
    Q_OBJECT
public:
    CompInfoMenu(TMDIChild& window, BoardHost& host);

    QMenu& PopupMenu1() override { return *mMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    void toggle(CommandBox box);

    TMDIChild& mWindow;
    BoardHost& mHost;
    QMenu* mMenu = nullptr; ///< owned by the window
    bool mDragging = false;
    /// Where the panel was grabbed: the pointer's global position less the panel's position.
    QPoint mGrab;
};

} // namespace parvix
