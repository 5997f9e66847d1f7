#include "commandmodule.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <limits.h>
#include <unistd.h>

namespace parvix::cli {

namespace {

/// The folder of the running program (through /proc: modules are built for Linux).
QString programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path))
        return QString();
    return QFileInfo(QString::fromLocal8Bit(path, n)).absolutePath();
}

} // namespace

QFunctionPointer loadModuleEntry(const char* fileName, const char* entryName,
                                 const QString& command, QString* path) {
    // Beside the program (the build folder), else where the installation puts modules, relative
    // to the program's folder.
    const QString folder = programFolder();
    const QString name = QString::fromUtf8(fileName);
    const QStringList candidates{
        QDir(folder).filePath(name),
        QDir::cleanPath(QDir(folder).filePath(QStringLiteral(PARVIX_MODULE_DIR "/") + name))};
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        // Bound lazily, as a program's own libraries are: binding all of Qt Gui's at once would
        // cost every command that loads a module; the build key keeps out one that does not fit.
        QLibrary library(candidate);
        if (!library.load())
            throw Error(QStringLiteral("Cannot load the %1 module %2: %3")
                            .arg(command, candidate, library.errorString()));
        const QFunctionPointer entry = library.resolve(entryName);
        if (!entry)
            throwModuleOfAnotherBuild(candidate);
        *path = candidate;
        return entry;
    }
    throw Error(QStringLiteral("The %1 command needs the module %2, which is neither at %3")
                    .arg(command, name, candidates.join(QStringLiteral(" nor at "))));
}

void throwModuleOfAnotherBuild(const QString& path) {
    throw Error(QStringLiteral("The module %1 belongs to another build of parvix-cli").arg(path));
}

} // namespace parvix::cli
