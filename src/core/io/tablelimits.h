#pragma once

/// @brief What every table reader holds to, whatever a file contains: the longest line and the
/// most fields a line may have, and the encodings a table may come in. Real tables have lines of
/// a few hundred bytes and a few dozen fields; the bounds are generous, and they keep the memory
/// a read takes within a small multiple of the bytes it read.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

namespace parvix {

/// The longest line a table may hold, in bytes.
inline constexpr std::int64_t kMaxLineBytes = std::int64_t{64} << 20;
/// The most fields a line may have (a header: the most columns).
inline constexpr std::size_t kMaxFields = std::size_t{1} << 16;
/// The most rows a reader reserves memory for before it has read them: 16 million, more than
/// the biggest boards have.
inline constexpr std::int64_t kMostRowsReserved = std::int64_t{1} << 24;

/// @brief A line longer than the bound, met by a block reader; the reader that knows the line's
/// number and its file turns it into a FormatError (lineTooLong()).
struct LineTooLong : std::exception {
    explicit LineTooLong(std::int64_t bytes) : limit(bytes) {}
    const char* what() const noexcept override { return "line too long"; }
    std::int64_t limit;
};

/// The error for a line of `file` longer than `limit` bytes.
[[noreturn]] void lineTooLong(const QString& file, int line, std::int64_t limit = kMaxLineBytes);
/// The error for a line of `file` with more than kMaxFields fields.
[[noreturn]] void tooManyFields(const QString& file, int line);

/// How many of a table's first bytes `head` (its first four, or all of a shorter table) are a
/// UTF-8 byte-order mark to pass over: 3 or 0. A table in UTF-16 or UTF-32, with or without a
/// byte-order mark, is refused with a FormatError naming `file` and the encoding: read as 8-bit
/// text its every other byte would be a zero and no column name would match.
std::size_t textStart(std::string_view head, const QString& file);

} // namespace parvix
