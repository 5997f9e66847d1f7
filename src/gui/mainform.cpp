/*
 * TMainForm is the main window. It builds the window area, the command bar and the helpers that
 * own the menus, panels, search, notes, comparison and schematic link, then serves them as the
 * BoardHost and LoadDisplay they call back into. Every way of opening a layout (command line,
 * menu, recent list, drop) ends in GlobFileOpen. That call loads into the shared mBoard, rebuilds
 * the indexes and lists, and creates the board windows. Closing the file or the last window undoes
 * this. Anything that reads mBoard in the background must be collected with forgetCullIndex before
 * the board changes or goes.
 */
#include "mainform.h"

#include "boardfinder.h"
#include "bomform.h"
#include "bomneuselectform.h"
#include "commandpanel.h"
#include "comparecommands.h"
#include "comparison.h"
#include "compinfopanel.h"
#include "exports.h"
#include "findnet.h"
#include "keycommands.h"
#include "layerpanel.h"
#include "linkedviews.h"
#include "mainactions.h"
#include "mdichild.h"
#include "notescommands.h"
#include "notespanel.h"
#include "optionsform.h"
#include "pointerreadout.h"
#include "printing.h"
#include "recent.h"
#include "schematiclink.h"
#include "schematicwindow.h"
#include "searchpanel.h"
#include "settings.h"
#include "statuspanels.h"
#include "texts.h"

#include "core/io/inputnames.h"
#include "core/model/text.h"
#include "core/render/viewgeometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>

#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <system_error>

namespace parvix {

// Returns the path only for exactly one local entry that can open as a layout, and an empty string
// otherwise. A folder counts only if neutralFileInFolder finds a file in it. A file counts if it
// is an archive path or carries a neutral name. Two dropped files, or a remote URL, give an empty
// string.
QString draggedLayout(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir())
        return neutralFileInFolder(path).isEmpty() ? QString() : path;
    if (info.isFile() && (isArchivePath(path) || isNeutralName(info.fileName())))
        return path;
    return {};
}

namespace {

/// The main window's size at start, unless a kept place says otherwise.
constexpr QSize kStartSize(1200, 850);

} // namespace

