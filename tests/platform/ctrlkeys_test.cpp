// The left Ctrl key told from the right one: the native codes of both keys, and what the key
// events seen say of the left one.

#include "platform/ctrlkeys.h"
#include "platform/platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace parvix::platform;

namespace {

TEST(CtrlKeys, NativeCodesTellTheSides) {
    EXPECT_EQ(ctrlSideOfXkbKeycode(37), CtrlSide::Left);
    EXPECT_EQ(ctrlSideOfXkbKeycode(105), CtrlSide::Right);
    EXPECT_EQ(ctrlSideOfXkbKeycode(0), CtrlSide::Unknown); // no code (offscreen)
    EXPECT_EQ(ctrlSideOfXkbKeycode(29), CtrlSide::Unknown);
    EXPECT_EQ(ctrlSideOfWindowsScanCode(0x1D), CtrlSide::Left);
    EXPECT_EQ(ctrlSideOfWindowsScanCode(0x11D), CtrlSide::Right); // the extended key
    EXPECT_EQ(ctrlSideOfWindowsScanCode(0), CtrlSide::Unknown);
    EXPECT_EQ(ctrlSideOfWindowsScanCode(37), CtrlSide::Unknown);
}

TEST(CtrlKeys, TheTrackerFollowsTheLeftKeyOnly) {
    struct Step {
        bool press;
        CtrlSide side;
        bool ctrlHeld; // what the system reports afterwards
        bool leftDown;
    };
    const std::vector<std::vector<Step>> sequences{
        {{true, CtrlSide::Left, true, true}, {false, CtrlSide::Left, false, false}},
        {{true, CtrlSide::Right, true, false}, {false, CtrlSide::Right, false, false}},
        // Both held, the right one let go first, then the left one.
        {{true, CtrlSide::Right, true, false},
         {true, CtrlSide::Left, true, true},
         {false, CtrlSide::Right, true, true},
         {false, CtrlSide::Left, false, false}},
        // Both held, the left one let go first: the right one alone does not count.
        {{true, CtrlSide::Left, true, true},
         {true, CtrlSide::Right, true, true},
         {false, CtrlSide::Left, true, false}},
        // Without native codes a Ctrl key counts as the left one.
        {{true, CtrlSide::Unknown, true, true}, {false, CtrlSide::Unknown, false, false}},
        // The release went to another program: the system no longer reports Ctrl.
        {{true, CtrlSide::Left, true, true}, {true, CtrlSide::NotCtrl, false, false}},
    };
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        CtrlKeyTracker tracker;
        for (std::size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            if (step.side != CtrlSide::NotCtrl)
                step.press ? tracker.pressed(step.side) : tracker.released(step.side);
            EXPECT_EQ(tracker.leftDown(step.ctrlHeld), step.leftDown)
                << "sequence " << s << ", step " << i;
        }
    }
}

#ifndef _WIN32
/// A Ctrl key event as the system delivers it, with its native code.
void deliver(QWidget& to, LeftCtrlKey& key, QEvent::Type type, quint32 code, bool repeat = false) {
    const bool held = type == QEvent::KeyPress || repeat;
    QKeyEvent event(type, Qt::Key_Control, held ? Qt::ControlModifier : Qt::NoModifier, code, 0, 0,
                    QString(), repeat);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(&to, &event); // the program's modifier state follows the event
    key.keyEvent(event);
}

TEST(CtrlKeys, OnX11TheKeyCodesOfTheEventsTell) {
    QWidget widget;
    LeftCtrlKey key;
    deliver(widget, key, QEvent::KeyPress, 105);
    EXPECT_FALSE(key.down());
    deliver(widget, key, QEvent::KeyRelease, 105);
    deliver(widget, key, QEvent::KeyPress, 37);
    EXPECT_TRUE(key.down());
    deliver(widget, key, QEvent::KeyRelease, 37, true); // a repeat's release: still held
    EXPECT_TRUE(key.down());
    deliver(widget, key, QEvent::KeyRelease, 37);
    EXPECT_FALSE(key.down());
}
#endif

} // namespace
