/*
 * Holds the parts of the "!"-table format that are not inline. splitFields cuts a line into field
 * views, and ColumnMap::mapHeader turns a header's fields into column positions. A Record reads a
 * line's fields through those positions. Its inline accessors in the header try the plain-decimal
 * fast path first, and only a field that fails it reaches the *Otherwise functions here. Those
 * convert it with parseNumber or report it through fail, which throws a FormatError naming the
 * file and line.
 */
#include "table.h"

#include "../errors.h"
#include "../model/rounding.h"
#include "../model/text.h"
#include "bytescan.h"
#include "inputnames.h"
#include "tablelimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace parvix {

bool splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    // Cleared first, so a refused line leaves no fields from the line before.
    fields.clear();
    // Only a line this long can have too many fields; counting them first keeps the field list
    // of a hostile line (a megabyte of "!") from taking sixteen times the line's bytes.
    if (line.size() >= kMaxFields &&
        static_cast<std::size_t>(std::count(line.begin(), line.end(), '!')) >= kMaxFields)
        return false;
    const char* data = line.data();
    std::size_t start = 0;
    // Each separator closes the field begun after the previous one. "a!!b" gives "a", "" and then,
    // below, "b".
    scan::forEachByte(data, line.size(), '!', [&](std::size_t at) {
        fields.emplace_back(data + start, at - start);
        start = at + 1;
    });
    // Text after the last separator becomes a field only when it is not empty. So "a!" gives just
    // "a", and an empty line gives no fields at all.
    if (start != line.size())
        fields.emplace_back(data + start, line.size() - start);
    return true;
}

namespace {

/// parseDouble, also telling a number too large for a double (`tooLarge`) from no number.
std::optional<double> parseNumber(std::string_view s, bool& tooLarge) {
    // Only the out-of-range branch below sets it, and only for a value of magnitude 1 or more.
    tooLarge = false;
    if (double v; detail::plainDecimal(s, v))
        return v;
    // plainDecimal accepts no blanks, '+' or exponent, so text with any of these lands here. Only
    // spaces are trimmed, not tabs.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::size_t end = s.size();
    while (end > i && s[end - 1] == ' ')
        --end;
    s = s.substr(i, end - i);
    if (s.empty())
        return std::nullopt;

    // Validate the shape ourselves: from_chars alone would accept "inf", "nan" and hex forms.
    bool negative = false;
    std::size_t p = 0;
    // The sign is stripped from what from_chars sees, because from_chars takes no '+'. The sign is
    // applied to the result at the end.
    if (s[p] == '+' || s[p] == '-') {
        negative = s[p] == '-';
        ++p;
    }
    const std::size_t mantissaStart = p;
    // The digits are gathered as a whole number on the way: a plain decimal of up to 15 digits,
    // nearly every number of a table, is that number over a power of ten. Both are exact
    // doubles, so the one division rounds correctly, to the very value the general conversion
    // below gives.
    std::uint64_t m = 0;
    std::size_t digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        m = m * 10 + static_cast<std::uint64_t>(s[p] - '0');
        ++p;
        ++digits;
    }
    std::size_t fraction = 0;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            m = m * 10 + static_cast<std::uint64_t>(s[p] - '0');
            ++p;
            ++fraction;
        }
        digits += fraction;
    }
    if (digits == 0)
        return std::nullopt;
    // Catches the plain shapes plainDecimal refused for their blanks or '+', e.g. " +12.5 "
    // becomes 125 / 1e1. Beyond 15 digits m need not be an exact double, so those numbers go to
    // from_chars.
    if (p == s.size() && digits <= 15) {
        const double value = static_cast<double>(m) / detail::kPow10[fraction];
        return negative ? -value : value;
    }
    // The exponent is only checked for shape here; from_chars converts it.
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-'))
            ++p;
        std::size_t expDigits = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            ++p;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Any leftover byte, as in "1.5x" or "1e5 7", makes the text not a number.
    if (p != s.size())
        return std::nullopt;

    double value = 0.0;
    const std::string_view body = s.substr(mantissaStart);
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is an error, too small a zero: tell them by the decimal exponent of the first
        // significant digit.
        long exponent = 0;
        // The shape check guarantees a digit after the e and its optional sign, so body[e + 1]
        // exists. A '+' is skipped because integer from_chars rejects it.
        const auto e = body.find_first_of("eE");
        if (e != std::string_view::npos)
            std::from_chars(body.data() + e + 1 + (body[e + 1] == '+' ? 1 : 0),
                            body.data() + body.size(), exponent);
        const std::string_view mantissa = body.substr(0, e);
        const auto dot = mantissa.find('.');
        const auto firstDigit = mantissa.find_first_of("123456789");
        const long intDigits =
            static_cast<long>(dot == std::string_view::npos ? mantissa.size() : dot);
        // lead is where the first significant digit stands relative to the point. For "1e400",
        // lead is 1 - 0 = 1 and 1 + 400 > 0, so the value is too large. For "0.001e-400", lead is
        // 1 - 4 = -3, so the value is too small.
        const long lead = intDigits - static_cast<long>(firstDigit);
        if (lead + exponent > 0) {
            tooLarge = true;
            return std::nullopt;
        }
        // Underflow reads as zero, keeping the sign.
        value = 0.0;
    } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<double> parseDouble(std::string_view s) {
    // tooLarge is dropped, so a huge number and a non-number both give nullopt.
    bool tooLarge = false;
    return parseNumber(s, tooLarge);
}

