#pragma once

/// @brief The schematic-find command's module: Qt PDF (and the Qt Gui it brings) is loaded only
/// when `schematic-find` runs (see commandmodule.h). The module holds the schematic search and
/// needs nothing of the core.

#include <QJsonObject>
#include <QString>

namespace parvix::cli {

/// What to look for in which schematic.
struct SchematicFindRequest {
    QString pdf;
    QString password; // empty: none
    QString text;
    bool wholeWord = false;
    bool matchCase = false;
};

/// What the module offers the tool.
struct SchematicModule {
    /// The command's answer (see schematicfindcommand.h) in *answer; false with a message naming
    /// the file in *error when the PDF cannot be opened.
    bool (*find)(const SchematicFindRequest& request, QJsonObject* answer, QString* error);
};

/// The module's one entry: null when `build` is not the build the module was made with.
extern "C" const SchematicModule* parvixSchematicModule(const char* build);
inline constexpr const char* kSchematicModuleEntry = "parvixSchematicModule";

/// The schematic module, loaded on the first call. Throws parvix::Error naming where it looked
/// when the module is missing, cannot be loaded or is of another build.
const SchematicModule& schematicModule();

} // namespace parvix::cli
