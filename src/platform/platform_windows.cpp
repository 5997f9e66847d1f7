// Windows desktop.

#include "platform.h"

#include "registry_windows.h"

#include <QKeyEvent>

#include <windows.h>

namespace parvix::platform {

CtrlSide ctrlSideOf(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control)
        return CtrlSide::NotCtrl;
    // The right Ctrl key is the extended scan code 0x1D (bit 24 of the key message's lParam,
    // which Qt folds into the scan code as 0x11D).
    return event.nativeScanCode() == 0x1D ? CtrlSide::Left : CtrlSide::Right;
}

bool leftCtrlDown(bool) {
    return (GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0;
}

QString helpPage() {
    return QStringLiteral("qrc:/parvix/help/index.html");
}

QString registerFileTypes(bool neu, bool zipPx) {
    return QString::fromStdWString(registerInRegistry(neu, zipPx));
}

} // namespace parvix::platform
