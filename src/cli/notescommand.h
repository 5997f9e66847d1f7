#pragma once

/// @brief `parvix-cli notes`: the notes and measured values kept for a layout.
///
///   parvix-cli notes PATH [load options] [--data-dir DIR] [--export FILE.csv|FILE.json]
///                    [--import FILE.csv]
///
/// The layout is loaded to find its content key and to check a round's points. --import reads
/// a measurement round into the layout's notes (saved at once); --export writes all notes as
/// CSV or JSON (by the file's extension). Without either, the notes are printed as the JSON
/// export. Prints one JSON object: "notes_file", "key", "notes" (how many), "imported" (points
/// read), "messages" (a notes file set aside, say).

#include "loadcommand.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace parvix::cli {

extern const char* const kNotesUsage;

struct NotesArgs {
    QString dataDir; ///< empty: the program's own data folder
    QString exportPath;
    QString importPath;
};

/// Parses the arguments after PATH and the load options. Throws UsageError for a wrong option or
/// an export file that is neither .csv nor .json.
NotesArgs parseNotesArgs(const QStringList& args);

/// Runs the command on the loaded layout whose neutral table has content key `key`.
/// Throws Error for a file that cannot be read or written and for a round with bad lines.
QJsonObject notesAnswer(const Board& board, const QString& key, const NotesArgs& args);

} // namespace parvix::cli
