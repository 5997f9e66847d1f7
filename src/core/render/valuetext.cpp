/*
 * Picks a value text's colour from the first letter of the part's name, in either case; an empty
 * name or any other letter keeps the caller's colour.
 */
#include "valuetext.h"

namespace parvix {

TColor valueColor(std::string_view partName, TColor current) noexcept {
    if (partName.empty())
        return current;
    switch (partName.front()) {
    case 'C':
    case 'c':
        return 0xFF0000;
    case 'I':
    case 'i':
    case 'L':
    case 'l':
        return 0x006000;
    case 'R':
    case 'r':
        return 0x000080;
    default:
        return current;
    }
}

} // namespace parvix
