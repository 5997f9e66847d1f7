#pragma once

/// @brief The main window: a multiple-document frame with the menus, the tool panel, the command
/// bar and the status bar; it owns the board model, runs the loading sequence and passes every
/// command to the active board window.

#include "core/load/loadsequence.h"
#include "core/model/board.h"
#include "core/render/boardpainter.h"
#include "guiinteraction.h"
#include "programstate.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QPrinter;

namespace parvix {

class TBomNeuSelectForm;
class TForm3;
class TMDIChild;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    /// `ui` answers the load's questions; null: real dialogs. `arguments` is the command line
    /// without the program name.
    explicit TMainForm(QStringList arguments = {}, std::unique_ptr<GuiInteraction> ui = {});
    ~TMainForm() override;

    // --- the model and program-wide state ---
    Board board;
    ProgramState state;
    LoadContext loadContext;

    // --- command bar, tool panel, status bar ---
    QToolBar* SpeedPanel = nullptr;
    QFrame* CommandPanel = nullptr;
    QCheckBox* PinsCheckBox = nullptr;
    QCheckBox* PadsCheckBox = nullptr;
    QCheckBox* ViasCheckBox = nullptr;
    QCheckBox* WirCheckBox = nullptr;
    QCheckBox* DesigCheckBox = nullptr;
    QCheckBox* ValCheckbox = nullptr;
    QCheckBox* FlipCheckBox = nullptr;
    QCheckBox* BWCheckBox = nullptr;
    QSpinBox* ZoomSpinEdit = nullptr;
    QToolButton* ZoomIn = nullptr;
    QPushButton* ZoomOut = nullptr;
    QPushButton* RedrawButton = nullptr;
    QPushButton* RedrawAllButton = nullptr;
    QPushButton* Layer = nullptr; ///< the "Lay" label, clickable
    QSpinBox* LayerSpinEdit = nullptr;
    QComboBox* PinCombo = nullptr;
    QPushButton* FindButton = nullptr;
    QComboBox* NetCombo = nullptr;
    QToolButton* DrawNetButton = nullptr;
    QCheckBox* EraseOnDraw = nullptr;
    QCheckBox* ShowMarked = nullptr;
    QCheckBox* lowlight = nullptr;
    QToolButton* OpenBtn = nullptr;
    QToolButton* CopyBtn = nullptr;
    std::array<QLabel*, 7> StatusPanels{};
    QProgressBar* ProgressPanel = nullptr;
    QFrame* Layerpanel = nullptr;
    QListWidget* LayerCLBox = nullptr;
    QPushButton* AddLayButton = nullptr;
    QCheckBox* ShowDirectly = nullptr;
    bool LayerpanelActive = false;
    QTreeWidget* BomList = nullptr;
    QWidget* BomWindow = nullptr;

    // --- menu commands ---
    QAction* FileOpenItem = nullptr;
    QAction* OpenWirItem = nullptr;
    QAction* FileCloseItem = nullptr;
    QAction* PrinterSetupItem = nullptr;
    QAction* PrintViewItem = nullptr;
    QAction* PrintLayerItem = nullptr;
    QAction* FileExitItem = nullptr;
    QAction* CopyItem = nullptr;
    QAction* ShowNeutralHeaderItem = nullptr;
    QAction* ShowBomHeaderItem = nullptr;
    QAction* CompInfoOnItem = nullptr;
    QAction* CompInfoOffItem = nullptr;
    QAction* CompInfoMovableItem = nullptr;
    QAction* ViewBOM1 = nullptr;
    QAction* MarkPin1Item = nullptr;
    QAction* SettingsItem = nullptr;
    QMenu* ZoomMenu = nullptr;
    std::array<QAction*, 5> ZoomItems{};
    QAction* ExtendedAreaItem = nullptr;
    QAction* CascadeItem = nullptr;
    QAction* TileItem = nullptr;
    QAction* ArrangeItem = nullptr;
    QAction* MinimizeAllItem = nullptr;
    QMenu* WindowOpenMenu = nullptr;
    std::array<QAction*, 5> WindowOpenItems{}; ///< Optimal, 0°, 90°, 180°, 270°
    QAction* WindowCloseItem = nullptr;
    QAction* Layers1 = nullptr;
    QAction* SpeedpanelItem = nullptr;
    QAction* HelpItem = nullptr;
    QAction* HotkeysItem = nullptr;
    QAction* InfoItem = nullptr;

