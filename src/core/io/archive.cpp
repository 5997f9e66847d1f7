#include "archive.h"

#include "../errors.h"
#include "../interaction.h"
#include "inputnames.h"
#include "ziplibrary.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace parvix {

namespace {

/// The ZIP library's functions. The first Archive loads the library; nothing here is called
/// before one has.
const ZipLibrary& zipLib() {
    return *zipLibrary();
}

QString describe(zip_error_t* error) {
    return QString::fromLocal8Bit(zipLib().error_strerror(error));
}

/// A libzip error record of our own, finished however its scope is left.
class ZipError {
public:
    /// The error of a libzip code, as libzip fills it in (with errno where the code is a
    /// system error).
    explicit ZipError(int zipCode) { zipLib().error_init_with_code(&mError, zipCode); }
    /// A copy of another error's codes.
    explicit ZipError(const zip_error_t* other) {
        zipLib().error_init(&mError);
        zipLib().error_set(&mError, zipLib().error_code_zip(other),
                           zipLib().error_code_system(other));
    }
    ~ZipError() { zipLib().error_fini(&mError); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
    zip_error_t* get() { return &mError; }

private:
    zip_error_t mError;
};

QString describeCode(int code) {
    ZipError error(code);
    return describe(error.get());
}

/// Why an archive cannot be opened, in the user's words.
QString openFailure(int code) {
    switch (code) {
    case ZIP_ER_NOENT:
        return QStringLiteral("file not found");
    case ZIP_ER_NOZIP:
        return QStringLiteral("not a ZIP archive");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
        return QStringLiteral("archive is damaged (%1)").arg(describeCode(code));
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("archives split over several files are not supported");
    case ZIP_ER_MEMORY:
        return QStringLiteral("not enough memory to read its member directory");
    default:
        return describeCode(code);
    }
}

/// The little-endian number of `size` bytes at `at`.
std::uint64_t numberAt(const QByteArray& bytes, qsizetype at, int size) {
    std::uint64_t n = 0;
    for (int i = size - 1; i >= 0; --i)
        n = n << 8 | static_cast<quint8>(bytes[at + i]);
    return n;
}

/// The central directory entries whose general-purpose flags say "the name is UTF-8" (bit 11).
struct Utf8Names {
    std::vector<bool> flagged;         ///< by member index
    std::vector<qint64> flagHighBytes; ///< file offsets of those entries' flag bytes holding bit 11
};

/// Walks the central directory as the end record (or its ZIP64 form) places it. Nothing when the
/// file is no archive of this shape; allocates no more than the file holds.
std::optional<Utf8Names> findUtf8Names(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    const qint64 tailStart = std::max<qint64>(0, size - (22 + 0xffff)); // record and comment
    if (!f.seek(tailStart))
        return std::nullopt;
    const QByteArray tail = f.read(size - tailStart);
    qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06"));
    while (end >= 0 && end + 22 > tail.size())
        end = end > 0 ? tail.lastIndexOf(QByteArrayView("PK\x05\x06"), end - 1) : -1;
    if (end < 0)
        return std::nullopt;
    std::uint64_t entries = numberAt(tail, end + 10, 2);
    std::uint64_t dirSize = numberAt(tail, end + 12, 4);
    std::uint64_t dirStart = numberAt(tail, end + 16, 4);
    if (entries == 0xffff || dirSize == 0xffffffff || dirStart == 0xffffffff) {
        // The ZIP64 end record, found through its locator just before the end record.
        if (end < 20 || !tail.mid(end - 20, 4).startsWith("PK\x06\x07"))
            return std::nullopt;
        const std::uint64_t at = numberAt(tail, end - 20 + 8, 8);
        if (size < 56 || at > static_cast<std::uint64_t>(size - 56) ||
            !f.seek(static_cast<qint64>(at)))
            return std::nullopt;
        const QByteArray record = f.read(56);
        if (record.size() != 56 || !record.startsWith("PK\x06\x06"))
            return std::nullopt;
        entries = numberAt(record, 32, 8);
        dirSize = numberAt(record, 40, 8);
        dirStart = numberAt(record, 48, 8);
    }
    const auto fileSize = static_cast<std::uint64_t>(size);
    if (dirStart > fileSize || dirSize > fileSize - dirStart || !f.seek(qint64(dirStart)))
        return std::nullopt;
    const QByteArray dir = f.read(static_cast<qint64>(dirSize));
    if (dir.size() != static_cast<qsizetype>(dirSize))
        return std::nullopt;
    Utf8Names names;
    qsizetype at = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        if (at + 46 > dir.size() || !dir.mid(at, 4).startsWith("PK\x01\x02"))
            return std::nullopt;
        const bool utf8 = numberAt(dir, at + 8, 2) & 0x0800;
        names.flagged.push_back(utf8);
        if (utf8)
            names.flagHighBytes.push_back(static_cast<qint64>(dirStart) + at + 9);
        at += 46 + static_cast<qsizetype>(numberAt(dir, at + 28, 2) + numberAt(dir, at + 30, 2) +
                                          numberAt(dir, at + 32, 2));
    }
    return names;
}

/// The archive file as the ZIP library reads it, with the "name is UTF-8" flag cleared at the
/// given bytes: names so flagged are then taken as they are, without the library's check.
class FlagClearingFile {
public:
    FlagClearingFile(const QString& path, std::vector<qint64> flagHighBytes)
        : mFile(path), mClear(std::move(flagHighBytes)) {
        zipLib().error_init(&mError);
    }
    ~FlagClearingFile() { zipLib().error_fini(&mError); }
    FlagClearingFile(const FlagClearingFile&) = delete;
    FlagClearingFile& operator=(const FlagClearingFile&) = delete;

