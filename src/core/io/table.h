#pragma once

/// @brief The exported "!"-table format shared by every layout table.
///
/// A line is one record; fields are separated by "!" with no quoting. A "!" at the very end of a
/// line adds no empty last field, and an empty line has no fields at all. Header lines begin
/// "A!" and name the columns; a column is found by exact name, the last duplicate winning, -1
/// when absent. Numbers use "." whatever the locale; whole numbers are rounded halves to even.

#include "../model/rounding.h"
#include "bytescan.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace parvix {

namespace detail {

inline constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// The plain decimals nearly every number of a table is: an optional minus, digits, an optional
/// point with more digits, 1 to 15 digits in all, nothing else. Such a number is a whole number
/// over a power of ten, both exact doubles, so the one division rounds correctly: to the very
/// value the general conversion gives. False for anything else. Inline: the readers convert
/// millions of them, and the call and the optional result of parseSingle cost about as much as
/// the conversion.
inline bool plainDecimal(std::string_view s, double& value) {
    const char* p = s.data();
    const char* const end = p + s.size();
    if (p == end)
        return false;
    const bool negative = *p == '-';
    p += negative;
    std::uint64_t m = 0;
    const char* const digits = p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10)
        m = m * 10 + static_cast<unsigned>(*p++ - '0');
    std::size_t count = static_cast<std::size_t>(p - digits);
    std::size_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const first = ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10)
            m = m * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = static_cast<std::size_t>(p - first);
        count += fraction;
    }
    if (p != end || count == 0 || count > 15)
        return false;
    const double v = static_cast<double>(m) / kPow10[fraction];
    value = negative ? -v : v;
    return true;
}

#if PARVIX_SCAN_SSE2
/// Sixteen bytes, 0 before position `from` and all ones from it on (0 <= from <= 16).
inline __m128i onesFrom(unsigned from) {
    alignas(16) static constexpr signed char kTable[32] = {
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTable + 16 - from));
}
#endif

/// plainDecimal for a field of a line in memory, when at least 17 bytes of the line end with
/// the field (`readable` is the line's first byte): a plain decimal of up to 16 characters is
/// converted in one pass over sixteen bytes, with no branch on its digit count or the place of
/// its point. The loop of plainDecimal mispredicts about once a number on a table's mix of
/// lengths ("0.000", "62453.829"), which is most of its cost. Gives what plainDecimal gives, bit
/// for bit, for every text.
inline bool plainDecimalInLine(const char* readable, std::string_view s, double& value) {
#if PARVIX_SCAN_SSE2
    const bool negative = !s.empty() && s[0] == '-';
    const char* const body = s.data() + negative;
    const std::size_t length = s.size() - negative;
    // The sixteen bytes that end with the field, and those that end one byte before it.
    if (length == 0 || length > 16 || body + length < readable + 17)
        return plainDecimal(s, value);
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body + length - 16));
    const __m128i inField = onesFrom(16 - static_cast<unsigned>(length));
    const unsigned points = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(tail, _mm_set1_epi8('.')), inField)));
    if (points & (points - 1))
        return false;
    // The digits right-aligned in sixteen bytes, '0' in front of them: with a point, the digits
    // before it are taken from the bytes that end one byte earlier, which moves them over it.
    unsigned fraction = 0;
    __m128i digits = inField;
    __m128i text = tail;
    if (points) {
        fraction = 15 - static_cast<unsigned>(std::countr_zero(points));
        const __m128i fractionPart = onesFrom(16 - fraction);
        const __m128i wholePart =
            _mm_andnot_si128(fractionPart, onesFrom(16 - static_cast<unsigned>(length) + 1));
        const __m128i shifted =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(body + length - 17));
        text = _mm_or_si128(_mm_and_si128(shifted, wholePart), _mm_and_si128(tail, fractionPart));
        digits = _mm_or_si128(wholePart, fractionPart);
    }
    if (length - (points != 0) == 0 || length - (points != 0) > 15)
        return plainDecimal(s, value);
    text = _mm_or_si128(_mm_and_si128(text, digits), _mm_andnot_si128(digits, _mm_set1_epi8('0')));
    const __m128i d = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)) != 0xFFFF)
        return false;
    // Digit pairs, then fours, then eights: d0 * 10 + d1, p0 * 100 + p1, q0 * 10000 + q1.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_set1_epi32(0x0001000A);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights =
        _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const double v = static_cast<double>(std::uint64_t{high} * 100000000u + low) / kPow10[fraction];
    value = negative ? -v : v;
    return true;
