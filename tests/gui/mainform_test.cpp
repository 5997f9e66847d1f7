#include "boardgen.h"
#include "gui/guiinteraction.h"
#include "gui/mainform.h"
#include "gui/mdichild.h"
#include "gui/texts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace parvix;

namespace {

/// Answers the viewer's dialogs from the test and records what they showed.
class TestUi : public GuiInteraction {
public:
    std::deque<bool> answers;
    QStringList questions;
    QStringList messages;
    QStringList errors;
    std::optional<QString> file;
    std::function<bool(ChoiceModel&)> choose;

    bool confirm(const QString& q) override {
        questions << q;
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void information(const QString& m) override { messages << m; }
    void error(const QString& m) override { errors << m; }
    std::optional<QString> chooseFile(const OpenFileRequest&) override { return file; }
    bool chooseInputs(ChoiceModel& m) override {
        if (choose)
            return choose(m);
        return m.neutralSelected() >= 0;
    }
};

/// A small generated layout in a temporary folder.
QString makeLayout(const QTemporaryDir& dir, gen::Options o = {}) {
    o.seed = o.seed ? o.seed : 3;
    return QString::fromStdString(gen::writeFolder(o, dir.path().toStdString()));
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        auto ui = std::make_unique<TestUi>();
        mUi = ui.get();
        mMain = std::make_unique<TMainForm>(QStringList{}, std::move(ui));
        mMain->show();
        QTest::qWait(5); // first activation: the one-time notice
    }
    void TearDown() override { mMain.reset(); }

    /// Loads a generated board (with its bill of materials chosen in the dialog).
    void load(gen::Options o = {}) {
        const QString neutral = makeLayout(mDir, o);
        mUi->choose = [](ChoiceModel& m) {
            m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
            m.BNZip_OKClick();
            return m.poll() == 1;
        };
        mMain->GlobFileOpen(neutral);
    }
    TMDIChild* active() { return mMain->activeBoardWindow(); }

    QTemporaryDir mDir;
    TestUi* mUi = nullptr;
    std::unique_ptr<TMainForm> mMain;
};

TEST_F(Viewer, StartsEmptyWithItsCaptionsPanelsAndNotice) {
    EXPECT_EQ(mMain->windowTitle(), "Parvix2004");
    EXPECT_EQ(mMain->statusText(1), "no layer");
    EXPECT_EQ(mMain->statusText(2), "Pin (Net)");
    EXPECT_EQ(mMain->statusText(6), "Koord");
    EXPECT_FALSE(mMain->viewControlsVisible());
    EXPECT_FALSE(mMain->SpeedPanel->isVisible());
    EXPECT_FALSE(mMain->ZoomSpinEdit->isEnabled());
    EXPECT_FALSE(mMain->FileCloseItem->isEnabled());
    EXPECT_EQ(mUi->messages, QStringList{texts::kConfidentialNotice});
}

TEST_F(Viewer, LoadOpensTwoTiledWindowsOnTopAndBottomLayer) {
    gen::Options o;
    o.layers = 6;
    load(o);
    ASSERT_TRUE(mUi->errors.isEmpty()) << mUi->errors.join("; ").toStdString();
    const auto windows = mMain->boardWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->Pcb.Layer, 6);
    EXPECT_EQ(windows[1]->Pcb.Layer, 1);
    EXPECT_EQ(active(), windows[1]); // the second one is in front
    EXPECT_EQ(windows[0]->windowTitle(), "Layer 6     board_rte.txt    board.BOM");
    EXPECT_EQ(windows[1]->windowTitle(), "Layer 1     board_rte.txt    board.BOM");
    for (TMDIChild* w : windows) {
        EXPECT_FLOAT_EQ(w->Pcb.Zoom, 1.0f);
        EXPECT_FALSE(w->Pcb1->image().isNull());
        EXPECT_EQ(w->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    EXPECT_TRUE(mMain->viewControlsVisible());
    EXPECT_TRUE(mMain->ZoomSpinEdit->isEnabled());
    EXPECT_TRUE(mMain->Layerpanel->isVisible());
    EXPECT_EQ(mMain->Layers1->text(), "Layers+");
    EXPECT_EQ(mMain->LayerSpinEdit->maximum(), 6);
    EXPECT_EQ(mMain->statusText(1), "Layer 1 of 6");
    EXPECT_FALSE(mMain->WirCheckBox->isChecked()); // loading unticks Wires
    EXPECT_TRUE(mMain->WirCheckBox->isEnabled());
    EXPECT_GT(mMain->NetCombo->count(), 0);
    EXPECT_GT(mMain->PinCombo->count(), 0);
    EXPECT_GT(mMain->LayerCLBox->count(), 0);
    EXPECT_FALSE(mMain->commandLinePending());

    // The main window losing and regaining the focus is no activation of its board window.
    QMdiArea* area = mMain->mdiArea();
    emit area->subWindowActivated(nullptr);
    emit area->subWindowActivated(area->currentSubWindow());
    EXPECT_EQ(windows[1]->windowTitle(), "Layer 1     board_rte.txt    board.BOM");
}

TEST_F(Viewer, WheelOverAZoomedBoardZoomsRatherThanScrolls) {
    load();
    TMDIChild* w = active();
    ASSERT_NE(w, nullptr);
    mMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
    mMain->ZoomSpinEdit->setValue(550); // the board is taller than the window
    ASSERT_GT(w->ScrollBox1->verticalScrollBar()->maximum(), 0);
    const auto turn = [&](QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent notch(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &notch);
    };
    turn(w->Pcb1, -120); // towards the user, over the board: zoom in
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 600);
    turn(w->ScrollBox1->viewport(), 120); // away, over the scroll box: zoom out
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 550);
}

