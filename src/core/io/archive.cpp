#include "archive.h"

#include "../errors.h"
#include "../interaction.h"

#include <QFile>

#include <algorithm>

#include <zip.h>

namespace parvix {

namespace {

QString describe(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

/// A libzip error record of our own, finished however its scope is left.
class ZipError {
public:
    /// The error of a libzip code, as libzip fills it in (with errno where the code is a
    /// system error).
    explicit ZipError(int zipCode) { zip_error_init_with_code(&mError, zipCode); }
    /// A copy of another error's codes.
    explicit ZipError(const zip_error_t* other) {
        zip_error_init(&mError);
        zip_error_set(&mError, zip_error_code_zip(other), zip_error_code_system(other));
    }
    ~ZipError() { zip_error_fini(&mError); }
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

/// Closes a member being read; its status counts only when the read itself went well.
class MemberFile {
public:
    explicit MemberFile(zip_file_t* f) : mFile(f) {}
    ~MemberFile() {
        if (mFile)
            zip_fclose(mFile);
    }
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;
    zip_file_t* get() const { return mFile; }
    int close() {
        const int code = zip_fclose(mFile);
        mFile = nullptr;
        return code;
    }

private:
    zip_file_t* mFile;
};

} // namespace

void Archive::Closer::operator()(zip* z) const noexcept {
    zip_discard(z);
}

Archive::Archive(const QString& path, const ArchiveSettings& settings)
    : mPath(path), mPassword(settings.password), mMaxMemberBytes(settings.maxMemberBytes) {
    int code = ZIP_ER_OK;
    mZip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!mZip) {
        QString why = openFailure(code);
        // A ZIP file cut short loses its directory at the end but keeps its first member.
        QFile f(path);
        if (code == ZIP_ER_NOZIP && f.open(QIODevice::ReadOnly) && f.read(4) == "PK\x03\x04")
            why = QStringLiteral("archive is damaged (its member directory is missing; the file "
                                 "may be truncated)");
        throw ArchiveError(QStringLiteral("Cannot open archive \"%1\": %2").arg(path, why), path);
    }

    const zip_int64_t count = zip_get_num_entries(mZip.get(), 0);
    if (count < 0)
        throw ArchiveError(
            QStringLiteral("Cannot open archive \"%1\": archive is damaged").arg(path), path);
    mNames.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(mZip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        mNames.push_back(name ? QString::fromUtf8(name) : QString());
    }
    zip_error_clear(mZip.get());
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
                               ? mNames[static_cast<std::size_t>(index)]
                               : QStringLiteral("#%1").arg(index);
    throw ArchiveError(
        QStringLiteral("Cannot extract \"%1\" from archive \"%2\": %3").arg(member, mPath, why),
        mPath);
}

QByteArray Archive::extract(std::int64_t index, const PasswordPrompt& prompt) {
    for (;;) {
        try {
            return extractOnce(index);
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

QByteArray Archive::extractOnce(std::int64_t index) {
    if (index < 0 || index >= memberCount())
        fail(index, QStringLiteral("no such member"));
    zip* z = mZip.get();
    const auto at = static_cast<zip_uint64_t>(index);
    const QString& member = mNames[static_cast<std::size_t>(index)];

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, at, 0, &st) != 0) {
        const QString why = describe(zip_get_error(z));
        zip_error_clear(z);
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
        const int code = zip_error_code_zip(error);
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

    MemberFile file(
        zip_fopen_index_encrypted(z, at, 0, mPassword.isEmpty() ? nullptr : mPassword.constData()));
    if (!file.get()) {
        ZipError error(zip_get_error(z));
        zip_error_clear(z);
        readFailure(error.get());
    }

    // Read straight into the result. With a known size the buffer has exactly that size and one
    // more read must report the end: only then has the library checked the CRC.
    QByteArray data;
    std::int64_t filled = 0;
    data.resize(sizeKnown
                    ? static_cast<qsizetype>(st.size)
                    : static_cast<qsizetype>(std::min<std::int64_t>(mMaxMemberBytes, 1 << 16)));
    for (;;) {
        if (filled == data.size()) {
            if (!sizeKnown && filled < mMaxMemberBytes) {
                data.resize(static_cast<qsizetype>(std::min(mMaxMemberBytes, filled * 2)));
                continue;
            }
            char extra = 0;
            const zip_int64_t n = zip_fread(file.get(), &extra, 1);
            if (n < 0)
                readFailure(zip_file_get_error(file.get()));
            if (n == 0)
                break;
            if (sizeKnown)
                fail(index, QStringLiteral("archive is damaged (the member holds more bytes "
                                           "than its directory entry says)"));
            fail(index, QStringLiteral("the member holds more than %1 bytes, the most one "
                                       "extraction may take")
                            .arg(mMaxMemberBytes));
        }
        const zip_int64_t n = zip_fread(file.get(), data.data() + filled,
                                        static_cast<zip_uint64_t>(data.size() - filled));
        if (n < 0)
            readFailure(zip_file_get_error(file.get()));
        if (n == 0)
            break;
        filled += n;
    }
    if (sizeKnown && filled != data.size())
        fail(index, QStringLiteral("archive is damaged (the member ends early)"));
    data.resize(static_cast<qsizetype>(filled));
    if (const int code = file.close(); code != ZIP_ER_OK) {
        ZipError error(code);
        readFailure(error.get());
    }
    return data;
}

QByteArray extractAsking(Archive& archive, std::int64_t index, Interaction& ui,
                         ArchiveSettings& settings) {
    std::optional<QByteArray> typed;
    QByteArray bytes = archive.extract(index, [&]() {
        typed = ui.askArchivePassword(archive.path());
        return typed;
    });
    if (typed)
        settings.password = *typed;
    return bytes;
}

} // namespace parvix
