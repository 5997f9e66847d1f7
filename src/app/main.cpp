// parvix: the board viewer.

#include "gui/appearance.h"
#include "gui/appicon.h"
#include "platform/platform.h"
#include "viewerstart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvix"));
    parvix::followDesktopLook(parvix::platform::desktopPrefersDark());
    // Set before a registration start too: the registration installs this icon.
    QApplication::setWindowIcon(parvix::appIcon());
    return parvix::runViewer(QApplication::arguments().mid(1));
}
