#pragma once

/// @brief Desktop integration behind one header; one implementation per operating system.

#include <QString>

class QKeyEvent;

namespace parvix::platform {

/// Which Ctrl key a key event is about. `Unknown` where the platform cannot tell the left key
/// from the right one (no native scan code): callers then treat it as the left key.
enum class CtrlSide { Left, Right, Unknown, NotCtrl };

CtrlSide ctrlSideOf(const QKeyEvent& event);

/// Whether the left Ctrl key is down right now, asked from the system where it can tell;
/// `fallback` (what the program tracked from key events) otherwise.
bool leftCtrlDown(bool fallback);

/// The help page shipped with the program (a path or a resource URL).
QString helpPage();

/// Makes the running program the handler of ".neu" and ".zip-px" files (those asked for) for the
/// current user: in the registry on Windows, in the desktop's own folders elsewhere. Returns an
/// error text for the user, empty on success.
QString registerFileTypes(bool neu, bool zipPx);

} // namespace parvix::platform
