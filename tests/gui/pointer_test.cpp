// The pointer over a board window: readout, hover marker and part highlight, the information
// panel, picking and measuring. A small hand-made board in one window with a stand-in host,
// driven by mouse events; then the real main window for what it does with a pick.

#include "fakeboardhost.h"
#include "gui/pointeractions.h"
#include "gui/pointerreadout.h"
#include "query/pinboards.h"
#include "render/renderfixture.h"
#include "viewerfixture.h"

#include <QApplication>
#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

constexpr TColor kGreen = 0x00FF00;
constexpr TColor kSelected = 0x000080;
constexpr TColor kGrey = 0x808080;
constexpr TColor kSilver = 0xC0C0C0;

/// The board 0..100 by 0..100 on two layers: part C1 with an outline and two pins, part R2 with
/// no part number and no outline, a test point TP1 without a part, and a via.
class PointerOnABoard : public ::testing::Test {
protected:
    void SetUp() override {
        Board& b = host.model;
        b = squareBoard(2);
        TLayerInfo silk;
        silk.Index = b.LayerList.size();
        const Index silkLayer = b.LayerList.add("PACKAGE GEOMETRY-SILKSCREEN_TOP", silk);
        const Index c1 = b.CompList.add("C1", partWith("PN-1", "CAP", "100nF"));
        const Index r2 = b.CompList.add("R2", partWith("", "RES", "100nF"));
        b.CompList.makeUnsorted();
        Index& outline = b.CompList[c1].Outline;
        b.addLine(outline, line(20, 40, 50, 40, 0, silkLayer));
        b.addLine(outline, line(50, 40, 50, 60, 0, silkLayer));
        const Index gnd = b.addNet("GND");
        const Index n1 = b.addNet("N1");
        c1pin1 = addPinAt(b, gnd, "C1-1", 30, 50, 1, 1, c1);
        c1pin2 = addPinAt(b, n1, "C1-2", 40, 50, 1, 1, c1);
        r2pin = addPinAt(b, n1, "R2-1", 70, 70, 1, 1, r2);
        testPoint = addPinAt(b, gnd, "TP1", 80, 20);
        b.PadStackList.add("VIA", padStack(1, 2, {}));
        via = b.addVia(viaAt(n1, 60, 30));

        window = std::make_unique<TMDIChild>(host);
        window->resize(300, 300);
        host.windows = {window.get()};
        host.active = window.get();
        window->setRotation(0);
        window->show();
        window->Zoom(1.0f);
    }

    TMDIChild& w() { return *window; }
    QPoint at(Index pin) const { return pixelOf(window->Pcb, host.model, pin); }
    QPoint atVia(Index v) const {
        const TViaPoint& p = host.model.ViaStore[static_cast<std::size_t>(v)];
        return PixelMap(window->Pcb)(p.X, p.Y);
    }
    /// The colour of a surface pixel (the first of its device pixels on a high-resolution
    /// screen).
    TColor pixel(QPoint p) const {
        const int r = window->Pcb1->tiles().ratio();
        return colorAt(window->Pcb1->picture(), p.x() * r, p.y() * r);
    }

    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent e(QEvent::MouseMove, p, w().Pcb1->mapToGlobal(p), Qt::NoButton, buttons,
                      modifiers);
        QApplication::sendEvent(w().Pcb1, &e);
    }
    /// A press of the button and its release at once (the drags here are moves with a button).
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(w().Pcb1, button, modifiers, p);
        QTest::mouseRelease(w().Pcb1, button, modifiers, p);
    }
    /// The timer's re-run at p, as it comes 20 ms after the pointer reached a pin.
    void rerun(QPoint p) { readout().Pcb1MouseMove(p.x(), p.y(), {}, {}, true); }
    PointerReadout& readout() { return static_cast<BoardPointer&>(w().pointer()).Readout; }

    FakeBoardHost host;
    std::unique_ptr<TMDIChild> window;
    Index c1pin1 = kNone, c1pin2 = kNone, r2pin = kNone, testPoint = kNone, via = kNone;
};

