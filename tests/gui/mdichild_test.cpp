#include "fakeboardhost.h"
#include "support/testsupport.h"
#include "viewerfixture.h"

#include "core/load/loadsequence.h"
#include "core/render/viewgeometry.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, WheelOverAZoomedBoardZoomsRatherThanScrolls) {
    load();
    TMDIChild* w = active();
    ASSERT_NE(w, nullptr);
    mMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
    bar().ZoomSpinEdit->setValue(550); // the board is taller than the window
    ASSERT_GT(w->ScrollBox1->verticalScrollBar()->maximum(), 0);
    const auto turn = [&](QWidget* target, int delta) {
        const QPointF at(5, 5);
        QWheelEvent notch(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &notch);
    };
    turn(w->Pcb1, -120); // towards the user, over the board: zoom in
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 600);
    turn(w->ScrollBox1->viewport(), 120); // away, over the scroll box: zoom out
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 550);
}

TEST_F(Viewer, ZoomInAtAPointKeepsItInView) {
    load();
    TMDIChild* w = active();
    bar().ZoomIn->setChecked(true);
    w->Pcb1MouseDown(w->Pcb1->width() - 5, w->Pcb1->height() - 5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 150);
    EXPECT_FALSE(bar().ZoomIn->isChecked());
    // The far corner is pressed: the view scrolls to the far edge.
    EXPECT_EQ(w->scrollX(), w->ScrollBox1->horizontalScrollBar()->maximum());
}

TEST_F(Viewer, ASurfaceWhoseSpaceCannotBeHadStepsTheZoomBack) {
    load();
    TMDIChild* w = active();
    // A small limit stands for the address space running out.
    const qint64 limit = PcbSurface::MaxReservedBytes;
    PcbSurface::MaxReservedBytes = qint64(w->Pcb1->width()) * w->Pcb1->height() * 4 * 10;
    bar().ZoomSpinEdit->setValue(600); // 36 times the picture: beyond the limit
    PcbSurface::MaxReservedBytes = limit;
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 300); // stepped back to 9 times, the last that fits
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);
    EXPECT_EQ(w->Pcb1->tiles().size(), w->Pcb1->size());
}

/// The memory tiles may hold with `view` shown: the tiles in view, and besides them at most a few
/// views' worth.
qint64 heldAtMost(const TiledSurface& tiles, QRect view) {
    const QSize t = tiles.tileSize();
    const qint64 inView = qint64(view.right() / t.width() - view.left() / t.width() + 1) *
                          (view.bottom() / t.height() - view.top() / t.height() + 1) * t.width() *
                          t.height() * 4;
    return std::max(inView, PcbSurface::kTileBudget * view.width() * view.height() * 4);
}

TEST_F(Viewer, AtSixHundredPercentOnlyTheTilesInViewAndAFewMoreHoldMemory) {
    load();
    TMDIChild* w = active();
    bar().ZoomSpinEdit->setValue(600);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 6.0f);
    const TiledSurface& tiles = w->Pcb1->tiles();
    w->scrollTo(w->Pcb1->width() / 3, w->Pcb1->height() / 3);
    w->Pcb1->repaint();
    const QRect shown = w->Pcb1->shownRect();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(tiles.made(shown));
    const auto bound = [&](QRect view) { return heldAtMost(tiles, view); };
    EXPECT_LE(tiles.heldBytes(), bound(shown));
    // Scrolled across the whole picture, the memory stays bounded.
    for (int y = 0; y < w->Pcb1->height(); y += w->visibleSize().height())
        for (int x = 0; x < w->Pcb1->width(); x += w->visibleSize().width()) {
            w->scrollTo(x, y);
            w->Pcb1->repaint();
            ASSERT_TRUE(tiles.made(w->Pcb1->shownRect()));
            ASSERT_LE(tiles.heldBytes(), bound(w->Pcb1->shownRect()));
        }
}

TEST_F(Viewer, ThePageBelowIsMadeWhileTheProgramWaitsAndTheOtherWayAtTheBottom) {
    load();
    TMDIChild* w = active();
    bar().ZoomSpinEdit->setValue(600);
    const TiledSurface& tiles = w->Pcb1->tiles();
    const auto waitForTilesAhead = [&] {
        for (int k = 0; k < 500 && w->Pcb1->makingTilesAhead(); ++k)
            QApplication::processEvents();
    };
    w->Pcb1->repaint();
    waitForTilesAhead();
    const QRect shown = w->Pcb1->shownRect();
    ASSERT_LT(shown.bottom(), w->Pcb1->height() - 1);
    EXPECT_TRUE(tiles.made(shown.translated(0, shown.height()) & w->Pcb1->rect()));
    EXPECT_LE(tiles.heldBytes(), heldAtMost(tiles, shown));

    // At the bottom, the page above.
    w->scrollTo(0, w->Pcb1->height());
    w->Pcb1->repaint();
    waitForTilesAhead();
    const QRect bottom = w->Pcb1->shownRect();
    EXPECT_TRUE(tiles.made(bottom.translated(0, -bottom.height()) & w->Pcb1->rect()));
    EXPECT_LE(tiles.heldBytes(), heldAtMost(tiles, bottom));
}

// --- a board window on its own, with a stand-in for the main window ---

