#include "namelist.h"

#include <algorithm>
#include <numeric>

namespace parvix {

std::vector<Index> foldedOrder(const std::vector<std::string_view>& names) {
    std::vector<Index> idx(names.size());
    std::iota(idx.begin(), idx.end(), 0);
    // Sorting the folded names byte by byte is the order of compareText, without folding each
    // name again at every comparison. Names mostly differ within their first eight bytes: those
    // are compared first, as one number (big-endian, a shorter name padded with zeros, so the
    // order is the bytes' order; on equal heads the whole names decide).
    std::vector<std::string> keys;
    std::vector<std::uint64_t> heads;
    keys.reserve(names.size());
    heads.reserve(names.size());
    for (std::string_view name : names) {
        keys.push_back(foldCase(name));
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b)
            head = head << 8 |
                   (b < keys.back().size() ? static_cast<unsigned char>(keys.back()[b]) : 0u);
        heads.push_back(head);
    }
    std::sort(idx.begin(), idx.end(), [&](Index a, Index b) {
        const auto i = static_cast<std::size_t>(a);
        const auto j = static_cast<std::size_t>(b);
        return heads[i] != heads[j] ? heads[i] < heads[j] : keys[i] < keys[j];
    });
    return idx;
}

std::size_t detail::FoldHash::operator()(std::string_view s) const noexcept {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : s) {
        h ^= static_cast<unsigned char>(foldByte(c));
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

std::size_t detail::FoldMap::probe(std::string_view key, std::size_t hash) const noexcept {
    const std::size_t mask = mSlots.size() - 1;
    std::size_t i = hash & mask;
    for (;;) {
        const std::int32_t slot = mSlots[i];
        if (slot < 0)
            return i;
        const Entry& e = mEntries[static_cast<std::size_t>(slot)];
        if (e.alive && e.hash == hash && sameText(e.key, key))
            return i;
        i = (i + 1) & mask;
    }
}

Index detail::FoldMap::find(std::string_view key) const noexcept {
    return find(key, FoldHash{}(key));
}

Index detail::FoldMap::find(std::string_view key, std::size_t hash) const noexcept {
    if (mSlots.empty())
        return kNone;
    const std::int32_t slot = mSlots[probe(key, hash)];
    return slot < 0 ? kNone : mEntries[static_cast<std::size_t>(slot)].value;
}

void detail::FoldMap::prefetchSlot(std::size_t hash) const noexcept {
    if (!mSlots.empty())
        prefetchMemory(&mSlots[hash & (mSlots.size() - 1)]);
}

void detail::FoldMap::prefetchEntry(std::size_t hash) const noexcept {
    if (mSlots.empty())
        return;
    const std::int32_t slot = mSlots[hash & (mSlots.size() - 1)];
    if (slot >= 0)
        prefetchMemory(&mEntries[static_cast<std::size_t>(slot)]);
}

std::pair<Index, bool> detail::FoldMap::emplace(std::string key, Index value) {
    if ((mEntries.size() + 1) * 2 > mSlots.size())
        grow();
    const std::size_t hash = FoldHash{}(key);
    const std::size_t i = probe(key, hash);
    if (mSlots[i] >= 0)
        return {mEntries[static_cast<std::size_t>(mSlots[i])].value, false};
    mSlots[i] = static_cast<std::int32_t>(mEntries.size());
    mEntries.push_back(Entry{std::move(key), hash, value, true});
    ++mAlive;
    return {value, true};
}

bool detail::FoldMap::erase(std::string_view key, Index value) {
    if (mSlots.empty())
        return false;
    const std::int32_t slot = mSlots[probe(key, FoldHash{}(key))];
    if (slot < 0)
        return false;
    Entry& e = mEntries[static_cast<std::size_t>(slot)];
    if (value != kNone && e.value != value)
        return false;
    e.alive = false; // its slot keeps probes passing through
    --mAlive;
    return true;
}

void detail::FoldMap::grow() {
    // Drop dead entries, then rebuild the slots at twice the live count (load at most a half).
    std::vector<Entry> live;
    live.reserve(mAlive + 1);
    for (Entry& e : mEntries)
        if (e.alive)
            live.push_back(std::move(e));
    mEntries = std::move(live);
    std::size_t capacity = 16;
    while (capacity < (mEntries.size() + 1) * 4)
        capacity *= 2;
    mSlots.assign(capacity, -1);
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < mEntries.size(); ++n) {
        std::size_t i = mEntries[n].hash & mask;
        while (mSlots[i] >= 0)
            i = (i + 1) & mask;
        mSlots[i] = static_cast<std::int32_t>(n);
    }
}

void detail::FoldMap::remap(const std::vector<Index>& to) {
    for (Entry& e : mEntries)
        if (e.alive)
            e.value = to.at(static_cast<std::size_t>(e.value));
}

void detail::FoldMap::clear() {
    mEntries.clear();
    mSlots.clear();
    mAlive = 0;
}

Index NameList::indexOf(std::string_view name) const {
    return mIndex.find(name);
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
    const auto [value, inserted] = mMap.emplace(std::string(name), net);
    if (inserted)
        mSortedValid = false;
    else if (value != net)
        mLater.emplace_back(value, net);
    return value;
}

std::vector<Index> NetNameIndex::findAll(std::string_view name) const {
    std::vector<Index> nets;
    const Index first = mMap.find(name);
    if (first == kNone)
        return nets;
    nets.push_back(first);
    for (const auto& [of, net] : mLater)
        if (of == first)
            nets.push_back(net);
    return nets;
}

Index NetNameIndex::find(std::string_view name) const {
    return mMap.find(name);
}

const std::vector<Index>& NetNameIndex::sortedNets() const {
    if (!mSortedValid) {
        std::vector<std::string_view> names;
        std::vector<Index> nets;
        names.reserve(mMap.size());
        nets.reserve(mMap.size());
        mMap.forEach([&](const std::string& key, Index net) {
            names.emplace_back(key);
            nets.push_back(net);
        });
        mSorted.clear();
        mSorted.reserve(nets.size());
        for (Index i : foldedOrder(names))
            mSorted.push_back(nets[static_cast<std::size_t>(i)]);
        mSortedValid = true;
    }
    return mSorted;
}

void NetNameIndex::clear() {
    mMap.clear();
    mLater.clear();
    mSorted.clear();
    mSortedValid = false;
}

} // namespace parvix
