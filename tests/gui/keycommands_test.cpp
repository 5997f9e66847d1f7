// The board window's keys: the table of character commands on the real main window, the
// information panel's cycle, the snapshot, and the left Ctrl key told from the right one.

#include "netviewer.h"
#include "viewerfixture.h"

#include "gui/commandpanel.h"
#include "gui/mainactions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

/// What the keys change: the command bar's boxes, its layer and zoom, and "Wires" being enabled.
struct BarState {
    // Drives the real main window's board-window keys with simulated key events and checks their
    // effect through BarState, which gathers the command bar's boxes, layer and zoom. Keys::set
    // puts the bar into a given state through its widgets. Keys::state reads the active window's
    // own values back while asserting the bar agrees, so each table row sets, checks the start,
    // presses one key and compares. Further tests cycle the information panel with i, take the
    // snapshot with s, and send native Ctrl events to tell the left key from the right one.
    bool bw = false;
    bool desig = false;
    bool vias = false;
    bool wires = true;
    bool pins = true;
    bool pads = false;
    bool marked = false;
    int layer = 1;
    int zoom = 100;
    bool wiresEnabled = true;
    // Defaulted equality compares every field, so whole states can be compared with EXPECT_EQ and
    // PrintTo spells out both on failure.
    friend bool operator==(const BarState&, const BarState&) = default;
};

void PrintTo(const BarState& s, std::ostream* os) {
    *os << "bw " << s.bw << " desig " << s.desig << " vias " << s.vias << " wires " << s.wires
        << " pins " << s.pins << " pads " << s.pads << " marked " << s.marked << " layer "
        << s.layer << " zoom " << s.zoom << " wires enabled " << s.wiresEnabled;
}

struct KeyCase {
    char key;
    BarState before;
    BarState after;
    // Sends the key with the keypad modifier, so the same character typed on the number block is
    // covered too.
    bool numberBlock = false;
};

class Keys : public Viewer {
protected:
    // Works through the bar's widgets rather than the window, so the values reach the window only
    // through the bar's handlers; the start check in the table test relies on this.
    void set(const BarState& s) {
        bar().WirCheckBox->setEnabled(s.wiresEnabled);
        bar().BWCheckBox->setChecked(s.bw);
        bar().DesigCheckBox->setChecked(s.desig);
        bar().ViasCheckBox->setChecked(s.vias);
        bar().WirCheckBox->setChecked(s.wires);
        bar().PinsCheckBox->setChecked(s.pins);
        bar().PadsCheckBox->setChecked(s.pads);
        bar().ShowMarked->setChecked(s.marked);
        bar().LayerSpinEdit->setValue(s.layer);
        bar().ZoomSpinEdit->setValue(s.zoom);
    }
    /// The state as the active window holds it; the command bar's boxes must agree.
    BarState state() {
        const TMDIChild& w = *active();
        // Zoom is held as a factor and rounded back to a percent, e.g. 1.5 reads as 150; marked
        // and wires-enabled come from the bar itself.
        BarState s{w.Pcb.BlackWhite != 0,
                   w.Pcb.ShowDesig != 0,
                   w.ShowVias,
                   w.ShowWires,
                   w.ShowPins,
                   w.ShowPads,
                   bar().ShowMarked->isChecked(),
                   w.Pcb.Layer,
                   qRound(w.Pcb.Zoom * 100),
                   bar().WirCheckBox->isEnabled()};
        EXPECT_EQ(bar().BWCheckBox->isChecked(), s.bw);
        EXPECT_EQ(bar().DesigCheckBox->isChecked(), s.desig);
        EXPECT_EQ(bar().ViasCheckBox->isChecked(), s.vias);
        EXPECT_EQ(bar().WirCheckBox->isChecked(), s.wires);
        EXPECT_EQ(bar().PinsCheckBox->isChecked(), s.pins);
        EXPECT_EQ(bar().PadsCheckBox->isChecked(), s.pads);
        EXPECT_EQ(bar().LayerSpinEdit->value(), s.layer);
        EXPECT_EQ(bar().ZoomSpinEdit->value(), s.zoom);
        return s;
    }
};