TEST_F(Viewer, ZoomThroughSpinBoxMenuAndZoomOut) {
    load();
    TMDIChild* w = active();
    ASSERT_NE(w, nullptr);
    const QSize base = w->Pcb1->size();
    mMain->ZoomSpinEdit->setValue(200);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 2.0f);
    EXPECT_NEAR(w->Pcb1->width(), 2 * base.width(), 2);
    EXPECT_EQ(w->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    mMain->ZoomItems[4]->trigger(); // "&300%"
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 300);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);
    mMain->ZoomOutClick();
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 250);
    mMain->ZoomItems[0]->trigger();
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 1.0f);
    mMain->ZoomOutClick(); // at 100 nothing happens
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 100);
    EXPECT_EQ(w->Pcb1->size(), base);
}

TEST_F(Viewer, ZoomInAtAPointKeepsItInView) {
    load();
    TMDIChild* w = active();
    mMain->ZoomIn->setChecked(true);
    w->surfacePressed(w->Pcb1->width() - 5, w->Pcb1->height() - 5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 150);
    EXPECT_FALSE(mMain->ZoomIn->isChecked());
    // The far corner is pressed: the view scrolls to the far edge.
    EXPECT_EQ(w->scrollX(), w->ScrollBox1->horizontalScrollBar()->maximum());
}

TEST_F(Viewer, ASurfaceTooLargeToMakeStepsTheZoomBack) {
    load();
    TMDIChild* w = active();
    // A small limit stands for the memory running out.
    const qint64 limit = PcbSurface::MaxPixels;
    PcbSurface::MaxPixels = qint64(w->Pcb1->width()) * w->Pcb1->height() * 10;
    mMain->ZoomSpinEdit->setValue(600);           // 36 times the picture: beyond the limit
    EXPECT_EQ(mMain->ZoomSpinEdit->value(), 300); // stepped back to 9 times, the last that fits
    EXPECT_FALSE(w->Pcb1->image().isNull());
    EXPECT_LE(qint64(w->Pcb1->width()) * w->Pcb1->height(), PcbSurface::MaxPixels);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);
    PcbSurface::MaxPixels = limit;
}

TEST_F(Viewer, CheckBoxRules) {
    load();
    TMDIChild* w = active();
    mMain->PadsCheckBox->setChecked(true);
    EXPECT_TRUE(w->ShowPads);
    mMain->PinsCheckBox->setChecked(false);
    EXPECT_FALSE(mMain->PadsCheckBox->isChecked());
    EXPECT_FALSE(mMain->PadsCheckBox->isEnabled());
    EXPECT_FALSE(w->ShowPins);
    EXPECT_FALSE(w->ShowPads);
    mMain->PinsCheckBox->setChecked(true);
    EXPECT_TRUE(mMain->PadsCheckBox->isEnabled());
    EXPECT_FALSE(mMain->PadsCheckBox->isChecked());

    EXPECT_FALSE(mMain->ValCheckbox->isEnabled());
    mMain->DesigCheckBox->setChecked(true);
    EXPECT_TRUE(mMain->ValCheckbox->isEnabled());
    mMain->ValCheckbox->setChecked(true);
    mMain->DesigCheckBox->setChecked(false);
    EXPECT_FALSE(mMain->ValCheckbox->isEnabled());
    EXPECT_FALSE(mMain->ValCheckbox->isChecked());

    mMain->WirCheckBox->setChecked(true);
    EXPECT_EQ(mMain->LayerSpinEdit->singleStep(), 1);
    mMain->WirCheckBox->setChecked(false);
    EXPECT_EQ(mMain->LayerSpinEdit->singleStep(), 3); // four layers: jump top <-> bottom

    mMain->FlipCheckBox->setChecked(true);
    EXPECT_EQ(w->Pcb.NoFlip, 1);
    EXPECT_EQ(mMain->FlipCheckBox->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(Viewer, ValuesStayOffWhenHidden) {
    const QString neutral = makeLayout(mDir, [] {
        gen::Options o;
        o.bom = false;
        return o;
    }());
    mUi->answers = {false}; // "Show them?" No
    mMain->GlobFileOpen(neutral);
    ASSERT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_TRUE(mMain->board.ValuesHidden);
    EXPECT_FALSE(mMain->ViewBOM1->isEnabled());
    mMain->DesigCheckBox->setChecked(true);
    EXPECT_FALSE(mMain->ValCheckbox->isEnabled());
}

TEST_F(Viewer, ActivationLoadsEachWindowsOwnSettings) {
    load();
    const auto windows = mMain->boardWindows();
    mMain->ViasCheckBox->setChecked(true); // front window only
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget()));
    EXPECT_FALSE(mMain->ViasCheckBox->isChecked());
    EXPECT_EQ(mMain->LayerSpinEdit->value(), 4);
    EXPECT_FALSE(windows[1]->ShowVias == windows[0]->ShowVias);
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[1]->parentWidget()));
    EXPECT_TRUE(mMain->ViasCheckBox->isChecked());
    EXPECT_EQ(windows[1]->Pcb.Layer, 1);
}