TEST_F(PointerOnABoard, StatusTextsOfHitsAndMisses) {
    move(at(c1pin1) + QPoint(-20, 30)); // 50 pixels off: a hit
    EXPECT_EQ(host.status[2], "C1-1 (GND) <-pin(net)");
    EXPECT_EQ(host.status[3], "PN-1<-nrvno.");
    EXPECT_EQ(host.status[4], "CAP<-bez.");
    EXPECT_EQ(host.status[5], "100nF<-value");
    EXPECT_EQ(host.status[6], "30 50");
    EXPECT_EQ(w().LastMouseX, at(c1pin1).x() - 20);
    EXPECT_GE(host.focusTaken, 1);

    move(at(r2pin)); // an empty part number shows nothing
    EXPECT_EQ(host.status[2], "R2-1 (N1) <-pin(net)");
    EXPECT_EQ(host.status[3], "");
    EXPECT_EQ(host.status[4], "RES<-bez.");

    move(at(testPoint)); // no part: the part texts stay
    EXPECT_EQ(host.status[2], "TP1 (GND) <-pin(net)");
    EXPECT_EQ(host.status[4], "RES<-bez.");
    EXPECT_EQ(host.status[6], "70 70");

    move(QPoint(at(testPoint).x() + 51, at(testPoint).y())); // 51 off: a miss
    EXPECT_EQ(host.state().HoverPin, testPoint);
    EXPECT_EQ(host.status[2], "Pin (Net)");
    EXPECT_EQ(host.status[3], "nrv no.");
    EXPECT_EQ(host.status[4], "bez.");
    EXPECT_EQ(host.status[5], "value");
    EXPECT_EQ(host.status[6], "70 70") << "the coordinates stay";

    w().InfoDetached = true; // no radius
    move(QPoint(at(testPoint).x() + 51, at(testPoint).y()));
    EXPECT_EQ(host.status[2], "TP1 (GND) <-pin(net)");
}

TEST_F(PointerOnABoard, NothingHappensUnlessProgramAndWindowAreActive) {
    for (const bool otherWindow : {false, true}) {
        host.appActive = otherWindow;
        host.active = otherWindow ? nullptr : window.get();
        move(at(c1pin1));
        EXPECT_EQ(host.status[2], "") << otherWindow;
        EXPECT_EQ(w().LastMouseX, 0);
        EXPECT_EQ(host.focusTaken, 0);
    }
}

// On a screen of several device pixels per surface pixel (QT_SCALE_FACTOR=2: see the test list)
// the picture has them all, and each mark still covers the surface pixels it covers on a plain
// screen: the centre of every pin's plus sign is the pin's own pixel, whole.
TEST_F(PointerOnABoard, PinMarksCoverTheirSurfacePixelsAtAnyScreenResolution) {
    const int r = w().Pcb1->tileRatio();
    EXPECT_EQ(w().Pcb1->tiles().ratio(), r);
    const QImage picture = w().Pcb1->picture();
    EXPECT_EQ(picture.size(), w().Pcb1->size() * r);
    for (const Index pin : {c1pin1, c1pin2, testPoint}) {
        const QPoint p = at(pin);
        for (const QPoint d :
             {QPoint(0, 0), QPoint(-3, 0), QPoint(2, 0), QPoint(0, -3), QPoint(0, 2)})
            for (int dy = 0; dy < r; ++dy)
                for (int dx = 0; dx < r; ++dx)
                    EXPECT_EQ(colorAt(picture, (p.x() + d.x()) * r + dx, (p.y() + d.y()) * r + dy),
                              kSilver)
                        << "pin " << pin << " at " << d.x() << "," << d.y();
        // The ends are left out, as on a plain screen.
        EXPECT_NE(pixel(p + QPoint(3, 0)), kSilver);
        EXPECT_NE(pixel(p + QPoint(0, 3)), kSilver);
    }
}

