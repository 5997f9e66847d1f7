/*
 * Runs a board window's component-info panel and its context menu. Three mode functions set the
 * window's InfoOn and InfoDetached flags and whether the panel's list is enabled; cycleInfo steps
 * through them in the order attached, non-attached, off. The BOM helpers select parts by
 * designator in the host's parts list and redraw it. CompInfoMenu builds the window's popup menu
 * from those modes, host commands and box toggles. Its event filter lets the panel be dragged
 * inside the window while the list is disabled.
 */
#include "compinfopanel.h"

#include "bomform.h"
#include "mdichild.h"
#include "notespanel.h"

#include "core/query/readout.h"

#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>

#include <string_view>
#include <vector>

namespace parvix {

// --- the modes ---

void infoAttached(TMDIChild& window, BoardHost&) {
    window.InfoOn = true;
    window.InfoDetached = false;
    // An enabled list takes mouse presses itself, so the panel cannot be dragged in this mode.
    window.CompInfoBox->setEnabled(true);
}

void infoNonAttached(TMDIChild& window, BoardHost&) {
    window.InfoOn = true;
    window.InfoDetached = true;
    // A disabled list lets a press through to the panel, which then drags.
    window.CompInfoBox->setEnabled(false);
}

void infoOff(TMDIChild& window, BoardHost& host) {
    window.InfoOn = false;
    // Hiding the panel alone would leave the highlighted part drawn highlighted, so that part is
    // painted over in the normal component style.
    window.CompInfoPanel->hide();
    ProgramState& state = host.state();
    const Board& board = host.board();
    const Index part = partOf(board, state.HighlightedPartPin);
    // With no highlighted part there is nothing to repaint.
    if (part == kNone)
        return;
    window.paintOver([part](BoardPainter& p) { p.DrawComponent(part, kStyleComponent); });
    // The part is drawn normally now: the next hover over it highlights it again.
    state.HighlightedPartPin = kNone;
}

void cycleInfo(TMDIChild& window, BoardHost& host) {
    // Only the step out of off shows and raises the panel; the step to non-attached leaves it
    // shown where it is.
    if (!window.InfoOn) {
        infoAttached(window, host);
        window.CompInfoPanel->show();
        window.CompInfoPanel->raise();
    } else if (!window.InfoDetached) {
        infoNonAttached(window, host);
    } else {
        infoOff(window, host);
    }
}

// --- marking ---

void markHoveredInBom(BoardHost& host) {
    const Index part = partOf(host.board(), host.state().HoverPin);
    // Nothing is marked when the hovered pin belongs to no part.
    if (part != kNone)
        markPartsInBom(host, std::span(&part, 1), true);
}

void markPartsInBom(BoardHost& host, std::span<const Index> parts, bool keepSelected) {
    const Board& board = host.board();
    // While the board's ValuesHidden flag is set, the list is left untouched.
    if (board.ValuesHidden)
        return;
    TForm4& list = host.partsList();
    // A hidden list opens on the BOM view with a cleared selection, and focus leaves the controls.
    // A visible list keeps its selection only when keepSelected is set, so new marks add to the
    // earlier ones.
    if (!list.isVisible()) {
        list.viewBom();
        list.ListView1->clearSelection();
        host.takeFocusFromControls();
    } else if (!keepSelected) {
        list.ListView1->clearSelection();
    }
    std::vector<std::string_view> designators;
    designators.reserve(parts.size());
    // Parts are matched in the list by their CompList name.
    for (const Index part : parts)
        designators.push_back(board.CompList.name(part));
    list.selectDesignators(designators);
    // Both handlers run as if their buttons were pressed, after the new selection is set.
    list.RedrawButtonClick();
    list.ShowComp1Click();
}

void unmarkAllInBom(BoardHost& host) {
    host.partsList().ListView1->clearSelection();
    host.partsList().RedrawButtonClick();
}

// --- the window's menu and panel ---

CompInfoMenu::CompInfoMenu(TMDIChild& window, BoardHost& host)
    : mWindow(window), mHost(host), mMenu(new QMenu(&window)) {
    mMenu->setObjectName(QStringLiteral("PopupMenu1"));
    createMenu();
    // The filter on the panel frame carries out the drag in non-attached mode.
    mWindow.CompInfoPanel->installEventFilter(this);
    // Typed keys are the board window's commands, not a search in the panel's list.
    mWindow.CompInfoBox->setFocusPolicy(Qt::NoFocus);
}

void CompInfoMenu::createMenu() {
    // mode wraps one of the mode functions, and command wraps one host command, each into a slot
    // bound to this window and host.
    const auto mode = [this](void (*set)(TMDIChild&, BoardHost&)) {
        return [this, set] { set(mWindow, mHost); };
    };
    const auto command = [this](HostCommand c) { return [this, c] { mHost.runCommand(c); }; };
    QMenu* info = mMenu->addMenu(QStringLiteral("component info"));
    info->addAction(QStringLiteral("attached"), this, mode(infoAttached));
    info->addAction(QStringLiteral("non-attached"), this, mode(infoNonAttached));
    info->addAction(QStringLiteral("off"), this, mode(infoOff));
    mMenu->addAction(QStringLiteral("draw net"), this, command(HostCommand::DrawNet));
    // The entry exists only if the host had notes when the menu was built, and the slot looks the
    // notes up again when it is chosen.
    if (mHost.notes())
        mMenu->addAction(QStringLiteral("note / measure..."), this, [this] {
            if (NotesController* notes = mHost.notes())
                notes->editHoveredPin();
        });
    QMenu* mark = mMenu->addMenu(QStringLiteral("mark"));
    mark->addAction(QStringLiteral("mark in BOM + draw BOM"), this,
                    [this] { markHoveredInBom(mHost); });
    mark->addAction(QStringLiteral("umark all in BOM + redraw"), this,
                    [this] { unmarkAllInBom(mHost); });
    // An entry of its own that divides the menu; choosing it does nothing.
    mMenu->addAction(QStringLiteral("-----------------------"));
    mMenu->addAction(QStringLiteral("tile windows"), this, command(HostCommand::TileWindows));
    // The host's own action is added rather than a new one, so this entry shows and changes that
    // action's state.
    if (QAction* link = mHost.linkWindowsAction())
        mMenu->addAction(link);
    mMenu->addAction(QStringLiteral("redraw"), this, [this] { mHost.redrawActiveCommand(); });
    mMenu->addAction(QStringLiteral("pins on/off"), this, [this] { toggle(CommandBox::Pins); });
    mMenu->addAction(QStringLiteral("vias on/off"), this, [this] { toggle(CommandBox::Vias); });
    mMenu->addAction(QStringLiteral("pads on/off"), this, [this] { toggle(CommandBox::Pads); });
    mMenu->addAction(QStringLiteral("open new window"), this, command(HostCommand::OpenWindow));
    mMenu->addAction(QStringLiteral("close window"), this, command(HostCommand::CloseWindow));
    mMenu->addAction(QStringLiteral("view BOM"), this, command(HostCommand::ViewBom));
}

void CompInfoMenu::toggle(CommandBox box) {
    // The box follows the window's new setting, and its handler redraws the window.
    mHost.setBoxTicked(box, !mHost.boxTicked(box));
}

bool CompInfoMenu::eventFilter(QObject* watched, QEvent* event) {
    QFrame& panel = *mWindow.CompInfoPanel;
    const QEvent::Type type = event->type();
    // Only mouse presses, moves and releases on the panel itself are handled here; everything else
    // goes to the base filter.
    if (watched != &panel || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                              type != QEvent::MouseButtonRelease))
        return QObject::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        // Presses reach the panel only while its list is disabled: in non-attached mode.
        if (mouse->button() != Qt::LeftButton)
            return false;
        mDragging = true;
        // mGrab keeps the offset between the cursor and the panel's position, so moves place the
        // panel relative to the cursor.
        mGrab = mouse->globalPosition().toPoint() - panel.pos();
        return true;
    case QEvent::MouseMove: {
        if (!mDragging)
            return false;
        // The panel stays inside the window, where the user can always grab it again.
        const QPoint to = mouse->globalPosition().toPoint() - mGrab;
        // The panel is clamped to 0..(window size minus panel size). std::max holds the upper
        // bound at 0 when the panel is larger, so a 300-wide panel in a 200-wide window stays at x
        // 0.
        panel.move(std::clamp(to.x(), 0, std::max(0, mWindow.width() - panel.width())),
                   std::clamp(to.y(), 0, std::max(0, mWindow.height() - panel.height())));
        return true;
    }
    default: // the release
        if (!mDragging)
            return false;
        mDragging = false;
        // Once the drag ends, focus leaves the panel's controls.
        mHost.takeFocusFromControls();
        return true;
    }
}

} // namespace parvix
