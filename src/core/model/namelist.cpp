#include "namelist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace parvix {

std::vector<Index> foldedOrder(const std::vector<std::string_view>& names) {
    // Sorting the folded names byte by byte is the order of compareText. Names mostly differ
    // within their first eight bytes: those, folded, make one number per name (big-endian, a
    // shorter name padded with zeros, so the numbers' order is the bytes' order), and the numbers
    // are sorted eight bits a pass from the lowest (each pass keeps the order of the one before),
    // without a comparison to mispredict; names whose numbers are equal are then sorted by their
    // whole folded text.
    struct Item {
        std::uint64_t head;
        Index position;
    };
    const std::size_t n = names.size();
    std::vector<Item> items(n);
    // How many names have each value of each byte of their number.
    std::vector<std::array<std::uint32_t, 256>> counts(8);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = names[i];
        std::uint64_t head = 0;
        for (std::size_t b = 0; b < 8; ++b) {
            const auto byte = b < name.size() ? static_cast<unsigned char>(foldByte(name[b])) : 0u;
            head = head << 8 | byte;
            ++counts[7 - b][byte];
        }
        items[i] = Item{head, static_cast<Index>(i)};
    }
    std::vector<Item> sorted(n);
    for (std::size_t pass = 0; pass < 8 && n > 0; ++pass) {
        std::array<std::uint32_t, 256>& count = counts[pass];
        // A byte every name has alike orders nothing.
        if (count[(items[0].head >> (8 * pass)) & 0xff] == n)
            continue;
        std::uint32_t start = 0;
        for (std::uint32_t& c : count)
            start += std::exchange(c, start);
        for (const Item& item : items)
            sorted[count[(item.head >> (8 * pass)) & 0xff]++] = item;
        items.swap(sorted);
    }
    std::vector<std::pair<std::string, Index>> run;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && items[j].head == items[i].head)
            ++j;
        if (j - i > 1) {
            run.clear();
            for (std::size_t k = i; k < j; ++k)
                run.emplace_back(foldCase(names[static_cast<std::size_t>(items[k].position)]),
                                 items[k].position);
            std::sort(run.begin(), run.end());
            for (std::size_t k = i; k < j; ++k)
                items[k].position = run[k - i].second;
        }
        i = j;
    }
    std::vector<Index> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].position;
    return order;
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
    const std::uint32_t tag = tagOf(hash);
    std::size_t i = hash & mask;
    for (;;) {
        const Slot slot = mSlots[i];
        if (slot.entry < 0)
            return i;
        // Entries are only read where the tag agrees: a probe passing other keys' slots does
        // not wait for their entries.
        if (slot.tag == tag) {
            const Entry& e = mEntries[static_cast<std::size_t>(slot.entry)];
            // Nearly always the very bytes: those are compared before the letter case is.
            if (e.alive && e.hash == hash && (e.key == key || sameText(e.key, key)))
                return i;
        }
        i = (i + 1) & mask;
    }
}

Index detail::FoldMap::find(std::string_view key) const noexcept {
    return find(key, FoldHash{}(key));
}

Index detail::FoldMap::find(std::string_view key, std::size_t hash) const noexcept {
    if (mSlots.empty())
        return kNone;
    const std::int32_t slot = mSlots[probe(key, hash)].entry;
    return slot < 0 ? kNone : mEntries[static_cast<std::size_t>(slot)].value;
}

void detail::FoldMap::prefetchSlot(std::size_t hash) const noexcept {
    if (!mSlots.empty())
        prefetchMemory(&mSlots[hash & (mSlots.size() - 1)]);
}

void detail::FoldMap::prefetchEntry(std::size_t hash) const noexcept {
    if (mSlots.empty())
        return;
    const std::int32_t slot = mSlots[hash & (mSlots.size() - 1)].entry;
    if (slot < 0)
        return;
    // An entry may straddle two cache lines: ask for both.
    const Entry* e = &mEntries[static_cast<std::size_t>(slot)];
    prefetchMemory(e);
    prefetchMemory(reinterpret_cast<const char*>(e + 1) - 1);
}

std::pair<Index, bool> detail::FoldMap::emplace(std::string key, Index value) {
    if ((mEntries.size() + 1) * 2 > mSlots.size())
        grow();
    const std::size_t hash = FoldHash{}(key);
    const std::size_t i = probe(key, hash);
    if (mSlots[i].entry >= 0)
        return {mEntries[static_cast<std::size_t>(mSlots[i].entry)].value, false};
    mSlots[i] = Slot{static_cast<std::int32_t>(mEntries.size()), tagOf(hash)};
    mEntries.push_back(Entry{std::move(key), hash, value, true});
    ++mAlive;
    return {value, true};
}

bool detail::FoldMap::erase(std::string_view key, Index value) {
    if (mSlots.empty())
        return false;
    const std::int32_t slot = mSlots[probe(key, FoldHash{}(key))].entry;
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
    // Drop dead entries, then rebuild the slots at four times the live count; the entries get
    // room up to the next growth (a load of a half), so that they move once per growth at most.
    std::size_t capacity = 16;
    while (capacity < (mAlive + 1) * 4)
        capacity *= 2;
    if (mAlive != mEntries.size()) {
        std::vector<Entry> live;
        live.reserve(capacity / 2);
        for (Entry& e : mEntries)
            if (e.alive)
                live.push_back(std::move(e));
        mEntries = std::move(live);
    } else {
        mEntries.reserve(capacity / 2);
    }
    mSlots.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < mEntries.size(); ++n) {
        std::size_t i = mEntries[n].hash & mask;
        while (mSlots[i].entry >= 0)
            i = (i + 1) & mask;
        mSlots[i] = Slot{static_cast<std::int32_t>(n), tagOf(mEntries[n].hash)};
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
