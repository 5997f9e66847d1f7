#pragma once

/// @brief The command-line tool's archive settings: from the environment and the command line.

#include "cliinteraction.h"
#include "core/io/archivesettings.h"

#include <QString>

namespace parvix::cli {

/// The archive settings: PARVIX_ARCHIVE_PASSWORD or the built-in password, replaced by the first
/// line of `passwordFile` when one is given (a password on the command line would show in the
/// process list).
ArchiveSettings archiveSettings(const QString& passwordFile);

/// The first line of `passwordFile`, without its line end. Throws FileError when the file cannot
/// be read or the line is empty.
QByteArray passwordFromFile(const QString& passwordFile);

} // namespace parvix::cli
