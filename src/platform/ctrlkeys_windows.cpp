// The left Ctrl key's state on Windows (Win32 calls only).

#include "ctrlkeys.h"

#include <windows.h>

namespace parvix::platform {

bool leftCtrlKeyState() noexcept {
    // The state as of the message being handled, not as of this instant: a key handler sees
    // the key as its own message found it.
    return (GetKeyState(VK_LCONTROL) & 0x8000) != 0;
}

} // namespace parvix::platform
