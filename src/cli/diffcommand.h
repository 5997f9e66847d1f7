#pragma once

/// @brief `parvix-cli diff`: what changed from one revision of a layout to another.
///
///   parvix-cli diff OLD NEW [load options] [--tolerance T] [--json | --csv | --html REPORT]
///
/// The load options apply to both layouts. Without a format option the answer is a readable
/// summary; --json prints one JSON object, --csv one row per change, --html writes a
/// self-contained report and prints the summary. The exit status is 0 when the layouts are the
/// same, 1 when they differ, 2 on an error (as the classic diff tools do).

#include "loadcommand.h"

#include <QString>
#include <QStringList>

namespace parvix::cli {

/// The usage lines of the command.
extern const char* const kDiffUsage;

enum class DiffFormat { Summary, Json, Csv, Html };

struct DiffArgs {
    LoadFlags older;        ///< the load options, with the older layout's path
    QString newerPath;      ///< the newer layout, loaded with the same options
    float tolerance = 0.0f; ///< 0: the default
    DiffFormat format = DiffFormat::Summary;
    QString htmlPath;
};

/// Parses the arguments after "diff". Throws UsageError for a wrong option, a missing or third
/// path, a tolerance that is not a positive number, or two formats.
DiffArgs parseDiffArgs(QStringList args);

/// Loads both layouts, compares them and prints (or writes) the answer. Returns the exit status:
/// 0 the same, 1 different. Throws Error when a layout does not load or the report cannot be
/// written.
int runDiffCommand(const DiffArgs& args);

} // namespace parvix::cli
