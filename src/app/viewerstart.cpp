#include "viewerstart.h"

#include "gui/mainform.h"
#include "platform/platform.h"

#include <QApplication>

#include <cstdio>

namespace parvix {

int runViewer(const QStringList& arguments) {
    if (!arguments.isEmpty() &&
        (arguments.first() == QStringLiteral("-r") || arguments.first() == QStringLiteral("-R"))) {
        // Both types, as the options window's boxes stand at start.
        const QString error = platform::registerFileTypes(true, true);
        if (error.isEmpty())
            return 0;
        std::fprintf(stderr, "parvix: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    TMainForm main(arguments);
    main.show();
    return QApplication::exec();
}

} // namespace parvix
