/*
 * Keeps a board window's zoomed picture as tiles over one reserved pixel space, each tile backed
 * by memory only while it exists. resize() reserves the space and wraps it in a QImage. redraw()
 * stores the board, view and options that every tile's full redraw is made from. paintOver()
 * records drawing into the replay list, files each operation under the tiles it touches and draws
 * it at once on the tiles already made. make() commits memory for missing tiles and draws them on
 * helper threads through drawTile(), while trim(), dropTile() and dropTiles() give memory back,
 * the least recently used tiles first.
 */
#include "tiles.h"

#include "cullindex.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

namespace parvix {

namespace {

/// Tiles are this many device pixel rows high.
constexpr int kTileRows = 128;
/// An operation touching more tiles than this is replayed on every tile made.
constexpr int kManyTiles = 64;

/// True when two views give every component text the same size: the same mapping of the board
/// to pixels (up to the flip and the surface's height, which move texts but keep their boxes'
/// sizes), the same side and the same texts.
bool sameTextSizes(const DrawOpView& a, const DrawOpView& b) noexcept {
    const TPcb& p = a.Pcb;
    const TPcb& q = b.Pcb;
    // When this is false, redraw() starts a new cache of text sizes, so a field that changes text
    // sizes but is left out here would let stale sizes be reused.
    return a.ValuesTicked == b.ValuesTicked && p.ViewMin == q.ViewMin && p.Rotation == q.Rotation &&
           p.RotationOrigin == q.RotationOrigin && p.Layer == q.Layer &&
           p.LayerCount == q.LayerCount && p.Scale == q.Scale;
}

} // namespace

TiledSurface::TiledSurface() = default;
TiledSurface::~TiledSurface() = default;

bool TiledSurface::resize(QSize size, int ratio) {
    dropTiles();
    // The image points into the reserved pixels, so it goes before the reservation is released.
    mImage = QImage();
    mMemory.release();
    mSize = QSize(std::max(size.width(), 0), std::max(size.height(), 0));
    mRatio = std::max(ratio, 1);
    // A tile is a page of memory wide at device resolution, and a whole number of surface
    // pixels each way.
    const int pageWidth = std::clamp(SurfaceMemory::pageWidth(), 256, 4096);
    // Say the clamped page width is 1024: at ratio 2 a tile is 512 by 64 surface pixels, which is
    // 1024 by 128 device pixels (one page wide); at ratio 3, 1024 % 3 != 0, so a tile is 1024 by
    // 128 surface pixels, which is 3072 device pixels or three pages. Either way a tile's device
    // width is a whole number of clamped page widths.
    const QSize tile(pageWidth % mRatio == 0 ? pageWidth / mRatio : pageWidth,
                     kTileRows % mRatio == 0 ? kTileRows / mRatio : kTileRows);
    if (tile != mTile) {
        // What was drawn over the picture stays; it is filed under the new tiles.
        mTile = tile;
        mOpsByTile.clear();
        mOpsEverywhere.clear();
        // The replay list outlives a resize; its operations are filed again under the new tile
        // grid.
        fileOps(0);
    }
    if (mSize.isEmpty())
        return true;
    const qint64 width = qint64(mSize.width()) * mRatio;
    const qint64 height = qint64(mSize.height()) * mRatio;
    // The width bound keeps a row's bytes, 4 per pixel, within a 32-bit int.
    if (width > std::numeric_limits<std::int32_t>::max() / 4 ||
        height > std::numeric_limits<std::int32_t>::max() ||
        !mMemory.reserve(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height))) {
        // An empty size makes tileSpan() find no tiles, so make(), made() and missingBytes() do
        // nothing on a failed surface.
        mSize = QSize();
        return false;
    }
    // The image wraps the reserved pixels without owning them; the stride is in pixels, so it is
    // multiplied by 4 to give bytes per line.
    mImage = QImage(reinterpret_cast<uchar*>(mMemory.pixels()), mMemory.width(), mMemory.height(),
                    static_cast<qsizetype>(mMemory.stride()) * 4, QImage::Format_RGB32);
    if (mImage.isNull()) {
        mMemory.release();
        mSize = QSize();
        return false;
    }
    // With the ratio set, painters on the image work in surface pixels while writing device
    // pixels.
    mImage.setDevicePixelRatio(mRatio);
    return true;
}