TEST_F(Viewer, LayerSpinAndLayLabel) {
    load();
    TMDIChild* w = active();
    mMain->LayerSpinEdit->setValue(2);
    EXPECT_EQ(w->Pcb.Layer, 2);
    EXPECT_EQ(mMain->statusText(1), "Layer 2 of 4 IN2");
    mMain->Layer->click();
    EXPECT_EQ(w->Pcb.Layer, 1);
    mMain->Layer->click();
    EXPECT_EQ(w->Pcb.Layer, 4);
}

TEST_F(Viewer, NewWindowsWithEachRotationAndClosing) {
    load();
    const int rotations[] = {-1, 0, 90, 180, 270};
    for (int r : rotations) {
        mMain->openWindow(r);
        TMDIChild* w = active();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Pcb.Rotation, r < 0 ? OptimalRotation(mMain->board) : r);
        EXPECT_EQ(w->Pcb.Layer, 1);
        EXPECT_FALSE(w->Pcb1->image().isNull());
    }
    EXPECT_EQ(mMain->boardWindows().size(), 7);
    EXPECT_EQ(mMain->windowTitle(), "Layer 1 - board_rte.txt   board.BOM");
    while (mMain->boardWindows().size() > 0) {
        mMain->WindowClose1Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(mMain->ZoomSpinEdit->isEnabled());
    EXPECT_EQ(mMain->statusText(1), "no layer");
}

TEST_F(Viewer, ClosingTheLastWindowByItsOwnButtonDisablesTheBoardCommands) {
    load();
    for (QMdiSubWindow* sub : mMain->mdiArea()->subWindowList())
        sub->close();
    // The windows go with the next turns of the event loop.
    for (int i = 0;
         i < 200 && (!mMain->boardWindows().isEmpty() || mMain->ZoomSpinEdit->isEnabled()); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_FALSE(mMain->ZoomSpinEdit->isEnabled());
    EXPECT_FALSE(mMain->CopyItem->isEnabled());
    EXPECT_EQ(mMain->statusText(1), "no layer");
}

TEST_F(Viewer, CloseReturnsToTheEmptyState) {
    load();
    mMain->FileCloseItemClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mMain->board.NetList.empty());
    EXPECT_TRUE(mMain->board.BoardOutline.empty());
    EXPECT_EQ(mMain->NetCombo->count(), 0);
    EXPECT_EQ(mMain->LayerCLBox->count(), 0);
    EXPECT_EQ(mMain->statusText(1), "no layer");
    EXPECT_FALSE(mMain->viewControlsVisible());
}

TEST_F(Viewer, SecondOpenAnsweredNoLeavesEverything) {
    load();
    const auto nets = mMain->board.NetList.size();
    const QString title = active()->windowTitle();
    mUi->answers = {false};
    mMain->FileOpenItemClick();
    EXPECT_EQ(mUi->questions.last(), "Close old file?");
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->board.NetList.size(), nets);
    EXPECT_EQ(active()->windowTitle(), title);
}

TEST_F(Viewer, SecondOpenAnsweredYesClosesAndOpensTheDialog) {
    load();
    mUi->file = std::nullopt; // the open dialog is cancelled
    mMain->FileOpenItemClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mMain->board.NetList.empty());
    EXPECT_TRUE(mUi->errors.isEmpty());
}

