#pragma once

/// @brief The main window: a multiple-document frame that owns the board model and the program
/// state, runs start-up, the loading sequence and closing, keeps the list of board windows, and
/// holds the pieces that carry the commands — the actions and menus, the command bar, the status
/// panels, the additional-layers panel, the parts-list window and printing. Board windows see it
/// only as their BoardHost; a load's display goes through LoadDisplay.

#include "boardhost.h"
#include "commandpanel.h"
#include "guiinteraction.h"
#include "settings.h"

#include "core/load/loadsequence.h"
#include "core/render/cullindex.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>

#include <future>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QTimer;

class QMimeData;

namespace parvix {

/// The layout a drag carries: one local path that is an archive, a file with a neutral file's
/// name, or a folder holding a neutral file; empty for anything else (several files, a web
/// address, text, any other file).
QString draggedLayout(const QMimeData* mime);

class BoardFinder;
class ChangesPanel;
class CommandPanel;
class CompareCommands;
class Comparison;
class Exports;
class FindNet;
class LayerPanel;
class LinkedViews;
class MainActions;
class NotesController;
class NotesPanel;
class Printing;
class RecentLayouts;
class SchematicLink;
class SearchPanel;
class StatusPanels;
class TBomNeuSelectForm;
class TForm3;

class TMainForm : public QMainWindow, public BoardHost, private LoadDisplay {
    Q_OBJECT
public:
    /// `ui` answers the load's questions; null: real dialogs. `arguments` is the command line
    /// without the program name. `settings` is what is kept between runs; null: nothing is kept
    /// (the settings live in memory while the window does).
    explicit TMainForm(QStringList arguments = {}, std::unique_ptr<GuiInteraction> ui = {},
                       std::unique_ptr<ViewerSettings> settings = {});
    ~TMainForm() override;

    // --- BoardHost ---
    Board& board() override { return mBoard; }
    ProgramState& state() override { return mState; }
    DrawOptions drawOptions(const TMDIChild& window) override;
    WindowToggles newWindowToggles() override;
    void setStatusText(int panel, const QString& text) override;
    int zoomValue() const override { return mCommands->ZoomSpinEdit->value(); }
    int zoomMaximum() const override { return mCommands->ZoomSpinEdit->maximum(); }
    void setZoomValue(int percent) override { mCommands->ZoomSpinEdit->setValue(percent); }
    bool zoomInMode() const override { return mCommands->ZoomIn->isChecked(); }
    void setZoomInMode(bool down) override { mCommands->ZoomIn->setChecked(down); }
    void ZoomOutClick() override { mCommands->ZoomOutClick(); }
    void stepLayer(int delta) override { mCommands->stepLayer(delta); }
    bool leftCtrlDown() const override { return mLeftCtrl.down(); }
    void redrawActiveCommand() override { mCommands->redrawActive(); }
    QList<TMDIChild*> boardWindows() const override;
    TMDIChild* activeBoardWindow() const override;
    void windowActivated(TMDIChild& window) override;
    TForm4& partsList() override { return *mPartsList; }
    void releaseDrawNet() override;
    void releaseFlipCheckBox() override { mCommands->releaseFlipCheckBox(); }
    bool applicationActive() const override;
    void takeFocusFromControls() override;
    bool pinsTicked() const override { return mCommands->PinsCheckBox->isChecked(); }
    bool viasTicked() const override { return mCommands->ViasCheckBox->isChecked(); }
    void setPinComboText(const QString& text) override { mCommands->PinCombo->setEditText(text); }
    void setNetComboText(const QString& text) override { mCommands->NetCombo->setEditText(text); }
    const HoverIndex& hoverIndex() override;
    const CullIndex* cullIndex() override;
    std::unique_ptr<PointerHandler> pointerFor(TMDIChild& window) override;
    bool boxTicked(CommandBox box) const override { return mCommands->box(box)->isChecked(); }
    bool boxEnabled(CommandBox box) const override { return mCommands->box(box)->isEnabled(); }
    void setBoxTicked(CommandBox box, bool on) override { mCommands->box(box)->setChecked(on); }
    void holdFlipCheckBox() override { mCommands->holdFlipCheckBox(); }
    void runCommand(HostCommand command) override;
    std::unique_ptr<KeyHandler> keysFor(TMDIChild& window) override;
    std::unique_ptr<InfoPanelHandler> infoPanelFor(TMDIChild& window) override;
    QAction* linkWindowsAction() override;
    void pinPicked(Index pin) override;

    // --- commands ---
    void FileOpenItemClick();
    /// The loading sequence with the viewer's dialogs; opens the board windows on success.
    void GlobFileOpen(const QString& path);
    void FileCloseItemClick();
    /// A layout named by a path (a file of a layout's folder, the folder itself, or an archive)
    /// opened as "&Open" opens it after its dialog: "Close old file?" first when a board is
    /// shown.
    void openLayout(const QString& path);
    /// An entry of "Recent layouts": opened as openLayout opens it; one that is no longer there
    /// is taken off the list with a message naming it.
    void openRecent(const QString& path);
    /// "Reset window places": the kept places forgotten, the windows back where they start.
    void resetWindowPlaces();
    /// Creates a board window captioned `caption`; it becomes the active window.
    TMDIChild* CreateBoardWindow(const QString& caption);
    /// A new board window with a rotation: -1 for "Optimal".
    void Open1Click(int rotation);
    void WindowClose1Click();
    /// "Top and bottom side by side": a window of layer 1 and one of the last layer (those open,
    /// else new ones), side by side over the frame, linked.
    void topAndBottomSideBySide();
    void MarkPin1allcomp1Click();
    /// "Open *.&wir file": the wiring and graphics table of the open layout read again.
    void OpenWirFileClick();
    void UpdateMenuItems();