QImage TiledSurface::view() const {
    // A separate QImage over the same buffer, so every painter, including those on helper threads,
    // works on an image object of its own.
    QImage image(const_cast<uchar*>(mImage.constBits()), mImage.width(), mImage.height(),
                 mImage.bytesPerLine(), mImage.format());
    image.setDevicePixelRatio(mImage.devicePixelRatio());
    // Of the same resolution: texts take their sizes from it.
    image.setDotsPerMeterX(mImage.dotsPerMeterX());
    image.setDotsPerMeterY(mImage.dotsPerMeterY());
    return image;
}

QRect TiledSurface::tileRect(int column, int row) const noexcept {
    // The rectangle can run past the surface's right or bottom edge; callers intersect it with the
    // surface where that matters.
    return QRect(column * mTile.width(), row * mTile.height(), mTile.width(), mTile.height());
}

bool TiledSurface::tileSpan(QRect area, int& c0, int& r0, int& c1, int& r1) const noexcept {
    const QRect inside = area & QRect(QPoint(0, 0), mSize);
    if (inside.isEmpty() || mTile.isEmpty())
        return false;
    // QRect's right() and bottom() are inclusive: with tiles 512 wide, an area 1024 wide from x =
    // 0 has right() 1023, so it spans columns 0 and 1.
    c0 = inside.left() / mTile.width();
    r0 = inside.top() / mTile.height();
    c1 = inside.right() / mTile.width();
    r1 = inside.bottom() / mTile.height();
    return true;
}

qint64 TiledSurface::tileBytes(std::uint64_t key) const noexcept {
    // The pages the tile's rows take: the last column of tiles runs to the row's end.
    const qint64 stride = mMemory.stride();
    const qint64 page = SurfaceMemory::pageWidth();
    // A key holds the column in its low 32 bits and the row in its high 32 bits, as keyOf() builds
    // it.
    const QRect r = tileRect(static_cast<int>(key & 0xFFFFFFFFu), static_cast<int>(key >> 32)) &
                    QRect(QPoint(0, 0), mSize);
    if (r.isEmpty())
        return 0;
    const qint64 left = qint64(r.left()) * mRatio;
    const qint64 right =
        std::min((qint64(r.right() + 1) * mRatio + page - 1) / page * page, stride);
    return (right - left) * qint64(r.height()) * mRatio * 4;
}

qint64 TiledSurface::heldBytes() const noexcept {
    qint64 bytes = 0;
    for (const auto& [key, tile] : mTiles)
        bytes += tileBytes(key);
    return bytes;
}

void TiledSurface::dropTile(std::uint64_t key) noexcept {
    const QRect r = tileRect(static_cast<int>(key & 0xFFFFFFFFu), static_cast<int>(key >> 32));
    // The left edge falls on a page boundary because each tile's device width is a whole number of
    // clamped page widths.
    mMemory.decommit(r.left() * mRatio, r.top() * mRatio, (r.right() + 1) * mRatio,
                     (r.bottom() + 1) * mRatio);
    mTiles.erase(key);
}

bool TiledSurface::redraw(const Board& board, const TPcb& pcb, DrawOptions options) {
    dropTiles();
    mOps.clear();
    mOpsByTile.clear();
    mOpsEverywhere.clear();
    mLastOfShape.clear();
    mDeadOps = 0;
    mHeld.clear();
    mBoard = &board;
    mPcb = pcb;
    // What the full redraw does besides drawing, done once here: the tiles must not.
    if (options.FoundPart)
        *options.FoundPart = -1;
    options.FoundPart = nullptr;
    // mBoard stays set even for a blank board, so tiles are still drawn from it; drawn() tells the
    // two cases apart through mBlank.
    mBlank = board.BoardOutline.empty();
    if (mBlank) {
        options.DrawNet = nullptr;
        mOptions = options;
        return false;
    }
    // One copy of the layer list, shared by every tile's painter, so later changes to the board's
    // layers do not reach the tiles.
    options.Layers = std::make_shared<const std::vector<TLayerInfo>>(board.LayerList.values());
    const DrawOpView textView{pcb, false, options.ValuesTicked};
    // The cache is reused only when the component count and the view that sets text sizes are
    // unchanged; otherwise a new, empty one replaces it.
    if (!mTextSizes || mTextSizes->size() != static_cast<std::size_t>(board.CompList.size()) ||
        !sameTextSizes(mTextSizesView, textView)) {
        mTextSizes =
            std::make_shared<ComponentTextSizes>(static_cast<std::size_t>(board.CompList.size()));
        mTextSizesView = textView;
    }
    options.TextSizes = mTextSizes;
    if (options.DrawNetDown && options.DrawNet) {
        // Drawn once, on nothing, to learn what it draws (and whatever else it does).
        QImage nothing(1, 1, QImage::Format_RGB32);
        // The resolution is copied because texts take their sizes from it; the empty clip keeps
        // anything from being painted.
        nothing.setDotsPerMeterX(mImage.isNull() ? nothing.dotsPerMeterX()
                                                 : mImage.dotsPerMeterX());
        nothing.setDotsPerMeterY(mImage.isNull() ? nothing.dotsPerMeterY()
                                                 : mImage.dotsPerMeterY());
        QPainter painter(&nothing);
        painter.setClipRect(QRect(0, 0, 0, 0));
        BoardPainter held(painter, board, pcb, options);
        held.record(&mHeld);
        options.DrawNet(held);
        held.record(nullptr);
    }
    // DrawNet is cleared so the stored options never run it again; drawTile() and fullPicture()
    // replay mHeld in its place.
    options.DrawNet = nullptr;
    mOptions = options;
    return true;
}

