// Notes in the viewer: a note made from the context menu, its mark above the picture, its lines
// in the information panel and its row in the Notes panel; a net's value on the net's pins; a
// measurement round stepped through with N and Shift+N.

#include "netviewer.h"

#include "gui/notespanel.h"
#include "gui/notemarks.h"
#include "gui/pointerreadout.h"

#include "core/render/viewgeometry.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Opens the hand-made board's notes from a notes folder in the test's own directory and gives the
// main window focus, so the keys and menus the tests use reach the top window; helpers read the
// information panel, the context menu and the drawn surface at a pin.
class NotesOnABoard : public NetViewer {
protected:
    void SetUp() override {
        NetViewer::SetUp();
        // Notes are read from and written to this folder, which keeps the saved note files out of
        // the user's data.
        notes().setDataDir(mDir.filePath("notes"));
        notes().open(QStringLiteral("netboard"));
        mMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
        // The top window is made the active one again after the main window has taken focus.
        activate(top);
    }
    NotesController& notes() { return *mMain->notes(); }
    Index pinNamed(const char* name) { return notes().pinNamed(QString::fromLatin1(name)); }
    // Maps the pin's board coordinates to the window's pixel coordinates, which is where the mouse
    // events are sent.
    QPoint pixelOf(TMDIChild* w, const char* pin) {
        const TPinPoint& p = mMain->board().PinStore[static_cast<std::size_t>(pinNamed(pin))];
        return {BoardToPixelX(w->Pcb, {p.X, p.Y}), BoardToPixelY(w->Pcb, {p.X, p.Y})};
    }
    /// The information panel's lines after the pointer came to rest on `pin`.
    QStringList panelLines(TMDIChild* w, const char* pin, QStringList* grey = nullptr) {
        const QPoint at = pixelOf(w, pin);
        auto& readout = static_cast<BoardPointer&>(w->pointer()).Readout;
        // The first call is the plain pointer motion. The second, with the last argument true, is
        // the timer's re-run that fills the panel, so the test does not have to wait for it.
        readout.Pcb1MouseMove(at.x(), at.y(), {}, {}, false);
        readout.Pcb1MouseMove(at.x(), at.y(), {}, {}, true);
        QStringList lines;
        // Lines are counted as grey when their colour is the palette's disabled text colour.
        const QColor disabled = w->palette().color(QPalette::Disabled, QPalette::Text);
        for (int i = 0; i < w->CompInfoBox->count(); ++i) {
            lines << w->CompInfoBox->item(i)->text();
            if (grey && w->CompInfoBox->item(i)->foreground().color() == disabled)
                *grey << w->CompInfoBox->item(i)->text();
        }
        return lines;
    }
    QAction* menuEntry(TMDIChild* w, const QString& caption) {
        for (QAction* a : w->infoPanel().PopupMenu1().actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Grabs what the widget actually paints, including marks drawn on top of its picture, unlike
    // picture(), which holds only the tiles.
    QColor shown(TMDIChild* w, QPoint p) { return w->Pcb1->grab().toImage().pixelColor(p); }
};

TEST_F(NotesOnABoard, ANoteFromTheContextMenuIsMarkedListedAndShownInTheInfoPanel) {
    const QStringList before = panelLines(top, "U7-2");
    // The context-menu entry acts on the pin under the pointer, so the hover pin is set first.
    mMain->state().HoverPin = pinNamed("U7-2");
    QAction* entry = menuEntry(top, "note / measure...");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    NoteDialog* dialog = notes().dialog();
    ASSERT_NE(dialog, nullptr);
    const QString heading = dialog->findChild<QLabel*>("NoteHeading")->text();
    EXPECT_TRUE(heading.contains("U7-2") && heading.contains("GND") && heading.contains("U7"))
        << heading.toStdString();
    // The reading is 3.1 against 3.3 V with a tolerance of 0.1. It is 0.2 off, so the note's state
    // is Bad.
    dialog->text->setPlainText("rail low\nchecked twice");
    dialog->value[0]->setText("3.1");
    dialog->expected[0]->setText("3.3V");
    dialog->tolerance[0]->setText("0.1");
    dialog->accept();
    ASSERT_EQ(notes().dialog(), nullptr);

    // A note named after the pin is found under the Pin target.
    const Note* note = notes().book().find(NoteTarget::Pin, "U7-2");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->state(), NoteState::Bad);
    EXPECT_TRUE(QFile::exists(notes().filePath()));

    // The mark: red around the pin on the window's surface, not in its picture.
    const QPoint pin = pixelOf(top, "U7-2");
    // Seven pixels to the right of the pin centre lies on the mark's ring.
    const QPoint ring = pin + QPoint(7, 0);
    const QColor mark = shown(top, ring);
    EXPECT_GT(mark.red(), 180);
    EXPECT_LT(mark.green(), 90);
    const QImage picture = top->Pcb1->picture();
    // The picture holds r device pixels per surface pixel, so ring * r is the same spot in the
    // picture.
    const int r = top->Pcb1->tiles().ratio();
    EXPECT_NE(picture.pixelColor(ring * r), mark);
    // Not on the bottom window, whose layer the pin does not reach.
    EXPECT_NE(shown(bottom, pixelOf(bottom, "U7-2") + QPoint(7, 0)), mark);

    NotesPanel& panel = mMain->notesPanel();
    ASSERT_EQ(panel.list->topLevelItemCount(), 1);
    EXPECT_EQ(panel.list->topLevelItem(0)->text(1), "U7-2");
    EXPECT_EQ(panel.list->topLevelItem(0)->text(2), "bad");

    // Only the first line of the note's text is shown, followed by the measured value with its
    // unit.
    const QStringList after = panelLines(top, "U7-2");
    EXPECT_EQ(after.mid(0, before.size()), before); // the fixed lines first, unchanged
    EXPECT_EQ(after.mid(before.size()), (QStringList{"rail low", "voltage 3.1 V"}));

    // A wrong value keeps the dialog open and says which field.
    entry->trigger();
    // The third value field is the resistance, which is why the error names Resistance.
    notes().dialog()->value[2]->setText("lots");
    notes().dialog()->accept();
    ASSERT_NE(notes().dialog(), nullptr);
    EXPECT_TRUE(notes().dialog()->error().startsWith("Resistance"));
    // Closes the dialog without saving the bad input.
    notes().dialog()->reject();
}

TEST_F(NotesOnABoard, ANetsValueShowsGreyOnEveryPinOfTheNet) {
    Note gnd;
    gnd.target = NoteTarget::Net;
    // The lower-case name still shows under the net's name GND, which both pins below share.
    gnd.name = "gnd";
    gnd.value(MeasureKind::Resistance).value = 0.2;
    notes().put(gnd);

    for (const char* pin : {"U7-2", "Q1-1"}) {
        QStringList grey;
        const QStringList lines = panelLines(top, pin, &grey);
        EXPECT_EQ(grey, QStringList{"GND: resistance 0.2 Ω"}) << pin;
        // The net's grey line is the last line of the panel.
        EXPECT_EQ(lines.last(), grey.value(0)) << pin;
    }
    QStringList grey;
    // U7-1 is on SIG, so the GND note adds nothing to its lines.
    const QStringList sig = panelLines(top, "U7-1", &grey);
    EXPECT_TRUE(grey.isEmpty());
    EXPECT_FALSE(sig.join('\n').contains("resistance"));
}

TEST_F(NotesOnABoard, NAndShiftNStepThroughAnImportedRound) {
    const QString csv =
        test::writeFile(mDir.filePath("round.csv"), "point,kind,expected,tolerance\n"
                                                    "U7-1,V,3.3,5%\n"
                                                    "GND,R,0\n"
                                                    "U7-2,diode,0.6\n");
    // Replaces the file dialog. The import reads this file, and no message may be added.
    mMain->notesPanel().askImportFile = [&] { return csv; };
    const qsizetype messages = mUi->messages.size();
    mMain->notesPanel().importButton->click();
    ASSERT_EQ(notes().book().round().size(), 3u);
    EXPECT_EQ(mUi->messages.size(), messages) << mUi->messages.join('\n').toStdString();

    // N opens the dialog on the round's first point, at position 0.
    top->keys().FormKeyPress(QLatin1Char('n'));
    NoteDialog* d = notes().dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(notes().roundPosition(), 0);
    EXPECT_EQ(bar().PinCombo->currentText(), "U7-1"); // found as "Find Pin/Part" finds it
    EXPECT_EQ(d->expected[0]->text(), "3.3 V");
    EXPECT_EQ(d->focusWidget(), d->value[0]); // waiting for the voltage
    // 3.28 lies within 5% of 3.3 (0.165), so the note is Good.
    d->value[0]->setText("3.28");
    d->accept();
    EXPECT_EQ(notes().book().find(NoteTarget::Pin, "U7-1")->state(), NoteState::Good);

    top->keys().FormKeyPress(QLatin1Char('n'));
    EXPECT_EQ(notes().roundPosition(), 1);
    EXPECT_EQ(bar().NetCombo->currentText(), "GND"); // the net drawn
    ASSERT_NE(notes().dialog(), nullptr);
    // A resistance point puts the focus on the third field.
    EXPECT_EQ(notes().dialog()->focusWidget(), notes().dialog()->value[2]);

    top->keys().FormKeyPress(QLatin1Char('N'));
    EXPECT_EQ(notes().roundPosition(), 0);
    // From the first point, going back wraps to the last one. The diode point waits in the second
    // field.
    mMain->notesPanel().previous->click(); // wraps to the last point
    EXPECT_EQ(notes().roundPosition(), 2);
    EXPECT_EQ(notes().dialog()->focusWidget(), notes().dialog()->value[1]);
    notes().dialog()->reject();
    // The label counts points from 1.
    EXPECT_TRUE(mMain->notesPanel().roundLabel->text().startsWith("Point 3 of 3"));
}

TEST_F(NotesOnABoard, ThePanelFiltersAndDeletes) {
    // No target is set, yet the notes are later found as Pin notes.
    for (const char* name : {"U7-1", "J1-1", "Q1-1"}) {
        Note n;
        n.name = name;
        n.text = QStringLiteral("looked at %1").arg(name);
        notes().put(n);
    }
    NotesPanel& panel = mMain->notesPanel();
    // The filter "j1" matches only J1-1, whatever the case of its letters.
    panel.filter->setText("j1");
    int shown = 0;
    QTreeWidgetItem* j1 = nullptr;
    for (int i = 0; i < panel.list->topLevelItemCount(); ++i)
        if (!panel.list->topLevelItem(i)->isHidden()) {
            ++shown;
            j1 = panel.list->topLevelItem(i);
        }
    ASSERT_EQ(shown, 1);
    panel.list->setCurrentItem(j1);
    panel.deleteButton->click();
    EXPECT_EQ(notes().book().find(NoteTarget::Pin, "J1-1"), nullptr);
    EXPECT_EQ(notes().book().notes().size(), 2u);

    // What was deleted stays deleted when the layout's notes are read again.
    notes().open(QStringLiteral("netboard"));
    EXPECT_EQ(notes().book().notes().size(), 2u);
    EXPECT_EQ(panel.list->topLevelItemCount(), 2);
}

} // namespace
