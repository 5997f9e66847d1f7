#pragma once

/// @brief Name-keyed lists of the board model. Every look-up ignores letter case (see text.h);
/// positions are 32-bit and stable: entries are only ever appended, and a list is emptied whole.

#include "text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace parvix {

using Index = std::int32_t;
inline constexpr Index kNone = -1;

namespace detail {
/// Asks the processor to bring `p`'s cache line in (a hint: nothing where the compiler has none).
inline void prefetchMemory([[maybe_unused]] const void* p) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#endif
}

struct FoldHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
};
struct FoldEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return sameText(a, b);
    }
};

/// @brief Name -> index map that ignores letter case: open addressing over a flat slot table,
/// keys kept in one vector. Look-ups run once per table row on big boards, so they avoid the
/// node-per-entry layout of the standard map. The first entry of a name stays; erasing leaves a
/// dead entry that a later growth drops.
class FoldMap {
public:
    /// The value of `key`, or kNone.
    Index find(std::string_view key) const noexcept;
    /// As find, with the key's FoldHash worked out beforehand (on another thread, say).
    Index find(std::string_view key, std::size_t hash) const noexcept;
    /// Asks the processor for the memory a look-up of this hash reads: `prefetchSlot` for its
    /// slot, `prefetchEntry` for the entry that slot names (the slot should be in cache by then).
    /// A reader that knows the keys of the rows ahead calls both a few rows apart, so that its
    /// look-ups find their memory in cache instead of waiting for it row after row.
    void prefetchSlot(std::size_t hash) const noexcept;
    void prefetchEntry(std::size_t hash) const noexcept;
    /// Looks up `keyAt(i)` for every i < n, in order, and hands each answer to `found(i, value)`:
    /// the answers of find(), key by key. Where the map has outgrown the caches a look-up mostly
    /// waits for memory, its slot and then its entry; here the keys ahead are hashed and their
    /// slots and entries asked for while the current one is found, so that the waits overlap
    /// instead of following each other. A key equal byte for byte to the one before it takes
    /// that one's answer without a look-up (tables list their rows in runs of one name).
    template <class KeyAt, class Found>
    void findBatch(std::size_t n, KeyAt&& keyAt, Found&& found) const {
        // How many keys ahead a slot, then the entry it names, is asked for: far enough for
        // the memory to come in a few look-ups' time, near enough for the slot to have come by
        // the time its entry is asked for.
        constexpr std::size_t kSlotAhead = 16;
        constexpr std::size_t kEntryAhead = 8;
        struct Ahead {
            std::size_t hash = 0;
            bool same = false; ///< the key is the one before it
        };
        std::array<Ahead, 2 * kSlotAhead> ahead;
        const auto ring = [&ahead](std::size_t j) -> Ahead& { return ahead[j % ahead.size()]; };
        const auto start = [&](std::size_t j) {
            Ahead& a = ring(j);
            a.same = j > 0 && keyAt(j) == keyAt(j - 1);
            if (!a.same) {
                a.hash = FoldHash{}(keyAt(j));
                prefetchSlot(a.hash);
            }
        };
        for (std::size_t j = 0; j < n && j < kSlotAhead; ++j)
            start(j);
        Index value = kNone;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kSlotAhead < n)
                start(i + kSlotAhead);
            if (i + kEntryAhead < n && !ring(i + kEntryAhead).same)
                prefetchEntry(ring(i + kEntryAhead).hash);
            const Ahead& a = ring(i);
            if (!a.same)
                value = find(keyAt(i), a.hash);
            found(i, value);
        }
    }
    /// Adds key -> value unless the key is there; returns the value the key maps to and whether
    /// it was added.
    std::pair<Index, bool> emplace(std::string key, Index value);
    /// Removes the key (when it maps to `value`, if given); true when something was removed.
    bool erase(std::string_view key, Index value = kNone);
    void clear();
    /// Every live entry's value v becomes `to[v]` (values must be positions into `to`).
    void remap(const std::vector<Index>& to);
    std::size_t size() const noexcept { return mAlive; }
    /// f(key, value) for every live entry, in insertion order.
    template <class F> void forEach(F&& f) const {
        for (const Entry& e : mEntries)
            if (e.alive)
                f(e.key, e.value);
    }

