#pragma once

/// @brief Which board elements can touch a rectangle of the board: the index a tile of a board
/// window draws from, so that it visits only the elements near it, in the full picture's order.
///
/// Ranks. The full picture (BoardPainter::drawPicture) draws the free lines, the nets' lines,
/// per net its pins and vias, and the components. Each kind counts its elements from 0 in that
/// order, its *ranks*: free lines in the walk of FreeLines; net lines, pins and vias over the nets
/// in NetList order, each net's list in list order; components in CompList.order(). A query
/// returns ranks, which the caller sorts to draw in the full picture's order. A malformed list
/// is cut where the next index is out of its store, and after as many records as the store holds
/// (a cycle then repeats records, as a plain walk would, each repetition a rank of its own).
///
/// Boxes, in board units, inclusive, computed in float from the records' fields:
///   line (any Kind but 1): the box of its two ends widened by |Width| / 2 on every side;
///   arc (Kind 1):          (CenterX, CenterY) +- (|Radius| + |Width| / 2);
///   pin:                   (X, Y) +- (hypot(PadOffsetX, PadOffsetY) + hypot(PadWidth / 2,
///                          PadHeight / 2)), any pad rotation and either offset direction;
///   via:                   (X, Y) +- the largest |Diameters| entry of its pad stack / 2 (0 for
///                          a stack out of range or without diameters);
///   component:             the union of its outline elements' boxes.
/// An element is *unbounded* when a number its box is made from, or the box itself, is not
/// finite (NaN, infinity, or an overflow): every query on its grid returns it.
///
/// Not indexed (never returned, though counted in the ranks, as the picture never draws them):
/// lines whose LayerIndex is outside LayerList, components with an empty outline list.
///
/// Exact: a query returns a rank if and only if the element is unbounded or its box meets the
/// query rectangle (boxes touching at an edge or corner meet). A rectangle with MinX > MaxX or
/// MinY > MaxY (or a NaN) is empty and meets no box.
///
/// Memory: per element 4 bytes (its store position) and 16 (its box), plus about 4 bytes per
/// grid cell and per cell an element's box reaches. Ranks are 32-bit.
///
/// Threads: build reads the board only (const members), so it may run on another thread while
/// nothing changes the board; queries are const and may run on any number of threads at once.

#include "core/model/board.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parvix {

/// A rectangle in board units, inclusive.
struct BoardRect {
    float MinX = 0;
    float MinY = 0;
    float MaxX = 0;
    float MaxY = 0;
};

class CullIndex {
public:
    CullIndex() = default;
    explicit CullIndex(const Board& board) { build(board); }

    /// Indexes the board; replaces what was built before.
    void build(const Board& board);
    void clear();
    /// True when built from a board of this shape (same store sizes, net count, LayerList size,
    /// CompList size).
    bool builtFor(const Board& board) const noexcept;

    // rank -> store position: LineStore, PinStore or ViaStore position, CompList position for a
    // component; kNone for a rank out of range.
    std::size_t freeLineCount() const noexcept { return mFreeLines.At.size(); }
    Index freeLineAt(std::uint32_t rank) const noexcept { return mFreeLines.at(rank); }
    std::size_t netLineCount() const noexcept { return mNetLines.At.size(); }
    Index netLineAt(std::uint32_t rank) const noexcept { return mNetLines.at(rank); }
    std::size_t pinCount() const noexcept { return mPins.At.size(); }
    Index pinAt(std::uint32_t rank) const noexcept { return mPins.at(rank); }
    std::size_t viaCount() const noexcept { return mVias.At.size(); }
    Index viaAt(std::uint32_t rank) const noexcept { return mVias.at(rank); }
    std::size_t componentCount() const noexcept { return mComponents.At.size(); }
    Index componentAt(std::uint32_t rank) const noexcept { return mComponents.at(rank); }

    // rank -> its net (NetList position) for the kinds walked net by net; kNone out of range.
    Index netOfLine(std::uint32_t rank) const noexcept { return mNetLines.netOf(rank); }
    Index netOfPin(std::uint32_t rank) const noexcept { return mPins.netOf(rank); }
    Index netOfVia(std::uint32_t rank) const noexcept { return mVias.netOf(rank); }
    /// The nets of ranks given in ascending order, in one pass (each as netOf... gives it).
    void netsOfLines(const std::vector<std::uint32_t>& ranks, std::vector<Index>& nets) const {
        mNetLines.netsOf(ranks, nets);
    }
    void netsOfPins(const std::vector<std::uint32_t>& ranks, std::vector<Index>& nets) const {
        mPins.netsOf(ranks, nets);
    }
    void netsOfVias(const std::vector<std::uint32_t>& ranks, std::vector<Index>& nets) const {
        mVias.netsOf(ranks, nets);
    }