// A null ui or settings object is replaced by a default one. mFormsCreated stays false until the
// last line, so startupTick ignores any tick before construction has finished.
TMainForm::TMainForm(QStringList arguments, std::unique_ptr<GuiInteraction> ui,
                     std::unique_ptr<ViewerSettings> settings)
    : mArguments(std::move(arguments)),
      mUi(ui ? std::move(ui) : std::make_unique<GuiInteraction>()),
      mSettings(settings ? std::move(settings) : std::make_unique<ViewerSettings>()) {
    // FormCreate
    mFormsCreated = false;
    mUi->attach(this);
    setWindowTitle(texts::kMainCaption);
    setObjectName(QStringLiteral("TMainForm"));
    mMdi = new QMdiArea(this);
    mMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mMdi);

    // The bar exists before CommandPanel, which is built into it. The bar is added to the bottom
    // area only once the helpers that need the panel have been made.
    auto* bar = new QToolBar(QStringLiteral("CommandPanel"), this);
    bar->setObjectName(QStringLiteral("CommandPanelBar"));
    bar->setMovable(false);
    // The construction order follows the references each helper takes. FindNet needs the panel,
    // MainActions and SearchPanel need it and FindNet, and notes, comparison and schematic need
    // the finder and MainActions.
    mCommands = new CommandPanel(*this, bar);
    mFindNet = new FindNet(*this, *mCommands);
    mActions = new MainActions(*this, *mMdi, *mCommands);
    mLinks = new LinkedViews(this);
    mSearch = new SearchPanel(*this, *mCommands, *mFindNet, *this);
    mFinder = std::make_unique<BoardFinder>(*this, *mCommands, *mFindNet);
    // Notes and comparison add their items to this View menu, so it must exist before they are
    // constructed.
    QMenu* view = createViewMenu();
    auto* notes = new NotesCommands(*this, *mUi, *mFinder, *this, *view);
    mNotes = &notes->notes();
    mNotesPanel = &notes->panel();
    // mLoadContext is shared by reference with the comparison, which loads through the same
    // context as GlobFileOpen.
    mCompare = new CompareCommands(*this, *mUi, *mActions, *mFinder, mLoadContext, *this, *view);
    mComparison = &mCompare->comparison();
    mChangesPanel = &mCompare->panel();
    mSchematic =
        new SchematicLink(*this, *mMdi, *mFindNet, *mFinder, *mActions, *mUi, *mSettings, this);
    addToolBar(Qt::BottomToolBarArea, bar);
    // The returned action is what setViewControlsVisible and viewControlsVisible toggle and read;
    // hiding the bar itself would not be the same.
    mCommandPanelAction = bar->addWidget(mCommands);
    mStatus = std::make_unique<StatusPanels>(*statusBar());
    mLayerPanel = new LayerPanel(*this, *mActions->Layers1, mMdi);
    mRecent = new RecentLayouts(*mActions->RecentMenu, *mSettings, this);
    // Runs only after every helper exists, because it connects to signals of mLinks and mRecent
    // and to the actions of mActions.
    connectActions();
    connect(mMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The area reports its window again whenever the main window gets the focus back (after
        // a dialog, or from another program); only a change of board window is an activation.
        // The schematic window is none of the board windows: the command bar keeps showing the
        // board window last active.
        if (sub)
            if (auto* child = qobject_cast<TMDIChild*>(sub->widget());
                child && child != mLastActivated) {
                // The previous board window is deactivated before the new one activates, so the
                // command bar never holds two windows' state. mLastActivated reads null once its
                // window is gone.
                if (mLastActivated)
                    mLastActivated->FormDeactivate();
                child->FormActivate();
            }
        // Runs on every report, including a null one after the last window closes, so the enabled
        // commands always match the area.
        UpdateMenuItems();
    });

    // With an empty board, hidden controls and "no layer" in panel 1, the window starts in the
    // same state FileCloseItemClick leaves.
    mBoard.reset();
    setViewControlsVisible(false);
    setStatusText(1, texts::kNoLayer);
    // A layout's folder is opened as well as a file of it.
    mCommandLineFlag = !mArguments.isEmpty() && (QFileInfo(mArguments.first()).isFile() ||
                                                 QFileInfo(mArguments.first()).isDir());
    // Board commands stay disabled until a load or Open1Click enables them.
    mActions->ShowButtons(false);
    UpdateMenuItems();

    // The other windows of the program, in their order: the about box is made when asked for,
    // then the parts list, the options and the choice dialog.
    mPartsList = std::make_unique<TForm4>(*this);
    mOptionsForm = new TForm3(this);
    mChoiceDialog = new TBomNeuSelectForm(this);
    mPrinting = std::make_unique<Printing>(*this, *mUi);
    mExports = std::make_unique<Exports>(*this, *mUi, *this);
    // An application-wide filter, so key presses and releases in any window, dialogs included,
    // reach mLeftCtrl. The destructor removes it before the members go.
    qApp->installEventFilter(this);

    // Fires every second until startupTick finds the command-line path loadable. Without such a
    // path it keeps firing, and each tick returns at once.
    mStartupTimer = new QTimer(this);
    mStartupTimer->setInterval(1000);
    connect(mStartupTimer, &QTimer::timeout, this, &TMainForm::startupTick);
    mStartupTimer->start();
    // The start size is applied first, so restorePlaces only needs to override it when a place was
    // kept.
    resize(kStartSize);
    restorePlaces();
    setAcceptDrops(true);
    mFormsCreated = true;
}

TMainForm::~TMainForm() {
    // Unlinked first, so no linked view reacts while the board windows are taken down.
    mLinks->unlink();
    qApp->removeEventFilter(this);
    // Take the board windows down while this window is still whole: their destruction signals
    // would otherwise reach a half-destroyed main window.
    mMdi->disconnect(this);
    for (TMDIChild* child : boardWindows())
        child->disconnect(this);
    delete mMdi;
    mMdi = nullptr;
    // The background cull build holds mBoard by reference; it must finish before the board member
    // is destroyed.
    forgetCullIndex();
    mSearch->detach(); // a build still reading the board ends first
}

