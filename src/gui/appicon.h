#pragma once

#include <QIcon>

namespace parvix {

/// The program's icon: a small board with a track between two pads, drawn at the sizes window
/// frames and task bars ask for.
QIcon appIcon();

} // namespace parvix
