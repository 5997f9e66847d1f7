#pragma once

/// @brief `parvix-cli export`: the board's exports for assembly and test.
///
///   parvix-cli export PATH [load options] --format bom|placement|netlist|ipc356
///                     [--units mil|inch|mm|um] [--per-part] -o FILE|-
///
/// Writes the bill of materials, the placement, the netlist (CSV) or the IPC-D-356A test netlist
/// to FILE through a QSaveFile (a failed write leaves FILE as it was), or to standard output for
/// "-". Without --units the board's unit is guessed from its extent and the guess is told on
/// standard error.

#include "core/export/boardexport.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace parvix::cli {

/// The usage lines of the command.
extern const char* const kExportUsage;

struct ExportArgs {
    ExportFormat format = ExportFormat::Bom;
    std::optional<BoardUnit> units;
    bool perPart = false;
    QString output; ///< a file, or "-" for standard output
};

/// Parse the arguments after PATH and the load options. Throw UsageError for a missing or
/// unknown --format or --units, --per-part with another format than bom, a missing -o, or
/// anything else.
ExportArgs parseExportArgs(const QStringList& args);

/// Writes the export of a loaded board as asked; `layoutPath` is the PATH the layout was loaded
/// from (the test netlist's job name; never written to). Throws Error when it cannot be written.
void runExportCommand(const Board& board, const QString& layoutPath, const ExportArgs& args);

} // namespace parvix::cli
