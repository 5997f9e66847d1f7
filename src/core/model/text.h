#pragma once

/// @brief Helpers for the model's 8-bit text: names are bytes as read from the tables (shown as
/// Latin-1), compared ignoring letter case.

#include <QString>

#include <string>
#include <string_view>

namespace parvix {

namespace detail {
extern const unsigned char kFoldTable[256];
}

/// Lower-case one byte: ASCII letters and the letters of the Western 8-bit code page.
inline char foldByte(char c) noexcept {
    return static_cast<char>(detail::kFoldTable[static_cast<unsigned char>(c)]);
}

/// The case-folded copy of a name; two names are "the same ignoring letter case" when their folded
/// forms are equal. Also the sort key of the name-sorted lists.
std::string foldCase(std::string_view s);

/// True when a and b are equal ignoring letter case.
bool sameText(std::string_view a, std::string_view b) noexcept;

/// Case-insensitive three-way compare (folded bytes, unsigned): <0, 0, >0.
int compareText(std::string_view a, std::string_view b) noexcept;

/// True when s begins with prefix, ignoring letter case.
bool startsWithText(std::string_view s, std::string_view prefix) noexcept;

/// True when s ends with suffix, ignoring letter case.
bool endsWithText(std::string_view s, std::string_view suffix) noexcept;

/// Model bytes for display.
inline QString toQString(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

/// Display text back to model bytes (characters outside Latin-1 become '?').
inline std::string fromQString(const QString& s) {
    return s.toLatin1().toStdString();
}

/// The text before the first '-', or the whole text when it has none (the designator of a pin
/// name such as "U7-12").
std::string_view designatorOf(std::string_view pinName) noexcept;

} // namespace parvix
