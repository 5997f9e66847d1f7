/*
 * Builds the value shorthand as a series of edits on one copy of the text, each step working on
 * what the one before left. The not-fitted test is a set of case-insensitive prefix checks.
 */
#include "valuetext.h"

#include "text.h"

namespace parvix {

namespace {

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool isMultiplier(char c) noexcept {
    return std::string_view("KMNPUkmnpu").find(c) != std::string_view::npos;
}

} // namespace

std::string ShortValueText(std::string_view value) {
    std::string t(value);

    std::size_t first = 0;
    while (first < t.size() && t[first] != '.' && !isDigit(t[first]))
        ++first;
    t.erase(0, first);

    // "4.7uF" loses its trailing "F" and stops at the multiplier, leaving "4.7u", which the next
    // step turns into "4u7".
    while (!t.empty() && t.back() != '.' && !isDigit(t.back()) && !isMultiplier(t.back()))
        t.pop_back();

    // 4.7k -> 4k7: the multiplier takes the decimal point's place.
    const std::size_t dot = t.find('.');
    // dot >= 1 leaves a leading point in place, so ".01u" survives unchanged to the special case
    // below.
    if (dot != std::string::npos && dot >= 1 && isMultiplier(t.back())) {
        t[dot] = t.back();
        t.pop_back();
    }

    // 1k0 -> 1k
    if (t.size() >= 2 && t.back() == '0' && t[t.size() - 2] != '.' && !isDigit(t[t.size() - 2]))
        t.pop_back();

    if (t == ".01u")
        t = "10n";

    if (const std::size_t k = t.find('K'); k != std::string::npos)
        t[k] = 'k';

    if (t.size() == 5) {
        static constexpr std::string_view kPico = "1000p1500p2200p2700p4700p5600p";
        static constexpr std::string_view kNano = "1n   1n5  2n2  2n7  4n7  5n6  ";
        // The table entries are five characters each, so at % 5 == 0 accepts only matches that
        // start on an entry: "2200p" is found at 10 and gives "2n2".
        const std::size_t at = kPico.find(t);
        if (at != std::string_view::npos && at % 5 == 0)
            t = std::string(kNano.substr(at, 3));
    }

    if (t.size() == 1)
        t.insert(t.begin(), ' ');
    if (t.size() == 2)
        t.push_back(' ');
    return t;
}

bool isUnfittedPart(std::string_view partNumber) noexcept {
    return startsWithText(partNumber, "not") || startsWithText(partNumber, "dnp") ||
           startsWithText(partNumber, "short");
}

} // namespace parvix
