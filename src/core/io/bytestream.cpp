/*
 * Byte streams read a table's bytes either from memory or from a regular file that is checked
 * before it is opened. Reads and skips both return how many bytes moved, and zero marks the end. A
 * file stream never reads past the size it had when opened. A memory stream keeps one position
 * that read and skip both move.
 */
#include "bytestream.h"

#include "../errors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace parvix {

// Reads and discards in 16 KiB pieces and stops early when a read gives nothing, so the count
// returned can be less than asked; a count of zero or below returns 0.
std::int64_t ByteStream::skip(std::int64_t count) {
    char scratch[1 << 14];
    std::int64_t skipped = 0;
    while (skipped < count) {
        const std::int64_t n =
            read(scratch, std::min<std::int64_t>(count - skipped, sizeof scratch));
        if (n <= 0)
            break;
        skipped += n;
    }
    return skipped;
}

std::int64_t MemoryStream::skip(std::int64_t count) {
    // Takes the bytes left, capped at the request, with a negative request taken as 0: with 10
    // bytes, position 7 and count 5, this moves 3.
    const std::int64_t n =
        std::clamp<std::int64_t>(mData.size() - mPos, 0, std::max<std::int64_t>(count, 0));
    mPos += n;
    return n;
}

std::int64_t MemoryStream::read(char* buffer, std::int64_t count) {
    const std::int64_t from = mPos;
    // Advances through skip first and then copies from the position it had before, so read and
    // skip share one bounds rule.
    const std::int64_t n = skip(count);
    if (n > 0)
        std::memcpy(buffer, mData.constData() + from, static_cast<std::size_t>(n));
    return n;
}

void requireRegularFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    // QFileInfo::exists follows a link, so a link to nothing fails exists but passes isSymLink and
    // gets its own message below.
    if (!info.exists() && !info.isSymLink())
        throw FileError(QStringLiteral("File not found: ") + shown, path);
    QString what = QStringLiteral("it is a folder");
    if (!info.exists())
        what = QStringLiteral("it is a symbolic link to nothing");
    else if (!info.isDir())
        what = QStringLiteral("it is a device, a pipe or a socket");
    throw FileError(
        QStringLiteral("\"%1\" is not a regular file (%2); a table can only be read from a file")
            .arg(shown, what),
        path);
}

FileStream::FileStream(const QString& path) : mPath(path), mFile(path) {
    requireRegularFile(path);
    if (!mFile.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\" for reading: %2")
                            .arg(path, mFile.errorString()),
                        path);
    mSize = mFile.size();
}

std::int64_t FileStream::read(char* buffer, std::int64_t count) {
    // Caps the read at the size taken when the file was opened, so bytes appended later are never
    // handed out.
    count = std::clamp<std::int64_t>(count, 0, std::max<std::int64_t>(mSize - mFile.pos(), 0));
    if (count == 0)
        return 0;
    const qint64 n = mFile.read(buffer, count);
    if (n < 0)
        throw FileError(
            QStringLiteral("Cannot read file \"%1\": %2").arg(mPath, mFile.errorString()), mPath);
    return n;
}

} // namespace parvix
