// The information panel's modes and dragging, the board window's context menu, and the marking of
// parts from the board in the parts list.

#include "fakeboardhost.h"
#include "netviewer.h"

#include "gui/bomform.h"
#include "gui/compinfopanel.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

/// Every entry of a menu in order, entries of a submenu as "menu › entry".
QStringList captions(const QMenu& menu, const QString& prefix = {}) {
    // Flattens depth-first: a submenu contributes its own entries, with its text and " › " added
    // to the prefix, in place of itself. So "mark" holding "mark in BOM + draw BOM" yields "mark ›
    // mark in BOM + draw BOM", keeping the menu's order.
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->menu() ? captions(*a->menu(), prefix + a->text() + " › ")
                          : QStringList{prefix + a->text()});
    return out;
}

/// The menu entry at `path` ("menu › entry").
QAction* entry(QMenu& menu, const QString& path) {
    // Walks one level per part. The first entry whose text equals the first part wins. If more
    // parts remain, that entry must carry a submenu to recurse into. It returns nullptr as soon as
    // a level has no entry with that text.
    const QStringList parts = path.split(" › ");
    for (QAction* a : menu.actions())
        if (a->text() == parts.first())
            return parts.size() == 1 ? a : entry(*a->menu(), parts.mid(1).join(" › "));
    return nullptr;
}

class ContextMenu : public NetViewer {
protected:
    void SetUp() override {
        NetViewer::SetUp();
        // Three rows in the parts list, so marking by hovered pin has parts to select. X9's second
        // column holds a text other than "=".
        mMain->partsList().setRows({BomRow{"J1", {"PN-J", "="}}, BomRow{"U7", {"PN-U", "="}},
                                    BomRow{"X9",
                                           {"PN-X", "* Found in BOM, but not in neutral "
                                                    "file*"}}});
    }
    void choose(TMDIChild* w, const QString& path) {
        // Menus are addressed by the same "menu › entry" captions that `captions` produces.
        QAction* a = entry(w->infoPanel().PopupMenu1(), path);
        // ASSERT_NE in a void helper returns only from this helper on failure. The calling test
        // goes on, with the failure recorded.
        ASSERT_NE(a, nullptr) << path.toStdString();
        a->trigger();
    }
    /// The pointer is over the pin `name` (as the readout leaves it).
    void hover(const char* name) {
        const Board& b = mMain->board();
        // Cleared first so a name with no pin, such as "none", leaves no pin hovered. If several
        // pins share the name, the last one visited stays.
        mMain->state().HoverPin = kNone;
        b.forEachPin([&](const TPinPoint& p) {
            if (p.PinName == name)
                mMain->state().HoverPin = b.pinIndex(p);
        });
    }
    QStringList selectedRows() {
        QStringList out;
        for (QTreeWidgetItem* item : mMain->partsList().ListView1->selectedItems())
            out << item->text(0);
        // Sorted so comparisons don't depend on the order in which rows were selected.
        out.sort();
        return out;
    }
};

TEST_F(ContextMenu, EntriesAndCaptionsInOrder) {
    // The whole menu is compared in one list, so a new, missing or reordered entry fails here.
    EXPECT_EQ(captions(top->infoPanel().PopupMenu1()),
              (QStringList{"component info › attached", "component info › non-attached",
                           "component info › off", "draw net", "note / measure...",
                           "mark › mark in BOM + draw BOM", "mark › umark all in BOM + redraw",
                           "-----------------------", "tile windows", "&Link windows", "redraw",
                           "pins on/off", "vias on/off", "pads on/off", "open new window",
                           "close window", "view BOM"}));
}