    // --- the pieces ---
    CommandPanel& commandPanel() { return *mCommands; }
    FindNet& findNet() { return *mFindNet; }
    SearchPanel& search() { return *mSearch; }
    MainActions& actions() { return *mActions; }
    LayerPanel& layerPanel() { return *mLayerPanel; }
    Printing& printing() { return *mPrinting; }
    Exports& exports() { return *mExports; }
    TForm3& optionsForm() { return *mOptionsForm; }
    QMdiArea* mdiArea() const { return mMdi; }
    GuiInteraction& interaction() { return *mUi; }
    RecentLayouts& recent() { return *mRecent; }
    LinkedViews& links() { return *mLinks; }
    NotesPanel& notesPanel() { return *mNotesPanel; }
    Comparison& comparisonState() { return *mComparison; }
    ChangesPanel& changesPanel() { return *mChangesPanel; }
    CompareCommands& compareCommands() { return *mCompare; }
    BoardFinder& finder() { return *mFinder; }
    SchematicLink& schematic() { return *mSchematic; }
    NotesController* notes() override { return mNotes; }
    const Comparison* comparison() const override { return mComparison; }
    ViewerSettings& settings() { return *mSettings; }

    QString statusText(int panel) const;
    /// The choice dialog as the last load left it.
    const ChoiceModel& lastChoice() const { return mLastChoice; }
    bool commandLinePending() const { return mCommandLineFlag; }
    bool viewControlsVisible() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A layout dragged from the file manager: accepted only when it is one, and opened once the
    // drop is over (so that no dialog or message comes up in the middle of it).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // --- LoadDisplay ---
    QWidget* dialogParent() override { return this; }
    TBomNeuSelectForm* choiceDialog() override { return mChoiceDialog; }
    void setMainCaption(const QString& caption) override;
    void setViewBomEnabled(bool enabled) override;
    void setNetNames(const std::vector<std::string>& names) override;
    void clearPinReferences() override;
    void loadStarting() override;
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void showLayerPanel() override;

    void connectActions();
    void FormActivate();
    void startupTick();
    /// The loading sequence on a path that may be a layout's folder (opened through its first
    /// neutral file); a folder without one is said so.
    void loadPath(const QString& path);
    /// The kept places put back (on a screen that exists), and kept on closing.
    void restorePlaces();
    void keepPlaces();
    /// Whether a drag carries a layout; when it does not, the status bar says why.
    bool acceptsDrag(const QMimeData* mime);
    void resetLists();
    void setViewControlsVisible(bool visible);
    /// The "&View" menu, after "&Edit".
    QMenu* createViewMenu();

    Board mBoard;
    ProgramState mState;
    HoverIndex mHoverIndex;
    /// Built beside the interaction after each load; the first tiles wait for it.
    std::future<std::unique_ptr<CullIndex>> mCullBuild;
    std::unique_ptr<CullIndex> mCullIndex;
    /// Starts building the board's cull index on a thread of its own.
    void startCullIndex();
    /// Forgets the cull index, after waiting for a build that still reads the board.
    void forgetCullIndex();
    LoadContext mLoadContext;
    QStringList mArguments;
    std::unique_ptr<GuiInteraction> mUi;
    std::unique_ptr<ViewerSettings> mSettings;
    RecentLayouts* mRecent = nullptr;
    QMdiArea* mMdi = nullptr;
    CommandPanel* mCommands = nullptr;
    FindNet* mFindNet = nullptr;
    SearchPanel* mSearch = nullptr;
    QAction* mCommandPanelAction = nullptr;
    MainActions* mActions = nullptr;
    LinkedViews* mLinks = nullptr;
    std::unique_ptr<StatusPanels> mStatus;
    LayerPanel* mLayerPanel = nullptr;
    std::unique_ptr<TForm4> mPartsList;
    std::unique_ptr<Printing> mPrinting;
    std::unique_ptr<Exports> mExports;
    TForm3* mOptionsForm = nullptr;
    TBomNeuSelectForm* mChoiceDialog = nullptr;
    QTimer* mStartupTimer = nullptr;
    std::unique_ptr<BoardFinder> mFinder;
    CompareCommands* mCompare = nullptr;
    SchematicLink* mSchematic = nullptr;
    NotesController* mNotes = nullptr;
    NotesPanel* mNotesPanel = nullptr;
    Comparison* mComparison = nullptr;
    ChangesPanel* mChangesPanel = nullptr;

    ChoiceModel mLastChoice;
    bool mFormsCreated = false;
    bool mCommandLineFlag = false;
    bool mFirstActivation = true;
    /// The board window whose state the command bar shows.
    QPointer<TMDIChild> mLastActivated;
    platform::LeftCtrlKey mLeftCtrl;
};

} // namespace parvix