class BoardWindowAlone : public ::testing::Test {
protected:
    /// Loads a generated board into the host's model and opens one window on it.
    TMDIChild& open(gen::Options o = {}) {
        ScriptedInteraction ui;
        ui.choose = [](ChoiceModel& m) {
            m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
            m.BNZip_OKClick();
        };
        LoadContext context;
        const LoadResult r = GlobFileOpen(host.model, makeLayout(dir, o), ui, context, {});
        EXPECT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
        window = std::make_unique<TMDIChild>(host);
        window->resize(600, 400);
        host.windows = {window.get()};
        host.active = window.get();
        window->setRotation(0);
        window->show();
        window->Zoom(1.0f);
        return *window;
    }

    QTemporaryDir dir;
    FakeBoardHost host;
    std::unique_ptr<TMDIChild> window;
};

TEST_F(BoardWindowAlone, StartsWithTheHostsNewWindowToggles) {
    host.toggles = {false, true, false, false, true, true, true};
    host.model.ValuesHidden = true;
    TMDIChild w(host);
    EXPECT_FALSE(w.ShowPins);
    EXPECT_TRUE(w.ShowVias);
    EXPECT_FALSE(w.ShowPads);
    EXPECT_FALSE(w.ShowWires);
    EXPECT_EQ(w.Pcb.ShowDesig, 1);
    EXPECT_EQ(w.Pcb.NoFlip, 1);
    EXPECT_EQ(w.Pcb.BlackWhite, 1);
    EXPECT_EQ(w.Pcb.Layer, 1);
    EXPECT_FLOAT_EQ(w.Pcb.Zoom, 1.0f);
    EXPECT_EQ(w.CompInfoPanel->height(), 17); // no values to show: one line
}

TEST_F(BoardWindowAlone, ZoomsThroughTheHostAndStepsBackWhenThePictureCannotBeMade) {
    TMDIChild& w = open();
    const QSize base = w.Pcb1->size();
    host.zoomIn = true;
    w.Pcb1MouseDown(5, 5, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(host.zoom, 150);
    EXPECT_FALSE(host.zoomIn);
    EXPECT_NEAR(w.Pcb1->width(), 1.5 * base.width(), 2);
    EXPECT_TRUE(host.programState.ZoomDone);

    const qint64 limit = PcbSurface::MaxReservedBytes;
    PcbSurface::MaxReservedBytes = qint64(base.width()) * base.height() * 4 * 3;
    EXPECT_FALSE(w.Zoom(3.0f)); // nine times the picture
    PcbSurface::MaxReservedBytes = limit;
    EXPECT_EQ(host.zoomOuts, 1);
    EXPECT_EQ(host.zoom, 100);
    EXPECT_EQ(w.Pcb1->size(), base);
}

TEST_F(BoardWindowAlone, WheelWithTheLeftCtrlKeyStepsTheLayer) {
    TMDIChild& w = open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    host.leftCtrl = true;
    for (const int delta : {-120, 120}) {
        QWheelEvent notch(QPointF(5, 5), w.Pcb1->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(w.Pcb1, &notch);
    }
    EXPECT_EQ(host.layerSteps, (std::vector<int>{1, -1}));
    EXPECT_EQ(host.zoom, 100); // no zoom with Ctrl
}

TEST_F(BoardWindowAlone, ActivationHandsTheWindowToTheHostAndClearsTheCloseGuard) {
    TMDIChild& w = open();
    host.programState.CloseGuard = true;
    w.FormActivate();
    ASSERT_EQ(host.activated.size(), 1u);
    EXPECT_EQ(host.activated[0], &w);
    EXPECT_FALSE(host.programState.CloseGuard);
    EXPECT_EQ(w.windowTitle(), "Layer 1     board_rte.txt");
}

} // namespace

namespace {

/// The surface size the window's scroll box gives now, as a fresh fit would make it.
QSize fittedSurface(TMDIChild& w) {
    TPcb pcb = w.Pcb;
    FitScale(pcb, w.boxSize());
    return SurfaceSize(pcb, w.boxSize());
}

// The scroll box's size is what the surface is fitted to, and it changes through the window's
// layout, which may apply a new size only after the window's own resize event (a zoom to 100 %
// changes the scroll bars' policy, which asks the layout to run again; a resize before it has run
// leaves the box as it was). However the box comes to its size, the surface follows it.
TEST_F(Viewer, TheSurfaceFollowsTheScrollBoxThroughResizesBeforeTheLayoutRuns) {
    load();
    TMDIChild* w = active();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->resize(500, 400);
    QCoreApplication::processEvents();
    for (const QSize next : {QSize(300, 200), QSize(700, 520), QSize(120, 90), QSize(640, 480)}) {
        bar().ZoomSpinEdit->setValue(200);
        QCoreApplication::processEvents();
        bar().ZoomSpinEdit->setValue(100); // scroll bars off: the layout is to run again
        sub->resize(next);                 // before it has run
        QCoreApplication::processEvents();
        EXPECT_EQ(w->Pcb1->size(), fittedSurface(*w))
            << "resized to " << next.width() << "x" << next.height();
    }
    // Minimised, resized meanwhile and shown again.
    sub->showMinimized();
    sub->resize(350, 260);
    QCoreApplication::processEvents();
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Pcb1->size(), fittedSurface(*w));
}

} // namespace