QRect TiledSurface::paintOver(const TPcb& pcb, const DrawOptions& options,
                              const std::function<void(BoardPainter&)>& draw) {
    if (!mBoard)
        return QRect();
    // Operations from this index on are the ones this call records.
    const std::size_t first = mOps.Ops.size();
    {
        // Recorded on nothing, then drawn on each tile it touches as a tile made later will
        // draw it: the same calls with the same clipping.
        QImage nothing(1, 1, QImage::Format_RGB32);
        if (!mImage.isNull()) {
            nothing.setDotsPerMeterX(mImage.dotsPerMeterX());
            nothing.setDotsPerMeterY(mImage.dotsPerMeterY());
        }
        QPainter painter(&nothing);
        painter.setClipRect(QRect(0, 0, 0, 0));
        DrawOptions own = options;
        // Only redraw() reports the found part; recording here must not change it.
        own.FoundPart = nullptr;
        BoardPainter recorder(painter, *mBoard, pcb, own);
        recorder.record(&mOps);
        draw(recorder);
        recorder.record(nullptr);
    }
    if (mOps.Ops.size() == first)
        return QRect();
    // Filing comes before the replay so that opsOfTileFrom() finds the new operations.
    fileOps(first);
    const QRect surface(QPoint(0, 0), mSize);
    const auto firstNew = static_cast<std::uint32_t>(first);
    QRect touched;
    for (std::size_t i = first; i < mOps.Ops.size(); ++i) {
        const QRect& b = mOps.Ops[i].Bounds;
        // An operation without valid bounds may touch anything, so it counts as the whole surface.
        touched |= b.isValid() ? (b & surface) : surface;
    }
    if (mImage.isNull() || mTiles.empty())
        return touched;
    QImage image = view();
    QPainter painter(&image);
    for (const auto& [key, tile] : mTiles) {
        const int column = static_cast<int>(key & 0xFFFFFFFFu);
        const int row = static_cast<int>(key >> 32);
        const QRect area = tileRect(column, row) & surface;
        if (!area.intersects(touched))
            continue;
        painter.setClipRect(area);
        // Only the new operations are drawn, with the tile's clip, as drawTile() would draw them;
        // older ones are already on the tile.
        replay(painter, mOps, opsOfTileFrom(column, row, firstNew), area);
    }
    painter.end();
    // Marking overdrawn operations comes after the replay; it only affects tiles made later.
    forgetOverdrawn(first);
    return touched;
}

namespace {

/// What decides the pixels a primitive paints: its kind, its record, the view it was drawn in,
/// and the pen and brush shape (not the colours). Empty for a primitive that does not paint its
/// pixels over whatever lies there: not-XOR pens, and texts, whose smoothed edges blend.
std::string shapeOf(const DrawOp& op, const DrawOpList& list) {
    // These kinds give an empty key and are never marked dead.
    if (op.What == DrawOp::Kind::Component || op.What == DrawOp::Kind::Frame ||
        op.What == DrawOp::Kind::Clear || op.What == DrawOp::Kind::Rectangle)
        return std::string();
    const DrawOpView& v = list.Views[op.View];
    const PenBrush pen =
        resolveDrawStyle(op.Style, op.OverrideColor, v.Pcb.BlackWhite == 1, v.Lowlight, op.Before);
    if (pen.NotXor)
        return std::string();
    // Colour is left out, so the same primitive drawn again in another colour gives the same key
    // and replaces the earlier one.
    const std::int32_t fields[7] = {static_cast<std::int32_t>(op.What),
                                    op.Record,
                                    static_cast<std::int32_t>(op.View),
                                    op.Layer,
                                    pen.Width,
                                    pen.Dotted ? 1 : 0,
                                    static_cast<std::int32_t>(pen.Brush)};
    // The key is the raw bytes of the seven fields, 28 bytes.
    std::string key(sizeof fields, '\0');
    std::memcpy(key.data(), fields, sizeof fields);
    return key;
}

} // namespace