TEST_F(Keys, EachKeyOfTheTable) {
    load();
    ASSERT_EQ(mMain->board().LayerCount, 4);
    // Fields a row leaves unset keep BarState's defaults: layer 1, zoom 100, wires and pins on.
    // Zoom steps by 50 within 100 to 600, e.g. / from 200 to 150 and * from 550 capped at 600. l
    // and L go to the first and last layer, and x and 7 change nothing.
    const std::vector<KeyCase> cases{
        {'b', {}, {.bw = true}},
        {'B', {.bw = true}, {}},
        {'d', {}, {.desig = true}},
        {'V', {}, {.vias = true}},
        {'v', {.vias = true}, {}},
        {'w', {}, {.wires = false}},
        {'W', {.wires = false}, {}},
        {'w', {.wiresEnabled = false}, {.wiresEnabled = false}}, // no wiring: nothing
        {'p', {}, {.pads = true}},                               // pins, then pins and pads,
        {'P', {.pads = true}, {.pins = false}},                  // then nothing,
        {'p', {.pins = false}, {}},                              // then pins again
        {'y', {}, {.marked = true}},
        {'Y', {.marked = true}, {}},
        {'+', {}, {.layer = 2}},
        {'+', {.layer = 4}, {.layer = 4}}, // the last layer stays
        {'-', {.layer = 3}, {.layer = 2}, true},
        {'-', {}, {}}, // layer 1 stays
        {'/', {.zoom = 200}, {.zoom = 150}, true},
        {'/', {}, {}},
        {'*', {}, {.zoom = 150}},
        {'*', {.zoom = 550}, {.zoom = 600}, true},
        {'*', {.zoom = 600}, {.zoom = 600}},
        {'l', {.layer = 3}, {.layer = 1}},
        {'L', {}, {.layer = 4}},
        {'x', {.bw = true, .layer = 2}, {.bw = true, .layer = 2}},
        {'7', {}, {}},
    };
    TMDIChild* w = active();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + (c.numberBlock ? " (number block)" : ""));
        set(c.before);
        ASSERT_EQ(state(), c.before);
        QTest::keyClick(w, c.key, c.numberBlock ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(state(), c.after);
        EXPECT_FALSE(bar().ZoomIn->isChecked()) << "zoom-in mode ends with the zoom";
        // No key may move activation to another window.
        EXPECT_EQ(active(), w);
    }
}

TEST_F(NetViewer, TheIKeyCyclesTheInformationPanelThroughItsModes) {
    const Board& b = mMain->board();
    const Index u7 = b.CompList.find("U7");
    // The pointer highlighted U7 and the panel shows.
    const QImage plain = top->Pcb1->picture();
    top->paintOver([&](BoardPainter& p) { p.DrawComponent(u7, kStyleHover); });
    b.forEachPin([&](const TPinPoint& pin) {
        if (pin.PinName == "U7-1")
            mMain->state().HighlightedPartPin = b.pinIndex(pin);
    });
    top->CompInfoPanel->show();
    ASSERT_NE(top->Pcb1->picture(), plain);

    QTest::keyClick(top, 'i'); // attached to non-attached
    EXPECT_TRUE(top->InfoOn);
    EXPECT_TRUE(top->InfoDetached);
    EXPECT_FALSE(top->CompInfoBox->isEnabled());
    EXPECT_TRUE(top->CompInfoPanel->isVisible());

    QTest::keyClick(top, 'I'); // to off: U7 drawn normally again
    EXPECT_FALSE(top->InfoOn);
    EXPECT_FALSE(top->CompInfoPanel->isVisible());
    EXPECT_EQ(top->Pcb1->picture(), plain);
    EXPECT_EQ(mMain->state().HighlightedPartPin, kNone);

    QTest::keyClick(top, 'i'); // back to attached, the panel shown
    EXPECT_TRUE(top->InfoOn);
    EXPECT_FALSE(top->InfoDetached);
    EXPECT_TRUE(top->CompInfoBox->isEnabled());
    EXPECT_TRUE(top->CompInfoPanel->isVisible());
}