TEST_F(ContextMenu, EachEntryDoesWhatItSays) {
    choose(top, "component info › non-attached");
    EXPECT_TRUE(top->InfoOn && top->InfoDetached);
    EXPECT_FALSE(top->CompInfoBox->isEnabled());
    // Shown by hand so the following "off" is seen to hide it.
    top->CompInfoPanel->show();
    choose(top, "component info › off");
    EXPECT_FALSE(top->InfoOn);
    EXPECT_FALSE(top->CompInfoPanel->isVisible());
    choose(top, "component info › attached");
    EXPECT_TRUE(top->InfoOn);
    EXPECT_FALSE(top->InfoDetached);
    EXPECT_TRUE(top->CompInfoBox->isEnabled());

    bar().NetCombo->setEditText("SIG");
    choose(top, "draw net");
    EXPECT_TRUE(sigShown());
    const QImage drawn = top->Pcb1->picture();
    // The entry captioned as a separator is triggered like the others and must leave the drawing
    // unchanged.
    choose(top, "-----------------------");
    EXPECT_EQ(top->Pcb1->picture(), drawn);
    choose(top, "redraw"); // the active window only
    // Only the active window is redrawn, so the net drawn by "draw net" is gone from top at (35,
    // 20) and still in bottom at (35, 40).
    EXPECT_NE(at(top, 35, 20), kNetEtch);
    EXPECT_EQ(at(bottom, 35, 40), kNetEtch);

    choose(top, "pins on/off");
    EXPECT_FALSE(top->ShowPins);
    EXPECT_FALSE(bar().PinsCheckBox->isChecked());
    // With pins off, the pads box is disabled. Turning pins on again re-enables it but leaves pads
    // unchecked.
    EXPECT_FALSE(bar().PadsCheckBox->isEnabled());
    choose(top, "pins on/off");
    EXPECT_TRUE(top->ShowPins);
    EXPECT_TRUE(bar().PadsCheckBox->isEnabled());
    EXPECT_FALSE(bar().PadsCheckBox->isChecked());
    const QImage withoutPads = top->Pcb1->picture();
    choose(top, "pads on/off");
    EXPECT_TRUE(top->ShowPads);
    EXPECT_TRUE(bar().PadsCheckBox->isChecked());
    EXPECT_NE(top->Pcb1->picture(), withoutPads);
    choose(top, "vias on/off");
    EXPECT_TRUE(top->ShowVias);
    EXPECT_TRUE(bar().ViasCheckBox->isChecked());
    // Each window keeps its own show flags; the toolbar boxes follow the window the entry was
    // chosen in.
    EXPECT_FALSE(bottom->ShowVias) << "the other window keeps its own";

    // Cascaded first so the windows overlap, making the tiling's effect measurable.
    mMain->mdiArea()->cascadeSubWindows();
    choose(top, "tile windows");
    const auto subs = mMain->mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));

    choose(top, "open new window");
    ASSERT_EQ(mMain->boardWindows().size(), 3);
    TMDIChild* added = active();
    // A new window starts unrotated on layer 1, whatever the others show.
    EXPECT_EQ(added->Pcb.Rotation, 0);
    EXPECT_EQ(added->Pcb.Layer, 1);
    choose(added, "close window");
    // Flushes pending deferred deletes so the closed window is really gone before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mMain->boardWindows().size(), 2);

    EXPECT_FALSE(mMain->partsList().isVisible());
    choose(active(), "view BOM");
    EXPECT_TRUE(mMain->partsList().isVisible());
}

TEST_F(ContextMenu, MarkingAddsTheHoveredPartToTheListAndDrawsTheMarkedParts) {
    TForm4& list = mMain->partsList();
    // A pin that belongs to no part, and a name matching no pin, must neither open the list nor
    // select a row.
    for (const char* nothing : {"Q1-1", "none"}) { // a pin without a part, no pin at all
        hover(nothing);
        choose(top, "mark › mark in BOM + draw BOM");
        EXPECT_FALSE(list.isVisible());
        EXPECT_TRUE(selectedRows().isEmpty());
    }

    hover("U7-2"); // the list opens, sorted, with U7 marked
    choose(top, "mark › mark in BOM + draw BOM");
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.ListView1->topLevelItem(0)->text(0), "J1");
    EXPECT_EQ(selectedRows(), QStringList{"U7"});
    EXPECT_EQ(list.statusText(), "1 Component(s) selected");
    // U7 is drawn emphasised in the window the entry was chosen in. Bottom, at (80, 80), is not
    // yet.
    EXPECT_EQ(at(top, 30, 80), kEmphasised);
    EXPECT_NE(at(bottom, 80, 80), kEmphasised);

    hover("J1-1"); // added to the marks before
    // Chosen from the other window: J1 joins U7 in the selection, and both windows show their
    // marked parts.
    choose(bottom, "mark › mark in BOM + draw BOM");
    EXPECT_EQ(selectedRows(), (QStringList{"J1", "U7"}));
    EXPECT_EQ(at(bottom, 80, 80), kEmphasised);
    EXPECT_EQ(at(top, 30, 80), kEmphasised);

    // A closed list opens with nothing selected but the new mark.
    list.SpeedButton1Click();
    // After the list was closed, the next mark starts a fresh selection. J1 is dropped, so bottom
    // loses its emphasis.
    hover("U7-1");
    choose(top, "mark › mark in BOM + draw BOM");
    EXPECT_EQ(selectedRows(), QStringList{"U7"});
    EXPECT_NE(at(bottom, 80, 80), kEmphasised);

    choose(top, "mark › umark all in BOM + redraw");
    // Unmarking clears every selection and the status, and redraws without emphasis.
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_EQ(list.statusText(), "no Components selected");
    EXPECT_NE(at(top, 30, 80), kEmphasised);
}

