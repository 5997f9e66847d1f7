#pragma once

/// @brief How the command-line tool opens a layout's input set: archive settings from the
/// environment and the command line, the input set resolved with the flags' answers, and the
/// neutral stream opened.

#include "cliinteraction.h"
#include "core/io/archivesettings.h"
#include "core/io/tstreams.h"

#include <QString>

namespace parvix::cli {

/// The archive settings: PARVIX_ARCHIVE_PASSWORD or the built-in password, replaced by the first
/// line of `passwordFile` when one is given (a password on the command line would show in the
/// process list).
ArchiveSettings archiveSettings(const QString& passwordFile);

/// Resolves the input set of an existing file (a file in a folder, or an archive) with the
/// choices in `ui` and opens its neutral stream. Throws Error when the file is missing, a named
/// candidate is not offered, or the load ends without a neutral file (with the message shown).
tstreams openInput(const QString& path, CliInteraction& ui, ArchiveSettings& settings);

} // namespace parvix::cli
