/*
 * Compares two 8-bit names in natural order, walking both at once. Where both sides stand at a
 * digit, whole digit runs are compared by value, with leading zeros skipped; otherwise single
 * bytes are compared after the model's case folding. A difference in leading zeros is held back
 * and decides only when everything else ties, and plain bytes break the last ties, so only
 * identical names return 0.
 */
#include "naturalorder.h"

#include "../model/text.h"

namespace parvix {

namespace {

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

} // namespace

int compareNatural(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0;
    std::size_t j = 0;
    int zeros = 0; // the first difference in leading zeros, for names otherwise equal
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t si = i;
            std::size_t sj = j;
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            std::size_t ei = si;
            std::size_t ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Without leading zeros the longer run is the bigger number; equal lengths compare
            // digit by digit.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (std::size_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            // Only the first run that differs in its count of zeros is kept. For example, "a01b2"
            // against "a1b002" is decided by 01 against 1, which gives 1.
            if (zeros == 0 && si - i != sj - j)
                zeros = si - i < sj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<unsigned char>(foldByte(a[i]));
        const auto cb = static_cast<unsigned char>(foldByte(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first, the shorter one sorts first, before leading zeros are even
    // looked at.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    if (zeros != 0)
        return zeros;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

} // namespace parvix
