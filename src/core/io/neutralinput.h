#pragma once

/// @brief What the neutral reader needs of an input set: names for its checks and messages and
/// the open stream.

#include "bytestream.h"

#include <QString>

namespace parvix {

struct NeutralInput {
    /// The archive, or the neutral file's full path: tested for existence.
    QString containerPath;
    /// The neutral member or file name, used in error messages.
    QString fileName;
    /// The open neutral stream (not owned); null gives the line reader's error.
    ByteStream* stream = nullptr;
    /// The chosen bill of materials; empty when none.
    QString bomName;
};

} // namespace parvix
