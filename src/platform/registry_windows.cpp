/*
 * Carries the registration entries into the Windows registry and reads the user's light or dark
 * app setting. registerInRegistry finds the running program's path, builds the entries with
 * registrationEntries and hands them to Win32RegistryWriter. Its write creates or opens each key,
 * sets one string value and lets KeyHandle close the key. Failures come back as a text built from
 * the key's name and the system's message for the error code.
 */
#include "registry_windows.h"

#include <windows.h>

namespace parvix::platform {

namespace {

/// Closes a key handle when it goes out of scope.
class KeyHandle {
public:
    KeyHandle() = default;
    // Copying is deleted so that each opened handle is closed exactly once; a key that was never
    // opened stays null and is not closed.
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    ~KeyHandle() {
        if (mKey)
            RegCloseKey(mKey);
    }
    HKEY* out() { return &mKey; }
    HKEY get() const { return mKey; }

private:
    HKEY mKey = nullptr;
};

/// The system's text for a Win32 error code, without the trailing line break.
std::wstring systemMessage(LSTATUS code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer itself, and LocalFree releases it below. A length of 0 means
    // no text was found, and the code's number stands in, e.g. "error 5".
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length)
                                   : L"error " + std::to_wstring(static_cast<long>(code));
    LocalFree(buffer);
    // Trailing line breaks and blanks are cut so that the text fits inside the one-line error
    // message.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    return text;
}

HKEY rootKey(RegistryRoot root) {
    return root == RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

} // namespace

std::wstring Win32RegistryWriter::write(const RegistryEntry& entry) {
    KeyHandle key;
    LSTATUS status =
        RegCreateKeyExW(rootKey(entry.root), entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.out(), nullptr);
    if (status != ERROR_SUCCESS)
        return L"Cannot create the registry key " + fullKeyName(entry) + L": " +
               systemMessage(status);
    // The size counts the terminating zero, as REG_SZ wants.
    const auto bytes = static_cast<DWORD>((entry.data.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(key.get(), entry.valueName.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(entry.data.c_str()), bytes);
    // An empty value name is the key's default value, and the message shows it as "(default)".
    if (status != ERROR_SUCCESS)
        return L"Cannot write the registry value " + fullKeyName(entry) + L"\\" +
               (entry.valueName.empty() ? L"(default)" : entry.valueName) + L": " +
               systemMessage(status);
    return {};
}

std::wstring runningProgramPath() {
    // Paths may be longer than MAX_PATH; grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    // A length equal to the buffer size means the name was cut, so only a shorter length is
    // complete; the buffer doubles each round: 260, 520, 1040 characters.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring registerInRegistry(bool neu, bool zipPx) {
    const std::wstring program = runningProgramPath();
    if (program.empty())
        return L"Cannot register the file types: the program's own path is unknown (" +
               systemMessage(static_cast<LSTATUS>(GetLastError())) + L").";
    Win32RegistryWriter writer;
    return writeEntries(writer, registrationEntries(program, neu, zipPx));
}

std::optional<bool> appsUseDarkTheme() {
    // RRF_RT_REG_DWORD makes a value of any other type a failed read, which gives nothing, like a
    // missing value.
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

} // namespace parvix::platform
