// Linux and other X11/Wayland desktops.

#include "platform.h"

#include "xdgregistration.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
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

std::optional<bool> desktopPrefersDark() {
    const QByteArray chosen = qgetenv("PARVIX_COLOR_SCHEME").trimmed().toLower();
    if (chosen == "dark" || chosen == "light")
        return chosen == "dark";
    // The desktop portal's colour scheme (GNOME, KDE and others): 1 prefers dark, 2 light, 0 has
    // no preference. Asked with a short wait: a desktop without the portal answers at once.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage read = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            QVariant v = reply.arguments().first();
            // The value comes wrapped in a variant, once or twice.
            for (int i = 0; i < 3 && v.userType() == qMetaTypeId<QDBusVariant>(); ++i)
                v = v.value<QDBusVariant>().variant();
            bool ok = false;
            const uint scheme = v.toUInt(&ok);
            if (ok && (scheme == 1 || scheme == 2))
                return scheme == 1;
        }
    }
    // A GTK theme chosen in its dark variant ("Adwaita:dark").
    if (qgetenv("GTK_THEME").toLower().endsWith(":dark"))
        return true;
    return std::nullopt;
}

QString helpPage() {
    return QStringLiteral("qrc:/parvix/help/index.html");
}

QString registerFileTypes(bool neu, bool zipPx) {
    return registerXdg(userXdgTarget(), neu, zipPx);
}

} // namespace parvix::platform
