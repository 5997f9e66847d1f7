// The search box of the command bar: results as one types, and each kind of result shown by the
// command that shows such a thing.

#include "netviewer.h"

#include "gui/bomform.h"
#include "gui/searchpanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace parvix;
using namespace parvix::test;

namespace {

/// The rows of the result list as "kind|name|detail".
QStringList rowsOf(const SearchPanel& s) {
    QStringList rows;
    for (int i = 0; i < s.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = s.list()->topLevelItem(i);
        rows << item->text(0) + u'|' + item->text(1) + u'|' + item->text(2);
    }
    return rows;
}

Index pinNamed(const Board& b, const std::string& name) {
    for (std::size_t i = 0; i < b.PinStore.size(); ++i)
        if (b.PinStore[i].PinName == name)
            return static_cast<Index>(i);
    return kNone;
}

class SearchBox : public NetViewer {
protected:
    void SetUp() override {
        NetViewer::SetUp();
        ASSERT_TRUE(QTest::qWaitFor([this] { return search().indexReady(); }));
    }

    SearchPanel& search() { return mMain->search(); }
    QLineEdit* field() { return bar().SearchEdit; }

    /// Types `text` into the empty field, key by key, as the user does.
    void type(const QString& text) {
        field()->clear();
        QTest::keyClicks(field(), text);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(field(), k, modifiers);
    }
    /// The part of the window's surface its scroll box shows.
    static QRect shown(TMDIChild* w) {
        return {QPoint(w->scrollX(), w->scrollY()), w->visibleSize()};
    }
};

TEST_F(SearchBox, TypingListsEveryKindWithWhatItBelongsTo) {
    type("u7");
    EXPECT_TRUE(search().popup()->isVisible());
    EXPECT_EQ(rowsOf(search()),
              (QStringList{"part|U7|", "pin|U7-1|part U7, net SIG", "pin|U7-2|part U7, net GND"}));
    EXPECT_EQ(search().countLabel()->text(), "3 results");

    type("q1");
    EXPECT_EQ(rowsOf(search()), QStringList{"pin|Q1-1|no part, net GND"});
    type("net:gn");
    EXPECT_EQ(rowsOf(search()), QStringList{"net|GND|2 pins"});
    EXPECT_EQ(search().countLabel()->text(), "1 result");

    // Up and Down move in the list and stop at its ends; Escape closes it, Down opens it again.
    type("u7");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(search().list()->currentItem()->text(1), "U7-2");
    key(Qt::Key_Up);
    EXPECT_EQ(search().list()->currentItem()->text(1), "U7-1");
    key(Qt::Key_Escape);
    EXPECT_FALSE(search().popup()->isVisible());
    key(Qt::Key_Down);
    EXPECT_TRUE(search().popup()->isVisible());

    // A character no 8-bit name holds finds nothing (as a byte it would be the wildcard "?").
    type("u");
    QTest::sendKeyEvent(QTest::Press, field(), Qt::Key_unknown, QStringLiteral("\u03A9"),
                        Qt::NoModifier);
    ASSERT_EQ(field()->text(), QStringLiteral("u\u03A9"));
    EXPECT_EQ(search().list()->topLevelItemCount(), 0);
    EXPECT_EQ(search().countLabel()->text(), "nothing found");

    // Nothing typed, nothing listed.
    field()->selectAll();
    key(Qt::Key_Backspace);
    EXPECT_FALSE(search().popup()->isVisible());
    EXPECT_EQ(search().list()->topLevelItemCount(), 0);
}

TEST_F(SearchBox, ThePopupListsTheFirstResultsAndCountsThemAll) {
    // A board with more names than the list shows.
    Board& b = mMain->board();
    search().boardChanging();
    for (int i = 0; i < 450; ++i)
        b.addNet("N" + std::to_string(i));
    search().boardLoaded();
    type("n");
    EXPECT_FALSE(search().indexReady()); // typed before the index was ready ...
    EXPECT_TRUE(search().popup()->isVisible());
    EXPECT_EQ(search().list()->topLevelItemCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return search().list()->topLevelItemCount() > 0; }));
    // ... and answered when it is: nets N0..N449 and GND.
    EXPECT_EQ(search().list()->topLevelItemCount(), 200);
    EXPECT_EQ(search().countLabel()->text(), "200 of 451");
    EXPECT_EQ(search().answer().Count, 451u);
}

