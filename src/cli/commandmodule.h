#pragma once

/// @brief Loading a command's module: what only one command needs (drawing for `render`, Qt PDF
/// for `schematic-find`) is a module of its own that the tool loads when that command runs, so
/// that every other command starts without those libraries. A module is found beside the tool,
/// else in the installed module folder; it offers the tool one table through one entry, which
/// answers only a tool of the build it was made with. Where the build links the commands into
/// the tool instead (elsewhere than on Linux), there is nothing to load.

#include <QFunctionPointer>
#include <QString>

namespace parvix::cli {

/// The entry `entryName` of the module file `fileName` for `command`, loaded on the way. Throws
/// parvix::Error naming where it looked when the module is missing or cannot be loaded, or lacks
/// the entry. `*path` is where the module was found.
QFunctionPointer loadModuleEntry(const char* fileName, const char* entryName,
                                 const QString& command, QString* path);

/// Throws parvix::Error for the module at `path`, which belongs to another build of the tool.
[[noreturn]] void throwModuleOfAnotherBuild(const QString& path);

/// The table of the module `fileName` whose entry `entryName` is `const Table* entry(const char*
/// build)`: null when the build differs.
template <class Table>
const Table& loadModuleTable(const char* fileName, const char* entryName, const QString& command,
                             const char* build) {
    QString path;
    using Entry = const Table* (*)(const char*);
    const auto entry =
        reinterpret_cast<Entry>(loadModuleEntry(fileName, entryName, command, &path));
    const Table* table = entry(build);
    if (!table)
        throwModuleOfAnotherBuild(path);
    return *table;
}

} // namespace parvix::cli
