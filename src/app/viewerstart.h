#pragma once

/// @brief The viewer from its command line on: "-r" or "-R" as the first argument registers both
/// file types and ends without a window; anything else opens the main window.

#include <QStringList>

namespace parvix {

/// Runs the viewer on `arguments` (without the program name) in the running QApplication and
/// returns the program's exit status. The registration start returns 0 on success; on failure it
/// prints the reason on standard error and returns 1.
int runViewer(const QStringList& arguments);

} // namespace parvix
