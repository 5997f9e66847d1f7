// parvix: the board viewer.

#include "gui/appicon.h"
#include "gui/mainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvix"));
    QApplication::setWindowIcon(parvix::appIcon());
    parvix::TMainForm main(QApplication::arguments().mid(1));
    main.show();
    return QApplication::exec();
}