// The s key maximises both the main window and the board window and switches to black and white at
// 300 percent with wires and pins off. The clipboard must hold the window's picture after that
// change.
TEST_F(Keys, TheSnapshotKeyCopiesAMarkedBlackAndWhitePictureAt300Percent) {
    load();
    TMDIChild* w = active();
    bar().ViasCheckBox->setChecked(true);
    QTest::keyClick(w, 's');
    EXPECT_TRUE(mMain->isMaximized());
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    EXPECT_EQ(state(), (BarState{.bw = true, .wires = false, .pins = false, .zoom = 300}));
    EXPECT_EQ(mUi->messages.last(), "Layer 1 copied to clipboard.");
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, w->Pcb1->picture().convertToFormat(QImage::Format_RGB32));
    // The first pins' red marks are on the black-and-white picture.
    bool red = false;
    // Scans until the first pure red pixel; both loop conditions stop as soon as one is found.
    for (int y = 0; y < copied.height() && !red; ++y)
        for (int x = 0; x < copied.width() && !red; ++x)
            red = copied.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
}

/// A Ctrl key event as the system delivers it, with the key's native code: the program's
/// modifier state follows it.
void sendCtrl(QWidget* to, QEvent::Type type, quint32 scanCode, bool repeat = false) {
    // The press carries the Control modifier and the release none; scanCode is the native scan
    // code, and repeat marks an auto-repeat.
    QKeyEvent event(type, Qt::Key_Control,
                    type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier, scanCode, 0, 0,
                    QString(), repeat);
    // Marked spontaneous and sent through notify, so it is handled as if the system had delivered
    // it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(to, &event);
}

TEST_F(NetViewer, TheLeftCtrlKeyShowsTheBottomLayerUnmirroredWhileItIsHeld) {
    activate(bottom);
    ASSERT_EQ(active(), bottom);
    bottom->redraw();
    const QImage mirrored = bottom->Pcb1->picture();
    constexpr quint32 kLeft = 37, kRight = 105; // the X11 key codes

    // The right key comes first: the view and the flip box must stay exactly as they were.
    sendCtrl(bottom, QEvent::KeyPress, kRight);
    EXPECT_FALSE(bottom->TempNoFlip) << "the right Ctrl key changes nothing";
    EXPECT_EQ(bottom->Pcb.NoFlip, 0);
    EXPECT_TRUE(bar().FlipCheckBox->isEnabled());
    EXPECT_EQ(bottom->Pcb1->picture(), mirrored);
    sendCtrl(bottom, QEvent::KeyRelease, kRight);

    sendCtrl(bottom, QEvent::KeyPress, kLeft);
    EXPECT_TRUE(bottom->TempNoFlip);
    EXPECT_EQ(bottom->Pcb.NoFlip, 1);
    EXPECT_TRUE(bar().FlipCheckBox->isChecked());
    EXPECT_FALSE(bar().FlipCheckBox->isEnabled());
    const QImage unmirrored = bottom->Pcb1->picture();
    EXPECT_NE(unmirrored, mirrored);
    EXPECT_EQ(at(bottom, 35, 40), 0x00BF00u) << "layer 4's etch where the unmirrored view has it";
    sendCtrl(bottom, QEvent::KeyPress, kLeft, true); // the key repeats: nothing more
    EXPECT_TRUE(bottom->TempNoFlip);
    EXPECT_EQ(bottom->Pcb1->picture(), unmirrored);

    sendCtrl(bottom, QEvent::KeyRelease, kLeft);
    EXPECT_FALSE(bottom->TempNoFlip);
    EXPECT_EQ(bottom->Pcb.NoFlip, 0);
    EXPECT_FALSE(bar().FlipCheckBox->isChecked());
    EXPECT_TRUE(bar().FlipCheckBox->isEnabled());
    EXPECT_EQ(bottom->Pcb1->picture(), mirrored);

    // "Don't flip last layer" ticked by the user: holding the key changes nothing.
    bar().FlipCheckBox->setChecked(true);
    // With the box ticked by the user, the left key neither sets TempNoFlip nor disables the box,
    // and its release leaves the user's NoFlip of 1.
    sendCtrl(bottom, QEvent::KeyPress, kLeft);
    EXPECT_FALSE(bottom->TempNoFlip);
    EXPECT_TRUE(bar().FlipCheckBox->isEnabled());
    sendCtrl(bottom, QEvent::KeyRelease, kLeft);
    EXPECT_TRUE(bar().FlipCheckBox->isChecked());
    EXPECT_EQ(bottom->Pcb.NoFlip, 1);
}

} // namespace
