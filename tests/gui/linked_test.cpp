// Linked board windows: top and bottom side by side moving together through board coordinates,
// the pointer's cross-hair and pin mark above the other window's picture, and the flip that
// keeps the point under the pointer.

#include "viewerfixture.h"

#include "core/query/viewmap.h"
#include "gui/linkedviews.h"
#include "gui/overlays.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

/// Pixels of `image` in the overlays' colour.
int overlayPixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb colour = Overlays::kColour.rgb();
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == colour;
    return n;
}

/// Where the board point at the middle of `from`'s view lies in `to`'s view, relative to the
/// middle of that view, in pixels.
QPointF offsetOfMiddle(const TMDIChild& from, const TMDIChild& to) {
    const QPointF middle = QPointF(from.scrollX(), from.scrollY()) +
                           QPointF(from.visibleSize().width(), from.visibleSize().height()) / 2;
    const QPointF there = boardToSurface(to.Pcb, surfaceToBoard(from.Pcb, middle));
    return there - QPointF(to.scrollX(), to.scrollY()) -
           QPointF(to.visibleSize().width(), to.visibleSize().height()) / 2;
}

class LinkedWindows : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        load();
        mMain->resize(1200, 800);
        mMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
        acts().SideBySideItem->trigger();
        const QList<TMDIChild*> linked = mMain->links().windows();
        ASSERT_EQ(linked.size(), 2);
        top = linked[0];
        bottom = linked[1];
        ASSERT_EQ(top->Pcb.Layer, 1);
        ASSERT_EQ(bottom->Pcb.Layer, mMain->board().LayerCount);
        ASSERT_EQ(active(), top);
    }

    void wheel(TMDIChild* w, QPoint at, int delta) {
        w->LastMouseX = at.x();
        w->LastMouseY = at.y();
        QWheelEvent notch(QPointF(at), w->Pcb1->mapToGlobal(QPointF(at)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Pcb1, &notch);
    }

    TMDIChild* top = nullptr;
    TMDIChild* bottom = nullptr;
};

TEST_F(LinkedWindows, SideBySideTilesTheTopAndTheBottomAndLinksThem) {
    EXPECT_TRUE(acts().LinkItem->isChecked());
    const QRect left = top->parentWidget()->geometry();
    const QRect right = bottom->parentWidget()->geometry();
    EXPECT_EQ(left.top(), right.top());
    EXPECT_EQ(left.right() + 1, right.left());
    EXPECT_LE(std::abs(left.width() - right.width()), 1);
    // Asked again, the same two windows serve.
    const auto windows = mMain->boardWindows().size();
    acts().SideBySideItem->trigger();
    EXPECT_EQ(mMain->boardWindows().size(), windows);
    EXPECT_EQ(mMain->links().windows(), (QList<TMDIChild*>{top, bottom}));
}

TEST_F(LinkedWindows, AWheelZoomOrAZoomOutInOneSetsTheOthersZoomAndPlace) {
    // Far enough in that the views can scroll both ways, away from the edges.
    bar().ZoomSpinEdit->setValue(500);
    EXPECT_FLOAT_EQ(bottom->Pcb.Zoom, 5.0f);
    top->scrollTo(top->ScrollBox1->horizontalScrollBar()->maximum() / 2,
                  top->ScrollBox1->verticalScrollBar()->maximum() / 2);
    const QPoint middle = QPoint(top->scrollX(), top->scrollY()) +
                          QPoint(top->visibleSize().width(), top->visibleSize().height()) / 2;
    wheel(top, middle + QPoint(30, 20), -120);
    ASSERT_EQ(bar().ZoomSpinEdit->value(), 550);
    EXPECT_FLOAT_EQ(bottom->Pcb.Zoom, 5.5f);
    EXPECT_EQ(bottom->Pcb1->size(), QSize(bottom->Pcb.Width, bottom->Pcb.Height));
    ASSERT_GT(bottom->scrollX(), 0);
    ASSERT_GT(bottom->scrollY(), 0);
    QPointF off = offsetOfMiddle(*top, *bottom);
    EXPECT_LE(std::abs(off.x()), 1.0);
    EXPECT_LE(std::abs(off.y()), 1.0);

    // Zoom out ("/"), which scrolls after its zoom.
    bar().ZoomOutClick();
    EXPECT_FLOAT_EQ(bottom->Pcb.Zoom, 5.0f);
    off = offsetOfMiddle(*top, *bottom);
    EXPECT_LE(std::abs(off.x()), 1.0);
    EXPECT_LE(std::abs(off.y()), 1.0);
}

