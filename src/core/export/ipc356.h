#pragma once

/// @brief The IPC-D-356A test netlist of a board, as bare-board testers read it. The record
/// layout is described in ipc356.cpp.

#include "boardexport.h"

namespace parvix {

/// Writes the test netlist of `board` to `out`; options.units must be set. Throws parvix::Error
/// when they are not or writing fails.
ExportOutcome writeIpc356(const Board& board, const ExportOptions& options, QIODevice& out,
                          const ExportControl& control = {});

/// The net name as a record's net field holds it: up to 14 characters; a longer name is given
/// an alias ("NNAME" and a number) by an alias record. The names are the model's bytes.
inline constexpr std::size_t kIpcNetNameLength = 14;

} // namespace parvix
