#include "marking.h"

#include "core/model/text.h"

namespace parvix {

std::vector<Index> partsOfDesignators(const Board& board,
                                      const std::vector<std::string>& designators) {
    // One walk over the pins gathers the parts of every designator asked for; the rows then
    // take their designator's parts in their own order.
    detail::FoldMap groupOf;
    std::vector<Index> rowGroup;
    rowGroup.reserve(designators.size());
    for (const std::string& d : designators)
        rowGroup.push_back(groupOf.emplace(d, static_cast<Index>(groupOf.size())).first);
    std::vector<std::vector<Index>> parts(groupOf.size());
    if (!designators.empty())
        board.forEachPin([&](const TPinPoint& pin) {
            if (pin.PartIndex < 0)
                return;
            const Index group = groupOf.find(designatorOf(pin.PinName));
            if (group != kNone)
                parts[static_cast<std::size_t>(group)].push_back(pin.PartIndex);
        });
    std::vector<Index> out;
    for (const Index group : rowGroup)
        for (const Index part : parts[static_cast<std::size_t>(group)])
            if (out.empty() || out.back() != part)
                out.push_back(part);
    return out;
}

} // namespace parvix