TEST_F(SearchBox, EnterOnAPinFindsItAsTheFindButtonDoesAndScrollsItIntoView) {
    const Board& b = mMain->board();
    bar().ZoomSpinEdit->setValue(600);
    const QPoint pin = PixelMap(top->Pcb)(20, 70); // U7-1
    top->scrollTo(top->Pcb1->width(), top->Pcb1->height());
    ASSERT_FALSE(shown(top).contains(pin));

    type("U7-1");
    key(Qt::Key_Return);
    EXPECT_FALSE(search().popup()->isVisible());
    EXPECT_EQ(mMain->state().SelectedPin, pinNamed(b, "U7-1"));
    EXPECT_EQ(bar().PinCombo->currentText(), "U7-1");
    EXPECT_EQ(at(top, 20, 70), kEmphasised);
    // Centred, as far as the surface lets it be.
    const QRect view = shown(top);
    EXPECT_TRUE(view.contains(pin));
    EXPECT_LE(std::abs(view.center().x() - pin.x()), 2);
    EXPECT_LE(std::abs(view.center().y() - pin.y()), 2);

    // A pin already in view stays where it is on the screen.
    top->scrollTo(view.x() + 50, view.y() + 30);
    const QPoint before(top->scrollX(), top->scrollY());
    key(Qt::Key_Return);
    EXPECT_EQ(QPoint(top->scrollX(), top->scrollY()), before);

    // A part: found as the button finds it, and centred on the middle of its pins.
    const Index u7 = b.CompList.find("U7");
    top->scrollTo(top->Pcb1->width(), top->Pcb1->height());
    type("part:u7");
    key(Qt::Key_Return);
    EXPECT_EQ(mMain->state().FoundPart, u7);
    EXPECT_EQ(bar().PinCombo->currentText(), "U7");
    const QPoint middle = PixelMap(top->Pcb)(30, 70); // between U7-1 and U7-2
    EXPECT_LE((shown(top).center() - middle).manhattanLength(), 4);
    bar().ZoomSpinEdit->setValue(100);
    search().activateRow(0);
    EXPECT_EQ(at(top, 30, 80), kEmphasised);
}

TEST_F(SearchBox, F3AndShiftF3StepThroughTheResultsAndShowEach) {
    const Board& b = mMain->board();
    type("u7"); // part U7, pins U7-1, U7-2
    QAction* next = acts().SearchNextItem;
    QAction* previous = acts().SearchPreviousItem;
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));

    next->trigger();
    EXPECT_EQ(search().shownRow(), 0);
    EXPECT_EQ(mMain->state().FoundPart, b.CompList.find("U7"));
    next->trigger();
    EXPECT_EQ(mMain->state().SelectedPin, pinNamed(b, "U7-1"));
    next->trigger();
    next->trigger(); // round to the first again
    EXPECT_EQ(search().shownRow(), 0);
    previous->trigger();
    EXPECT_EQ(search().shownRow(), 2);
    EXPECT_EQ(mMain->state().SelectedPin, pinNamed(b, "U7-2"));
    EXPECT_EQ(search().list()->currentItem()->text(1), "U7-2");

    // A new query starts again from its first result (Shift+F3: from its last).
    type("j");
    previous->trigger();
    EXPECT_EQ(bar().PinCombo->currentText(), "J1-1");
    // Nothing found: the keys do nothing.
    type("zzz");
    const Index selected = mMain->state().SelectedPin;
    next->trigger();
    EXPECT_EQ(mMain->state().SelectedPin, selected);
}

TEST_F(SearchBox, ANetIsDrawnAsEnterInTheNetDropDownDrawsIt) {
    bar().NetCombo->setEditText("GND");
    bar().DrawNetButton->click(); // held
    type("sig");
    key(Qt::Key_Return);
    EXPECT_TRUE(sigShown());
    EXPECT_NE(at(top, 35, 10), kNetEtch); // GND erased first
    EXPECT_EQ(bar().NetCombo->currentText(), "SIG");
    EXPECT_FALSE(bar().DrawNetButton->isChecked()); // the new text released the held net
    EXPECT_EQ(bar().PinCombo->currentText(), "(Pin Name)");

    // A double-click on a result shows it too.
    type("gnd");
    QTreeWidget* list = search().list();
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(at(top, 35, 10), kNetEtch);
    EXPECT_NE(at(top, 35, 20), kNetEtch);
    EXPECT_FALSE(search().popup()->isVisible());
}