#else
    (void)readable;
    return plainDecimal(s, value);
#endif
}

/// A plain decimal as a float (fifteen digits stay far inside the float range).
inline bool plainSingle(std::string_view s, float& value) {
    double v = 0.0;
    if (!plainDecimal(s, v))
        return false;
    value = static_cast<float>(v);
    return true;
}

/// A plain decimal's value as a whole number: well inside the 32-bit range, rounded halves to
/// even (there the processor's rounding is that one).
inline bool wholeOf(double v, std::int32_t& value) {
    if (!(std::fabs(v) < 2147483647.0))
        return false;
    value = roundHalfEven(v);
    return true;
}

/// A plain decimal well inside the 32-bit range, rounded halves to even.
inline bool plainWhole(std::string_view s, std::int32_t& value) {
    double v = 0.0;
    return plainDecimal(s, v) && wholeOf(v, value);
}

} // namespace detail

/// Splits a line into its fields (views into `line`). False, with no fields, for a line of more
/// than kMaxFields fields (the caller reports it with tooManyFields()).
[[nodiscard]] bool splitFields(std::string_view line, std::vector<std::string_view>& fields);

/// What a reader made of a line it read by the positions of its fields (LeadingFields).
enum class QuickRead : std::uint8_t {
    None,      ///< the line makes nothing
    Record,    ///< the line was read
    Otherwise, ///< the line needs the reader's general read (a field missing, an unusual number)
};

/// @brief The first N fields of a line, found by their separators without a field list: for a
/// reader whose columns stand at known positions and that reads only the front of a line. A
/// field it gives is the one splitFields gives at that position.
template <std::size_t N> class LeadingFields {
public:
    explicit LeadingFields(std::string_view line)
        : mLine(line), mCount(scan::firstPositions(line.data(), line.size(), '!', mSeparators, N)) {
    }

    /// Field `i` (< N), when the line has it.
    bool get(std::size_t i, std::string_view& field) const {
        if (i > mCount)
            return false;
        // Separator positions are inside the line: the field needs no bounds check of its own.
        const std::size_t start = i == 0 ? 0 : mSeparators[i - 1] + 1;
        if (i < mCount) {
            field = std::string_view(mLine.data() + start, mSeparators[i] - start);
            return true;
        }
        // The last field, after the last separator: there only when it is not empty.
        if (i == mCount && start < mLine.size()) {
            field = std::string_view(mLine.data() + start, mLine.size() - start);
            return true;
        }
        return false;
    }
    /// Field `i` as a float, when the line has it and it is a plain decimal (as Record::single
    /// converts it).
    bool single(std::size_t i, float& value) const {
        double v = 0.0;
        if (!decimal(i, v))
            return false;
        value = static_cast<float>(v);
        return true;
    }
    /// Field `i` as a whole number, when the line has it and it is a plain decimal well inside
    /// the 32-bit range (as Record::whole converts it).
    bool whole(std::size_t i, std::int32_t& value) const {
        double v = 0.0;
        return decimal(i, v) && detail::wholeOf(v, value);
    }

private:
    /// Field `i` as a plain decimal, converted where it stands in the line.
    bool decimal(std::size_t i, double& value) const {
        std::string_view text;
        return get(i, text) && detail::plainDecimalInLine(mLine.data(), text, value);
    }

    std::string_view mLine;
    std::uint32_t mSeparators[N];
    std::size_t mCount;
};

