#pragma once

/// @brief Desktop integration behind one header; one implementation per operating system.

#include "ctrlkeys.h"

#include <QString>

#include <optional>

class QKeyEvent;

namespace parvix::platform {

/// Which Ctrl key a key event is about, by its native key code.
CtrlSide ctrlSideOf(const QKeyEvent& event);

/// @brief The left Ctrl key (not the right one) for the whole program. Every key event the
/// program sees passes through it. Windows answers from the system's key state; X11 and Wayland
/// from the key codes of the events seen; where events carry no key code (offscreen and other
/// platforms), a Ctrl key counts as the left one.
class LeftCtrlKey {
public:
    void keyEvent(const QKeyEvent& event);
    bool down() const;

private:
    CtrlKeyTracker mTracker;
};

/// The desktop's choice between a light and a dark look: true for dark, false for light, nothing
/// when the desktop does not say. PARVIX_COLOR_SCHEME ("dark" or "light") overrides it.
std::optional<bool> desktopPrefersDark();

/// The help page shipped with the program (a path or a resource URL).
QString helpPage();

/// Makes the running program the handler of ".neu" and ".zip-px" files (those asked for) for the
/// current user: in the registry on Windows, in the desktop's own folders elsewhere. Returns an
/// error text for the user, empty on success.
QString registerFileTypes(bool neu, bool zipPx);

} // namespace parvix::platform