    // --- board windows ---
    QMdiArea* mdiArea() const { return mMdi; }
    /// The choice of neutral file and bill of materials, made once at start and shown per load.
    TBomNeuSelectForm* choiceDialog() const { return mChoiceDialog; }
    /// Every board window in the frame's order of child windows.
    QList<TMDIChild*> boardWindows() const;
    TMDIChild* activeBoardWindow() const;
    /// Creates a board window captioned `caption`; it becomes the active window.
    TMDIChild* CreateBoardWindow(const QString& caption);

    // --- commands ---
    void FileOpenItemClick();
    /// The loading sequence with the viewer's dialogs; opens the board windows on success.
    void GlobFileOpen(const QString& path);
    void FileCloseItemClick();
    /// A load begins: view controls shown, the lists of the old board emptied, "Values" and
    /// "Wires" unticked, the parts list hidden.
    void prepareForLoad();
    void ZoomOutClick();
    /// A new board window with a rotation: -1 for "Optimal".
    void openWindow(int rotation);
    void WindowClose1Click();
    void MarkPin1allcomp1Click();
    /// The window's layer drawn anew on the printer's page, fitted to the page without zoom.
    void printLayer(TMDIChild* window, QPrinter& printer);
    /// The window as it is shown, scaled to the page (without the component info panel).
    void printView(TMDIChild* window, QPrinter& printer);
    /// The printer the print commands use (landscape after "Printer &Setup..").
    QPrinter& printer();
    void ShowButtons(bool on);
    void UpdateMenuItems();
    void redrawActive();
    void redrawAll();
    /// What a redraw of `window` takes from the main window.
    DrawOptions drawOptions(const TMDIChild& window);
    /// Copies the window's state into the controls (a board window became active).
    void activated(TMDIChild* window);
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    /// Steps the layer spin box (mouse wheel with the left Ctrl key).
    void stepLayer(int delta);
    bool leftCtrlDown() const;

    GuiInteraction& interaction() { return *mUi; }
    /// The choice dialog as the last load left it.
    const ChoiceModel& lastChoice() const { return mLastChoice; }
    bool commandLinePending() const { return mCommandLineFlag; }
    bool viewControlsVisible() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createCommandPanel();
    void createStatusBar();
    void createLayerPanel();
    void createBomWindow();
    void FormActivate();
    void startupTick();
    void resetLists();
    void setViewControlsVisible(bool visible);
    void fillLayerPanel();
    void fillBomWindow(const BomResult& bom);
    void showMessage(const QString& text);
    void pinsChanged(bool on);
    void desigChanged(bool on);
    void wiresChanged(bool on);
    void flipChanged(bool on);
    void zoomValueChanged(int value);
    void layerValueChanged(int value);
    void layerLabelClicked();
    void toggleLayerPanelMenu();
    void showHelp();
    void showInfo();
    void copyToClipboard();

    QStringList mArguments;
    std::unique_ptr<GuiInteraction> mUi;
    QMdiArea* mMdi = nullptr;
    QAction* mCommandPanelAction = nullptr;
    QTimer* mStartupTimer = nullptr;
    TBomNeuSelectForm* mChoiceDialog = nullptr;

public:
    TForm3* OptionsForm = nullptr;

private:
    ChoiceModel mLastChoice;
    bool mFormsCreated = false;
    bool mCommandLineFlag = false;
    bool mFirstActivation = true;
    /// The board window whose state the command bar shows.
    QPointer<TMDIChild> mLastActivated;
    bool mLeftCtrlTracked = false;
    std::unique_ptr<QPrinter> mPrinter;
    QColor mLastLayerColor = Qt::gray;
};

} // namespace parvix
