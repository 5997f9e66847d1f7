// Linux and other X11/Wayland desktops.

#include "platform.h"

#include "xdgregistration.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace parvix::platform {

CtrlSide ctrlSideOf(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control)
        return CtrlSide::NotCtrl;
    return ctrlSideOfXkbKeycode(event.nativeScanCode());
}

void LeftCtrlKey::keyEvent(const QKeyEvent& event) {
    const CtrlSide side = ctrlSideOf(event);
    if (side == CtrlSide::NotCtrl || event.isAutoRepeat())
        return;
    if (event.type() == QEvent::KeyPress)
        mTracker.pressed(side);
    else if (event.type() == QEvent::KeyRelease)
        mTracker.released(side);
}

bool LeftCtrlKey::down() const {
    // These desktops have no query of one physical key: the key events seen tell.
    return mTracker.leftDown(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

QString helpPage() {
    return QStringLiteral("qrc:/parvix/help/index.html");
}

QString registerFileTypes(bool neu, bool zipPx) {
    return registerXdg(userXdgTarget(), neu, zipPx);
}

} // namespace parvix::platform
