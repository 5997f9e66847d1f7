// A board window's life beyond drawing: a layer change keeping the measuring rectangle, the end
// of the left Ctrl key's unmirrored view on key-up, deactivation and close.

#include "fakeboardhost.h"
#include "netviewer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

/// Some pixel of the rectangle's edge differs between the two pictures; none inside it does.
bool differAlongEdgeOnly(const QImage& a, const QImage& b, const TMeasureRect& r) {
    const QRect box = QRect(QPoint(r.StartX, r.StartY), QPoint(r.EndX, r.EndY)).normalized();
    bool edge = false;
    for (int x = box.left(); x < box.right(); ++x)
        edge = edge || a.pixel(x, box.top()) != b.pixel(x, box.top());
    const QRect inside = box.adjusted(3, 3, -3, -3);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return edge;
}

TEST_F(NetViewer, ALayerChangeKeepsTheMeasuringRectangleMirroredWithTheView) {
    struct Step {
        int layer;
        bool noFlip;
        bool mirroredY; // the rectangle's rows turn over
    };
    top->Measuring = true;
    top->MeasureRect = {20, 30, 120, 80};
    top->MeasureUnflipped = true;
    const int h = top->Pcb.Height;
    TMeasureRect expected = top->MeasureRect;
    for (const Step s : {Step{2, false, false}, Step{4, false, true}, Step{1, false, true},
                         Step{4, true, false}}) {
        SCOPED_TRACE(s.layer);
        top->Pcb.NoFlip = s.noFlip ? 1 : 0;
        bar().LayerSpinEdit->setValue(s.layer);
        if (s.mirroredY) {
            expected.StartY = h - expected.StartY;
            expected.EndY = h - expected.EndY;
        }
        EXPECT_TRUE(top->Measuring);
        EXPECT_EQ(top->MeasureRect.StartY, expected.StartY);
        EXPECT_EQ(top->MeasureRect.EndY, expected.EndY);
        EXPECT_EQ(top->MeasureRect.StartX, 20);
        EXPECT_EQ(top->MeasureUnflipped, s.noFlip || s.layer != 4);
        // The rectangle is on the new picture: drawn once more, the plain picture is back.
        const QImage kept = top->Pcb1->picture();
        top->paintOver([&](BoardPainter& p) {
            p.DrawRectangle(QPoint(expected.StartX, expected.StartY),
                            QPoint(expected.EndX, expected.EndY), kStyleRubberBand);
        });
        const QImage plain = top->Pcb1->picture();
        EXPECT_TRUE(differAlongEdgeOnly(kept, plain, expected));
        top->paintOver([&](BoardPainter& p) {
            p.DrawRectangle(QPoint(expected.StartX, expected.StartY),
                            QPoint(expected.EndX, expected.EndY), kStyleRubberBand);
        });
    }
    // Any other redraw ends the measuring.
    top->redraw();
    EXPECT_FALSE(top->Measuring);
    EXPECT_EQ(top->MeasureRect.EndX, 0);
}

TEST_F(NetViewer, CtrlKeyUpEndsTheUnmirroredViewOfItsOwnWindowOnly) {
    activate(bottom);
    // What holding the left Ctrl key did to the bottom window: unmirrored, the box ticked and
    // disabled.
    bottom->TempNoFlip = true;
    bar().FlipCheckBox->setChecked(true);
    bar().FlipCheckBox->setEnabled(false);
    ASSERT_EQ(bottom->Pcb.NoFlip, 1);
    const QImage unmirrored = bottom->Pcb1->picture();
    top->Pcb.NoFlip = 1;

    bottom->CtrlKeyUp();
    EXPECT_FALSE(bottom->TempNoFlip);
    EXPECT_EQ(bottom->Pcb.NoFlip, 0);
    EXPECT_FALSE(bar().FlipCheckBox->isChecked());
    EXPECT_TRUE(bar().FlipCheckBox->isEnabled());
    EXPECT_EQ(bar().FlipCheckBox->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(top->Pcb.NoFlip, 1);                // another window's own setting stays
    EXPECT_NE(bottom->Pcb1->picture(), unmirrored); // redrawn mirrored
    EXPECT_EQ(at(bottom, 35, 40), 0x00BF00u);

    // Without the key's own unmirroring, a ticked box is the user's and stays.
    bar().FlipCheckBox->setChecked(true);
    bottom->CtrlKeyUp();
    EXPECT_TRUE(bar().FlipCheckBox->isChecked());
    EXPECT_EQ(bottom->Pcb.NoFlip, 1);
}

class WindowWithFakeHost : public ::testing::Test {
protected:
    void SetUp() override {
        host.model = netBoard();
        window = new TMDIChild(host);
        alive = window;
        window->resize(300, 300);
        host.windows = {window};
        host.active = window;
        window->Pcb.Layer = 4;
        window->setRotation(0);
        window->show();
        window->Zoom(1.0f);
    }
    void TearDown() override { delete alive.data(); }
    /// The left Ctrl key holds the bottom layer unmirrored.
    void holdCtrl() {
        host.leftCtrl = true;
        window->TempNoFlip = true;
        window->Pcb.NoFlip = 1;
        window->redraw();
    }
    FakeBoardHost host;
    TMDIChild* window = nullptr;
    QPointer<TMDIChild> alive; ///< null once the window is gone
};

TEST_F(WindowWithFakeHost, DeactivationWithTheLeftCtrlKeyHeldEndsItsUnmirroredView) {
    const QImage mirrored = window->Pcb1->picture();
    holdCtrl();
    ASSERT_NE(window->Pcb1->picture(), mirrored);
    window->FormDeactivate();
    EXPECT_FALSE(window->TempNoFlip);
    EXPECT_EQ(window->Pcb.NoFlip, 0);
    EXPECT_EQ(host.flipBoxReleases, 1);
    EXPECT_EQ(window->Pcb1->picture(), mirrored);

    // The key not held: nothing of it changes.
    holdCtrl();
    host.leftCtrl = false;
    window->FormDeactivate();
    EXPECT_TRUE(window->TempNoFlip);
    EXPECT_EQ(host.flipBoxReleases, 1);
}

TEST_F(WindowWithFakeHost, ClosingWithTheLeftCtrlKeyHeldRunsTheKeyUpStepFirst) {
    holdCtrl();
    window->close();
    EXPECT_EQ(host.flipBoxReleases, 1);
    host.windows.clear();
    host.active = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()); // closed for good
}

} // namespace