    /// Append to `out` the ranks whose box meets `area` (each once per call, in no particular
    /// order). The line queries take a LayerList position; another layer has no lines.
    void freeLines(Index layer, const BoardRect& area, std::vector<std::uint32_t>& out) const;
    void netLines(Index layer, const BoardRect& area, std::vector<std::uint32_t>& out) const;
    void pins(const BoardRect& area, std::vector<std::uint32_t>& out) const;
    void vias(const BoardRect& area, std::vector<std::uint32_t>& out) const;
    /// The same for the pins a view of copper layer `layer` draws (a pin whose FirstLayer is
    /// the layer, or whose span FirstLayer..LastLayer holds it), and the vias whose pad stack's
    /// span holds it; a few others may come too (pins and vias of rare spans are kept together).
    void pinsOnLayer(const BoardRect& area, std::int32_t layer,
                     std::vector<std::uint32_t>& out) const;
    void viasOnLayer(const BoardRect& area, std::int32_t layer,
                     std::vector<std::uint32_t>& out) const;
    void components(const BoardRect& area, std::vector<std::uint32_t>& out) const;

    /// Bytes the index holds (its arrays' capacities).
    std::size_t memoryBytes() const noexcept;

private:
    /// @brief A uniform grid over the boxes of some ranks of one kind, cells in rows of y.
    ///
    /// Each cell lists (ascending) the ranks whose box reaches it; a box reaching more than a few
    /// cells is kept in a list of large ones instead, tested one by one. The grid spans the boxes
    /// but for about their outermost thousandth, so that a stray element far away does not squeeze
    /// the rest into one cell: cell positions are clamped, so the border cells take what lies
    /// beyond.
    class Grid {
    public:
        /// Indexes `count` ranks (boxes by rank in `boxes`).
        void build(const BoardRect* boxes, const std::uint32_t* ranks, std::size_t count);
        void query(const BoardRect* boxes, const BoardRect& area,
                   std::vector<std::uint32_t>& out) const;
        std::size_t memoryBytes() const noexcept;

    private:
        /// Column and row of a coordinate: monotonic, clamped to the grid, so a box and a
        /// rectangle that meet have a cell in common.
        std::uint32_t column(float x) const noexcept;
        std::uint32_t row(float y) const noexcept;
        /// Sets the number of columns and rows over the span from (mLowX, mLowY) wide by high;
        /// returns the number of cells.
        std::size_t shape(std::uint64_t columns, std::uint64_t rows, double wide, double high);

        double mLowX = 0;
        double mLowY = 0;
        double mScaleX = 0; ///< columns per board unit
        double mScaleY = 0;
        std::uint32_t mColumns = 0;
        std::uint32_t mRows = 0;
        std::vector<std::uint32_t> mStarts;    ///< cell c's ranks are mRanks[mStarts[c] .. c+1]
        std::vector<std::uint32_t> mRanks;     ///< cell after cell
        std::vector<std::uint32_t> mLarge;     ///< boxes over many cells
        std::vector<std::uint32_t> mUnbounded; ///< returned by every query
    };

    /// One element kind: what each rank is and its box.
    struct Kind {
        std::vector<Index> At;        ///< store position by rank
        std::vector<BoardRect> Boxes; ///< by rank; all NaN when unbounded
        /// Net n's ranks are NetStarts[n] .. NetStarts[n + 1]; empty unless walked by net.
        std::vector<std::uint32_t> NetStarts;

        Index at(std::uint32_t rank) const noexcept { return rank < At.size() ? At[rank] : kNone; }
        Index netOf(std::uint32_t rank) const noexcept;
        void netsOf(const std::vector<std::uint32_t>& ranks, std::vector<Index>& nets) const;
        std::size_t memoryBytes() const noexcept;
    };

    /// Lines of one kind, one grid per graphic layer that has any.
    struct LayeredGrids {
        std::vector<std::uint32_t> GridOf; ///< by LayerList position: into Grids, or kNoGrid
        std::vector<Grid> Grids;
    };
    static constexpr std::uint32_t kNoGrid = ~std::uint32_t{0};

    void buildLines(const Board& board, Kind& kind, LayeredGrids& grids);
    void queryLines(const Kind& kind, const LayeredGrids& grids, Index layer, const BoardRect& area,
                    std::vector<std::uint32_t>& out) const;

    Kind mFreeLines;
    Kind mNetLines;
    Kind mPins;
    Kind mVias;
    Kind mComponents;
    LayeredGrids mFreeLineGrids;
    LayeredGrids mNetLineGrids;
    /// Pins or vias in grids by their copper layer span: a view of one layer takes only the
    /// grids whose span it meets. Spans beyond the first few share the last grid, taken always.
    struct SpanGrids {
        struct Span {
            std::int32_t First = 0;
            std::int32_t Last = 0;
            bool Mixed = false; ///< the grid of every rarer span
        };
        std::vector<Span> Spans;
        std::vector<Grid> Grids;
        /// Groups ranks 0 .. n - 1 of `kind` by the span spanOf(rank) gives.
        template <class SpanOf> void build(const Kind& kind, SpanOf spanOf);
        void query(const Kind& kind, const BoardRect& area,
                   bool (*shown)(const Span&, std::int32_t), std::int32_t layer,
                   std::vector<std::uint32_t>& out) const;
        std::size_t memoryBytes() const noexcept;
    };
    SpanGrids mPinGrids;
    SpanGrids mViaGrids;
    Grid mComponentGrid;

    // The shape of the board built from.
    bool mBuilt = false;
    std::size_t mLineStoreSize = 0;
    std::size_t mPinStoreSize = 0;
    std::size_t mViaStoreSize = 0;
    std::size_t mNetCount = 0;
    Index mLayerCount = 0;
    Index mComponentListSize = 0;
};

} // namespace parvix