void TiledSurface::forgetOverdrawn(std::size_t first) {
    // A mark drawn again on the same pin in another colour (the pointer's marker and the mark
    // put back) paints the very pixels the earlier one painted: the earlier one no longer shows
    // anywhere, and hovering for hours must not grow the list.
    for (std::size_t i = first; i < mOps.Ops.size(); ++i) {
        const std::string shape = shapeOf(mOps.Ops[i], mOps);
        if (shape.empty())
            continue;
        // The first operation of a shape is recorded; a repeat marks the recorded one dead and
        // takes its place.
        const auto [at, added] = mLastOfShape.try_emplace(shape, static_cast<std::uint32_t>(i));
        if (!added) {
            DrawOp& earlier = mOps.Ops[at->second];
            if (!earlier.Dead) {
                earlier.Dead = true;
                ++mDeadOps;
            }
            at->second = static_cast<std::uint32_t>(i);
        }
    }
    // Compaction needs at least 4096 dead operations that are also at least half the list: 5000
    // dead of 10000 compacts, 4000 dead never does.
    if (mDeadOps < 4096 || mDeadOps * 2 < mOps.Ops.size())
        return;
    // Most are dead: the live ones on their own, filed again.
    std::vector<DrawOp> live;
    live.reserve(mOps.Ops.size() - mDeadOps);
    for (const DrawOp& op : mOps.Ops)
        if (!op.Dead)
            live.push_back(op);
    // Compaction changes the positions, so the tile filing and the map of last shapes are rebuilt
    // from the new list.
    mOps.Ops = std::move(live);
    mDeadOps = 0;
    mOpsByTile.clear();
    mOpsEverywhere.clear();
    mLastOfShape.clear();
    fileOps(0);
    for (std::size_t i = 0; i < mOps.Ops.size(); ++i)
        if (const std::string shape = shapeOf(mOps.Ops[i], mOps); !shape.empty())
            mLastOfShape[shape] = static_cast<std::uint32_t>(i);
}

std::vector<std::uint32_t> TiledSurface::opsOfTileFrom(int column, int row,
                                                       std::uint32_t first) const {
    std::vector<std::uint32_t> ops;
    const auto tail = [first](const std::vector<std::uint32_t>& v) {
        // Both lists are ascending because fileOps() appends positions in increasing order, so
        // lower_bound finds the first position at or after `first`.
        return std::lower_bound(v.begin(), v.end(), first);
    };
    const auto found = mOpsByTile.find(keyOf(column, row));
    if (found == mOpsByTile.end()) {
        ops.assign(tail(mOpsEverywhere), mOpsEverywhere.end());
        return ops;
    }
    // Merging keeps ascending order, so operations replay in the order they were drawn. fileOps()
    // puts a position in only one of the two lists, so none repeats.
    std::merge(tail(found->second), found->second.end(), tail(mOpsEverywhere), mOpsEverywhere.end(),
               std::back_inserter(ops));
    return ops;
}

