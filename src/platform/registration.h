#pragma once

/// @brief The registry entries that make the viewer the handler of its file types (".neu" and
/// ".zip-px"), as data, and the writer interface they are written through. Plain C++ so that the
/// Windows writer and the tests on every system share exactly one table.

#include <string>
#include <string_view>
#include <vector>

namespace parvix::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser };

/// One string value to write. Keys are relative to the root; an empty value name is the key's
/// unnamed (default) value.
struct RegistryEntry {
    RegistryRoot root;
    std::wstring key;
    std::wstring valueName;
    std::wstring data;

    bool operator==(const RegistryEntry&) const = default;
};

/// Writes one entry: opens the key (creating it when missing), writes the value, closes the key.
class RegistryWriter {
public:
    virtual ~RegistryWriter() = default;
    /// Returns an error text for the user, empty on success.
    virtual std::wstring write(const RegistryEntry& entry) = 0;
};

/// The entries for the program at `programPath` (a full Windows path), in the order they are
/// written: the program's class, then ".zip-px" when ticked, then ".neu" when ticked.
std::vector<RegistryEntry> registrationEntries(std::wstring_view programPath, bool neu, bool zipPx);

/// Writes the entries in order and stops at the first failure. Returns its error text, empty
/// when everything was written.
std::wstring writeEntries(RegistryWriter& writer, const std::vector<RegistryEntry>& entries);

/// "HKEY_CLASSES_ROOT\key": how an entry's key is named in messages.
std::wstring fullKeyName(const RegistryEntry& entry);

} // namespace parvix::platform
