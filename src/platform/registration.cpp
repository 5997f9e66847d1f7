/*
 * Builds, as plain data, the registry entries that tie the file types to the program, and writes
 * any such list through a RegistryWriter, stopping at the first error. registrationEntries always
 * starts with the program class's three entries and then adds two entries for each ticked
 * extension. writeEntries and fullKeyName only read the entries they are given.
 */
#include "registration.h"

namespace parvix::platform {

namespace {

constexpr std::wstring_view kClassName = L"Parvix";
constexpr std::wstring_view kFileExts =
    L"Software\\Microsoft\\Windows\\Currentversion\\Explorer\\FileExts\\";

// Keeps what follows the last backslash or slash, e.g. "C:\Tools\parvix.exe" gives "parvix.exe"; a
// path with neither is returned whole.
std::wstring programFileName(std::wstring_view programPath) {
    const auto slash = programPath.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? programPath
                                                         : programPath.substr(slash + 1));
}

// The extension's default value names the program's class, and the per-user Explorer key names the
// executable under "Application".
void addExtension(std::vector<RegistryEntry>& entries, std::wstring_view extension,
                  const std::wstring& exeName) {
    entries.push_back(
        {RegistryRoot::ClassesRoot, std::wstring(extension), L"", std::wstring(kClassName)});
    entries.push_back({RegistryRoot::CurrentUser, std::wstring(kFileExts) + std::wstring(extension),
                       L"Application", exeName});
}

} // namespace

std::vector<RegistryEntry> registrationEntries(std::wstring_view programPath, bool neu,
                                               bool zipPx) {
    const std::wstring exe(programPath);
    const std::wstring cls(kClassName);
    // The open command quotes the program path: unquoted, a path with blanks would let Windows
    // start whatever program sits at the path's first words (C:\Program.exe for
    // C:\Program Files\...).
    std::vector<RegistryEntry> entries{
        {RegistryRoot::ClassesRoot, cls, L"", L"Parvix File"},
        {RegistryRoot::ClassesRoot, cls + L"\\DefaultIcon", L"", exe + L",0"},
        {RegistryRoot::ClassesRoot, cls + L"\\shell\\open\\command", L"",
         L"\"" + exe + L"\" \"%1\""},
    };
    const std::wstring exeName = programFileName(programPath);
    if (zipPx)
        addExtension(entries, L".zip-px", exeName);
    if (neu)
        addExtension(entries, L".neu", exeName);
    return entries;
}

// Entries after a failed one are not written, but the ones before it stay in the registry.
std::wstring writeEntries(RegistryWriter& writer, const std::vector<RegistryEntry>& entries) {
    for (const RegistryEntry& entry : entries) {
        std::wstring error = writer.write(entry);
        if (!error.empty())
            return error;
    }
    return {};
}

std::wstring fullKeyName(const RegistryEntry& entry) {
    const wchar_t* root =
        entry.root == RegistryRoot::ClassesRoot ? L"HKEY_CLASSES_ROOT\\" : L"HKEY_CURRENT_USER\\";
    return root + entry.key;
}

} // namespace parvix::platform
