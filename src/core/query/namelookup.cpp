/*
 * Resolves a name against the board in a fixed order: the part list's own look-up, then a walk
 * over every pin, then the net look-up.
 */
#include "namelookup.h"

#include "core/model/text.h"

namespace parvix {

std::optional<NamedItem> lookupName(const Board& board, std::string_view name) {
    if (name.empty())
        return std::nullopt;
    if (const Index part = board.CompList.find(name); part != kNone)
        return NamedItem{NamedKind::Part, part, board.CompList.name(part)};
    // Pins are searched only for names containing a "-"; other names go straight to the nets.
    if (name.find('-') != std::string_view::npos) {
        std::optional<NamedItem> pin;
        board.forEachPin([&](const TPinPoint& p) {
            // Only the first matching pin in walk order is kept, because once `pin` is set the
            // check stops later matches.
            if (!pin && sameText(p.PinName, name))
                pin = NamedItem{NamedKind::Pin, board.pinIndex(p), p.PinName};
        });
        if (pin)
            return pin;
    }
    if (const Index net = board.findNet(name); net != kNone)
        return NamedItem{NamedKind::Net, net, board.NetList[static_cast<std::size_t>(net)].Name};
    return std::nullopt;
}

} // namespace parvix