    /// The source's callback; the source owns `state` (handed over by openClearingFlags).
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* self = static_cast<FlagClearingFile*>(state);
        if (command == ZIP_SOURCE_FREE) {
            std::unique_ptr<FlagClearingFile> owned(self);
            return 0;
        }
        return self->handle(data, length, command);
    }

private:
    zip_int64_t fail(int code) {
        zipLib().error_set(&mError, code, errno);
        return -1;
    }

    zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!mFile.isOpen() && !mFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return fail(ZIP_ER_OPEN);
            return mFile.seek(0) ? 0 : fail(ZIP_ER_SEEK);
        case ZIP_SOURCE_READ: {
            const qint64 from = mFile.pos();
            const qint64 n = mFile.read(static_cast<char*>(data),
                                        static_cast<qint64>(std::min<zip_uint64_t>(
                                            length, std::numeric_limits<qint64>::max())));
            if (n < 0)
                return fail(ZIP_ER_READ);
            auto* bytes = static_cast<unsigned char*>(data);
            for (auto it = std::lower_bound(mClear.begin(), mClear.end(), from);
                 it != mClear.end() && *it < from + n; ++it)
                bytes[*it - from] &= static_cast<unsigned char>(~0x08u);
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            mFile.close();
            return 0;
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) {
                zipLib().error_set(&mError, ZIP_ER_INVAL, 0);
                return -1;
            }
            auto* st = static_cast<zip_stat_t*>(data);
            zipLib().stat_init(st);
            st->size = static_cast<zip_uint64_t>(mFile.size());
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zipLib().error_to_data(&mError, data, length);
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t to = zipLib().source_seek_compute_offset(
                static_cast<zip_uint64_t>(mFile.pos()), static_cast<zip_uint64_t>(mFile.size()),
                data, length, &mError);
            if (to < 0)
                return -1;
            return mFile.seek(to) ? 0 : fail(ZIP_ER_SEEK);
        }
        case ZIP_SOURCE_TELL:
            return mFile.pos();
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            zipLib().error_set(&mError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    QFile mFile;
    std::vector<qint64> mClear; // ascending
    zip_error_t mError;
};

/// Opens the archive with the "name is UTF-8" flag cleared at the given bytes; null when it still
/// cannot be opened.
zip* openClearingFlags(const QString& path, std::vector<qint64> flagHighBytes) {
    auto file = std::make_unique<FlagClearingFile>(path, std::move(flagHighBytes));
    ZipError error(ZIP_ER_OK);
    zip_source_t* source =
        zipLib().source_function_create(&FlagClearingFile::callback, file.get(), error.get());
    if (!source)
        return nullptr;
    file.release(); // freed with the source
    zip* z = zipLib().open_from_source(source, ZIP_RDONLY, error.get());
    if (!z)
        zipLib().source_free(source);
    return z;
}

/// Closes a member being read; its status counts only when the read itself went well.
class MemberFile {
public:
    explicit MemberFile(zip_file_t* f) : mFile(f) {}
    ~MemberFile() {
        if (mFile)
            zipLib().fclose(mFile);
    }
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;
    zip_file_t* get() const { return mFile; }
    int close() {
        const int code = zipLib().fclose(mFile);
        mFile = nullptr;
        return code;
    }

private:
    zip_file_t* mFile;
};

} // namespace

void Archive::Closer::operator()(zip* z) const noexcept {
    zipLib().discard(z);
}

