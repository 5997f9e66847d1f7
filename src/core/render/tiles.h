#pragma once

/// @brief A board window's picture in tiles: the whole zoomed picture is a coordinate space whose
/// pixels exist only where they are needed. A tile is made when it comes into view: the full
/// redraw clipped to it, followed by everything drawn over the picture since (the replay list).
/// What is drawn over the picture goes to the tiles that exist at once and to the list. So every
/// tile holds at every moment the very pixels the one picture would hold there.
///
/// The picture lives in reserved address space of its whole size at device resolution
/// (SurfaceMemory), of which only the tiles made are backed by memory: each tile is drawn by a
/// painter over the whole picture clipped to the tile, which gives the pixels of one painter
/// drawing it all (a painter over an image of the tile alone would round some lines
/// differently). A tile is a page of memory wide, so that giving one back frees its memory.
///
/// Rectangles are in surface pixels (the logical pixels every view rule counts in) unless they
/// say device pixels. Not thread-safe: one thread calls; make() uses helper threads itself.

#include "boardpainter.h"
#include "drawops.h"
#include "surfacememory.h"
#include "viewgeometry.h"

#include "core/model/board.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace parvix {

class CullIndex;

class TiledSurface {
public:
    TiledSurface();
    ~TiledSurface();
    TiledSurface(const TiledSurface&) = delete;
    TiledSurface& operator=(const TiledSurface&) = delete;

    /// Sets the picture's size (surface pixels) and the device pixels per surface pixel (1, 2,
    /// 3, ...): reserves the address space of the whole picture and drops every tile and the
    /// replay list. False when the space cannot be had; the surface is then empty.
    bool resize(QSize size, int ratio = 1);
    QSize size() const noexcept { return mSize; }
    int ratio() const noexcept { return mRatio; }

    /// A new full picture of `board` in the view `pcb` (its Width and Height the surface's size)
    /// with `options`: drops the tiles and the replay list. Does at once what a full redraw does
    /// besides drawing: forgets the found part (options.FoundPart) and, with "Draw Net" held,
    /// runs options.DrawNet once, keeping what it draws for the tiles. The board must stay as it
    /// is until the next redraw (its graphic layers' ticks and colours are taken now). Returns
    /// false when no board is loaded: the picture is blank.
    bool redraw(const Board& board, const TPcb& pcb, DrawOptions options);
    /// Draws over the picture with a board painter of the view `pcb` and `options`: on the tiles
    /// made, at once, and kept for the tiles made later. Returns the surface pixels it can have
    /// touched (empty when nothing). Needs a redraw first; does nothing without one.
    QRect paintOver(const TPcb& pcb, const DrawOptions& options,
                    const std::function<void(BoardPainter&)>& draw);

    /// Makes the tiles meeting `area` that are not made yet (the first `limit` of them, row by
    /// row), on up to `threads` threads (0: one per processor), through `index` when it was
    /// built for the board (else each tile walks the whole board, clipped). Marks every tile
    /// meeting the area as just used. False when the system had no memory for them (nothing then
    /// shows there).
    bool make(QRect area, const CullIndex* index, int threads = 0,
              std::size_t limit = std::numeric_limits<std::size_t>::max());
    /// The bytes the tiles meeting `area` that are not made would take.
    qint64 missingBytes(QRect area) const;
    /// True when every tile meeting `area` is made.
    bool made(QRect area) const;
    /// Gives back the memory of the tiles used longest ago, never one meeting `keep`, until the
    /// tiles hold at most `budget` bytes.
    void trim(QRect keep, qint64 budget);
    /// Gives back every tile's memory (the replay list stays).
    void dropTiles();

    /// The picture at device resolution (device pixel ratio set): its pixels are the picture's
    /// where tiles are made, anything elsewhere. Do not copy it (a copy of the reserved space
    /// would try to be a real image of its whole size).
    const QImage& image() const noexcept { return mImage; }
    /// The whole picture at device resolution, made of tiles (every tile made for it, the tiles
    /// not made before given back afterwards). Null when the surface is empty.
    QImage composed(const CullIndex* index);
    /// The reference picture at one device pixel per surface pixel, drawn whole without tiles:
    /// the full redraw with the held net, then the replay list. Null when empty or when it would
    /// have more than `maxPixels` pixels.
    QImage fullPicture(qint64 maxPixels) const;

    /// A tile's size in surface pixels, and its rectangle.
    QSize tileSize() const noexcept { return mTile; }
    QRect tileRect(int column, int row) const noexcept;
    /// Tiles made, and the bytes they hold (at device resolution).
    std::size_t tileCount() const noexcept { return mTiles.size(); }
    qint64 heldBytes() const noexcept;
    /// What was drawn over the picture since its redraw.
    const DrawOpList& replayList() const noexcept { return mOps; }
    /// True after a redraw of a loaded board (false: blank, or no redraw yet).
    bool drawn() const noexcept { return mBoard != nullptr && !mBlank; }

private:
    struct Tile {
        std::uint64_t LastUse = 0;
    };
    static std::uint64_t keyOf(int column, int row) noexcept {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(column);
    }
    /// The tiles meeting a rectangle: columns and rows, last ones included; empty when none.
    bool tileSpan(QRect area, int& c0, int& r0, int& c1, int& r1) const noexcept;
    /// Draws one tile: the full redraw clipped to it, then its share of the replay list, with
    /// the stamps of the thread drawing it.
    void drawTile(int column, int row, const CullIndex* index, ShapeStamps& stamps);
    /// Replays the operations `ops` (positions in `list`, ascending) that meet `area` on a
    /// painter clipped to it.
    void replay(QPainter& painter, const DrawOpList& list, const std::vector<std::uint32_t>& ops,
                QRect area) const;
    /// Files the list's operations from `first` on under the tiles they touch.
    void fileOps(std::size_t first);
    /// Marks the operations the ones from `first` on paint over entirely as dead, and drops
    /// the dead ones from the list when they are many.
    void forgetOverdrawn(std::size_t first);
    /// The operations from `first` on that meet a tile, in order.
    std::vector<std::uint32_t> opsOfTileFrom(int column, int row, std::uint32_t first) const;
    /// An image over the reserved pixels, for a painter of its own.
    QImage view() const;
    /// The memory a made tile holds, and giving it back.
    qint64 tileBytes(std::uint64_t key) const noexcept;
    void dropTile(std::uint64_t key) noexcept;

    SurfaceMemory mMemory;
    QImage mImage;
    QSize mSize;
    int mRatio = 1;
    QSize mTile; ///< surface pixels

    // The full redraw the tiles are made from.
    const Board* mBoard = nullptr;
    bool mBlank = true;
    TPcb mPcb;
    DrawOptions mOptions;
    DrawOpList mHeld; ///< what the held net's highlight drew
    std::shared_ptr<ComponentTextSizes> mTextSizes;
    DrawOpView mTextSizesView;

    DrawOpList mOps;
    /// The last live operation of each shape of primitive (see forgetOverdrawn), and how many
    /// are dead.
    std::unordered_map<std::string, std::uint32_t> mLastOfShape;
    std::size_t mDeadOps = 0;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> mOpsByTile;
    std::vector<std::uint32_t> mOpsEverywhere; ///< operations touching very many tiles

    std::unordered_map<std::uint64_t, Tile> mTiles;
    std::uint64_t mClock = 0;
    /// The stamps of each thread that makes tiles, kept from one tile and one make to the next.
    std::vector<std::unique_ptr<ShapeStamps>> mStamps;
};

} // namespace parvix