TEST_F(PointerOnABoard, TheHoverMarkerAndThePartHighlightFollowThePointer) {
    const QPoint pin = at(c1pin1);
    const QPoint outline = PixelMap(w().Pcb)(35.0f, 40.0f);
    ASSERT_EQ(pixel(pin + QPoint(2, 0)), kSilver);
    ASSERT_EQ(pixel(outline), kSilver);
    move(pin + QPoint(5, 5));
    EXPECT_EQ(pixel(pin + QPoint(2, 0)), kGreen);
    EXPECT_EQ(pixel(pin + QPoint(0, -3)), kGreen);
    EXPECT_EQ(pixel(outline), kGreen);

    move(at(testPoint)); // C1 stays highlighted: TP1 has no part
    EXPECT_EQ(pixel(pin + QPoint(2, 0)), kSilver);
    EXPECT_EQ(pixel(at(testPoint) + QPoint(2, 0)), kGreen);
    EXPECT_EQ(pixel(outline), kGreen);
    move(at(r2pin)); // R2 has no outline: C1 goes back to normal, and stays recorded
    EXPECT_EQ(pixel(outline), kSilver);
    EXPECT_EQ(host.state().HighlightedPartPin, c1pin1);

    move(QPoint(2, 2)); // a miss leaves the marker where it is
    EXPECT_EQ(pixel(at(r2pin) + QPoint(2, 0)), kGreen);
}

TEST_F(PointerOnABoard, WithPinsOffOnlyTheSelectedPinGetsItsMarkerBack) {
    host.state().SelectedPin = c1pin1;
    host.pins = false;
    move(at(c1pin1));
    EXPECT_EQ(pixel(at(c1pin1) + QPoint(2, 0)), kSilver) << "no hover marker";
    EXPECT_EQ(host.state().MarkedHoverPin, c1pin1);
    move(at(testPoint));
    EXPECT_EQ(pixel(at(c1pin1) + QPoint(2, 0)), kSelected);
    EXPECT_EQ(pixel(at(testPoint) + QPoint(2, 0)), kSilver);
}

TEST_F(PointerOnABoard, TheTimerFillsTheInformationPanel) {
    move(at(c1pin1));
    EXPECT_TRUE(readout().Timer1.isActive());
    EXPECT_FALSE(w().CompInfoPanel->isVisible()) << "motion alone leaves the panel";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w().CompInfoPanel->isVisible(); }, 2000));
    EXPECT_FALSE(readout().Timer1.isActive());
    QStringList lines;
    for (int i = 0; i < w().CompInfoBox->count(); ++i)
        lines << w().CompInfoBox->item(i)->text();
    EXPECT_EQ(lines, (QStringList{"C1-1 (GND)", "PN-1", "CAP", "100nF"}));
    EXPECT_GE(w().CompInfoPanel->width(), 73);

    move(at(testPoint));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w().CompInfoBox->count() == 1; }, 2000));
    EXPECT_EQ(w().CompInfoBox->item(0)->text(), "TP1 (GND)");
    EXPECT_EQ(w().CompInfoPanel->width(), 73) << "a short line keeps the least width";

    move(QPoint(2, 2));
    EXPECT_FALSE(w().CompInfoPanel->isVisible()) << "a miss hides it";
    w().InfoOn = false;
    move(at(c1pin1));
    rerun(at(c1pin1));
    EXPECT_FALSE(w().CompInfoPanel->isVisible());
}