TEST_F(Viewer, LayoutWithoutWiringWarnsAndStillOpens) {
    gen::Options o;
    o.lines = 0;
    load(o);
    EXPECT_TRUE(mUi->messages.contains(kNoWiringWarning));
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_FALSE(mMain->WirCheckBox->isEnabled());
}

TEST_F(Viewer, BrokenLayoutShowsTheErrorAndOpensNothing) {
    const QString neutral = makeLayout(mDir);
    QFile f(neutral);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("S!N!!PIN!U1!!!!!!NO!1!1!x!y!!SMD!!!0!!!!!!!!\r\n");
    f.close();
    mMain->GlobFileOpen(neutral);
    ASSERT_EQ(mUi->errors.size(), 1);
    EXPECT_TRUE(mUi->errors[0].contains("board_rte.txt, line")) << mUi->errors[0].toStdString();
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
}

TEST_F(Viewer, HeadersHotkeysAndMarkPinOne) {
    load();
    mMain->ShowNeutralHeaderItem->trigger();
    EXPECT_TRUE(mUi->messages.last().startsWith("board_rte.txt:\r"))
        << mUi->messages.last().toStdString();
    mMain->ShowBomHeaderItem->trigger();
    EXPECT_TRUE(mUi->messages.last().startsWith("board.BOM:\r") ||
                mUi->messages.last() == "(No BOM available)");
    mMain->HotkeysItem->trigger();
    EXPECT_EQ(mUi->messages.last(), texts::kHotkeys);

    TMDIChild* w = active();
    const QImage before = w->Pcb1->image();
    mMain->MarkPin1allcomp1Click();
    EXPECT_NE(w->Pcb1->image(), before); // red marks at first pins
}

TEST_F(Viewer, LayerPanelTicksShowLayersAndComeBackActive) {
    load();
    ASSERT_GT(mMain->LayerCLBox->count(), 1);
    EXPECT_EQ(mMain->LayerCLBox->item(0)->checkState(), Qt::Checked); // the board outline
    for (QPushButton* b : mMain->Layerpanel->findChildren<QPushButton*>())
        if (b->text() == "Select all")
            b->click();
    for (const TLayerInfo& info : mMain->board.LayerList.values())
        EXPECT_EQ(info.Shown, 1);
    EXPECT_TRUE(mMain->ShowDirectly->isChecked()); // restored
    mMain->ShowDirectly->setChecked(false);
    EXPECT_TRUE(mMain->AddLayButton->isEnabled());

    for (QPushButton* b : mMain->Layerpanel->findChildren<QPushButton*>())
        if (b->text() == "X")
            b->click();
    EXPECT_FALSE(mMain->Layerpanel->isVisible());
    EXPECT_EQ(mMain->Layers1->text(), "Layers-");
    mMain->Layers1->trigger();
    EXPECT_TRUE(mMain->Layerpanel->isVisible());
    EXPECT_EQ(mMain->Layers1->text(), "Layers+");
}

TEST_F(Viewer, PrintsTheLayerAndTheViewToPdf) {
    load();
    TMDIChild* w = active();
    mMain->ZoomSpinEdit->setValue(300);
    const QImage screen = w->Pcb1->image();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString layerPdf = mDir.filePath("layer.pdf");
    printer.setOutputFileName(layerPdf);
    mMain->printLayer(w, printer);
    EXPECT_GT(QFileInfo(layerPdf).size(), 1000);
    EXPECT_EQ(w->Pcb1->image(), screen); // the window's picture is untouched
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);

    const QString viewPdf = mDir.filePath("view.pdf");
    printer.setOutputFileName(viewPdf);
    w->CompInfoPanel->show();
    mMain->printView(w, printer);
    EXPECT_GT(QFileInfo(viewPdf).size(), 1000);
    EXPECT_TRUE(w->CompInfoPanel->isVisible()); // shown again afterwards
}

TEST_F(Viewer, CommandsWithoutLayoutDoNothingHarmful) {
    for (QAction* a : mMain->findChildren<QAction*>()) {
        if (a == mMain->FileOpenItem || a == mMain->FileExitItem || a == mMain->HelpItem ||
            a == mMain->InfoItem || a == mMain->PrinterSetupItem || a->menu())
            continue;
        a->trigger();
    }
    mMain->ZoomOutClick();
    mMain->MarkPin1allcomp1Click();
    mMain->RedrawButton->click();
    mMain->RedrawAllButton->click();
    mMain->Layer->click();
    mMain->PinsCheckBox->setChecked(false);
    mMain->DesigCheckBox->setChecked(true);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mUi->errors.isEmpty());
}

} // namespace
