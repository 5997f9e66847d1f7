#pragma once

/// @brief Telling the left Ctrl key from the right one, without any window system: the key codes
/// of the two keys on each system, and what the key events the program saw say of them. The
/// system parts (platform_*.cpp) feed it from Qt's key events; on Windows the system is asked
/// for the left key's state itself (ctrlkeys_windows.cpp, Win32 calls only).

#include <cstdint>

namespace parvix::platform {

/// Which Ctrl key a key event is about. `Unknown` where the platform gives no native key code
/// that tells the two apart: callers then take it for the left key.
enum class CtrlSide { Left, Right, Unknown, NotCtrl };

/// A Ctrl key by its X11 (and Wayland) key code, the evdev code + 8: 37 left, 105 right.
constexpr CtrlSide ctrlSideOfXkbKeycode(std::uint32_t code) noexcept {
    return code == 37 ? CtrlSide::Left : code == 105 ? CtrlSide::Right : CtrlSide::Unknown;
}

/// A Ctrl key by its Windows scan code, the extended-key flag as bit 8: 0x1D left, 0x11D right.
constexpr CtrlSide ctrlSideOfWindowsScanCode(std::uint32_t code) noexcept {
    return code == 0x1D ? CtrlSide::Left : code == 0x11D ? CtrlSide::Right : CtrlSide::Unknown;
}

/// @brief What the key events the program saw tell of the left Ctrl key.
class CtrlKeyTracker {
public:
    void pressed(CtrlSide side) noexcept {
        if (side == CtrlSide::Left)
            mLeft = true;
        else if (side == CtrlSide::Unknown)
            mUnknown = true;
    }
    void released(CtrlSide side) noexcept {
        if (side == CtrlSide::Left)
            mLeft = false;
        else if (side == CtrlSide::Unknown)
            mLeft = mUnknown = false;
    }
    /// The left key pressed and not released, or a Ctrl key of unknown side. `ctrlHeld` is
    /// whether the system still reports a Ctrl key held: a release that went to another program
    /// was not seen here.
    bool leftDown(bool ctrlHeld) const noexcept { return ctrlHeld && (mLeft || mUnknown); }

private:
    bool mLeft = false;
    bool mUnknown = false;
};

#ifdef _WIN32
/// Whether the left Ctrl key is down, as the system's key state tells at the message being
/// handled.
bool leftCtrlKeyState() noexcept;
#endif

} // namespace parvix::platform
