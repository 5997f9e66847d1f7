#pragma once

/// @brief The registry writer of the Windows build (Win32 calls only, no Qt), and the file-type
/// registration of the running program through it.

#include "registration.h"

#include <optional>

namespace parvix::platform {

class Win32RegistryWriter : public RegistryWriter {
public:
    std::wstring write(const RegistryEntry& entry) override;
};

/// The full path of the running program.
std::wstring runningProgramPath();

/// Whether the user's apps are set to the dark look (the personalisation setting
/// "AppsUseLightTheme" at 0); nothing when the setting is not there.
std::optional<bool> appsUseDarkTheme();

/// Writes the registration entries for the running program into the registry. Returns an error
/// text for the user, empty on success.
std::wstring registerInRegistry(bool neu, bool zipPx);

} // namespace parvix::platform
