#pragma once

/// @brief The key under which a layout's notes are kept: a hash of its neutral table's bytes, so
/// that the same tables found in another folder, archive or under another name find the same
/// notes, and a changed neutral table gets notes of its own.

#include "../io/bytestream.h"

#include <QCryptographicHash>
#include <QString>

#include <string_view>

namespace parvix {

/// The key of a neutral table's bytes: 40 lower-case hexadecimal digits.
QString contentKey(std::string_view bytes);

/// @brief A stream that hands on the bytes of another and hashes them as they pass, so that the
/// neutral table is keyed while it is parsed, without a second reading. Bytes skipped are read
/// and hashed too.
class HashingStream final : public ByteStream {
public:
    explicit HashingStream(ByteStream& inner) : mInner(inner) {}
    std::int64_t read(char* buffer, std::int64_t count) override;
    std::int64_t position() const override { return mInner.position(); }
    std::int64_t size() const override { return mInner.size(); }
    std::int64_t skip(std::int64_t count) override;
    /// Reads what is left of the stream and returns the key of all its bytes.
    QString finish();

private:
    ByteStream& mInner;
    QCryptographicHash mHash{QCryptographicHash::Sha1};
};

} // namespace parvix