void TMainForm::connectActions() {
    MainActions& a = *mActions;
    connect(a.FileOpenItem, &QAction::triggered, this, &TMainForm::FileOpenItemClick);
    connect(a.FileCloseItem, &QAction::triggered, this, &TMainForm::FileCloseItemClick);
    connect(a.FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(a.CopyItem, &QAction::triggered, this, [this] { mPrinting->copyToClipboard(); });
    connect(a.PrinterSetupItem, &QAction::triggered, this, [this] { mPrinting->printerSetup(); });
    connect(a.PrintViewItem, &QAction::triggered, this, [this] { mPrinting->printViewCommand(); });
    connect(a.PrintLayerItem, &QAction::triggered, this,
            [this] { mPrinting->printLayerCommand(); });
    connect(a.ShowNeutralHeaderItem, &QAction::triggered, this,
            [this] { mUi->information(mLastChoice.neutralHint()); });
    connect(a.ShowBomHeaderItem, &QAction::triggered, this, [this] {
        mUi->information(mLastChoice.bomHint().isEmpty() ? texts::kNoBomAvailable
                                                         : mLastChoice.bomHint());
    });
    connect(a.ViewBOM1, &QAction::triggered, this, [this] {
        if (!mBoard.ValuesHidden)
            mPartsList->viewBom();
    });
    connect(a.MarkPin1Item, &QAction::triggered, this, &TMainForm::MarkPin1allcomp1Click);
    connect(a.OpenWirItem, &QAction::triggered, this, &TMainForm::OpenWirFileClick);
    // Turns a function of (window, host) into a slot that acts on the active board window and does
    // nothing when there is none.
    const auto onActive = [this](void (*mode)(TMDIChild&, BoardHost&)) {
        return [this, mode] {
            if (TMDIChild* w = activeBoardWindow())
                mode(*w, *this);
        };
    };
    connect(a.CompInfoOnItem, &QAction::triggered, this, onActive(infoAttached));
    connect(a.CompInfoMovableItem, &QAction::triggered, this, onActive(infoNonAttached));
    connect(a.CompInfoOffItem, &QAction::triggered, this, onActive(infoOff));
    connect(a.SettingsItem, &QAction::triggered, this, [this] { mOptionsForm->show(); });
    // Each item's index becomes its rotation through rotationOf: item 0 gives -1 (optimal), item 1
    // gives 0, and item 4 gives 270.
    for (std::size_t i = 0; i < a.WindowOpenItems.size(); ++i)
        connect(a.WindowOpenItems[i], &QAction::triggered, this,
                [this, i] { Open1Click(MainActions::rotationOf(static_cast<int>(i))); });
    connect(a.WindowCloseItem, &QAction::triggered, this, &TMainForm::WindowClose1Click);
    connect(a.SideBySideItem, &QAction::triggered, this, &TMainForm::topAndBottomSideBySide);
    // The check mark is reset from linked() rather than from the click. With a single window
    // link() joins nothing, so the item unchecks itself.
    connect(a.LinkItem, &QAction::triggered, this, [this](bool on) {
        if (on)
            mLinks->link(boardWindows(), activeBoardWindow());
        else
            mLinks->unlink();
        // Fewer than two windows link nothing.
        mActions->LinkItem->setChecked(mLinks->linked());
    });
    // Keeps the check mark right when links are dropped by other code, such as closing a linked
    // window.
    connect(mLinks, &LinkedViews::linkChanged, a.LinkItem, &QAction::setChecked);
    connect(a.Layers1, &QAction::triggered, this, [this] { mLayerPanel->toggleFromMenu(); });
    connect(a.SearchItem, &QAction::triggered, this, [this] { mSearch->focusField(); });
    connect(a.SearchNextItem, &QAction::triggered, this, [this] { mSearch->step(1); });
    connect(a.SearchPreviousItem, &QAction::triggered, this, [this] { mSearch->step(-1); });
    connect(a.HotkeysItem, &QAction::triggered, this,
            [this] { mUi->information(texts::kHotkeys); });
    connect(mRecent, &RecentLayouts::chosen, this, &TMainForm::openRecent);
    connect(a.ResetPlacesItem, &QAction::triggered, this, &TMainForm::resetWindowPlaces);
    // The format is worked out once per item at connect time; item i writes ExportFormat value i.
    for (std::size_t i = 0; i < a.ExportItems.size(); ++i)
        connect(a.ExportItems[i], &QAction::triggered, this,
                [this, format = MainActions::exportFormatOf(i)] { mExports->run(format); });
}

// --- BoardHost ---

DrawOptions TMainForm::drawOptions(const TMDIChild& window) {
    // Merges four sources: this window's own toggles, the command panel's settings, the layer
    // panel's state and FindNet's share for this window. FoundPart points into mState, which lives
    // as long as the form.
    DrawOptions o;
    o.ShowPins = window.ShowPins;
    o.ShowVias = window.ShowVias;
    o.ShowPads = window.ShowPads;
    o.ShowWires = window.ShowWires;
    mCommands->fillDrawOptions(o);
    o.LayerPanelActive = mLayerPanel->isActive();
    o.FoundPart = &mState.FoundPart;
    mFindNet->fillDrawOptions(o, window);
    return o;
}

WindowToggles TMainForm::newWindowToggles() {
    return mCommands->newWindowToggles();
}

void TMainForm::setStatusText(int panel, const QString& text) {
    mStatus->setText(panel, text);
}

QString TMainForm::statusText(int panel) const {
    return mStatus->text(panel);
}

// Listed in creation order, skipping sub windows whose widget is not a TMDIChild, such as the
// schematic.
QList<TMDIChild*> TMainForm::boardWindows() const {
    QList<TMDIChild*> out;
    for (QMdiSubWindow* sub : mMdi->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<TMDIChild*>(sub->widget()))
            out << child;
    return out;
}

void TMainForm::releaseDrawNet() {
    mFindNet->releaseDrawNet();
}

TMDIChild* TMainForm::activeBoardWindow() const {
    // The current window stays current while a dialog or another program has the focus.
    QMdiSubWindow* sub = mMdi->currentSubWindow();
    // With no current window but exactly one in the area, that one is used.
    if (!sub) {
        const auto subs = mMdi->subWindowList();
        if (subs.size() == 1)
            sub = subs.first();
    }
    // Example: the schematic is current and a board window was active before it, so that board
    // window is returned. With no earlier board window the cast below gives null.
    if (sub && !qobject_cast<TMDIChild*>(sub->widget()) && mLastActivated)
        return mLastActivated.data(); // the schematic's: the board window last active acts
    return sub ? qobject_cast<TMDIChild*>(sub->widget()) : nullptr;
}

bool TMainForm::applicationActive() const {
    // True while any window of this application is active, not just the main window.
    return QApplication::activeWindow() != nullptr;
}

void TMainForm::takeFocusFromControls() {
    TMDIChild* w = activeBoardWindow();
    // Focus moves back only when it is outside the active board window and the parts list is not
    // the active window, so typing in the parts list is not interrupted.
    if (w && !mPartsList->isActiveWindow() && !w->isAncestorOf(QApplication::focusWidget()))
        w->setFocus(Qt::OtherFocusReason);
}

const HoverIndex& TMainForm::hoverIndex() {
    // Rebuilt only when it was built for another board state, so repeated calls after one load
    // cost nothing.
    if (!mHoverIndex.builtFor(mBoard))
        mHoverIndex.build(mBoard);
    return mHoverIndex;
}

void TMainForm::startCullIndex() {
    // Any earlier build is collected first, so two threads never read the board at once and a
    // stale result cannot replace the new one.
    forgetCullIndex();
    // The build reads mBoard by reference on another thread, so every path that changes or resets
    // the board calls forgetCullIndex first.
    const auto build = [&board = mBoard] {
        auto index = std::make_unique<CullIndex>();
        index->build(board);
        return index;
    };
    try {
        // std::async reports a missing thread by throwing std::system_error; the index is then
        // built here, blocking.
        mCullBuild = std::async(std::launch::async, build);
    } catch (const std::system_error&) {
        mCullIndex = build(); // no thread to be had
    }
}

void TMainForm::forgetCullIndex() {
    // get() waits for a build still running and discards its result; a build that threw is dropped
    // the same way.
    if (mCullBuild.valid()) {
        try {
            mCullBuild.get();
        } catch (const std::exception&) {
            // A build that failed leaves the tiles to walk the board.
        }
    }
    mCullIndex.reset();
}

const CullIndex* TMainForm::cullIndex() {
    // Collects a pending build, waiting for it if it is still running. A failed build leaves no
    // index.
    if (mCullBuild.valid()) {
        try {
            mCullIndex = mCullBuild.get();
        } catch (const std::exception&) {
            mCullIndex.reset();
        }
    }
    // An index built for another board state is dropped, so callers get null rather than a stale
    // index.
    if (mCullIndex && !mCullIndex->builtFor(mBoard))
        mCullIndex.reset();
    return mCullIndex.get();
}

std::unique_ptr<PointerHandler> TMainForm::pointerFor(TMDIChild& window) {
    return std::make_unique<BoardPointer>(window, *this);
}

std::unique_ptr<KeyHandler> TMainForm::keysFor(TMDIChild& window) {
    return std::make_unique<KeyCommands>(window, *this);
}

std::unique_ptr<InfoPanelHandler> TMainForm::infoPanelFor(TMDIChild& window) {
    return std::make_unique<CompInfoMenu>(window, *this);
}

void TMainForm::runCommand(HostCommand command) {
    // "Draw Net" goes to FindNet, since MainActions::run does not handle it.
    if (command == HostCommand::DrawNet)
        mFindNet->DrawNetButtonClick();
    else
        mActions->run(command);
}

void TMainForm::windowActivated(TMDIChild& w) {
    // The command bar takes this window's toggles, and panel 1 shows for example "Layer 3 of 4".
    mCommands->loadWindowState(w);
    setStatusText(1, QStringLiteral("Layer %1 of %2").arg(w.Pcb.Layer).arg(mBoard.LayerCount));
    mLastActivated = &w;
}

// --- LoadDisplay ---

void TMainForm::setMainCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TMainForm::setViewBomEnabled(bool enabled) {
    mActions->ViewBOM1->setEnabled(enabled);
}

void TMainForm::setNetNames(const std::vector<std::string>& names) {
    mCommands->setNetNames(names);
}

void TMainForm::clearPinReferences() {
    mState.clearPins();
}

// Everything that refers to the old board is cleared before the load replaces it. That includes
// the hover and cull indexes, because the cull build reads the board.
void TMainForm::loadStarting() {
    setViewControlsVisible(false);
    resetLists();
    mState.clearPins();
    mFindNet->boardChanged();
    mSearch->boardChanging();
    mHoverIndex.clear();
    forgetCullIndex();
    setViewControlsVisible(true);
    mCommands->prepareForLoad();
    mPartsList->hide();
}

void TMainForm::showProgress(const QString& text) {
    mStatus->showProgress(text);
}

void TMainForm::hideProgress() {
    mStatus->hideProgress();
}

void TMainForm::showLayerPanel() {
    mLayerPanel->fill();
    mLayerPanel->showActive();
}

// --- start-up and activation ---

void TMainForm::showEvent(QShowEvent* event) {
    // The first show queues FormActivate with a zero delay, so the notice appears once the window
    // is on screen, not during the show.
    QMainWindow::showEvent(event);
    if (mFirstActivation) {
        mFirstActivation = false;
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
    }
}

void TMainForm::FormActivate() {
    // "-r" and "-R" are handled before any window exists (the viewer's start).
    mUi->information(texts::kConfidentialNotice);
}

// Once a tick gets past the check, the timer stops, so the command-line layout is loaded once at
// most.
void TMainForm::startupTick() {
    // A dialog still open (the notice of the first activation) is answered before the load asks
    // its own questions.
    if (!mFormsCreated || !mCommandLineFlag || QApplication::activeModalWidget())
        return;
    mStartupTimer->stop();
    loadPath(mArguments.first());
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Hints of the control under the pointer go to panel 0, not over the panels.
        setStatusText(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Only watches key events for mLeftCtrl; every event is still passed on unchanged.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        mLeftCtrl.keyEvent(*static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Places are kept before the close goes ahead. The parts list is closed too, as a separate
    // top-level window it would otherwise stay open.
    keepPlaces();
    mPartsList->close();
    QMainWindow::closeEvent(event);
}

// --- drag and drop ---

bool TMainForm::acceptsDrag(const QMimeData* mime) {
    // When refused, panel 0 says why. A single local file is named in the message, so dropping a
    // text file tells the user that file is not a layout.
    if (!draggedLayout(mime).isEmpty())
        return true;
    QString what;
    if (mime && mime->hasUrls() && mime->urls().size() == 1 && mime->urls().first().isLocalFile())
        what = QStringLiteral(" \"%1\"").arg(
            displayName(QFileInfo(mime->urls().first().toLocalFile()).fileName()));
    setStatusText(0, texts::notALayout(what));
    return false;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Refused here, the drag shows the forbidden pointer over the whole window.
    if (acceptsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Checked again on every move, without touching the status text that dragEnterEvent already set.
void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!draggedLayout(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = draggedLayout(event->mimeData());
    if (path.isEmpty()) {
        // Gone or changed since the drag came in.
        acceptsDrag(event->mimeData());
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setStatusText(0, QString());
    // The open is queued, so the drop finishes before the open may ask to close the current layout
    // and runs the load.
    QTimer::singleShot(0, this, [this, path] { openLayout(path); });
}

// --- board windows ---

TMDIChild* TMainForm::CreateBoardWindow(const QString& caption) {
    // Created with redraws held; the caller's Zoom call is what first draws it.
    auto* child = new TMDIChild(*this);
    // Its creator zooms it once it is set up; that draws it.
    child->holdRedrawsUntilZoom();
    child->setWindowTitle(caption);
    QMdiSubWindow* sub = mMdi->addSubWindow(child);
    // The sub window deletes itself on close, which destroys the child and sets off the handler
    // below.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(child, &QObject::destroyed, this, [this] {
        // The check is deferred to the event loop so it sees the area after the window has gone.
        // The mMdi test covers the destructor, which clears it.
        QTimer::singleShot(0, this, [this] {
            // However the last board window went (menu, its own close button), the board
            // commands go with it.
            if (mMdi && boardWindows().isEmpty()) {
                mComparison->stop();
                mSchematic->layoutClosed();
                mActions->ShowButtons(false);
                setStatusText(1, texts::kNoLayer);
            }
            UpdateMenuItems();
        });
    });
    // A starting size only; GlobFileOpen tiles the windows afterwards.
    sub->resize(600, 400);
    sub->show();
    mMdi->setActiveSubWindow(sub);
    return child;
}

void TMainForm::UpdateMenuItems() {
    // The commands follow any sub window, the schematic included. The schematic link is told only
    // about board windows.
    mActions->UpdateMenuItems(!mMdi->subWindowList().isEmpty());
    mSchematic->setLayoutOpen(!boardWindows().isEmpty());
}

// --- loading and closing ---

void TMainForm::FileOpenItemClick() {
    // With a layout open, the user must confirm that it closes; declining leaves everything as it
    // was.
    if (!boardWindows().isEmpty()) {
        if (!mUi->confirm(texts::kCloseOldFile))
            return;
        mMdi->closeAllSubWindows();
    }
    // The dialog starts in the folder of the command-line argument, or with an empty path when
    // there was none.
    GlobFileOpen(mArguments.isEmpty() ? QString() : QFileInfo(mArguments.first()).absolutePath());
}

void TMainForm::openLayout(const QString& path) {
    if (!boardWindows().isEmpty()) {
        if (!mUi->confirm(texts::kCloseOldFile))
            return;
        mMdi->closeAllSubWindows();
    }
    loadPath(path);
}

void TMainForm::openRecent(const QString& path) {
    // An entry that is neither file nor folder any more is removed from the list, and the user is
    // told which one.
    const QFileInfo info(path);
    if (!info.isFile() && !info.isDir()) {
        mRecent->remove(path);
        mUi->information(texts::recentGone(displayName(QDir::toNativeSeparators(path))));
        return;
    }
    openLayout(path);
}

void TMainForm::loadPath(const QString& path) {
    // Anything that is not a folder goes straight to the load, which reports on a path that is not
    // there.
    if (!QFileInfo(path).isDir()) {
        GlobFileOpen(path);
        return;
    }
    const QString neutral = neutralFileInFolder(path);
    if (neutral.isEmpty()) {
        mUi->information(texts::noNeutralInFolder(displayName(QDir::toNativeSeparators(path))));
        return;
    }
    GlobFileOpen(neutral);
}

void TMainForm::GlobFileOpen(const QString& path) {
    // The load resets the board whatever its outcome: the notes and a comparison go with it.
    mNotes->close();
    mComparison->stop();
    mSchematic->layoutClosed();
    LoadOptions options;
    options.extendedArea = mActions->ExtendedAreaItem->isChecked();
    LoadResult result = parvix::GlobFileOpen(mBoard, path, *mUi, mLoadContext, options);
    // The choice is kept whatever the outcome, so the header commands show what the last attempt
    // picked.
    mLastChoice = result.choice;
    if (result.outcome == LoadOutcome::Failed) {
        mUi->error(result.error);
        return;
    }
    // Other outcomes that did not load, such as a cancel, end here silently with the board already
    // reset.
    if (result.outcome != LoadOutcome::Loaded)
        return;

    // The cull index builds in the background while the hover index is built here, so hovering
    // works as soon as the windows appear.
    startCullIndex();
    mSearch->boardLoaded();
    mHoverIndex.build(mBoard);
    mPartsList->setRows(std::move(result.bom.rows));
    mCommands->boardLoaded(mBoard, result.pinComboItems);

    // The two windows: the first made shows the bottom layer, the second, in front, layer 1.
    const QString fileName = QFileInfo(mBoard.NeuFileName).fileName();
    // One window per setup, each with the layer, rotation and caption the load chose.
    for (const WindowSetup& setup : result.view.Windows) {
        TMDIChild* w = CreateBoardWindow(fileName);
        w->CompInfoPanel->setFixedHeight(result.view.CompInfoPanelHeight);
        w->Pcb.Layer = setup.Layer;
        w->setRotation(setup.Rotation);
        w->setWindowTitle(setup.Caption);
    }
    mMdi->tileSubWindows();
    mActions->ShowButtons(true);

    // The command bar follows the front window; its caption is then the redraw's, with the
    // bill of materials named.
    if (TMDIChild* w = activeBoardWindow())
        w->FormActivate();
    for (TMDIChild* w : boardWindows()) {
        // Wires start hidden in every window. Zoom(1.0f) is the first draw, released from the hold
        // set in CreateBoardWindow.
        w->ShowWires = false;
        w->Zoom(1.0f);
    }
    // A completed load ends the command-line start, so a later tick cannot load the argument
    // again.
    mCommandLineFlag = false;
    mNotes->open(result.neutralKey);
    // The archive, or the neutral file of a folder: what opens the same layout again.
    mRecent->add(mBoard.NeuContainerPath);
    // Its schematic, when one is kept for it, is offered once the board shows.
    mSchematic->layoutOpened(mBoard.NeuContainerPath);
}

void TMainForm::FileCloseItemClick() {
    setViewControlsVisible(false);
    // The guard is in force while the windows go, so that their deactivation does nothing.
    mState.CloseGuard = true;
    mSchematic->layoutClosed();
    if (!boardWindows().isEmpty())
        mMdi->closeAllSubWindows();
    // The background build is collected before mBoard.reset below, since it reads the board.
    forgetCullIndex();
    mSearch->boardChanging();
    mNotes->close();
    mComparison->stop();
    mBoard.reset();
    mHoverIndex.clear();
    resetLists();
    mState.clearPins();
    setStatusText(1, texts::kNoLayer);
    mPartsList->hide();
    mActions->ShowButtons(false);
    UpdateMenuItems();
}

// --- the schematic ---

void TMainForm::pinPicked(Index pin) {
    // The picked pin goes on to the schematic link.
    mSchematic->pinPicked(pin);
}

// --- the View menu ---

QMenu* TMainForm::createViewMenu() {
    // "&View" stands after "&Edit".
    auto* view = new QMenu(QStringLiteral("&View"), this);
    QAction* before = nullptr;
    const QList<QAction*> menus = menuBar()->actions();
    // The loop stops one short of the end because it needs the menu after "&Edit". If "&Edit" is
    // last or missing, before stays null and insertMenu appends View at the end.
    for (qsizetype i = 0; i + 1 < menus.size(); ++i)
        if (menus[i]->text() == QLatin1String("&Edit"))
            before = menus[i + 1];
    menuBar()->insertMenu(before, view);
    return view;
}

// --- kept places ---

void TMainForm::restorePlaces() {
    // placeOnScreens fits the kept normal geometry to the screens present now; a maximized window
    // is maximized again over it.
    if (const auto& place = mSettings->mainWindow()) {
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens << screen->availableGeometry();
        setGeometry(placeOnScreens(place->normal, screens));
        if (place->maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (const auto& corner = mSettings->layerPanel()) {
        // Its top strip inside the board area of the window as it opens (about the window's
        // size less its bars), where it can be grabbed.
        const QSize area = normalGeometry().size() - QSize(60, 180);
        // Example: with a normal size of 1200×850 the area is 1140×670, and a kept corner of
        // (2000, -5) becomes (1140, 0).
        mLayerPanel->move(std::clamp(corner->x(), 0, std::max(0, area.width())),
                          std::clamp(corner->y(), 0, std::max(0, area.height())));
    }
}

void TMainForm::keepPlaces() {
    // The normal geometry is kept so that a maximized window returns to its unmaximized size next
    // time.
    mSettings->setMainWindow({normalGeometry(), isMaximized()});
    mSettings->setLayerPanel(mLayerPanel->pos());
}

void TMainForm::resetWindowPlaces() {
    // The kept places are forgotten, and the window goes back to its start size, centred on its
    // screen, with the layer panel at its start corner.
    mSettings->forgetPlaces();
    showNormal();
    resize(kStartSize);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    mLayerPanel->move(LayerPanel::kStartCorner);
}

void TMainForm::resetLists() {
    mPartsList->clear();
    mLayerPanel->clear();
    mCommands->clearLists();
}

bool TMainForm::viewControlsVisible() const {
    return mCommandPanelAction->isVisible();
}

void TMainForm::setViewControlsVisible(bool visible) {
    mCommandPanelAction->setVisible(visible);
}

// --- window commands ---

void TMainForm::Open1Click(int rotation) {
    // An empty outline means no board is loaded, so there is nothing to show.
    if (mBoard.BoardOutline.empty())
        return;
    TMDIChild* w = CreateBoardWindow(QFileInfo(mBoard.NeuFileName).fileName());
    w->Pcb.Layer = 1;
    // A negative rotation, which is what "Optimal" gives, asks OptimalRotation for the board's
    // best one.
    w->setRotation(rotation < 0 ? OptimalRotation(mBoard) : rotation);
    setWindowTitle(QStringLiteral("Layer 1 - ") + mBoard.NeuFileName + QStringLiteral("   ") +
                   mBoard.BomFileName);
    w->Zoom(1.0f);
    mActions->ShowButtons(true);
    // The item for reading the wiring again is enabled only while the wires check box is disabled,
    // the same pairing OpenWirFileClick sets up.
    mActions->OpenWirItem->setEnabled(!mCommands->WirCheckBox->isEnabled());
    setStatusText(1, QStringLiteral("Layer 1 of %1").arg(mBoard.LayerCount));
}

QAction* TMainForm::linkWindowsAction() {
    return mActions->LinkItem;
}

void TMainForm::topAndBottomSideBySide() {
    // Reuses a layer-1 window and a window on the last layer if they exist, opening and relayering
    // new ones otherwise. With one layer, the bottom must be a different window from the top, so a
    // second layer-1 window is opened.
    if (mBoard.BoardOutline.empty() || boardWindows().isEmpty())
        return;
    const QList<TMDIChild*> open = boardWindows();
    const auto find = [&](std::int32_t layer, const TMDIChild* besides) -> TMDIChild* {
        for (TMDIChild* w : open)
            if (w != besides && w->Pcb.Layer == layer)
                return w;
        return nullptr;
    };
    const auto opened = [&](std::int32_t layer) {
        // Relies on CreateBoardWindow making the new window active, so activeBoardWindow returns
        // it.
        Open1Click(-1);
        TMDIChild* w = activeBoardWindow();
        if (w && w->Pcb.Layer != layer) {
            w->Pcb.Layer = layer;
            w->redraw();
        }
        return w;
    };
    TMDIChild* top = find(1, nullptr);
    if (!top)
        top = opened(1);
    TMDIChild* bottom = find(mBoard.LayerCount, top);
    if (!bottom)
        bottom = opened(mBoard.LayerCount);
    auto* topSub = top ? qobject_cast<QMdiSubWindow*>(top->parentWidget()) : nullptr;
    auto* bottomSub = bottom ? qobject_cast<QMdiSubWindow*>(bottom->parentWidget()) : nullptr;
    // Stops if either window could not be had, for example when Open1Click returned early.
    if (!topSub || !bottomSub)
        return;
    const QSize area = mMdi->viewport()->size();
    // Example: a viewport 1001 wide gives the top window 500 and the bottom window 501, so the two
    // fill the width between them.
    const int half = area.width() / 2;
    for (QMdiSubWindow* sub : {topSub, bottomSub})
        sub->showNormal();
    topSub->setGeometry(0, 0, half, area.height());
    bottomSub->setGeometry(half, 0, area.width() - half, area.height());
    bottomSub->raise();
    mMdi->setActiveSubWindow(topSub);
    mLinks->link({top, bottom}, top);
}

void TMainForm::WindowClose1Click() {
    // The schematic window, when it is the active one, closes as a board window does.
    if (QMdiSubWindow* current = mMdi->currentSubWindow();
        current && mSchematic->window() && current->widget() == mSchematic->window()) {
        mSchematic->close();
        return;
    }
    // Counted before the close, so n == 1 means this close removes the last board window.
    const auto n = boardWindows().size();
    // The window the commands act on: while the focus is elsewhere the area has no active
    // window, but its current one is still the one the user sees as active.
    TMDIChild* w = activeBoardWindow();
    if (!w)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    // The sub window may refuse to close, and then nothing else changes.
    if (!sub || !sub->close())
        return;
    if (n == 1) {
        mComparison->stop();
        mActions->ShowButtons(false);
        setStatusText(1, texts::kNoLayer);
    }
}

void TMainForm::MarkPin1allcomp1Click() {
    // A pin counts when its name ends in its first "-1" or "-A1". "C3-1" is marked, while "C3-10"
    // is not, because its "-1" is not at the end.
    const auto isFirstPin = [](const std::string& name) {
        const auto one = name.find("-1");
        if (one != std::string::npos && one + 2 == name.size())
            return true;
        const auto a1 = name.find("-A1");
        return a1 != std::string::npos && a1 + 3 == name.size();
    };
    // Each window marks only the pins whose first layer is the layer it shows, painted over its
    // current picture.
    for (TMDIChild* w : boardWindows())
        w->paintOver([&](BoardPainter& painter) {
            mBoard.forEachPin([&](const TPinPoint& pin) {
                if (pin.FirstLayer == w->Pcb.Layer && isFirstPin(pin.PinName))
                    painter.DrawPinMark(pin, 4);
            });
        });
}

void TMainForm::OpenWirFileClick() {
    // The wiring table brings parts with it: the search's index is made again afterwards.
    mSearch->boardChanging();
    // The guard rebuilds the search index on every way out, including the early returns below.
    const auto reindex = qScopeGuard([this] { mSearch->boardLoaded(); });
    const LoadResult result = readWiringAgain(mBoard, *mUi, mLoadContext);
    // A failure is reported, but it does not return: the table may already have replaced the
    // wiring, so the controls below are still updated.
    if (result.outcome == LoadOutcome::Failed)
        mUi->error(result.error);
    // A table that was found has replaced the wiring, also when it stopped on an error.
    if (result.outcome == LoadOutcome::Cancelled || result.outcome == LoadOutcome::Stopped)
        return;
    // The check box and the menu item are opposites: a matched wiring enables the wires check box,
    // and an unmatched one leaves the item for reading it again enabled.
    mCommands->WirCheckBox->setEnabled(mBoard.WiringMatched);
    mActions->OpenWirItem->setEnabled(!mBoard.WiringMatched);
    mLayerPanel->fill();
    for (TMDIChild* w : boardWindows())
        w->redraw();
}

} // namespace parvix
