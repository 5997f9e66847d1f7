#pragma once

/// @brief The hover search: which pin of a view's layer lies nearest a point of the view's
/// surface, by the integer Manhattan distance between the pin's pixel and the point.
///
/// Two implementations give the same answer. The reference walk visits every pin in walk order
/// (nets in NetList order, each net's pins in list order) and keeps a pin only when it is
/// strictly nearer than the best so far, so that on equal distances the pin met first stays.
/// HoverIndex answers the same question from pins sorted by position, built once per load.
///
/// Points and distances are surface pixels of the view (see viewgeometry.h).

#include "core/model/board.h"
#include "core/render/viewgeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parvix {

/// The largest Manhattan distance, in surface pixels, at which the pointer hits a pin while the
/// information panel is attached.
inline constexpr int kPickRadius = 50;

/// The outcome of one search.
struct HoverResult {
    Index Pin = kNone;         ///< nearest pin on the layer (PinStore position), or kNone
    std::int32_t Distance = 0; ///< its Manhattan distance from the point; 0 without a pin
    friend bool operator==(const HoverResult&, const HoverResult&) = default;
};

/// Whether the readout reports the pin found: there is one, and, unless the information panel
/// is detached, it lies at most kPickRadius pixels away.
bool hoverHit(const HoverResult& result, bool detached) noexcept;

/// The reference search: every pin whose FirstLayer <= pcb.Layer <= LastLayer, in walk order,
/// starting from a best distance of 999999999 (a pin at least that far is never found).
HoverResult nearestPinWalk(const Board& board, const TPcb& pcb, int x, int y);

/// @brief The pins of a board sorted for the hover search: per layer span, bands of pins
/// sorted by x, each band sorted by y. Answers exactly as nearestPinWalk for every view.
///
/// Every pixel coordinate of a view rotated by 0, 90, 180 or 270 degrees depends on one board
/// coordinate only, and does so monotonically; so a band's pixel range along one axis bounds
/// the distance of all its pins, and within a band the pins' pixel rows (or columns) come in
/// order. Pixels are computed by the view's own mapping, never approximated. Other rotations,
/// views with non-finite constants, and a board that no longer has the shape the index was built
/// for are answered by the walk.
///
/// Memory: 12 bytes per pin on a layer, plus a few bytes per band; a rank table of 4 bytes per
/// pin only when the nets' lists are not in descending store order (which the board's own
/// builders always give).
class HoverIndex {
public:
    HoverIndex() = default;
    explicit HoverIndex(const Board& board) { build(board); }

    /// Sorts the board's pins; replaces what was built before.
    void build(const Board& board);
    /// Forgets everything; every search then walks.
    void clear();
    /// True when the index was built from a board of this shape (same stores and nets).
    bool builtFor(const Board& board) const noexcept;

    /// The search; the same result as nearestPinWalk(board, pcb, x, y).
    HoverResult nearest(const Board& board, const TPcb& pcb, int x, int y) const;

    /// Bytes the index holds (its arrays' capacities).
    std::size_t memoryBytes() const noexcept;
    /// Pins in the index.
    std::size_t size() const noexcept { return mEntries.size() + mOdd.size(); }

private:
    struct Entry {
        float X;
        float Y;
        Index Pin;
    };
    struct Band {
        float MinX;
        float MaxX;
        std::uint32_t Begin; ///< first entry; the band ends where the next one begins
    };
    /// Pins of one layer span (FirstLayer..LastLayer).
    struct Group {
        std::int32_t FirstLayer;
        std::int32_t LastLayer;
        std::uint32_t BandBegin;
        std::uint32_t BandEnd;
        float MinY;
        float MaxY;
    };
    struct Search;

    /// True when pin a comes before pin b in walk order.
    bool walksBefore(const Board& board, Index a, Index b) const noexcept;

    std::vector<Entry> mEntries; ///< group after group, band after band, each band by Y
    std::vector<Band> mBands;    ///< with one closing band that only marks the end
    std::vector<Group> mGroups;
    /// Pins with a coordinate that is not a finite number, in walk order: checked one by one.
    std::vector<Index> mOdd;
    /// Walk position of every pin, when walk order is not (net, descending store position).
    std::vector<std::uint32_t> mRank;

    const TPinPoint* mStore = nullptr;
    std::size_t mPinCount = 0;
    std::size_t mNetCount = 0;
    bool mBuilt = false;
};

/// Which implementation answers.
enum class HoverSearch { Indexed, Walk };

/// The hover search behind one call: the index (the viewer's) or the reference walk.
HoverResult findHoverPin(const Board& board, const HoverIndex& index, const TPcb& pcb, int x, int y,
                         HoverSearch how = HoverSearch::Indexed);

} // namespace parvix
