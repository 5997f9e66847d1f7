#pragma once

/// @brief How archives are opened: the password tried on encrypted members and the most one
/// extraction may allocate. Read once at start (environment, command line) and handed to every
/// load. The password is a secret: it is never logged, shown or put into a message.

#include <QByteArray>

#include <cstdint>

namespace parvix {

struct ArchiveSettings {
    /// The built-in password and the default bound.
    ArchiveSettings();

    /// The defaults, with the password taken from the environment variable
    /// PARVIX_ARCHIVE_PASSWORD when it is set and not empty.
    static ArchiveSettings fromEnvironment();

    /// Tried on every member stored with the traditional ZIP password encryption (bytes as typed;
    /// empty means no password). Members without encryption ignore it.
    QByteArray password;

    /// Upper bound in bytes on what one member may hold when it is extracted into memory; a
    /// member that claims or yields more is refused with an error naming the bound.
    std::int64_t maxMemberBytes;

    /// Name of the environment variable read by fromEnvironment().
    static constexpr const char* kPasswordVariable = "PARVIX_ARCHIVE_PASSWORD";
    /// The default bound: 1 GiB, several times the biggest exported table we have seen.
    static constexpr std::int64_t kDefaultMaxMemberBytes = std::int64_t{1} << 30;
};

} // namespace parvix