TEST_F(PointerOnABoard, ThePanelChangesSidesOnlyBeyondItsThresholds) {
    // A pin between the thresholds of both pairs: 150 pixels from the right edge of the visible
    // area and 75 from its bottom. Every point below lies within reach of it.
    const QSize visible = w().visibleSize();
    const double scale = w().Pcb.Scale;
    const Index pin = addPinAt(host.model, 0, "E-1", float((visible.width() - 150) / scale),
                               float((w().Pcb.Height - visible.height() + 75) / scale));
    const QPoint p = at(pin);
    ASSERT_NEAR(p.x(), visible.width() - 150, 1);
    ASSERT_NEAR(p.y(), visible.height() - 75, 1);
    move(p);
    ProgramState& s = host.state();
    s.PanelRight = false;
    s.PanelBelow = true;
    const struct {
        QPoint at;
        bool right;
        bool below;
    } steps[] = {{p, false, true},  {{visible.width() - 181, p.y()}, true, true},
                 {p, true, true},   {{visible.width() - 119, p.y()}, false, true},
                 {p, false, true},  {{p.x(), visible.height() - 49}, false, false},
                 {p, false, false}, {{p.x(), visible.height() - 101}, false, true}};
    for (const auto& step : steps) {
        rerun(step.at);
        const QPoint offset =
            w().ScrollBox1->viewport()->mapFrom(&w(), w().CompInfoPanel->pos()) - step.at;
        EXPECT_EQ(s.PanelRight, step.right) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(s.PanelBelow, step.below) << step.at.x() << "," << step.at.y();
        EXPECT_EQ(offset.x(), step.right ? 15 : -130);
        EXPECT_EQ(offset.y(), step.below ? 15 : -w().CompInfoPanel->height() - 3);
    }
}

TEST_F(PointerOnABoard, ADetachedPanelStaysWhereItIs) {
    w().InfoDetached = true;
    w().CompInfoPanel->move(7, 9);
    move(at(c1pin1));
    rerun(at(c1pin1));
    EXPECT_TRUE(w().CompInfoPanel->isVisible());
    EXPECT_EQ(w().CompInfoPanel->pos(), QPoint(7, 9));
}

