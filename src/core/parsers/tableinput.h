#pragma once

/// @brief What a companion-table reader is handed: where the table lives, its name for
/// messages, and its open stream.

#include "../io/bytestream.h"

#include <QString>

namespace parvix {

struct TableInput {
    /// The table file in a folder, or the archive holding it: tested for existence.
    QString path;
    /// The table's file or member name, used in error messages.
    QString fileName;
    /// The open stream (not owned).
    ByteStream* stream = nullptr;
};

} // namespace parvix
