#include "rendermodule.h"

#include "core/errors.h"

#ifdef PARVIX_RENDER_MODULE
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <limits.h>
#include <unistd.h>
#endif

namespace parvix::cli {

#ifdef PARVIX_RENDER_MODULE

namespace {

/// The folder of the running program (through /proc: the module build is for Linux).
QString programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path))
        return QString();
    return QFileInfo(QString::fromLocal8Bit(path, n)).absolutePath();
}

const RenderModule& load() {
    // Beside the program (the build folder), else where the installation puts modules, relative
    // to the program's folder.
    const QString folder = programFolder();
    const QStringList candidates{QDir(folder).filePath(QStringLiteral(PARVIX_RENDER_MODULE)),
                                 QDir::cleanPath(QDir(folder).filePath(QStringLiteral(
                                     PARVIX_RENDER_MODULE_DIR "/" PARVIX_RENDER_MODULE)))};
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // Bound lazily, as a program's own libraries are: binding all of Qt Gui's at once would
        // cost every render; the build key below keeps out a module that does not fit.
        QLibrary library(path);
        if (!library.load())
            throw Error(QStringLiteral("Cannot load the render module %1: %2")
                            .arg(path, library.errorString()));
        using Entry = const RenderModule* (*)(const char*);
        const auto entry = reinterpret_cast<Entry>(library.resolve(kRenderModuleEntry));
        const RenderModule* module = entry ? entry(PARVIX_BUILD_KEY) : nullptr;
        if (!module)
            throw Error(QStringLiteral("The render module %1 belongs to another build of "
                                       "parvix-cli")
                            .arg(path));
        return *module;
    }
    throw Error(QStringLiteral("The render command needs the module %1, which is neither at %2")
                    .arg(QStringLiteral(PARVIX_RENDER_MODULE),
                         candidates.join(QStringLiteral(" nor at "))));
}

} // namespace

const RenderModule& renderModule() {
    static const RenderModule& module = load();
    return module;
}

#else

const RenderModule& renderModule() {
    return *parvixRenderModule(PARVIX_BUILD_KEY);
}

#endif

} // namespace parvix::cli