TEST_F(PointerOnABoard, APressPicksAPinWithinThreePixels) {
    const QImage before = w().Pcb1->picture();
    press(at(c1pin2) + QPoint(4, 0)); // too far off: measuring starts
    EXPECT_EQ(host.state().SelectedPin, kNone);
    EXPECT_TRUE(w().Measuring);
    EXPECT_EQ(w().Pcb1->picture(), before);

    press(at(c1pin2) + QPoint(3, -3));
    EXPECT_EQ(host.state().SelectedPin, c1pin2);
    EXPECT_EQ(host.pinCombo, "C1-2");
    EXPECT_EQ(host.netCombo, "N1");
    EXPECT_EQ(host.drawNetReleases, 1);
    EXPECT_EQ(pixel(at(c1pin2) + QPoint(2, 0)), kSelected);

    press(at(testPoint)); // the pin selected before turns grey
    EXPECT_EQ(pixel(at(c1pin2) + QPoint(2, 0)), kGrey);
    EXPECT_EQ(pixel(at(testPoint) + QPoint(2, 0)), kSelected);

    // The right button alone is the context menu's; the middle one, or Ctrl, picks as the left.
    press(at(r2pin), Qt::RightButton);
    EXPECT_EQ(host.state().SelectedPin, testPoint);
    press(at(r2pin), Qt::MiddleButton);
    EXPECT_EQ(host.state().SelectedPin, r2pin);
    press(at(c1pin1), Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(host.state().SelectedPin, c1pin1);
}

TEST_F(PointerOnABoard, OfTwoPinsInReachTheLaterOneStaysSelected) {
    const Index near = addPinAt(host.model, 0, "TP2", 81, 20); // 3 pixels right of TP1
    press(at(testPoint) + QPoint(1, 0));
    EXPECT_EQ(host.state().SelectedPin, testPoint) << "TP2 was read later: walked first";
    EXPECT_EQ(pixel(at(near) + QPoint(0, -2)), kGrey);
    EXPECT_EQ(pixel(at(testPoint) + QPoint(0, -2)), kSelected);
}

TEST_F(PointerOnABoard, AViasIsPickedWithinOnePixel) {
    host.vias = true;
    press(atVia(via) + QPoint(2, 0));
    EXPECT_EQ(host.state().SelectedVia, kNone);
    press(atVia(via) + QPoint(1, -1));
    EXPECT_EQ(host.state().SelectedVia, via);
    EXPECT_EQ(host.pinCombo, "(Pin/Part Name)");
    EXPECT_EQ(host.netCombo, "N1");
    EXPECT_EQ(pixel(atVia(via) + QPoint(2, 2)), kSelected);
}

TEST_F(PointerOnABoard, ADragMeasuresAndTheNextPressErasesTheRectangle) {
    const QImage before = w().Pcb1->picture();
    const QPoint start(170, 290);
    press(start);
    EXPECT_TRUE(w().Measuring);
    EXPECT_EQ(host.status[0], "");
    move(start + QPoint(30, -40), Qt::LeftButton);
    const QString diag = QStringLiteral("Diag: %1").arg(QLocale().toString(50.0 / 3, 'g', 7));
    EXPECT_EQ(host.status[0], diag); // 50 pixels at 3 pixels a unit
    move(start + QPoint(60, -80), Qt::LeftButton);
    const QImage measured = w().Pcb1->picture();
    EXPECT_NE(measured, before);

    // With Shift held the drag reads out instead.
    move(at(c1pin1), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(host.status[2], "C1-1 (GND) <-pin(net)");
    EXPECT_EQ(w().MeasureRect.EndX, start.x() + 60);

    press(QPoint(250, 250));
    const QImage again = w().Pcb1->picture();
    // Only the hover marker and the part highlight differ from the picture before measuring.
    int differing = 0;
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x)
            if (again.pixel(x, y) != before.pixel(x, y) && colorAt(again, x, y) != kGreen)
                ++differing;
    EXPECT_EQ(differing, 0);

    w().redraw();
    EXPECT_FALSE(w().Measuring);
}

// --- in the viewer ---

TEST_F(Viewer, APickFillsTheDropDownsAndReleasesDrawNet) {
    load();
    TMDIChild* w = active();
    ASSERT_NE(w, nullptr);
    mMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
    bar().DrawNetButton->setChecked(true);
    const Board& b = mMain->board();
    const PixelMap map(w->Pcb);
    Index pin = kNone;
    b.forEachPin([&](const TPinPoint& p) {
        if (pin == kNone && p.FirstLayer <= w->Pcb.Layer && w->Pcb.Layer <= p.LastLayer)
            pin = b.pinIndex(p);
    });
    ASSERT_NE(pin, kNone);
    const TPinPoint& p = b.PinStore[static_cast<std::size_t>(pin)];
    const QPoint px = map(p.X, p.Y);
    w->Pcb1MouseMove(px.x(), px.y());
    EXPECT_TRUE(mMain->statusText(2).endsWith(" <-pin(net)"));
    w->Pcb1MouseDown(px.x(), px.y(), Qt::LeftButton, Qt::NoModifier);
    const TPinPoint& selected = b.PinStore[static_cast<std::size_t>(mMain->state().SelectedPin)];
    EXPECT_EQ(bar().PinCombo->currentText(), toQString(selected.PinName));
    EXPECT_EQ(bar().NetCombo->currentText(),
              toQString(b.NetList[static_cast<std::size_t>(selected.Net)].Name));
    EXPECT_FALSE(bar().DrawNetButton->isChecked());
    EXPECT_TRUE(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(Viewer, TheReadoutFollowsEachNewBoard) {
    for (const std::uint64_t seed : {3, 9}) { // the same counts, other places
        gen::Options o;
        o.seed = seed;
        if (seed == 9)
            mMain->FileCloseItemClick();
        load(o);
        TMDIChild* w = active();
        ASSERT_NE(w, nullptr);
        mMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mMain.get()));
        const Board& b = mMain->board();
        const QPoint at(w->Pcb.Width / 3, w->Pcb.Height / 2);
        const HoverResult walk = nearestPinWalk(b, w->Pcb, at.x(), at.y());
        ASSERT_NE(walk.Pin, kNone);
        w->InfoDetached = true;
        w->Pcb1MouseMove(at.x(), at.y());
        EXPECT_TRUE(mMain->statusText(2).startsWith(
            toQString(b.PinStore[static_cast<std::size_t>(walk.Pin)].PinName) + " ("))
            << seed;
    }
}

} // namespace