Archive::Archive(const QString& path, const ArchiveSettings& settings)
    : mPath(path), mPassword(settings.password), mMaxMemberBytes(settings.maxMemberBytes) {
    if (QString problem; !zipLibrary(&problem))
        throw ArchiveError(QStringLiteral("Cannot open archive \"%1\": %2").arg(path, problem),
                           path);
    int code = ZIP_ER_OK;
    mZip.reset(zipLib().open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    // The ZIP library refuses the whole archive for one name flagged as UTF-8 that it does not
    // take for UTF-8 text (a control character, a broken sequence), where other tools list it.
    // Such an archive is read with the flags cleared, and the flagged names decoded here.
    std::vector<bool> utf8Names;
    if (!mZip && code == ZIP_ER_INCONS) {
        std::optional<Utf8Names> flags = findUtf8Names(path);
        if (flags && !flags->flagHighBytes.empty()) {
            mZip.reset(openClearingFlags(path, std::move(flags->flagHighBytes)));
            utf8Names = std::move(flags->flagged);
        }
    }
    if (!mZip) {
        QString why = openFailure(code);
        // A ZIP file cut short loses its directory at the end but keeps its first member.
        QFile f(path);
        if (code == ZIP_ER_NOZIP && f.open(QIODevice::ReadOnly) && f.read(4) == "PK\x03\x04")
            why = QStringLiteral("archive is damaged (its member directory is missing; the file "
                                 "may be truncated)");
        throw ArchiveError(QStringLiteral("Cannot open archive \"%1\": %2").arg(path, why), path);
    }

    const zip_int64_t count = zipLib().get_num_entries(mZip.get(), 0);
    if (count < 0)
        throw ArchiveError(
            QStringLiteral("Cannot open archive \"%1\": archive is damaged").arg(path), path);
    mNames.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool utf8 = at < utf8Names.size() && utf8Names[at];
        const char* name = zipLib().get_name(mZip.get(), static_cast<zip_uint64_t>(i),
                                             utf8 ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
        mNames.push_back(name ? QString::fromUtf8(name) : QString());
    }
    zipLib().error_clear(mZip.get());
}

Archive::~Archive() = default;
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;

std::optional<std::int64_t> Archive::find(const QString& name, Qt::CaseSensitivity cs) const {
    const auto it = std::find_if(mNames.begin(), mNames.end(), [&](const QString& member) {
        return member.compare(name, cs) == 0;
    });
    if (it == mNames.end())
        return std::nullopt;
    return static_cast<std::int64_t>(it - mNames.begin());
}

void Archive::fail(std::int64_t index, const QString& why) const {
    const QString member = index >= 0 && index < memberCount()
                               ? displayName(mNames[static_cast<std::size_t>(index)])
                               : QStringLiteral("#%1").arg(index);
    throw ArchiveError(
        QStringLiteral("Cannot extract \"%1\" from archive \"%2\": %3").arg(member, mPath, why),
        mPath);
}

QByteArray Archive::extract(std::int64_t index, const PasswordPrompt& prompt) {
    return read(index, -1, prompt);
}

QByteArray Archive::head(std::int64_t index, std::int64_t count, const PasswordPrompt& prompt) {
    return read(index, std::max<std::int64_t>(count, 0), prompt);
}

QByteArray Archive::read(std::int64_t index, std::int64_t upTo, const PasswordPrompt& prompt) {
    for (;;) {
        try {
            return readOnce(index, upTo);
        } catch (const WrongPasswordError&) {
            if (!prompt)
                throw;
            std::optional<QByteArray> another = prompt();
            if (!another)
                throw;
            mPassword = std::move(*another);
        }
    }
}

QByteArray Archive::readOnce(std::int64_t index, std::int64_t upTo) {
    if (index < 0 || index >= memberCount())
        fail(index, QStringLiteral("no such member"));
    zip* z = mZip.get();
    const auto at = static_cast<zip_uint64_t>(index);
    const QString member = displayName(mNames[static_cast<std::size_t>(index)]);

    zip_stat_t st;
    zipLib().stat_init(&st);
    if (zipLib().stat_index(z, at, 0, &st) != 0) {
        const QString why = describe(zipLib().get_error(z));
        zipLib().error_clear(z);
        fail(index, QStringLiteral("archive is damaged (%1)").arg(why));
    }
    const bool encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    const bool sizeKnown = st.valid & ZIP_STAT_SIZE;
    if (sizeKnown && st.size > static_cast<zip_uint64_t>(mMaxMemberBytes))
        fail(index, QStringLiteral("the member holds %1 bytes, more than the %2 bytes one "
                                   "extraction may take")
                        .arg(st.size)
                        .arg(mMaxMemberBytes));

    // A wrong password for the traditional encryption passes the one-byte check now and then; the
    // read then fails in the decompressor or in the final CRC check. For an encrypted member
    // these failures most likely mean the password.
    auto readFailure = [&](zip_error_t* error) {
        const int code = zipLib().error_code_zip(error);
        const QString why = describe(error);
        if (encrypted &&
            (code == ZIP_ER_ZLIB || code == ZIP_ER_CRC || code == ZIP_ER_COMPRESSED_DATA))
            throw WrongPasswordError(
                QStringLiteral("Cannot extract \"%1\" from archive \"%2\": wrong password, or the "
                               "member is damaged (%3)")
                    .arg(member, mPath, why),
                mPath);
        if (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD)
            throw WrongPasswordError(
                QStringLiteral("Cannot extract \"%1\" from archive \"%2\": wrong password")
                    .arg(member, mPath),
                mPath);
        if (code == ZIP_ER_COMPNOTSUPP)
            fail(index, QStringLiteral("its compression method is not supported"));
        if (code == ZIP_ER_ENCRNOTSUPP)
            fail(index, QStringLiteral("its encryption method is not supported (only the "
                                       "traditional ZIP password encryption is)"));
        if (code == ZIP_ER_MEMORY)
            fail(index, QStringLiteral("not enough memory"));
        fail(index, QStringLiteral("archive is damaged (%1)").arg(why));
    };

    MemberFile file(zipLib().fopen_index_encrypted(
        z, at, 0, mPassword.isEmpty() ? nullptr : mPassword.constData()));
    if (!file.get()) {
        ZipError error(zipLib().get_error(z));
        zipLib().error_clear(z);
        readFailure(error.get());
    }

    // The result grows as bytes arrive: the size the directory claims is checked against what
    // comes, never trusted for a reservation. Reading stops at the end of a member's head, else
    // one more read must report the end: only then has the library checked the CRC.
    const std::int64_t most = sizeKnown ? static_cast<std::int64_t>(st.size) : mMaxMemberBytes;
    const bool whole = upTo < 0 || upTo >= most;
    const std::int64_t wanted = whole ? most : upTo;
    constexpr std::int64_t kFirstRoom = 1 << 16;
    QByteArray data;
    std::int64_t filled = 0;
    for (;;) {
        if (filled == data.size()) {
            if (filled < wanted) {
                data.resize(
                    static_cast<qsizetype>(std::min(wanted, std::max(kFirstRoom, filled * 2))));
                continue;
            }
            if (!whole)
                break;
            char extra = 0;
            const zip_int64_t n = zipLib().fread(file.get(), &extra, 1);
            if (n < 0)
                readFailure(zipLib().file_get_error(file.get()));
            if (n == 0)
                break;
            if (sizeKnown)
                fail(index, QStringLiteral("archive is damaged (the member holds more bytes "
                                           "than its directory entry says)"));
            fail(index, QStringLiteral("the member holds more than %1 bytes, the most one "
                                       "extraction may take")
                            .arg(mMaxMemberBytes));
        }
        const zip_int64_t n = zipLib().fread(file.get(), data.data() + filled,
                                             static_cast<zip_uint64_t>(data.size() - filled));
        if (n < 0)
            readFailure(zipLib().file_get_error(file.get()));
        if (n == 0)
            break;
        filled += n;
    }
    if (sizeKnown && filled < wanted)
        fail(index, QStringLiteral("archive is damaged (the member ends early)"));
    data.resize(static_cast<qsizetype>(filled));
    if (whole) {
        if (const int code = file.close(); code != ZIP_ER_OK) {
            ZipError error(code);
            readFailure(error.get());
        }
    }
    return data;
}

namespace {

/// Reads through `read`, asking the user for another password while the one in use does not fit;
/// the password that fitted is kept in `settings`.
template <typename Read>
QByteArray readAsking(Archive& archive, Interaction& ui, ArchiveSettings& settings, Read read) {
    std::optional<QByteArray> typed;
    QByteArray bytes = read([&]() {
        typed = ui.askArchivePassword(archive.path());
        return typed;
    });
    if (typed)
        settings.password = *typed;
    return bytes;
}

} // namespace

QByteArray extractAsking(Archive& archive, std::int64_t index, Interaction& ui,
                         ArchiveSettings& settings) {
    return readAsking(archive, ui, settings, [&](const Archive::PasswordPrompt& prompt) {
        return archive.extract(index, prompt);
    });
}

QByteArray headAsking(Archive& archive, std::int64_t index, std::int64_t count, Interaction& ui,
                      ArchiveSettings& settings) {
    return readAsking(archive, ui, settings, [&](const Archive::PasswordPrompt& prompt) {
        return archive.head(index, count, prompt);
    });
}

} // namespace parvix
