#pragma once

/// @brief A ZIP archive opened for reading: its member directory in archive order and the
/// extraction of one member into memory. Members stored with the traditional ZIP password
/// encryption are decrypted with the password of the settings; other members read as they are.
/// Every failure of the ZIP library is raised as ArchiveError (WrongPasswordError for a password
/// that does not fit) with a message naming the archive and, where there is one, the member (with
/// its control characters escaped).

#include "archivesettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct zip;

namespace parvix {

class Archive {
public:
    /// Asked for another password after the one in use failed; nothing gives up.
    using PasswordPrompt = std::function<std::optional<QByteArray>()>;

    /// Opens the archive and reads its member directory. Throws ArchiveError when the file is
    /// missing, unreadable, no ZIP archive or damaged. A name flagged as UTF-8 that is no valid
    /// UTF-8 text, or holds control characters, does not count as damage: it is decoded as UTF-8
    /// as well as it goes (a broken sequence becomes U+FFFD).
    Archive(const QString& path, const ArchiveSettings& settings);
    ~Archive();
    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    const QString& path() const noexcept { return mPath; }

    /// Number of members.
    std::int64_t memberCount() const noexcept { return static_cast<std::int64_t>(mNames.size()); }
    /// Member names (paths inside the archive) in archive order; index = member index.
    const std::vector<QString>& memberNames() const noexcept { return mNames; }

    /// Index of the first member whose name equals `name` (exactly, or ignoring letter case).
    std::optional<std::int64_t> find(const QString& name,
                                     Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    /// The whole content of one member. It counts as read only when the read reached its end
    /// without an error, so a wrong password or a damaged member never yields bytes. Throws
    /// WrongPasswordError when the password does not fit (after asking `prompt`, when given,
    /// until it fits or the prompt gives up), ArchiveError when the member is damaged, uses an
    /// unsupported method or holds more than the settings' bound.
    QByteArray extract(std::int64_t index, const PasswordPrompt& prompt = {});

    /// The first `count` bytes of one member, or all of it when it holds no more; the rest is not
    /// decompressed. A member of no more than `count` bytes is read and checked as extract()
    /// reads it; of a longer one only what these bytes show can fail: a password the encryption's
    /// check refuses, a decompression error, a directory entry over the settings' bound. Throws
    /// as extract() does.
    QByteArray head(std::int64_t index, std::int64_t count, const PasswordPrompt& prompt = {});

private:
    struct Closer {
        void operator()(zip* z) const noexcept;
    };

    /// Reads a member, asking `prompt` for another password while the one in use does not fit.
    QByteArray read(std::int64_t index, std::int64_t upTo, const PasswordPrompt& prompt);
    /// Reads a member's first `upTo` bytes, or all of it for a negative `upTo`.
    QByteArray readOnce(std::int64_t index, std::int64_t upTo);
    [[noreturn]] void fail(std::int64_t index, const QString& why) const;

    QString mPath;
    QByteArray mPassword;
    std::int64_t mMaxMemberBytes;
    std::unique_ptr<zip, Closer> mZip;
    std::vector<QString> mNames;
};

class Interaction;

/// Extracts a member, asking the user for another password while the one in use does not fit;
/// the password that fitted serves the rest of the load through `settings`.
QByteArray extractAsking(Archive& archive, std::int64_t index, Interaction& ui,
                         ArchiveSettings& settings);
/// The first `count` bytes of a member (Archive::head), asking as extractAsking() does.
QByteArray headAsking(Archive& archive, std::int64_t index, std::int64_t count, Interaction& ui,
                      ArchiveSettings& settings);

} // namespace parvix
