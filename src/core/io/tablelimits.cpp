/*
 * Builds and throws the FormatErrors for a table's limits and encoding. lineTooLong and
 * tooManyFields only report the error. textStart inspects a table's first bytes before any line is
 * read: it refuses a UTF-16 or UTF-32 table and returns how many bytes of a UTF-8 byte-order mark
 * to skip.
 */
#include "tablelimits.h"

#include "../errors.h"

namespace parvix {

namespace {

QString megabytes(std::int64_t bytes) {
    // A limit of 16777216 reads "16 MB", and 1000 reads "1000 bytes".
    return bytes % (1 << 20) == 0 ? QStringLiteral("%1 MB").arg(bytes >> 20)
                                  : QStringLiteral("%1 bytes").arg(bytes);
}

/// The encoding the first bytes show when it is not one a table is read in; empty otherwise.
QString foreignEncoding(std::string_view head) {
    // Past the end it gives 0x100, which matches neither a zero nor any mark byte, so a short head
    // never matches a pattern by accident.
    const auto at = [&](std::size_t i) {
        return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u;
    };
    // Byte-order marks first; UTF-32's little-endian mark begins with UTF-16's.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
        return QStringLiteral("UTF-32 (little-endian)");
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)
        return QStringLiteral("UTF-32 (big-endian)");
    // Checked after both UTF-32 marks, since FF FE 00 00 also begins with this mark.
    if (at(0) == 0xFF && at(1) == 0xFE)
        return QStringLiteral("UTF-16 (little-endian)");
    if (at(0) == 0xFE && at(1) == 0xFF)
        return QStringLiteral("UTF-16 (big-endian)");
    // Without a mark: the zero bytes of the wide encodings around the first two letters, which a
    // table never begins with.
    if (head.size() < 4)
        return {};
    // An ASCII letter is one non-zero byte among zeros: "A" in UTF-16 little-endian is 41 00, so
    // "AB" gives non-zero, zero, non-zero, zero.
    const bool zero[4] = {at(0) == 0, at(1) == 0, at(2) == 0, at(3) == 0};
    if (!zero[0] && zero[1] && zero[2] && zero[3])
        return QStringLiteral("UTF-32 (little-endian)");
    if (zero[0] && zero[1] && zero[2] && !zero[3])
        return QStringLiteral("UTF-32 (big-endian)");
    if (!zero[0] && zero[1] && !zero[2] && zero[3])
        return QStringLiteral("UTF-16 (little-endian)");
    if (zero[0] && !zero[1] && zero[2] && !zero[3])
        return QStringLiteral("UTF-16 (big-endian)");
    return {};
}

} // namespace

void lineTooLong(const QString& file, int line, std::int64_t limit) {
    throw FormatError(QStringLiteral("%1, line %2: the line is longer than %3, the most a line "
                                     "of a table may hold")
                          .arg(file)
                          .arg(line)
                          .arg(megabytes(limit)),
                      file, line);
}

void tooManyFields(const QString& file, int line) {
    throw FormatError(QStringLiteral("%1, line %2: the line has more than %3 fields, the most a "
                                     "line of a table may have")
                          .arg(file)
                          .arg(line)
                          .arg(kMaxFields),
                      file, line);
}

std::size_t textStart(std::string_view head, const QString& file) {
    if (const QString encoding = foreignEncoding(head); !encoding.isEmpty())
        throw FormatError(QStringLiteral("%1 is encoded as %2; tables are read as 8-bit text "
                                         "(save it again as UTF-8 or ANSI text)")
                              .arg(file, encoding),
                          file, 1);
    // A UTF-8 mark EF BB BF returns 3, the bytes the caller passes over; any other start returns
    // 0.
    return head.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

} // namespace parvix