TEST_F(LinkedWindows, ScrollsFollowMirroredAndClampAtTheEdgesInBoth) {
    bar().ZoomSpinEdit->setValue(600);
    ASSERT_FLOAT_EQ(bottom->Pcb.Zoom, 6.0f);
    QScrollBar* h = top->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = top->ScrollBox1->verticalScrollBar();
    top->scrollTo(h->maximum() / 2, v->maximum() / 2);
    const int bottomY = bottom->scrollY();
    // Down on the top is up on the mirrored bottom; across is across.
    top->scrollTo(h->maximum() / 2 + 40, v->maximum() / 2 + 30);
    EXPECT_NEAR(bottom->scrollY(), bottomY - 30, 1);
    // Past the right and the bottom edge: both stop at their edges, the bottom at its top one.
    top->scrollTo(h->maximum() + 500, v->maximum() + 500);
    EXPECT_EQ(top->scrollX(), h->maximum());
    EXPECT_EQ(bottom->scrollX(), bottom->ScrollBox1->horizontalScrollBar()->maximum());
    EXPECT_EQ(bottom->scrollY(), 0);
    // The bottom's own scroll bar moves the top, the same way round.
    bottom->ScrollBox1->verticalScrollBar()->setValue(
        bottom->ScrollBox1->verticalScrollBar()->maximum());
    EXPECT_EQ(top->scrollY(), 0);
}

TEST_F(LinkedWindows, TheCrossHairAndThePinMarkFollowThePointerAboveThePicture) {
    bar().ZoomSpinEdit->setValue(200);
    const Board& board = mMain->board();
    // The pointer over a pin of the top layer, in view.
    const TPinPoint* pin = nullptr;
    QPoint at;
    const QRect shown(QPoint(top->scrollX(), top->scrollY()), top->visibleSize());
    board.forEachPin([&](const TPinPoint& p) {
        const QPoint here = PixelMap(top->Pcb)(p.X, p.Y);
        if (!pin && p.FirstLayer == 1 && shown.adjusted(20, 20, -20, -20).contains(here)) {
            pin = &p;
            at = here;
        }
    });
    ASSERT_NE(pin, nullptr);
    top->Pcb1MouseMove(at.x(), at.y());
    const ViewPoint there = mapViewPoint(top->Pcb, bottom->Pcb, at);
    ASSERT_TRUE(there.Inside);
    EXPECT_EQ(bottom->Pcb1->overlays().crossHair(), there.To);
    EXPECT_FALSE(top->Pcb1->overlays().crossHair()) << "none under the pointer itself";
    ASSERT_TRUE(bottom->Pcb1->overlays().pinMark());
    const QPoint mark = PixelMap(bottom->Pcb)(pin->X, pin->Y);
    EXPECT_LE((bottom->Pcb1->overlays().pinMark()->center() - mark).manhattanLength(), 1);

    // On screen the cross-hair is there; in the picture, never, nor after a redraw.
    const QRect around(there.To - QPoint(30, 30), QSize(61, 61));
    EXPECT_GT(overlayPixels(bottom->Pcb1->grab(around).toImage()), 40);
    EXPECT_EQ(overlayPixels(bottom->Pcb1->picture()), 0);
    bottom->redraw();
    EXPECT_EQ(overlayPixels(bottom->Pcb1->picture()), 0);
    EXPECT_GT(overlayPixels(bottom->Pcb1->grab(around).toImage()), 40) << "it outlives the redraw";

    // A zoom moves the board under the pointer, which stays where it is on the screen: the
    // cross-hair follows the board point now under it.
    const QPoint onScreen = at - QPoint(top->scrollX(), top->scrollY());
    bar().ZoomSpinEdit->setValue(300);
    const QPoint under = QPoint(top->scrollX(), top->scrollY()) + onScreen;
    EXPECT_EQ(bottom->Pcb1->overlays().crossHair(), mapViewPoint(top->Pcb, bottom->Pcb, under).To);

    // The cross-hair moves on with the pointer; off the board, it and the mark go.
    const QPoint away = at + QPoint(0, 45);
    top->Pcb1MouseMove(away.x(), away.y());
    EXPECT_EQ(bottom->Pcb1->overlays().crossHair(), mapViewPoint(top->Pcb, bottom->Pcb, away).To);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(top->Pcb1, &leave);
    EXPECT_TRUE(bottom->Pcb1->overlays().empty());
    QTest::qWait(1);
    EXPECT_EQ(overlayPixels(bottom->Pcb1->grab(around).toImage()), 0);
}

/// A Ctrl key event as the system delivers it, with the key's native code (the left key's).
void sendLeftCtrl(QWidget* to, QEvent::Type type) {
    constexpr quint32 kLeft = 37; // its X11 key code
    QKeyEvent event(type, Qt::Key_Control,
                    type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier, kLeft, 0, 0);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(to, &event);
}

