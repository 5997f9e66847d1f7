/*
 * Finds pins and parts by a typed name, either through a PinNameIndex built once from a board or
 * by walking every pin. The index groups pin indices by designator into one array, so pinsOf
 * returns a contiguous slice. findByName uses the text after any "=", treats a "-" as a pin search
 * and otherwise matches parts by designator.
 */
#include "find.h"

#include "core/model/text.h"

#include <utility>

namespace parvix {

// Without "=" the whole text is kept; "x=U1-3" gives "U1-3".
std::string_view normalisedName(std::string_view text) noexcept {
    const auto equals = text.find('=');
    return equals == std::string_view::npos ? text : text.substr(equals + 1);
}

PinNameIndex::PinNameIndex(const Board& board) {
    std::vector<std::pair<std::uint32_t, Index>> walked; // (group, pin) in walk order
    walked.reserve(board.PinStore.size());
    std::uint32_t groups = 0;
    board.forEachPin([&](const TPinPoint& pin) {
        // A designator seen before keeps its first group number; only a new one takes the next.
        const auto [group, added] =
            mGroups.emplace(std::string(designatorOf(pin.PinName)), static_cast<Index>(groups));
        if (added)
            ++groups;
        walked.emplace_back(static_cast<std::uint32_t>(group), board.pinIndex(pin));
    });
    // A counting sort by group keeps the walk order within each group.
    mStarts.assign(groups + 1, 0);
    for (const auto& entry : walked)
        ++mStarts[entry.first + 1];
    for (std::uint32_t g = 0; g < groups; ++g)
        mStarts[g + 1] += mStarts[g];
    // Each group's next free slot in mPins.
    std::vector<std::uint32_t> next(mStarts.begin(), mStarts.end() - 1);
    mPins.resize(walked.size());
    for (const auto& [group, pin] : walked)
        mPins[next[group]++] = pin;
}

std::span<const Index> PinNameIndex::pinsOf(std::string_view designator) const {
    const Index group = mGroups.find(designator);
    // An unknown designator yields an empty span.
    if (group == kNone)
        return {};
    const auto g = static_cast<std::size_t>(group);
    return std::span<const Index>(mPins).subspan(mStarts[g], mStarts[g + 1] - mStarts[g]);
}

FindResult findByName(const Board& board, std::string_view text, const PinNameIndex* index) {
    FindResult r;
    const std::string_view name = normalisedName(text);
    r.PinSearch = name.find('-') != std::string_view::npos;
    const auto matches = [&](const TPinPoint& pin) {
        if (r.PinSearch)
            return sameText(pin.PinName, name);
        return pin.PartIndex >= 0 && sameText(designatorOf(pin.PinName), name);
    };
    if (index) {
        // Names equal ignoring case have their first "-" in the same place, so a pin that
        // matches lies in the group of the name's designator.
        for (const Index i : index->pinsOf(designatorOf(name)))
            if (matches(board.PinStore[static_cast<std::size_t>(i)]))
                r.Pins.push_back(i);
    } else {
        board.forEachPin([&](const TPinPoint& pin) {
            if (matches(pin))
                r.Pins.push_back(board.pinIndex(pin));
        });
    }
    if (r.PinSearch)
        return r;
    for (const Index i : r.Pins) {
        // Adjacent pins of one part add it once; Part is the last part added and keeps its default
        // when nothing matched.
        const Index part = board.PinStore[static_cast<std::size_t>(i)].PartIndex;
        if (r.Parts.empty() || r.Parts.back() != part)
            r.Parts.push_back(part);
    }
    if (!r.Parts.empty())
        r.Part = r.Parts.back();
    return r;
}

} // namespace parvix
