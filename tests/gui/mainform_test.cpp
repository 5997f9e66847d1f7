/*
 * Drives TMainForm through the Viewer fixture and a generated layout, following a board from the
 * empty start through loading, extra windows, closing and reopening. The fixture's mUi stands in
 * for dialogs: it records messages, errors and questions and supplies queued answers and the
 * chosen file. Each test checks those lists alongside window titles, status texts and toolbar
 * states. Closing tests flush deferred deletions or wait on the event loop before counting
 * windows. The last test swaps in SlowReader to check that the start-up notice is answered before
 * a command-line load asks for its inputs.
 */
#include "gui/layerpanel.h"
#include "gui/texts.h"
#include "viewerfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <set>

using namespace parvix;
using namespace parvix::test;

namespace {

// Status panels 1, 2 and 6 hold their captions until a board is loaded; the only message so far is
// the notice.
TEST_F(Viewer, StartsEmptyWithItsCaptionsPanelsAndNotice) {
    EXPECT_EQ(mMain->windowTitle(), "Parvix2004");
    EXPECT_EQ(mMain->statusText(1), "no layer");
    EXPECT_EQ(mMain->statusText(2), "Pin (Net)");
    EXPECT_EQ(mMain->statusText(6), "Koord");
    EXPECT_FALSE(mMain->viewControlsVisible());
    EXPECT_FALSE(acts().SpeedPanel->isVisible());
    EXPECT_FALSE(bar().ZoomSpinEdit->isEnabled());
    EXPECT_FALSE(acts().FileCloseItem->isEnabled());
    EXPECT_EQ(mUi->messages, QStringList{texts::kConfidentialNotice});
}

TEST_F(Viewer, LoadOpensTwoTiledWindowsOnTopAndBottomLayer) {
    gen::Options o;
    o.layers = 6;
    load(o);
    ASSERT_TRUE(mUi->errors.isEmpty()) << mUi->errors.join("; ").toStdString();
    const auto windows = mMain->boardWindows();
    ASSERT_EQ(windows.size(), 2);
    // The bottom layer's window comes first, and the top layer's second, which ends up in front.
    EXPECT_EQ(windows[0]->Pcb.Layer, 6);
    EXPECT_EQ(windows[1]->Pcb.Layer, 1);
    EXPECT_EQ(active(), windows[1]); // the second one is in front
    // Titles carry fixed runs of spaces between the layer, the neutral file and the BOM name.
    EXPECT_EQ(windows[0]->windowTitle(), "Layer 6     board_rte.txt    board.BOM");
    EXPECT_EQ(windows[1]->windowTitle(), "Layer 1     board_rte.txt    board.BOM");
    for (TMDIChild* w : windows) {
        EXPECT_FLOAT_EQ(w->Pcb.Zoom, 1.0f);
        EXPECT_FALSE(w->Pcb1->picture().isNull());
        EXPECT_EQ(w->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    EXPECT_TRUE(mMain->viewControlsVisible());
    EXPECT_TRUE(bar().ZoomSpinEdit->isEnabled());
    EXPECT_TRUE(mMain->layerPanel().isVisible());
    EXPECT_EQ(acts().Layers1->text(), "Layers+");
    EXPECT_EQ(bar().LayerSpinEdit->maximum(), 6);
    EXPECT_EQ(mMain->statusText(1), "Layer 1 of 6");
    EXPECT_FALSE(bar().WirCheckBox->isChecked()); // loading unticks Wires
    EXPECT_TRUE(bar().WirCheckBox->isEnabled());
    EXPECT_GT(bar().NetCombo->count(), 0);
    EXPECT_GT(bar().PinCombo->count(), 0);
    EXPECT_GT(mMain->layerPanel().LayerCLBox->count(), 0);
    // No command-line load is left waiting.
    EXPECT_FALSE(mMain->commandLinePending());

    // The main window losing and regaining the focus is no activation of its board window.
    QMdiArea* area = mMain->mdiArea();
    // Emitted by hand: nullptr stands for the main window losing the focus and the second emit for
    // regaining it, and the title must not change.
    emit area->subWindowActivated(nullptr);
    emit area->subWindowActivated(area->currentSubWindow());
    EXPECT_EQ(windows[1]->windowTitle(), "Layer 1     board_rte.txt    board.BOM");
}

// A new window is drawn by the zoom that ends its set-up (not at each resize before it); every
// resize after that draws it again, at its new size.
TEST_F(Viewer, WindowsAreDrawnAfterTheLoadAndAfterEachResize) {
    load();
    // Samples every third pixel each way, so a 300 by 300 picture gives 10 000 samples; more than
    // two distinct colours means more than background was drawn.
    const auto colours = [](const QImage& image) {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                seen.insert(image.pixel(x, y));
        return seen.size();
    };
    for (TMDIChild* w : mMain->boardWindows()) {
        EXPECT_GT(colours(w->Pcb1->picture()), 2u) << w->Pcb.Layer;
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QSize before = w->Pcb1->picture().size();
        sub->resize(sub->width() + 90, sub->height() + 70);
        // Lets the resize reach the board window so it redraws at the new size.
        QCoreApplication::processEvents();
        EXPECT_NE(w->Pcb1->picture().size(), before);
        EXPECT_GT(colours(w->Pcb1->picture()), 2u) << w->Pcb.Layer;
    }
}

TEST_F(Viewer, NewWindowsWithEachRotationAndClosing) {
    load();
    // -1 asks for the rotation that OptimalRotation picks for the board.
    const int rotations[] = {-1, 0, 90, 180, 270};
    for (int r : rotations) {
        mMain->Open1Click(r);
        TMDIChild* w = active();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Pcb.Rotation, r < 0 ? OptimalRotation(mMain->board()) : r);
        EXPECT_EQ(w->Pcb.Layer, 1);
        EXPECT_FALSE(w->Pcb1->picture().isNull());
    }
    // Two windows from the load plus the five opened here.
    EXPECT_EQ(mMain->boardWindows().size(), 7);
    EXPECT_EQ(mMain->windowTitle(), "Layer 1 - board_rte.txt   board.BOM");
    while (mMain->boardWindows().size() > 0) {
        mMain->WindowClose1Click();
        // Flushes deferred deletions so the next count reflects the close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(bar().ZoomSpinEdit->isEnabled());
    EXPECT_EQ(mMain->statusText(1), "no layer");
}

// With the focus elsewhere the area has no active window: "&Close" then closes the window the
// commands act on, if any, and the board commands stay while a board window is left.
TEST_F(Viewer, ClosingWithoutAnActiveWindowKeepsTheCommandsWhileAWindowIsLeft) {
    load();
    QMdiArea* area = mMain->mdiArea();
    const auto closeWithoutActive = [&] {
        // With no active subwindow, the close falls to the window the commands act on; the ASSERT
        // inside only leaves the lambda.
        area->setActiveSubWindow(nullptr);
        ASSERT_EQ(area->activeSubWindow(), nullptr);
        mMain->WindowClose1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto commandsFollowTheWindows = [&] {
        // Board commands and the "no layer" status must track whether any board window remains.
        const bool left = !mMain->boardWindows().isEmpty();
        EXPECT_EQ(bar().ZoomSpinEdit->isEnabled(), left);
        EXPECT_EQ(acts().WindowCloseItem->isEnabled(), left);
        EXPECT_EQ(mMain->statusText(1) == texts::kNoLayer, !left);
    };
    closeWithoutActive();
    commandsFollowTheWindows();
    while (mMain->boardWindows().size() > 1) {
        // Closes through the subwindow itself until one window is left.
        area->subWindowList().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closeWithoutActive(); // the only window is the one the commands act on
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    commandsFollowTheWindows();
}

TEST_F(Viewer, ClosingTheLastWindowByItsOwnButtonDisablesTheBoardCommands) {
    load();
    for (QMdiSubWindow* sub : mMain->mdiArea()->subWindowList())
        sub->close();
    // The windows go with the next turns of the event loop.
    for (int i = 0;
         i < 200 && (!mMain->boardWindows().isEmpty() || bar().ZoomSpinEdit->isEnabled()); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_FALSE(bar().ZoomSpinEdit->isEnabled());
    EXPECT_FALSE(acts().CopyItem->isEnabled());
    EXPECT_EQ(mMain->statusText(1), "no layer");
}

TEST_F(Viewer, CloseReturnsToTheEmptyState) {
    load();
    mMain->FileCloseItemClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mMain->board().NetList.empty());
    EXPECT_TRUE(mMain->board().BoardOutline.empty());
    EXPECT_EQ(bar().NetCombo->count(), 0);
    EXPECT_EQ(mMain->layerPanel().LayerCLBox->count(), 0);
    EXPECT_EQ(mMain->statusText(1), "no layer");
    EXPECT_FALSE(mMain->viewControlsVisible());
}

TEST_F(Viewer, SecondOpenAnsweredNoLeavesEverything) {
    load();
    const auto nets = mMain->board().NetList.size();
    const QString title = active()->windowTitle();
    // One queued "no" to the "Close old file?" question.
    mUi->answers = {false};
    mMain->FileOpenItemClick();
    EXPECT_EQ(mUi->questions.last(), "Close old file?");
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->board().NetList.size(), nets);
    EXPECT_EQ(active()->windowTitle(), title);
}

TEST_F(Viewer, SecondOpenAnsweredYesClosesAndOpensTheDialog) {
    load();
    // The open dialog returns nothing, so after the old board is closed nothing new is loaded.
    mUi->file = std::nullopt; // the open dialog is cancelled
    mMain->FileOpenItemClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mMain->board().NetList.empty());
    EXPECT_TRUE(mUi->errors.isEmpty());
}

TEST_F(Viewer, LayoutWithoutWiringWarnsAndStillOpens) {
    gen::Options o;
    // Zero lines leaves no wiring, which brings the warning and disables Wires.
    o.lines = 0;
    load(o);
    EXPECT_TRUE(mUi->messages.contains(kNoWiringWarning));
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_FALSE(bar().WirCheckBox->isEnabled());
}

TEST_F(Viewer, TheHiddenWirCommandReadsTheWiringTableAgain) {
    gen::Options o;
    o.lines = 0;
    load(o);
    ASSERT_FALSE(bar().WirCheckBox->isEnabled());
    EXPECT_FALSE(acts().OpenWirItem->isVisible());
    // Kept to show that reading the wiring adds rows.
    const qsizetype layersBefore = mMain->layerPanel().LayerCLBox->count();

    // The missing table: its message, and nothing changes.
    const QString table = mDir.filePath("board_sym.txt");
    const QString saved = mDir.filePath("saved.txt");
    // Renaming also frees the name, since QFile::copy below does not overwrite an existing file.
    ASSERT_TRUE(QFile::rename(table, saved));
    acts().OpenWirItem->trigger();
    EXPECT_TRUE(mUi->messages.last().startsWith("No equivalent wire-file found: "));
    EXPECT_FALSE(bar().WirCheckBox->isEnabled());

    // The table now has the etch of the copper layers.
    QTemporaryDir other;
    // A second layout with 200 lines supplies a wiring table expected to match this board.
    o.lines = 200;
    makeLayout(other, o);
    ASSERT_TRUE(QFile::copy(other.filePath("board_sym.txt"), table));
    acts().OpenWirItem->trigger();
    EXPECT_TRUE(mUi->errors.isEmpty());
    EXPECT_TRUE(mMain->board().WiringMatched);
    EXPECT_TRUE(bar().WirCheckBox->isEnabled());
    EXPECT_GT(mMain->layerPanel().LayerCLBox->count(), layersBefore);
    const QImage withoutWires = active()->Pcb1->picture();
    // Once wiring exists, ticking Wires must change the picture.
    bar().WirCheckBox->setChecked(true);
    EXPECT_NE(active()->Pcb1->picture(), withoutWires);
}

TEST_F(Viewer, BrokenLayoutShowsTheErrorAndOpensNothing) {
    const QString neutral = makeLayout(mDir);
    QFile f(neutral);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appends one more record that the reader rejects; the error names the file and a line.
    f.write("S!N!!PIN!U1!!!!!!NO!1!1!x!y!!SMD!!!0!!!!!!!!\r\n");
    f.close();
    mMain->GlobFileOpen(neutral);
    ASSERT_EQ(mUi->errors.size(), 1);
    EXPECT_TRUE(mUi->errors[0].contains("board_rte.txt, line")) << mUi->errors[0].toStdString();
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
}

TEST_F(Viewer, AFurtherWindowLeavesThePreviousWindowsSettings) {
    load();
    TMDIChild* first = active();
    // These settings belong to the first window alone.
    bar().PadsCheckBox->setChecked(false);
    bar().FlipCheckBox->setChecked(true);
    ASSERT_FALSE(first->ShowPads);
    ASSERT_EQ(first->Pcb.NoFlip, 1);
    const QImage before = first->Pcb1->picture();

    mMain->Open1Click(0);
    TMDIChild* second = active();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->ShowPads); // "Pads" follows "Pins" for the new window
    EXPECT_EQ(second->Pcb.NoFlip, 0);
    EXPECT_FALSE(first->ShowPads);
    EXPECT_EQ(first->Pcb.NoFlip, 1);
    EXPECT_EQ(first->Pcb1->picture(), before); // not redrawn

    // Reactivating the first window puts its own settings back on the toolbar.
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    EXPECT_FALSE(bar().PadsCheckBox->isChecked());
    EXPECT_TRUE(bar().FlipCheckBox->isChecked());
}

/// Answers the start-up notice in a real modal box that stays open past the start-up timer's
/// first tick, and records whether a box was still open when the load asked its question.
class SlowReader : public TestUi {
public:
    // True only while the modal notice box runs its event loop.
    bool noticeOpen = false;
    bool askedWhileNoticeOpen = false;
    int choices = 0;
    void information(const QString& m) override {
        TestUi::information(m);
        if (m != texts::kConfidentialNotice)
            return;
        QMessageBox box(QMessageBox::Information, texts::kMainCaption, m, QMessageBox::Ok);
        // Accepts the box after 1.6 s, past the start-up timer's first tick, so a load that did
        // not wait would ask while the box is open.
        QTimer::singleShot(1600, &box, &QMessageBox::accept);
        noticeOpen = true;
        box.exec();
        noticeOpen = false;
    }
    bool chooseInputs(ChoiceModel& m) override {
        ++choices;
        // Sticky: once it has been asked during the notice, it stays true.
        askedWhileNoticeOpen = askedWhileNoticeOpen || noticeOpen;
        return chooseLastBom(m);
    }
};

TEST(ViewerStart, TheNoticeIsAnsweredBeforeTheLoadOfTheCommandLineAsks) {
    QTemporaryDir dir;
    const QString layout = makeLayout(dir);
    auto ui = std::make_unique<SlowReader>();
    SlowReader* reader = ui.get();
    // The layout path goes in as the command line, so the form loads it on start-up.
    TMainForm main(QStringList{layout}, std::move(ui));
    main.show();
    // Waits up to 400 times 10 ms, four seconds, which covers the 1.6 s notice plus the load.
    for (int i = 0; i < 400 && main.boardWindows().isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(reader->choices, 1);
    EXPECT_FALSE(reader->askedWhileNoticeOpen);
    EXPECT_EQ(main.boardWindows().size(), 2);
    EXPECT_FALSE(main.commandLinePending());
}

} // namespace