void TiledSurface::fileOps(std::size_t first) {
    for (std::size_t i = first; i < mOps.Ops.size(); ++i) {
        const auto position = static_cast<std::uint32_t>(i);
        const QRect& b = mOps.Ops[i].Bounds;
        int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
        if (!b.isValid()) {
            mOpsEverywhere.push_back(position);
            continue;
        }
        if (!tileSpan(b, c0, r0, c1, r1))
            continue; // off the picture
        // Above 64 tiles, say a 10 by 10 span, the operation goes to mOpsEverywhere and is not
        // filed tile by tile; replay() still skips it on tiles its bounds miss. The product is
        // taken in 64 bits.
        if (qint64(c1 - c0 + 1) * (r1 - r0 + 1) > kManyTiles) {
            mOpsEverywhere.push_back(position);
            continue;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                mOpsByTile[keyOf(c, r)].push_back(position);
    }
}

void TiledSurface::replay(QPainter& painter, const DrawOpList& list,
                          const std::vector<std::uint32_t>& ops, QRect area) const {
    std::unique_ptr<BoardPainter> board;
    std::uint32_t view = 0;
    for (const std::uint32_t i : ops) {
        const DrawOp& op = list.Ops[i];
        // Operations without valid bounds are always replayed.
        if (op.Dead || (op.Bounds.isValid() && !op.Bounds.intersects(area)))
            continue;
        // A board painter is made only when the view changes, so a run of operations from one view
        // shares a painter.
        if (!board || view != op.View) {
            board.reset();
            view = op.View;
            const DrawOpView& v = list.Views[view];
            DrawOptions options;
            options.Lowlight = v.Lowlight;
            options.ValuesTicked = v.ValuesTicked;
            board = std::make_unique<BoardPainter>(painter, *mBoard, v.Pcb, options);
        }
        board->replay(op, list);
    }
}

void TiledSurface::drawTile(int column, int row, const CullIndex* index, ShapeStamps& stamps) {
    QImage image = view();
    QPainter painter(&image);
    const QRect area = tileRect(column, row) & QRect(QPoint(0, 0), mSize);
    if (!mBoard) {
        // Not drawn yet: the window colour.
        painter.fillRect(area, Qt::white);
        return;
    }
    DrawOptions options = mOptions;
    // Each thread's stamps belong to it alone, so threads drawing tiles do not share them.
    options.Stamps = &stamps;
    std::vector<std::uint32_t> held;
    if (options.DrawNetDown && !mHeld.empty()) {
        held.resize(mHeld.Ops.size());
        for (std::size_t i = 0; i < held.size(); ++i)
            held[i] = static_cast<std::uint32_t>(i);
        // The lambda holds `held` and `area` by reference; both outlive the board painter below
        // that may call it.
        options.DrawNet = [&](BoardPainter& p) { replay(p.painter(), mHeld, held, area); };
    }
    {
        BoardPainter board(painter, *mBoard, mPcb, options);
        board.redrawArea(area, index);
    }
    // From position 0: every operation filed for this tile, plus those filed everywhere.
    const std::vector<std::uint32_t> ops = opsOfTileFrom(column, row, 0);
    if (!ops.empty()) {
        painter.setClipRect(area);
        replay(painter, mOps, ops, area);
    }
}

bool TiledSurface::made(QRect area) const {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!tileSpan(area, c0, r0, c1, r1))
        return true;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (!mTiles.contains(keyOf(c, r)))
                return false;
    return true;
}

qint64 TiledSurface::missingBytes(QRect area) const {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (mImage.isNull() || !tileSpan(area, c0, r0, c1, r1))
        return 0;
    qint64 bytes = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (!mTiles.contains(keyOf(c, r)))
                bytes += tileBytes(keyOf(c, r));
    return bytes;
}