TEST_F(ContextMenu, MarkingDoesNothingWhileValuesAreHidden) {
    // With values hidden, a hovered part is not marked and the list stays closed.
    mMain->board().ValuesHidden = true;
    hover("U7-2");
    choose(top, "mark › mark in BOM + draw BOM");
    EXPECT_FALSE(mMain->partsList().isVisible());
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(ContextMenu, ToolsMenuSetsTheModesOfTheActiveWindow) {
    // The Tools menu acts on the active window only: bottom changes while top keeps its modes.
    activate(bottom);
    acts().CompInfoMovableItem->trigger();
    EXPECT_TRUE(bottom->InfoDetached);
    EXPECT_FALSE(bottom->CompInfoBox->isEnabled());
    EXPECT_FALSE(top->InfoDetached);
    bottom->CompInfoPanel->show();
    acts().CompInfoOffItem->trigger();
    EXPECT_FALSE(bottom->InfoOn);
    EXPECT_FALSE(bottom->CompInfoPanel->isVisible());
    EXPECT_TRUE(top->InfoOn);
    acts().CompInfoOnItem->trigger();
    EXPECT_TRUE(bottom->InfoOn);
    EXPECT_FALSE(bottom->InfoDetached);
    EXPECT_TRUE(bottom->CompInfoBox->isEnabled());
}

TEST_F(ContextMenu, TheRightButtonOpensTheMenuOverTheWindow) {
    QMenu& menu = top->infoPanel().PopupMenu1();
    const QPoint p(40, 40);
    // Local point (40, 40) with its matching global position, as a right click over the board
    // would give.
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, top->Pcb1->mapToGlobal(p));
    QApplication::sendEvent(top->Pcb1, &event);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

/// One board window on the stand-in host, its information panel shown.
class PanelDrag : public ::testing::Test {
protected:
    void SetUp() override {
        host.model = netBoard();
        window = host.openWindow(QSize(300, 300));
        // A known start position, so each drag's result can be checked in absolute numbers.
        window->CompInfoPanel->move(20, 20);
        window->CompInfoPanel->show();
    }
    /// Presses the left button on the panel's list, moves by `by` and releases.
    void drag(QPoint by) {
        // Events go to the list's viewport, the widget that takes mouse input for a scrolling
        // list.
        QWidget* list = window->CompInfoBox->viewport();
        const QPoint from(10, 10);
        const QPoint origin = list->mapToGlobal(QPoint(0, 0));
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, origin + at, Qt::LeftButton, buttons, {});
            QApplication::sendEvent(list, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Two moves, half way and then the full way, so a drag is followed across several move
        // events. It ends at from + by.
        send(QEvent::MouseMove, from + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, from + by, Qt::LeftButton);
        // The release reports no buttons still held; the press and moves hold the left button.
        send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    }
    FakeBoardHost host;
    std::unique_ptr<TMDIChild> window;
};

TEST_F(PanelDrag, OnlyTheNonAttachedPanelIsDraggedAndItStaysInTheWindow) {
    // In attached mode the list consumes the press, so the panel stays at (20, 20).
    drag(QPoint(50, 30)); // attached: the list takes the press
    EXPECT_EQ(window->CompInfoPanel->pos(), QPoint(20, 20));

    infoNonAttached(*window, host);
    const int focusBefore = host.focusTaken;
    drag(QPoint(50, 30));
    // Non-attached: (20, 20) + (50, 30) = (70, 50). One drag takes focus from the host exactly
    // once.
    EXPECT_EQ(window->CompInfoPanel->pos(), QPoint(70, 50));
    EXPECT_EQ(host.focusTaken, focusBefore + 1);

    // A drag far past the top-right is clamped: x to the window width minus the panel width, y to
    // 0.
    drag(QPoint(1000, -1000));
    EXPECT_EQ(window->CompInfoPanel->pos(),
              QPoint(window->width() - window->CompInfoPanel->width(), 0));
}

} // namespace
