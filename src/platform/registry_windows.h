#pragma once

/// @brief The registry writer of the Windows build (Win32 calls only, no Qt), and the file-type
/// registration of the running program through it.

#include "registration.h"

namespace parvix::platform {

class Win32RegistryWriter : public RegistryWriter {
public:
    std::wstring write(const RegistryEntry& entry) override;
};

/// The full path of the running program.
std::wstring runningProgramPath();

/// Writes the registration entries for the running program into the registry. Returns an error
/// text for the user, empty on success.
std::wstring registerInRegistry(bool neu, bool zipPx);

} // namespace parvix::platform
