/*
 * Builds the 256-byte case-fold table at compile time from foldOne and implements the
 * case-insensitive helpers on foldByte, which looks a byte up in that table. Every compare here
 * works on folded bytes one at a time, so sameText, compareText and foldCase agree: names that
 * sameText calls equal fold to one string and compare as 0.
 */
#include "text.h"

#include <algorithm>

namespace parvix {

namespace {
// Tests the unsigned value, so bytes from 0x80 up are seen as 128..255. Digits, punctuation and
// every byte not listed come back unchanged.
constexpr char foldOne(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    // Western 8-bit letters: À..Þ (without ×) fold to à..þ; Š Œ Ž Ÿ to š œ ž ÿ.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<char>(u + 16);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}
} // namespace

// constinit forces constant initialisation, so foldByte works even from other static initialisers.
// The macros expand to foldOne of 0 through 255 in order.
constinit const unsigned char detail::kFoldTable[256] = {
#define PARVIX_F(i) static_cast<unsigned char>(foldOne(static_cast<char>(i)))
#define PARVIX_F8(i)                                                                               \
    PARVIX_F(i), PARVIX_F(i + 1), PARVIX_F(i + 2), PARVIX_F(i + 3), PARVIX_F(i + 4),               \
        PARVIX_F(i + 5), PARVIX_F(i + 6), PARVIX_F(i + 7)
#define PARVIX_F64(i)                                                                              \
    PARVIX_F8(i), PARVIX_F8(i + 8), PARVIX_F8(i + 16), PARVIX_F8(i + 24), PARVIX_F8(i + 32),       \
        PARVIX_F8(i + 40), PARVIX_F8(i + 48), PARVIX_F8(i + 56)
    PARVIX_F64(0), PARVIX_F64(64), PARVIX_F64(128), PARVIX_F64(192)
#undef PARVIX_F64
#undef PARVIX_F8
#undef PARVIX_F
};

std::string foldCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = foldByte(c);
    return out;
}

bool sameText(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldByte(a[i]) != foldByte(b[i]))
            return false;
    return true;
}

// Text that is a prefix of the other, ignoring case, sorts first: "ab" against "AB-1" finds two
// equal folded bytes, then returns -1 by length. Bytes compare unsigned, so 8-bit letters sort
// after ASCII.
int compareText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldByte(a[i]));
        const auto cb = static_cast<unsigned char>(foldByte(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool startsWithText(std::string_view s, std::string_view prefix) noexcept {
    return s.size() >= prefix.size() && sameText(s.substr(0, prefix.size()), prefix);
}

bool endsWithText(std::string_view s, std::string_view suffix) noexcept {
    return s.size() >= suffix.size() && sameText(s.substr(s.size() - suffix.size()), suffix);
}

// Splits at the first dash only: "U7-12-A" gives "U7", and a name that starts with '-' gives an
// empty view.
std::string_view designatorOf(std::string_view pinName) noexcept {
    const auto dash = pinName.find('-');
    return dash == std::string_view::npos ? pinName : pinName.substr(0, dash);
}

} // namespace parvix
