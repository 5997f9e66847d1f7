#pragma once

/// @brief The command-line tool's load: the options every command that reads a layout takes, and
/// the whole loading sequence run with the flags' answers.

#include "cliinteraction.h"
#include "core/load/loadsequence.h"
#include "usage.h"

#include <QStringList>

namespace parvix::cli {

struct LoadFlags {
    QString path;
    QString neutral;
    QString bom;
    QString passwordFile;
    bool hideValues = false;
    bool extendedArea = false;
};

/// Takes the load's own options out of `args` (PATH, --neutral, --bom, --password-file,
/// --hide-values, --extended-area) and leaves the rest for the command.
LoadFlags takeLoadFlags(QStringList& args);

/// Loads the layout into `board`. Returns normally only when the board was loaded; otherwise
/// prints the messages the viewer would have shown and throws Error with the reason.
LoadResult loadLayout(Board& board, const LoadFlags& flags, CliInteraction& ui);

} // namespace parvix::cli