TEST_F(Viewer, AFlipOfTheBottomLayerKeepsThePointUnderThePointerInASingleWindow) {
    load();
    mMain->resize(1200, 900);
    mMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
    TMDIChild* bottom = nullptr;
    for (TMDIChild* w : mMain->boardWindows())
        if (w->Pcb.Layer == mMain->board().LayerCount)
            bottom = w;
    ASSERT_NE(bottom, nullptr);
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bottom->parentWidget()));
    ASSERT_EQ(active(), bottom);
    ASSERT_FALSE(mMain->links().linked());
    bar().ZoomSpinEdit->setValue(600);
    QScrollBar* v = bottom->ScrollBox1->verticalScrollBar();
    bottom->scrollTo(bottom->ScrollBox1->horizontalScrollBar()->maximum() / 3, v->maximum() / 4);

    // The pointer a little above the middle of the view, where the flip's new place can be
    // scrolled to; each flip keeps its board point.
    ASSERT_GT(v->maximum(), 100);
    const QPoint onScreen(bottom->visibleSize().width() / 3,
                          bottom->visibleSize().height() / 2 - 10);
    const auto pointer = [&] { return QPoint(bottom->scrollX(), bottom->scrollY()) + onScreen; };
    bottom->LastMouseX = pointer().x();
    bottom->LastMouseY = pointer().y();
    const PointF p = surfaceToBoard(bottom->Pcb, QPointF(pointer()));
    const auto keptWithinAPixel = [&](const char* step) {
        const QPointF now =
            boardToSurface(bottom->Pcb, p) - QPointF(bottom->scrollX(), bottom->scrollY());
        EXPECT_LE(std::abs(now.x() - onScreen.x()), 1.0) << step;
        EXPECT_LE(std::abs(now.y() - onScreen.y()), 1.0) << step;
        EXPECT_EQ(QPoint(bottom->LastMouseX, bottom->LastMouseY), pointer()) << step;
    };
    const int mirroredY = bottom->scrollY();
    bar().FlipCheckBox->setChecked(true);
    ASSERT_EQ(bottom->Pcb.NoFlip, 1);
    EXPECT_NE(bottom->scrollY(), mirroredY);
    keptWithinAPixel("ticked");
    bar().FlipCheckBox->setChecked(false);
    keptWithinAPixel("unticked");
    EXPECT_NEAR(bottom->scrollY(), mirroredY, 1);

    sendLeftCtrl(bottom, QEvent::KeyPress);
    ASSERT_TRUE(bottom->TempNoFlip);
    keptWithinAPixel("left Ctrl held");
    sendLeftCtrl(bottom, QEvent::KeyRelease);
    ASSERT_EQ(bottom->Pcb.NoFlip, 0);
    keptWithinAPixel("left Ctrl released");
}

TEST_F(Viewer, UnlinkedWindowsDoNotMoveWithEachOther) {
    load();
    mMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
    EXPECT_FALSE(acts().LinkItem->isChecked()) << "unlinked at start";
    const QList<TMDIChild*> windows = mMain->boardWindows();
    ASSERT_EQ(windows.size(), 2);
    TMDIChild* w = active();
    TMDIChild* other = windows[0] == w ? windows[1] : windows[0];
    const auto check = [&](const char* when) {
        bar().ZoomSpinEdit->setValue(300);
        w->scrollTo(200, 100);
        w->Pcb1MouseMove(50, 50);
        EXPECT_FLOAT_EQ(other->Pcb.Zoom, 1.0f) << when;
        EXPECT_EQ(QPoint(other->scrollX(), other->scrollY()), QPoint(0, 0)) << when;
        EXPECT_TRUE(other->Pcb1->overlays().empty()) << when;
        bar().ZoomSpinEdit->setValue(100);
    };
    check("never linked");

    // Linked through the menu item, then unlinked: alone again.
    acts().LinkItem->trigger();
    ASSERT_TRUE(mMain->links().linked());
    bar().ZoomSpinEdit->setValue(200);
    EXPECT_FLOAT_EQ(other->Pcb.Zoom, 2.0f);
    acts().LinkItem->trigger();
    EXPECT_FALSE(mMain->links().linked());
    other->Zoom(1.0f);
    check("unlinked again");

    // A window that goes ends its link.
    acts().LinkItem->trigger();
    ASSERT_TRUE(acts().LinkItem->isChecked());
    delete other->parentWidget();
    EXPECT_FALSE(mMain->links().linked());
    EXPECT_FALSE(acts().LinkItem->isChecked());
}

} // namespace
