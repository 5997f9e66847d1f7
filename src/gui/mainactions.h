#pragma once

/// @brief Every command of the main window as a QAction, its menus and the tool panel
/// (`SpeedPanel`), and the one place that enables and disables the board commands: ShowButtons
/// (a board window was opened, or the last one closed) and UpdateMenuItems (the active window of
/// the application changed). Commands that only move the frame's windows, set the zoom selector or
/// open the help and about windows are wired here; the rest are connected by the main window.

#include "boardhost.h"

#include "core/export/boardexport.h"

#include <QObject>

#include <array>

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;

namespace parvix {

class CommandPanel;

class MainActions : public QObject {
    Q_OBJECT
public:
    MainActions(QMainWindow& window, QMdiArea& area, CommandPanel& commands);

    // "&File"
    QAction* FileOpenItem = nullptr;
    QMenu* RecentMenu = nullptr;    ///< "Recent layouts", filled by RecentLayouts
    QAction* OpenWirItem = nullptr; ///< hidden
    QAction* FileCloseItem = nullptr;
    QMenu* ExportMenu = nullptr; ///< "&Export"
    /// "Bill of materials (CSV)...", "Placement (CSV)...", "Netlist (CSV)...", "Test netlist
    /// (IPC-D-356A)...", in the order of ExportFormat.
    std::array<QAction*, 4> ExportItems{};
    QAction* CompareItem = nullptr;    ///< "Compare with..."
    QAction* CompareOffItem = nullptr; ///< "Compare off", enabled while comparing
    QAction* PrinterSetupItem = nullptr;
    QAction* PrintViewItem = nullptr;
    QAction* PrintLayerItem = nullptr;
    QAction* FileExitItem = nullptr;
    // "&Edit"
    QAction* CopyItem = nullptr;
    QAction* ShowNeutralHeaderItem = nullptr;
    QAction* ShowBomHeaderItem = nullptr;
    QAction* SearchItem = nullptr;         ///< Ctrl+F: the search box
    QAction* SearchNextItem = nullptr;     ///< F3: the next result of the search box
    QAction* SearchPreviousItem = nullptr; ///< Shift+F3: the previous one
    // "&Tools"
    QAction* CompInfoOnItem = nullptr;
    QAction* CompInfoOffItem = nullptr;
    QAction* CompInfoMovableItem = nullptr;
    QAction* ViewBOM1 = nullptr;
    QAction* MarkPin1Item = nullptr;
    QAction* SettingsItem = nullptr;    ///< hidden
    QAction* ResetPlacesItem = nullptr; ///< "Reset window places"
    // "&Zoom"
    QMenu* ZoomMenu = nullptr;
    std::array<QAction*, 5> ZoomItems{}; ///< 100 % to 300 %
    QAction* ExtendedAreaItem = nullptr;
    // "&Window"
    QAction* CascadeItem = nullptr;
    QAction* TileItem = nullptr;
    QAction* ArrangeItem = nullptr;
    QAction* MinimizeAllItem = nullptr;
    QMenu* WindowOpenMenu = nullptr;
    std::array<QAction*, 5> WindowOpenItems{}; ///< Optimal, 0°, 90°, 180°, 270°
    QAction* WindowCloseItem = nullptr;
    QAction* SideBySideItem = nullptr; ///< "Top and bottom side by side"
    QAction* LinkItem = nullptr;       ///< "Link windows", checkable
    // the menu bar's own items
    QAction* Layers1 = nullptr;
    QAction* SpeedpanelItem = nullptr;
    // "?"
    QAction* HelpItem = nullptr;
    QAction* HotkeysItem = nullptr;
    QAction* InfoItem = nullptr;

    // The tool panel, hidden at start.
    QToolBar* SpeedPanel = nullptr;
    QToolButton* OpenBtn = nullptr;
    QToolButton* CopyBtn = nullptr;

    /// The format an "&Export" item writes.
    static ExportFormat exportFormatOf(std::size_t item) { return static_cast<ExportFormat>(item); }

    /// The rotation of a "&Window" › "&Open" item: -1 for "Optimal".
    static int rotationOf(int item) { return item == 0 ? -1 : 90 * (item - 1); }

    /// Enables (on) or disables the board commands; off also disables "Wires".
    void ShowButtons(bool on);
    /// The commands that need a board window, enabled exactly when one exists.
    void UpdateMenuItems(bool anyBoardWindow);

    /// A command a board window's key or context menu gives, run as its menu item or control
    /// runs it (a disabled item does nothing). "Draw Net" is not among them.
    void run(HostCommand command);

private:
    void createActions(QMdiArea& area);
    void createMenus(QMainWindow& window);
    void createSpeedPanel(QMainWindow& window);
    /// "Help": the help page shipped with the program, in a window of its own.
    void showHelp(QMainWindow& window);
    /// "Inf&o": the about box "Info", modal.
    void showInfo(QMainWindow& window);

    CommandPanel& mCommands;
    QMainWindow& mWindow;
};

} // namespace parvix