bool TiledSurface::make(QRect area, const CullIndex* index, int threads, std::size_t limit) {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (mImage.isNull() || !tileSpan(area, c0, r0, c1, r1))
        return true;
    // The clock advances once per call, so every tile used in one make() gets the same LastUse,
    // and trim() drops lower values first.
    ++mClock;
    std::vector<std::pair<int, int>> missing;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const auto found = mTiles.find(keyOf(c, r));
            if (found != mTiles.end())
                found->second.LastUse = mClock;
            else if (missing.size() < limit)
                missing.emplace_back(c, r);
        }
    if (missing.empty())
        return true;
    bool backed = true;
    std::vector<std::pair<int, int>> todo;
    for (const auto& [c, r] : missing) {
        const QRect d(tileRect(c, r).topLeft() * mRatio, tileRect(c, r).size() * mRatio);
        if (mMemory.commit(d.left(), d.top(), d.right() + 1, d.bottom() + 1))
            todo.emplace_back(c, r);
        else
            backed = false;
    }
    if (mBoard)
        mBoard->netLineIndex(); // built once, before the threads read it

    // Between 1 and 8 workers, the calling thread included: threads = 0 on a 16-processor machine
    // gives 8, so 7 helpers.
    const int helpers =
        std::clamp(threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency()), 1,
                   8) -
        1;
    // Each worker takes the next undrawn tile from this shared counter until none is left.
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(helpers) + 1);
    // mStamps only grows, one per worker, and is kept between calls.
    while (mStamps.size() < errors.size())
        mStamps.push_back(std::make_unique<ShapeStamps>());
    const auto work = [&](std::size_t worker) {
        try {
            for (std::size_t k = next.fetch_add(1); k < todo.size(); k = next.fetch_add(1))
                drawTile(todo[k].first, todo[k].second, index, *mStamps[worker]);
        } catch (...) {
            errors[worker] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    // A helper is started only while there are more tiles than workers so far: 3 tiles start at
    // most 2 helpers.
    for (int h = 0; h < helpers && static_cast<std::size_t>(h + 1) < todo.size(); ++h) {
        try {
            pool.emplace_back(work, static_cast<std::size_t>(h) + 1);
        } catch (const std::system_error&) {
            break; // no more threads to be had: this one draws the rest
        }
    }
    // The calling thread is worker 0.
    work(0);
    for (std::thread& t : pool)
        t.join();
    // Tiles are filed only after every worker has joined, so no thread writes mTiles while workers
    // run.
    for (const auto& [c, r] : todo)
        mTiles[keyOf(c, r)].LastUse = mClock;
    for (const std::exception_ptr& e : errors)
        if (e) {
            // After a failure every tile is dropped, then the first error in worker order is
            // thrown again.
            dropTiles();
            std::rethrow_exception(e);
        }
    return backed;
}

void TiledSurface::trim(QRect keep, qint64 budget) {
    qint64 held = heldBytes();
    if (held <= budget)
        return;
    // Only tiles whose unclipped rectangle misses `keep` are candidates; if the kept tiles alone
    // exceed the budget, the surface stays above it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse; // (last use, key)
    for (const auto& [key, tile] : mTiles) {
        const int column = static_cast<int>(key & 0xFFFFFFFFu);
        const int row = static_cast<int>(key >> 32);
        if (!tileRect(column, row).intersects(keep))
            byUse.emplace_back(tile.LastUse, key);
    }
    // Pairs sort by LastUse first, so the tiles used longest ago are dropped first.
    std::sort(byUse.begin(), byUse.end());
    for (const auto& [use, key] : byUse) {
        if (held <= budget)
            break;
        held -= tileBytes(key);
        dropTile(key);
    }
}

void TiledSurface::dropTiles() {
    if (mMemory.reserved() && !mTiles.empty())
        mMemory.decommit(0, 0, mMemory.width(), mMemory.height());
    mTiles.clear();
}

QImage TiledSurface::composed(const CullIndex* index) {
    if (mImage.isNull())
        return QImage();
    std::vector<std::uint64_t> before;
    before.reserve(mTiles.size());
    for (const auto& [key, tile] : mTiles)
        before.push_back(key);
    make(QRect(QPoint(0, 0), mSize), index);
    // A real copy of the whole picture is wanted here, unlike image(), which must not be copied.
    QImage whole = mImage.copy();
    whole.setDevicePixelRatio(mRatio);
    // Give back what was made only for this.
    std::sort(before.begin(), before.end());
    std::vector<std::uint64_t> added;
    for (const auto& [key, tile] : mTiles)
        if (!std::binary_search(before.begin(), before.end(), key))
            added.push_back(key);
    for (const std::uint64_t key : added)
        dropTile(key);
    return whole;
}

QImage TiledSurface::fullPicture(qint64 maxPixels) const {
    // Width times height is taken in 64 bits before it is compared with the limit.
    if (mSize.isEmpty() || qint64(mSize.width()) * mSize.height() > maxPixels)
        return QImage();
    QImage picture(mSize, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    if (!mImage.isNull()) {
        picture.setDotsPerMeterX(mImage.dotsPerMeterX());
        picture.setDotsPerMeterY(mImage.dotsPerMeterY());
    }
    QPainter painter(&picture);
    if (!mBoard) {
        picture.fill(Qt::white);
        return picture;
    }
    const QRect whole(QPoint(0, 0), mSize);
    DrawOptions options = mOptions;
    std::vector<std::uint32_t> held(mHeld.Ops.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        held[i] = static_cast<std::uint32_t>(i);
    // As in drawTile(), the held net's recorded operations stand in for DrawNet.
    if (options.DrawNetDown && !held.empty())
        options.DrawNet = [&](BoardPainter& p) { replay(p.painter(), mHeld, held, whole); };
    {
        BoardPainter board(painter, *mBoard, mPcb, options);
        board.redraw();
    }
    std::vector<std::uint32_t> ops(mOps.Ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        ops[i] = static_cast<std::uint32_t>(i);
    // The whole surface is the clip, so every live operation meeting the picture is replayed in
    // its recorded order.
    painter.setClipRect(whole);
    replay(painter, mOps, ops, whole);
    return picture;
}

} // namespace parvix