/// Text to a 32-bit float: optional blanks, sign, digits with an optional ".", optional exponent,
/// optional blanks. Empty text, anything else, or a value beyond the float range gives nullopt.
std::optional<float> parseSingle(std::string_view text);
/// As parseSingle, but to double precision (no float rounding).
std::optional<double> parseDouble(std::string_view text);
/// Text to a number, then rounded halves to even; nullopt outside the 32-bit range.
std::optional<std::int32_t> parseWhole(std::string_view text);

/// @brief Column positions of one table, located by name in its latest header line.
class ColumnMap {
public:
    /// `names` must outlive the map (the readers pass static tables).
    explicit ColumnMap(std::vector<const char*> names);

    /// Locates every known name in a header's fields (last duplicate wins, -1 when absent).
    void mapHeader(const std::vector<std::string_view>& fields, int headerLine);
    int operator[](std::size_t column) const { return mPositions[column]; }
    const char* name(std::size_t column) const { return mNames[column]; }
    bool present(std::size_t column) const { return mPositions[column] >= 0; }
    int headerLine() const noexcept { return mHeaderLine; }
    bool hasHeader() const noexcept { return mHeaderLine > 0; }
    /// Every column stands at its own position: the header names the columns in the order of
    /// `names`, from its first field.
    bool inOrder() const {
        for (std::size_t c = 0; c < mPositions.size(); ++c)
            if (mPositions[c] != static_cast<int>(c))
                return false;
        return true;
    }
    /// Both maps have a header, or neither, and they place every column alike.
    bool sameColumns(const ColumnMap& other) const {
        return hasHeader() == other.hasHeader() && mPositions == other.mPositions;
    }
    /// The header's line number counted from another first line: `firstLine` is the number of
    /// the line that was counted as 1.
    void renumberHeader(int firstLine) {
        if (hasHeader())
            mHeaderLine += firstLine - 1;
    }

private:
    std::vector<const char*> mNames;
    std::vector<int> mPositions;
    int mHeaderLine = 0;
};

/// @brief One split data line read through a ColumnMap. Field and number access throw a
/// FormatError naming the file, the line and the column when the column is missing from the
/// header, the line is too short, or a number does not convert.
class Record {
public:
    Record(const QString& file, int line, const std::vector<std::string_view>& fields,
           const ColumnMap& columns)
        : mFile(file), mLine(line), mFields(fields), mColumns(columns) {}

    /// The column exists in the header (it may still be beyond this line's fields).
    bool has(std::size_t column) const { return mColumns.present(column); }
    /// The field, which must exist.
    std::string_view field(std::size_t column) const {
        const int pos = mColumns[column];
        if (pos < 0 || static_cast<std::size_t>(pos) >= mFields.size())
            failMissing(column);
        return mFields[static_cast<std::size_t>(pos)];
    }
    /// The field, or empty when the column is absent or the line too short.
    std::string_view fieldOr(std::size_t column, std::string_view fallback = {}) const;
    // Inlined into the readers' row loops, where the compiler left a call per coordinate: about
    // 2 % of a big board's load.
    [[gnu::always_inline]] float single(std::size_t column) const {
        const std::string_view text = field(column);
        if (float v; detail::plainSingle(text, v))
            return v;
        return singleOtherwise(column, text);
    }
    double number(std::size_t column) const {
        const std::string_view text = field(column);
        if (double v; detail::plainDecimal(text, v))
            return v;
        return numberOtherwise(column, text);
    }
    std::int32_t whole(std::size_t column) const {
        const std::string_view text = field(column);
        if (std::int32_t v; detail::plainWhole(text, v))
            return v;
        return wholeOtherwise(column, text);
    }

    int line() const noexcept { return mLine; }
    const QString& file() const noexcept { return mFile; }

    [[noreturn]] void fail(const QString& what) const;

private:
    [[noreturn]] void failMissing(std::size_t column) const;
    /// The general conversion of a field that is not a plain decimal, or its error.
    float singleOtherwise(std::size_t column, std::string_view text) const;
    double numberOtherwise(std::size_t column, std::string_view text) const;
    std::int32_t wholeOtherwise(std::size_t column, std::string_view text) const;

    const QString& mFile;
    int mLine;
    const std::vector<std::string_view>& mFields;
    const ColumnMap& mColumns;
};

} // namespace parvix
