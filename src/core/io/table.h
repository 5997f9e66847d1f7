#pragma once

/// @brief The exported "!"-table format shared by every layout table.
///
/// A line is one record; fields are separated by "!" with no quoting. A "!" at the very end of a
/// line adds no empty last field, and an empty line has no fields at all. Header lines begin
/// "A!" and name the columns; a column is found by exact name, the last duplicate winning, -1
/// when absent. Numbers use "." whatever the locale; whole numbers are rounded halves to even.

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace parvix {

/// Splits a line into its fields (views into `line`).
void splitFields(std::string_view line, std::vector<std::string_view>& fields);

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
    float single(std::size_t column) const;
    double number(std::size_t column) const;
    std::int32_t whole(std::size_t column) const;

    int line() const noexcept { return mLine; }
    const QString& file() const noexcept { return mFile; }

    [[noreturn]] void fail(const QString& what) const;

private:
    [[noreturn]] void failMissing(std::size_t column) const;

    const QString& mFile;
    int mLine;
    const std::vector<std::string_view>& mFields;
    const ColumnMap& mColumns;
};

} // namespace parvix
