/*
 * Makes SHA-1 keys either over bytes in memory or while HashingStream hands a stream's bytes on.
 * The same bytes give the same hex text either way.
 */
#include "contentkey.h"

#include <vector>

namespace parvix {

QString contentKey(std::string_view bytes) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return QString::fromLatin1(hash.result().toHex());
}

std::int64_t HashingStream::read(char* buffer, std::int64_t count) {
    const std::int64_t n = mInner.read(buffer, count);
    // Only bytes actually delivered are hashed, so an end or a failure, which returns zero or
    // less, adds nothing.
    if (n > 0)
        mHash.addData(QByteArrayView(buffer, static_cast<qsizetype>(n)));
    return n;
}

std::int64_t HashingStream::skip(std::int64_t count) {
    // Skipping reads in chunks of at most 64 KiB so that skipped bytes also reach the hash. It
    // stops early at the stream's end and returns how much it consumed.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t n =
            read(buffer.data(),
                 std::min<std::int64_t>(count - done, static_cast<std::int64_t>(buffer.size())));
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

QString HashingStream::finish() {
    std::vector<char> buffer(1 << 16);
    while (read(buffer.data(), static_cast<std::int64_t>(buffer.size())) > 0) {
    }
    return QString::fromLatin1(mHash.result().toHex());
}

} // namespace parvix