std::optional<float> parseSingle(std::string_view text) {
    const auto d = parseDouble(text);
    // The range is checked on the double. "1e39" parses as a double but is refused here, while a
    // tiny value such as "1e-50" converts to zero without error.
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<std::int32_t> parseWhole(std::string_view text) {
    const auto d = parseDouble(text);
    if (!d)
        return std::nullopt;
    // Rounding comes before the range check: 2.5 gives 2, -3.5 gives -4, and 2147483647.4 rounds
    // to 2147483647 and is accepted.
    const double r = roundHalfEvenF(*d);
    if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

ColumnMap::ColumnMap(std::vector<const char*> names)
    : mNames(std::move(names)), mPositions(mNames.size(), -1) {}

void ColumnMap::mapHeader(const std::vector<std::string_view>& fields, int headerLine) {
    mHeaderLine = headerLine;
    for (std::size_t c = 0; c < mNames.size(); ++c) {
        // The reset makes a column missing from a newer header absent again, rather than keeping
        // its old position.
        mPositions[c] = -1;
        const std::string_view name(mNames[c]);
        // The scan does not stop at a match: for a header "A!X!Y!X", column "X" ends at position
        // 3.
        for (std::size_t f = 0; f < fields.size(); ++f)
            if (fields[f] == name)
                mPositions[c] = static_cast<int>(f);
    }
}

void Record::fail(const QString& what) const {
    // The FormatError carries the file and line on their own as well as in the text.
    throw FormatError(QStringLiteral("%1, line %2: %3").arg(mFile).arg(mLine).arg(what), mFile,
                      mLine);
}

void Record::failMissing(std::size_t column) const {
    const int pos = mColumns[column];
    // Three cases: the header lacks the column, no header has been read, or the line is shorter
    // than the column's position.
    if (pos < 0) {
        if (mColumns.hasHeader())
            fail(QStringLiteral("column %1 is missing from the header on line %2")
                     .arg(QString::fromLatin1(mColumns.name(column)))
                     .arg(mColumns.headerLine()));
        // Reached only without a header, since fail never returns.
        fail(QStringLiteral("column %1 is missing (no header line before this one)")
                 .arg(QString::fromLatin1(mColumns.name(column))));
    }
    // Position 4 is reported as "field 5", 1-based like the line number.
    fail(QStringLiteral("column %1 (field %2) is missing: the line has %3 field(s)")
             .arg(QString::fromLatin1(mColumns.name(column)))
             .arg(pos + 1)
             .arg(mFields.size()));
}

std::string_view Record::fieldOr(std::size_t column, std::string_view fallback) const {
    const int pos = mColumns[column];
    if (pos < 0 || static_cast<std::size_t>(pos) >= mFields.size())
        return fallback;
    return mFields[static_cast<std::size_t>(pos)];
}

/// A field as a message shows it: in quotes, its control characters escaped, cut after 40
/// characters.
static QString quoted(std::string_view s) {
    constexpr std::size_t kShown = 40;
    QString shown = displayName(toQString(s.substr(0, kShown)));
    // A 50-byte field shows its first 40 bytes, then "... (50 characters)", the count taken from
    // s.size().
    if (s.size() > kShown)
        shown += QStringLiteral("... (%1 characters)").arg(s.size());
    return QStringLiteral("\"") + shown + QStringLiteral("\"");
}

float Record::singleOtherwise(std::size_t column, std::string_view text) const {
    const auto v = parseSingle(text);
    if (v)
        return *v;
    bool tooLarge = false;
    // parseSingle failed. A number that parses as a double ("1e39") or is too large even for one
    // ("1e400") gets the range message; anything else is not a number.
    if (parseNumber(text, tooLarge) || tooLarge)
        fail(QStringLiteral("column %1: %2 is a number beyond the single-precision range "
                            "(-3.4e38 to 3.4e38) the layout's values are read in")
                 .arg(QString::fromLatin1(mColumns.name(column)), quoted(text)));
    fail(QStringLiteral("column %1: %2 is not a number")
             .arg(QString::fromLatin1(mColumns.name(column)), quoted(text)));
}

double Record::numberOtherwise(std::size_t column, std::string_view text) const {
    bool tooLarge = false;
    const auto v = parseNumber(text, tooLarge);
    // Checked before !v, since a too-large number also gives nullopt.
    if (tooLarge)
        fail(QStringLiteral("column %1: %2 is a number beyond the double-precision range")
                 .arg(QString::fromLatin1(mColumns.name(column)), quoted(text)));
    if (!v)
        fail(QStringLiteral("column %1: %2 is not a number")
                 .arg(QString::fromLatin1(mColumns.name(column)), quoted(text)));
    return *v;
}

std::int32_t Record::wholeOtherwise(std::size_t column, std::string_view text) const {
    // A non-number and an out-of-range number share one message.
    const auto v = parseWhole(text);
    if (!v)
        fail(QStringLiteral("column %1: %2 is not a whole number in range")
                 .arg(QString::fromLatin1(mColumns.name(column)), quoted(text)));
    return *v;
}

} // namespace parvix
