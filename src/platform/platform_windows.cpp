// Windows desktop.

#include "platform.h"

#include "ctrlkeys.h"
#include "registry_windows.h"

#include <QKeyEvent>
#include <QtGlobal>

namespace parvix::platform {

// Any other key is NotCtrl; for a Ctrl key, a scan code other than the two known ones gives
// Unknown.
CtrlSide ctrlSideOf(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Control)
        return CtrlSide::NotCtrl;
    return ctrlSideOfWindowsScanCode(event.nativeScanCode());
}

void LeftCtrlKey::keyEvent(const QKeyEvent&) {
    // The system keeps each key's state itself.
}

// Answers from the system's key state, which is why keyEvent records nothing on this system.
bool LeftCtrlKey::down() const {
    return leftCtrlKeyState();
}

// The environment variable wins; any other value, or none, falls back to the personalisation
// setting, which may itself give nothing.
std::optional<bool> desktopPrefersDark() {
    const QByteArray chosen = qgetenv("PARVIX_COLOR_SCHEME").trimmed().toLower();
    if (chosen == "dark" || chosen == "light")
        return chosen == "dark";
    return appsUseDarkTheme();
}

QString helpPage() {
    return QStringLiteral("qrc:/parvix/help/index.html");
}

QString registerFileTypes(bool neu, bool zipPx) {
    return QString::fromStdWString(registerInRegistry(neu, zipPx));
}

} // namespace parvix::platform
