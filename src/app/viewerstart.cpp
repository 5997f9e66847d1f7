#include "viewerstart.h"

#include "gui/guiinteraction.h"
#include "gui/mainform.h"
#include "gui/settings.h"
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
    // The user's own settings; a place that cannot be written keeps them for this run only.
    TMainForm main(arguments, {}, std::make_unique<ViewerSettings>(ViewerSettings::userFile()));
    main.show();
    return QApplication::exec();
}

} // namespace parvix