TEST_F(SearchBox, NothingFoundOffersSuggestionsThatGoIntoTheField) {
    type("u8");
    const SearchAnswer& a = search().answer();
    EXPECT_EQ(a.Count, 0u);
    ASSERT_FALSE(a.Suggestions.empty());
    EXPECT_LE(a.Suggestions.size(), 5u);
    EXPECT_TRUE(search().popup()->isVisible());
    EXPECT_EQ(search().list()->topLevelItemCount(), static_cast<int>(a.Suggestions.size()));
    const QString first = QString::fromStdString(a.Suggestions.front());
    key(Qt::Key_Return);
    EXPECT_EQ(field()->text(), first);
    EXPECT_GT(search().answer().Count, 0u);
    EXPECT_EQ(mMain->state().FoundPart, kNone); // choosing a suggestion shows nothing yet
}

TEST_F(SearchBox, SearchFieldFollowsTheBoardCommands) {
    // Edit › "Search..." (Ctrl+F) gives the field the focus with its text selected.
    QAction* item = acts().SearchItem;
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    bool inEditMenu = false;
    for (QAction* menu : mMain->menuBar()->actions())
        if (menu->text() == "&Edit")
            inEditMenu = menu->menu()->actions().contains(item);
    EXPECT_TRUE(inEditMenu);
    field()->setText("sig");
    QApplication::setActiveWindow(mMain.get());
    item->trigger();
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectedText(), "sig");
    EXPECT_TRUE(search().popup()->isVisible());

    // Closing the last board window disables it with the other board commands; closing the board
    // drops the index.
    mMain->mdiArea()->closeAllSubWindows();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !field()->isEnabled(); }));
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(search().popup()->isVisible());
    QTest::mouseClick(field(), Qt::LeftButton); // a press opens the list of an enabled field
    EXPECT_FALSE(search().popup()->isVisible());
    mMain->FileCloseItemClick();
    EXPECT_FALSE(search().indexReady());
    EXPECT_FALSE(search().popup()->isVisible());
}

TEST_F(SearchBox, CtrlFOverTheBottomLayerEndsItsUnmirroredViewWhenCtrlComesUpInTheField) {
    // Ctrl goes down over the board window, which shows the bottom layer unmirrored while it is
    // held; F moves the focus to the field, which then gets the Ctrl key's release.
    activate(bottom);
    bottom->redraw();
    const QImage mirrored = bottom->Pcb1->picture();
    const auto ctrl = [](QWidget* to, QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_Control,
                        type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier,
                        37 /* the left Ctrl key's X11 code */, 0, 0);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(to, &event);
    };
    ctrl(bottom, QEvent::KeyPress);
    ASSERT_TRUE(bottom->TempNoFlip);
    acts().SearchItem->trigger();
    ctrl(field(), QEvent::KeyRelease);
    EXPECT_FALSE(bottom->TempNoFlip);
    EXPECT_FALSE(bar().FlipCheckBox->isChecked());
    EXPECT_TRUE(bar().FlipCheckBox->isEnabled());
    EXPECT_EQ(bottom->Pcb1->picture(), mirrored);
}

TEST_F(Viewer, AValueSearchMarksItsPartsInThePartsList) {
    gen::Options o;
    o.pins = 2 * o.parts; // two-pin parts, which have values
    load(o);
    SearchPanel& s = mMain->search();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.indexReady(); }));
    const Board& b = mMain->board();
    std::string value;
    for (Index i = 0; i < b.CompList.size() && value.empty(); ++i)
        value = b.CompList[i].Value;
    ASSERT_FALSE(value.empty());
    std::set<QString> expected;
    for (Index i = 0; i < b.CompList.size(); ++i)
        if (b.CompList[i].Value == value)
            expected.insert(toQString(b.CompList.name(i)));

    TForm4& list = mMain->partsList();
    list.viewBom();
    // A row marked before that is not among the value's parts.
    for (int i = 0; i < list.ListView1->topLevelItemCount(); ++i)
        if (!expected.contains(list.ListView1->topLevelItem(i)->text(0))) {
            list.ListView1->topLevelItem(i)->setSelected(true);
            break;
        }
    bar().SearchEdit->clear();
    QTest::keyClicks(bar().SearchEdit, QString::fromStdString("value:=" + value));
    ASSERT_FALSE(s.answer().Hits.empty());
    ASSERT_EQ(s.answer().Hits.front().Kind, SearchKind::Value);
    EXPECT_EQ(s.list()->topLevelItem(0)->text(2),
              expected.size() == 1 ? QString("1 part") : QString("%1 parts").arg(expected.size()));
    QTest::keyClick(bar().SearchEdit, Qt::Key_Return);

    std::set<QString> selected;
    for (const QTreeWidgetItem* item : list.ListView1->selectedItems())
        selected.insert(item->text(0));
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(list.statusText(), QString("%1 Component(s) selected").arg(expected.size()));
    EXPECT_TRUE(list.isVisible());
}

} // namespace
