// Linux and other X11/Wayland desktops.

#include "platform.h"

#include "xdgregistration.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace parvix::platform {

namespace {
// Scan codes of the evdev keyboard map that X11 and Wayland report: left Ctrl 37, right 105.
constexpr quint32 kLeftCtrl = 37;
constexpr quint32 kRightCtrl = 105;
} // namespace

CtrlSide ctrlSideOf(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control)
        return CtrlSide::NotCtrl;
    switch (event.nativeScanCode()) {
    case kLeftCtrl:
        return CtrlSide::Left;
    case kRightCtrl:
        return CtrlSide::Right;
    default:
        return CtrlSide::Unknown;
    }
}

bool leftCtrlDown(bool fallback) {
    // No portable query of one physical key on these desktops: the tracked state it is.
    return fallback && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

QString helpPage() {
    return QStringLiteral("qrc:/parvix/help/index.html");
}

QString registerFileTypes(bool neu, bool zipPx) {
    return registerXdg(userXdgTarget(), neu, zipPx);
}

} // namespace parvix::platform
