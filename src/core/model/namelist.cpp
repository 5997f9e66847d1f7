#include "namelist.h"

#include <algorithm>

namespace parvix {

std::size_t detail::FoldHash::operator()(std::string_view s) const noexcept {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : s) {
        h ^= static_cast<unsigned char>(foldByte(c));
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

Index NameList::indexOf(std::string_view name) const {
    const auto it = mIndex.find(name);
    return it == mIndex.end() ? kNone : it->second;
}

Index NameList::add(std::string name) {
    const auto pos = static_cast<Index>(mNames.size());
    mIndex.emplace(name, pos); // keeps the first entry of a name
    mNames.push_back(std::move(name));
    return pos;
}

void NameList::clear() {
    mNames.clear();
    mIndex.clear();
}

Index NetNameIndex::add(std::string_view name, Index net) {
    const auto [it, inserted] = mMap.emplace(std::string(name), net);
    if (inserted)
        mSortedValid = false;
    return it->second;
}

Index NetNameIndex::find(std::string_view name) const {
    const auto it = mMap.find(name);
    return it == mMap.end() ? kNone : it->second;
}

const std::vector<Index>& NetNameIndex::sortedNets() const {
    if (!mSortedValid) {
        std::vector<const detail::FoldMap::value_type*> entries;
        entries.reserve(mMap.size());
        for (const auto& entry : mMap)
            entries.push_back(&entry);
        // Keys are unique ignoring case, so the order is total.
        std::sort(entries.begin(), entries.end(),
                  [](auto* a, auto* b) { return compareText(a->first, b->first) < 0; });
        mSorted.clear();
        mSorted.reserve(entries.size());
        for (auto* e : entries)
            mSorted.push_back(e->second);
        mSortedValid = true;
    }
    return mSorted;
}

void NetNameIndex::clear() {
    mMap.clear();
    mSorted.clear();
    mSortedValid = false;
}

} // namespace parvix