private:
    struct Entry {
        std::string key;
        std::size_t hash;
        Index value;
        bool alive;
    };
    /// An entry's position (-1: an empty slot) and the high half of its key's hash.
    struct Slot {
        std::int32_t entry = -1;
        std::uint32_t tag = 0;
    };
    static std::uint32_t tagOf(std::size_t hash) noexcept {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }
    /// Slot of the live entry with this key, or of the empty slot where the probe ended.
    std::size_t probe(std::string_view key, std::size_t hash) const noexcept;
    void grow();

    std::vector<Entry> mEntries;
    std::vector<Slot> mSlots;
    std::size_t mAlive = 0;
};
} // namespace detail

/// Positions 0 .. names.size() - 1 in the order compareText gives their names; names equal
/// ignoring case keep no particular order among themselves.
std::vector<Index> foldedOrder(const std::vector<std::string_view>& names);

/// @brief An unsorted list of names in insertion order. `indexOf` finds the first entry equal
/// ignoring letter case; adding a name that is already there appends a second entry, which
/// `indexOf` never returns (callers that want unique names test first).
class NameList {
public:
    Index size() const noexcept { return static_cast<Index>(mNames.size()); }
    bool empty() const noexcept { return mNames.empty(); }
    const std::string& name(Index i) const { return mNames.at(static_cast<std::size_t>(i)); }
    const std::string& operator[](Index i) const { return name(i); }
    Index indexOf(std::string_view name) const;
    bool contains(std::string_view name) const { return indexOf(name) != kNone; }
    Index add(std::string name);
    void clear();

    auto begin() const { return mNames.begin(); }
    auto end() const { return mNames.end(); }

protected:
    std::vector<std::string> mNames;
    detail::FoldMap mIndex;
};

/// @brief A `NameList` whose entries carry a record each.
template <class T> class NamedList : public NameList {
public:
    Index add(std::string name, T value) {
        mValues.push_back(std::move(value));
        return NameList::add(std::move(name));
    }
    T& operator[](Index i) { return mValues.at(static_cast<std::size_t>(i)); }
    const T& operator[](Index i) const { return mValues.at(static_cast<std::size_t>(i)); }
    T& value(Index i) { return (*this)[i]; }
    const T& value(Index i) const { return (*this)[i]; }
    void clear() {
        NameList::clear();
        mValues.clear();
    }
    const std::vector<T>& values() const { return mValues; }
    std::vector<T>& values() { return mValues; }

private:
    std::vector<T> mValues;
};

/// @brief The net index: net name to position in the net list, duplicates ignored. Its order is
/// the names sorted ignoring letter case; `sortedNets()` gives that order.
class NetNameIndex {
public:
    /// Adds name -> net unless the name is there already; returns the net the name maps to.
    Index add(std::string_view name, Index net);
    Index find(std::string_view name) const;
    /// As find, with the name's detail::FoldHash worked out beforehand; see FoldMap::prefetch*.
    Index find(std::string_view name, std::size_t hash) const { return mMap.find(name, hash); }
    void prefetchSlot(std::size_t hash) const noexcept { mMap.prefetchSlot(hash); }
    void prefetchEntry(std::size_t hash) const noexcept { mMap.prefetchEntry(hash); }
    /// find() of many names at once; see detail::FoldMap::findBatch.
    template <class NameAt, class Found>
    void findBatch(std::size_t n, NameAt&& nameAt, Found&& found) const {
        mMap.findBatch(n, std::forward<NameAt>(nameAt), std::forward<Found>(found));
    }
    /// Every net added under `name` (ignoring case) in the order added: the one find() gives,
    /// then those whose name was already there.
    std::vector<Index> findAll(std::string_view name) const;
    Index size() const noexcept { return static_cast<Index>(mMap.size()); }
    /// Net positions in the index's sorted order.
    const std::vector<Index>& sortedNets() const;
    void clear();

private:
    detail::FoldMap mMap;
    /// (first net of the name, later net of the same name), in the order added; empty for the
    /// boards the readers build, whose net names are unique.
    std::vector<std::pair<Index, Index>> mLater;
    mutable std::vector<Index> mSorted;
    mutable bool mSortedValid = false;
};

} // namespace parvix
