#include "boardpainter.h"

#include "arcsweep.h"
#include "cullindex.h"
#include "valuetext.h"

#include "core/model/rounding.h"
#include "core/model/text.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <future>
#include <limits>
#include <numbers>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace parvix {

namespace {

/// The box of an ellipse or arc between two pixel corners, as the painter wants it: the figure
/// covers the columns and rows from the smaller corner up to, not including, the larger one.
/// Empty when the corners share a column or a row.
std::optional<QRectF> figureBox(QPoint a, QPoint b) {
    const std::int64_t l = std::min(a.x(), b.x());
    const std::int64_t r = std::max(a.x(), b.x());
    const std::int64_t t = std::min(a.y(), b.y());
    const std::int64_t btm = std::max(a.y(), b.y());
    if (r - l < 1 || btm - t < 1)
        return std::nullopt;
    return QRectF(l, t, static_cast<double>(r) - l - 1, static_cast<double>(btm) - t - 1);
}

/// The arc from the ray through `from` counter-clockwise to the ray through `to` on the ellipse
/// of `box`.
void addArc(QPainterPath& path, const QRectF& box, QPoint from, QPoint to) {
    const double start = rayAngle(box, from);
    const double sweep = arcSweep(box, from, to);
    // Paths are sampled at pixel centres; shifted by half a pixel the arc covers the same
    // pixels as the ellipse of the same box.
    const QRectF onCentres = box.translated(0.5, 0.5);
    path.arcMoveTo(onCentres, start);
    path.arcTo(onCentres, start, sweep);
}

/// The pen of a style: one-pixel lines leave out their end pixel (flat ends); wide ones end
/// round.
QPen penOf(const QColor& color, int width, bool dotted) {
    return QPen(color, width, dotted ? Qt::DotLine : Qt::SolidLine,
                width > 1 ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
}

/// True for a figure a stamp can keep: small, and near enough that its offsets stay in range.
bool stampable(const QRectF& box, QPoint from, QPoint to) {
    constexpr double kSide = 1 << 16;
    constexpr int kFar = 1 << 29;
    const auto near = [](QPoint p) {
        return p.x() > -kFar && p.x() < kFar && p.y() > -kFar && p.y() < kFar;
    };
    return box.width() < kSide && box.height() < kSide && std::abs(box.x()) < kFar &&
           std::abs(box.y()) < kFar && near(from) && near(to);
}

/// The span b - a of two pixel positions, held in the 32-bit range.
int spanOf(int a, int b) noexcept {
    return static_cast<int>(
        std::min<std::int64_t>(std::int64_t{b} - a, std::numeric_limits<std::int32_t>::max()));
}

void widen(QPoint& lo, QPoint& hi, QPoint p) {
    lo.setX(std::min(lo.x(), p.x()));
    lo.setY(std::min(lo.y(), p.y()));
    hi.setX(std::max(hi.x(), p.x()));
    hi.setY(std::max(hi.y(), p.y()));
}

// The kinds of figure kept as stamps.
constexpr std::uint8_t kStampArc = 1;
constexpr std::uint8_t kStampEllipse = 2;
constexpr std::uint8_t kStampFilledEllipse = 3;

/// The image pixel of a 0x00BBGGRR colour.
QRgb pixelOf(TColor c) noexcept {
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

} // namespace

template <class Record>
void BoardPainter::ListWalk::walk(const std::vector<Record>& store, const TNetPoint* nets,
                                  std::size_t count, Index TNetPoint::*head) {
    // One record after the other would wait for each load before the next can start; with every
    // list of the block advanced one step per round, the loads of different lists overlap.
    Starts.assign(count + 1, 0);
    Cursors.resize(count);
    Active.clear();
    Visits.clear();
    for (std::size_t k = 0; k < count; ++k) {
        Cursors[k] = nets[k].*head;
        if (Cursors[k] != kNone)
            Active.push_back(static_cast<std::uint32_t>(k));
    }
    while (!Active.empty()) {
        std::size_t kept = 0;
        for (std::size_t a = 0; a < Active.size(); ++a) {
            const std::uint32_t k = Active[a];
            const Index i = Cursors[k];
            const Record& record = store[static_cast<std::size_t>(i)];
            for (std::size_t at = 64; at < sizeof(Record); at += 64)
                detail::prefetchMemory(reinterpret_cast<const char*>(&record) + at);
            Visits.emplace_back(k, i);
            ++Starts[k + 1];
            Cursors[k] = record.Next;
            if (record.Next != kNone)
                Active[kept++] = k;
        }
        Active.resize(kept);
    }
    for (std::size_t k = 0; k < count; ++k)
        Starts[k + 1] += Starts[k];
    Items.resize(Visits.size());
    Slots.assign(Starts.begin(), Starts.end() - 1);
    for (const auto& [k, i] : Visits)
        Items[Slots[k]++] = i;
}

QFont componentFont(int size, int dpi) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Sizes are points on the target, as the text has always been sized; held as pixels so the
    // same size measures the same on every kind of target.
    font.setPixelSize(std::max(1, roundHalfEven(static_cast<double>(size) * dpi / 72.0)));
    return font;
}

ComponentTextSizes::ComponentTextSizes(std::size_t count)
    : mSizes(std::make_unique<std::atomic<std::int8_t>[]>(count)), mCount(count) {
    for (std::size_t i = 0; i < count; ++i)
        mSizes[i].store(static_cast<std::int8_t>(kUnknown), std::memory_order_relaxed);
}

int ComponentTextSizes::get(Index index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= mCount)
        return kUnknown;
    return mSizes[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void ComponentTextSizes::set(Index index, int size) noexcept {
    if (index >= 0 && static_cast<std::size_t>(index) < mCount)
        mSizes[static_cast<std::size_t>(index)].store(static_cast<std::int8_t>(size),
                                                      std::memory_order_relaxed);
}

class BoardPainter::OpScope {
public:
    OpScope(BoardPainter& p, DrawOp::Kind kind, int style, TColor overrideColor = 0)
        : mP(p), mRecording(p.mRecorder && p.mDepth == 0) {
        ++p.mDepth;
        if (!mRecording)
            return;
        mOp.What = kind;
        mOp.Style = static_cast<std::int8_t>(style);
        mOp.OverrideColor = overrideColor;
        mOp.Before = p.mStyle;
        p.mTouched = QRect();
        p.mTouchAll = false;
    }
    OpScope(const OpScope&) = delete;
    OpScope& operator=(const OpScope&) = delete;
    ~OpScope() {
        --mP.mDepth;
        // A primitive that drew nothing need not be drawn again.
        if (!mRecording || (!mP.mTouchAll && mP.mTouched.isNull()))
            return;
        mOp.Bounds = mP.mTouchAll ? QRect() : mP.mTouched;
        mOp.View =
            mP.mRecorder->view(DrawOpView{mP.mPcb, mP.mOptions.Lowlight, mP.mOptions.ValuesTicked});
        mP.mRecorder->Ops.push_back(mOp);
    }
    DrawOp& op() noexcept { return mOp; }
    bool recording() const noexcept { return mRecording; }
    /// Names the record: its store position, else a copy kept with the list.
    template <class Record>
    void record(const Record& r, const std::vector<Record>& store,
                std::vector<Record> DrawOpList::*copies) {
        if (!mRecording)
            return;
        if (!store.empty() && &r >= store.data() && &r < store.data() + store.size()) {
            mOp.Record = static_cast<Index>(&r - store.data());
        } else {
            std::vector<Record>& kept = mP.mRecorder->*copies;
            kept.push_back(r);
            mOp.Record = -2 - static_cast<Index>(kept.size() - 1);
        }
    }

private:
    BoardPainter& mP;
    bool mRecording;
    DrawOp mOp;
};

namespace {

/// The widths of component texts at each font size, kept for every later redraw: measuring a
/// text means shaping it, and a board's redraws fit the same designators and values again and
/// again. A text's width at a size and resolution never changes. Shared by all threads.
class TextWidths {
public:
    /// Width by font size 0..20; -1 where not measured yet.
    using Row = std::array<std::int32_t, 21>;

    static TextWidths& shared() {
        static TextWidths widths;
        return widths;
    }

    /// The rows of the texts, in their order.
    std::vector<Row> find(int dpi, const std::vector<QString>& texts) const {
        Row none;
        none.fill(-1);
        std::vector<Row> rows(texts.size(), none);
        std::shared_lock lock(mMutex);
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const auto found = mRows.find(Key{dpi, texts[t]});
            if (found != mRows.end())
                rows[t] = found->second;
        }
        return rows;
    }

    void forget() {
        std::unique_lock lock(mMutex);
        mRows.clear();
    }

    /// Keeps the rows of the texts numbered in `which`.
    void keep(int dpi, const std::vector<QString>& texts, const std::vector<Row>& rows,
              const std::vector<std::size_t>& which) {
        std::unique_lock lock(mMutex);
        // A bound on the memory: boards hold tens of thousands of texts, not millions.
        if (mRows.size() + which.size() > kMaxRows)
            mRows.clear();
        for (const std::size_t t : which)
            mRows[Key{dpi, texts[t]}] = rows[t];
    }

private:
    static constexpr std::size_t kMaxRows = 500000;
    struct Key {
        int Dpi;
        QString Text;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        // Not noexcept: the table then keeps each entry's hash instead of hashing its text
        // again at every step along a bucket.
        std::size_t operator()(const Key& k) const {
            return qHash(k.Text, static_cast<std::size_t>(k.Dpi));
        }
    };
    mutable std::shared_mutex mMutex;
    std::unordered_map<Key, Row, KeyHash> mRows;
};

} // namespace

void forgetComponentTextWidths() {
    TextWidths::shared().forget();
}

QString componentText(const Board& board, Index index, bool valuesTicked) {
    const TComPoint& comp = board.CompList[index];
    if (valuesTicked && !comp.Value.empty())
        return toQString(ShortValueText(comp.Value));
    return toQString(board.CompList.name(index));
}

void fitComponentTexts(const Board& board, const TPcb& pcb, bool valuesTicked, int dpi,
                       const Index* order, std::size_t count, std::int8_t* sizes) {
    const PixelMap map(pcb);
    // The texts and spans first, so that the kept widths are looked up and kept all at once.
    std::vector<QString> texts;
    std::vector<int> spans;
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < count; ++k) {
        sizes[k] = -1;
        const Index index = order[k];
        if (index < 0 || index >= board.CompList.size())
            continue;
        const TComPoint& comp = board.CompList[index];
        const bool onItsSide =
            (comp.Side == 1 && pcb.Layer == 1) || (comp.Side > 1 && pcb.Layer == board.LayerCount);
        if (!onItsSide || comp.Outline == kNone)
            continue;
        // The box DrawComponent finds: the end points of the lines, the corners of the arcs.
        QPoint lo(999999999, 999999999);
        QPoint hi(-999999999, -999999999);
        for (const TLinePoint& e : board.lines(comp.Outline)) {
            if (e.Kind == 1) {
                widen(lo, hi, map(e.CenterX - e.Radius, e.CenterY - e.Radius));
                widen(lo, hi, map(e.CenterX + e.Radius, e.CenterY + e.Radius));
            } else {
                widen(lo, hi, map(e.X1, e.Y1));
                widen(lo, hi, map(e.X2, e.Y2));
            }
        }
        if (!(lo.x() < hi.x() && lo.y() < hi.y()))
            continue;
        texts.push_back(componentText(board, index, valuesTicked));
        spans.push_back(std::max(spanOf(lo.x(), hi.x()), spanOf(lo.y(), hi.y()))); // along the text
        at.push_back(k);
    }

    TextWidths& memo = TextWidths::shared();
    std::vector<TextWidths::Row> widths = memo.find(dpi, texts);
    std::vector<std::size_t> measured;
    // Metrics need a device of the resolution only; an image of one pixel is one on any thread.
    // Made at the first text not measured before: kept widths need none.
    std::optional<QImage> probe;
    std::array<std::optional<QFontMetrics>, 21> metrics;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        bool measuredHere = false;
        sizes[at[t]] = static_cast<std::int8_t>(fitFontSize(spans[t], [&](int size) {
            auto& known = widths[t].at(static_cast<std::size_t>(size));
            if (known < 0) {
                auto& m = metrics.at(static_cast<std::size_t>(size));
                if (!m) {
                    if (!probe) {
                        probe.emplace(1, 1, QImage::Format_RGB32);
                        probe->setDotsPerMeterX(qRound(dpi / 0.0254));
                        probe->setDotsPerMeterY(qRound(dpi / 0.0254));
                    }
                    m.emplace(componentFont(size, dpi), &*probe);
                }
                known = m->horizontalAdvance(texts[t]);
                measuredHere = true;
            }
            return known;
        }));
        if (measuredHere)
            measured.push_back(t);
    }
    if (!measured.empty())
        memo.keep(dpi, texts, widths, measured);
}

int fitFontSize(int span, const std::function<int(int size)>& widthAt) {
    int size = 1;
    while (widthAt(size) < span && size < 20)
        ++size;
    return size - 1;
}

BoardPainter::BoardPainter(QPainter& painter, const Board& board, const TPcb& pcb,
                           const DrawOptions& options)
    : mPainter(painter), mBoard(board), mPcb(pcb), mOptions(options), mMap(pcb),
      mFontDpi(painter.device() && painter.device()->logicalDpiY() > 0
                   ? painter.device()->logicalDpiY()
                   : 96) {
    mPainter.save();
    mStrokeAsFill = mPainter.device() && mPainter.device()->devicePixelRatio() != 1;
    mPainter.setRenderHint(QPainter::Antialiasing, false);
    mPainter.setBackgroundMode(Qt::TransparentMode);
    // On an image, the raster engine writes the pixels of thin lines straight into it only while
    // a clip rectangle is set; one around the whole image (with no transform in between) clips
    // nothing away.
    const QPaintEngine* engine = mPainter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster && !mPainter.hasClipping() &&
        mPainter.combinedTransform().isIdentity() && mPainter.device())
        mPainter.setClipRect(QRect(0, 0, mPainter.device()->width(), mPainter.device()->height()));
    else
        return;
    // An image of 32-bit pixels so painted can also take the pin and via marks directly.
    if (mPainter.device()->devType() != QInternal::Image || mPainter.opacity() != 1.0)
        return;
    const auto* image = static_cast<const QImage*>(mPainter.device());
    const QImage::Format format = image->format();
    if (image->devicePixelRatio() != 1.0 || image->depth() != 32 ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied))
        return;
    // The painter writes into the buffer the image held when painting began; constBits() names
    // that buffer, where bits() could detach a copy the painter never sees.
    mSurfacePixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constBits()));
    mSurfaceStride = image->bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    mSurfaceWidth = image->width();
    mSurfaceHeight = image->height();
    mRowEnd = mSurfaceHeight;
    mColEnd = mSurfaceWidth;
}

BoardPainter::~BoardPainter() {
    mPainter.restore();
}

// --- pen and brush ---

const PenBrush& BoardPainter::SetDrawStyle(int style, TColor overrideColor) {
    // Keeping and the rubber band start from the current pen; every other style is its row of
    // the table alone.
    if (style < 0 || style >= static_cast<int>(mResolvedStyles.size()) || style == kStyleKeep ||
        style == kStyleRubberBand) {
        mStyle =
            resolveDrawStyle(style, overrideColor, mPcb.BlackWhite == 1, mOptions.Lowlight, mStyle);
        return mStyle;
    }
    ResolvedStyle& resolved = mResolvedStyles[static_cast<std::size_t>(style)];
    if (!resolved.Valid || resolved.OverrideColor != overrideColor) {
        resolved.Style =
            resolveDrawStyle(style, overrideColor, mPcb.BlackWhite == 1, mOptions.Lowlight, mStyle);
        resolved.OverrideColor = overrideColor;
        resolved.Valid = true;
    }
    mStyle = resolved.Style;
    return mStyle;
}

void BoardPainter::applyPen() {
    if (mPenApplied && mPenApplied->PenColor == mStyle.PenColor &&
        mPenApplied->Width == mStyle.Width && mPenApplied->Dotted == mStyle.Dotted &&
        mPenApplied->NotXor == mStyle.NotXor)
        return;
    mPainter.setPen(penOf(qColorOf(mStyle.PenColor), mStyle.Width, mStyle.Dotted));
    if (!mPenApplied || mPenApplied->NotXor != mStyle.NotXor)
        mPainter.setCompositionMode(mStyle.NotXor ? QPainter::RasterOp_NotSourceXorDestination
                                                  : QPainter::CompositionMode_SourceOver);
    if (!mPenApplied)
        mPenApplied = mStyle;
    mPenApplied->PenColor = mStyle.PenColor;
    mPenApplied->Width = mStyle.Width;
    mPenApplied->Dotted = mStyle.Dotted;
    mPenApplied->NotXor = mStyle.NotXor;
}

void BoardPainter::applyPenAndBrush() {
    applyPen();
    if (mBrushApplied && mBrushApplied->Brush == mStyle.Brush &&
        mBrushApplied->BrushColor == mStyle.BrushColor)
        return;
    switch (mStyle.Brush) {
    case BrushKind::Hollow:
        mPainter.setBrush(Qt::NoBrush);
        break;
    case BrushKind::Solid:
        mPainter.setBrush(QBrush(qColorOf(mStyle.BrushColor), Qt::SolidPattern));
        break;
    case BrushKind::Hatch:
        mPainter.setBrush(QBrush(qColorOf(mStyle.BrushColor), Qt::BDiagPattern));
        break;
    }
    mBrushApplied = mStyle;
}

// --- primitives ---

BoardPainter::PixelPair BoardPainter::DrawLine(const TLinePoint& e, int style,
                                               TColor overrideColor) {
    OpScope scope(*this, DrawOp::Kind::Line, style, overrideColor);
    scope.record(e, mBoard.LineStore, &DrawOpList::Lines);
    const QPoint a = mMap(e.X1, e.Y1);
    SetDrawStyle(style, overrideColor);
    const int w = roundHalfEven(static_cast<double>(e.Width) * mMap.scale());
    mStyle.Width = (w < 1 || mStyle.Dotted) ? 1 : w;
    const QPoint b = mMap(e.X2, e.Y2);
    // A one-pixel line never paints its end pixel, so one without length paints nothing.
    if (a == b && mStyle.Width == 1)
        return {a, b};
    if (!touchFigure(a, b))
        return {a, b};
    if ((a.x() == b.x() || a.y() == b.y()) && writeStraightLine(a, b))
        return {a, b};
    applyPen();
    strokeLine(a, b);
    return {a, b};
}

void BoardPainter::strokeLine(QPoint a, QPoint b) {
    if (!mStrokeAsFill) {
        mPainter.drawLine(a, b);
        return;
    }
    // One pixel of the surface is several of the device. On a one-to-one device an odd pen
    // covers the pixels beside its line (below a level one, right of an upright one): it is
    // drawn along their middle, so that a mark's centre stays in its pixel and a line's ends
    // where they were.
    const QPen pen = mPainter.pen();
    QPointF middle(0, 0);
    if (pen.width() % 2 == 1)
        middle = QPointF(a.x() == b.x() || a.y() != b.y() ? 0.5 : 0.0,
                         a.y() == b.y() || a.x() != b.x() ? 0.5 : 0.0);
    QPainterPath path(QPointF(a) + middle);
    path.lineTo(QPointF(b) + middle);
    QPainterPathStroker stroker(pen);
    mPainter.fillPath(stroker.createStroke(path), pen.color());
}

bool BoardPainter::touchFigure(QPoint a, QPoint b) noexcept {
    const int left = std::min(a.x(), b.x());
    const int right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y());
    const int bottom = std::max(a.y(), b.y());
    if (mRecorder)
        touch(left, top, right, bottom);
    return !outsideArea(left, top, right, bottom);
}

bool BoardPainter::farOff(QPoint p) noexcept {
    constexpr int kFar = 1 << 30; // far beyond the largest surface a window can have
    return p.x() < -kFar || p.x() > kFar || p.y() < -kFar || p.y() > kFar;
}

void BoardPainter::touch(int left, int top, int right, int bottom) noexcept {
    // Round caps and joins reach half the pen width beyond the figure's points.
    touchWithin(left, top, right, bottom, mStyle.Width / 2 + 3);
}

void BoardPainter::touchWithin(int left, int top, int right, int bottom,
                               std::int64_t reach) noexcept {
    // Far-off points are held where a rectangle can still be made of them.
    static constexpr std::int64_t kFar = 1 << 29;
    const auto held = [](std::int64_t v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
    mTouched |=
        QRect(QPoint(held(std::int64_t{left} - reach), held(std::int64_t{top} - reach)),
              QPoint(held(std::int64_t{right} + reach), held(std::int64_t{bottom} + reach)));
}

BoardPainter::PixelPair BoardPainter::DrawArc(const TLinePoint& e, int style,
                                              TColor overrideColor) {
    OpScope scope(*this, DrawOp::Kind::Arc, style, overrideColor);
    scope.record(e, mBoard.LineStore, &DrawOpList::Lines);
    SetDrawStyle(style, overrideColor);
    const int w = roundHalfEven(static_cast<double>(e.Width) * mMap.scale());
    mStyle.Width = std::max(1, w);
    const QPoint c1 = mMap(e.CenterX - e.Radius, e.CenterY - e.Radius);
    const QPoint c2 = mMap(e.CenterX + e.Radius, e.CenterY + e.Radius);
    QPoint from = mMap(e.X1, e.Y1);
    QPoint to = mMap(e.X2, e.Y2);
    // The painter runs counter-clockwise from the first ray to the second: a clockwise arc on an
    // unmirrored view, or a counter-clockwise one on a mirrored view, starts at its end point.
    if ((e.Clockwise != 0) != mMap.mirrored())
        std::swap(from, to);
    const auto box = figureBox(c1, c2);
    if (!box)
        return {c1, c2};
    if (!touchFigure(c1, c2))
        return {c1, c2};
    // A closed arc is not stamped: whether its end meets its start exactly, which decides the
    // painter's last pixel, depends on the rounding of where it lies.
    if (stampsAllowed() && stampable(*box, from, to) && sweepsUnder359(*box, from, to)) {
        const QPoint corner(static_cast<int>(box->x()), static_cast<int>(box->y()));
        ShapeStamps::Key key;
        key.Kind = kStampArc;
        key.PenWidth = static_cast<std::uint16_t>(std::min(mStyle.Width, 0xFFFF));
        key.Width = static_cast<int>(box->width()) + 1;
        key.Height = static_cast<int>(box->height()) + 1;
        key.Ax = from.x() - corner.x();
        key.Ay = from.y() - corner.y();
        key.Bx = to.x() - corner.x();
        key.By = to.y() - corner.y();
        const int penWidth = mStyle.Width;
        const auto draw = [&](QPainter& painter, QPoint at, QColor penColor, QColor) {
            const QPoint shift = at - corner;
            const QRectF moved = box->translated(shift);
            QPainterPath path;
            addArc(path, moved, from + shift, to + shift);
            painter.strokePath(path, penOf(penColor, penWidth, false));
        };
        if (stamp(key, corner, draw))
            return {c1, c2};
    }
    mArcPath.clear(); // keeps its memory for the next arc
    addArc(mArcPath, *box, from, to);
    applyPen();
    mPainter.strokePath(mArcPath, mPainter.pen());
    return {c1, c2};
}

const TLayerInfo* BoardPainter::layerOf(const TLinePoint& e) const noexcept {
    return layerAt(e.LayerIndex);
}

const TLayerInfo* BoardPainter::layerAt(Index position) const noexcept {
    const std::vector<TLayerInfo>& layers = layerList();
    if (position < 0 || static_cast<std::size_t>(position) >= layers.size())
        return nullptr;
    return &layers[static_cast<std::size_t>(position)];
}

bool BoardPainter::anyLayerShown() const noexcept {
    const std::vector<TLayerInfo>& layers = layerList();
    return std::any_of(layers.begin(), layers.end(),
                       [](const TLayerInfo& l) { return l.Shown != 0; });
}

void BoardPainter::drawElement(const TLinePoint& e, int style, TColor overrideColor) {
    if (e.Kind == 1)
        DrawArc(e, style, overrideColor);
    else
        DrawLine(e, style, overrideColor);
}

void BoardPainter::DrawLayerLines(Index head, int style, Index layerFilter) {
    if (!mOptions.LayerPanelActive)
        return;
    if (!anyLayerShown() && !mOptions.WiresTicked)
        return;
    for (const TLinePoint& e : mBoard.lines(head)) {
        const TLayerInfo* layer = layerOf(e);
        if (!layer || layer->Shown == 0)
            continue;
        if (layerFilter != -1 && layer->Index != layerFilter)
            continue;
        const TColor over =
            (layer->CopperLayer == mPcb.Layer && mOptions.WiresTicked) ? 0 : layer->Color;
        drawElement(e, style, over);
    }
}

void BoardPainter::drawNetLayerLines(const NetLineIndex& index, std::size_t net, int style) {
    // The caller has checked that the panel is active and that something can be shown.
    mMergeScratch.clear();
    const std::uint32_t first = index.NetRuns[net];
    const std::uint32_t last = index.NetRuns[net + 1];
    int runsShown = 0;
    for (std::uint32_t r = first; r < last; ++r) {
        const NetLineIndex::Run& run = index.Runs[r];
        const TLayerInfo* layer = layerAt(run.Layer);
        if (!layer || layer->Shown == 0)
            continue;
        ++runsShown;
        mMergeScratch.insert(mMergeScratch.end(), index.Elements.begin() + run.Begin,
                             index.Elements.begin() + run.End);
    }
    if (runsShown > 1) // back into list order: every list runs from the newest element down
        std::sort(mMergeScratch.begin(), mMergeScratch.end(), std::greater<Index>());
    const std::vector<TLayerInfo>& layers = layerList();
    for (Index i : mMergeScratch) {
        // An element of a run above, whose layer is there.
        const TLinePoint& e = mBoard.LineStore[static_cast<std::size_t>(i)];
        const TLayerInfo& layer = layers[static_cast<std::size_t>(e.LayerIndex)];
        const TColor over =
            (layer.CopperLayer == mPcb.Layer && mOptions.WiresTicked) ? 0 : layer.Color;
        drawElement(e, style, over);
    }
}

void BoardPainter::drawNetCopperLines(const NetLineIndex& index, std::size_t net, int style) {
    if (!mOptions.WiresTicked)
        return;
    for (std::uint32_t r = index.NetRuns[net]; r < index.NetRuns[net + 1]; ++r) {
        const NetLineIndex::Run& run = index.Runs[r];
        if (run.Layer < 0 || run.Layer >= mBoard.LayerList.size() ||
            mBoard.LayerList[run.Layer].CopperLayer != mPcb.Layer)
            continue;
        for (std::uint32_t k = run.Begin; k < run.End; ++k)
            drawElement(mBoard.LineStore[static_cast<std::size_t>(index.Elements[k])], style, 0);
    }
}

void BoardPainter::prefetchCopperLines(const NetLineIndex& index, std::size_t first,
                                       std::size_t count) const {
    for (std::uint32_t r = index.NetRuns[first]; r < index.NetRuns[first + count]; ++r) {
        const NetLineIndex::Run& run = index.Runs[r];
        if (run.Layer < 0 || run.Layer >= mBoard.LayerList.size() ||
            mBoard.LayerList[run.Layer].CopperLayer != mPcb.Layer)
            continue;
        for (std::uint32_t k = run.Begin; k < run.End; ++k)
            detail::prefetchMemory(&mBoard.LineStore[static_cast<std::size_t>(index.Elements[k])]);
    }
}

void BoardPainter::DrawCopperLines(Index head, int style) {
    if (!mOptions.WiresTicked)
        return;
    for (const TLinePoint& e : mBoard.lines(head)) {
        const TLayerInfo* layer = layerOf(e);
        if (layer && layer->CopperLayer == mPcb.Layer)
            drawElement(e, style, 0);
    }
}

const Rotation& BoardPainter::padRotation(std::int32_t angle) {
    for (const Rotation& r : mPadRotations)
        if (r.angle() == angle)
            return r;
    Rotation& slot = mPadRotations[mNextPadRotation];
    mNextPadRotation = (mNextPadRotation + 1) % mPadRotations.size();
    slot = Rotation(angle);
    return slot;
}

void BoardPainter::DrawPad(const TPinPoint& pin, int style) {
    OpScope scope(*this, DrawOp::Kind::Pad, style);
    scope.record(pin, mBoard.PinStore, &DrawOpList::Pins);
    const TComPoint* part = nullptr;
    if (pin.PartIndex >= 0 && pin.PartIndex < mBoard.CompList.size()) {
        if (mBoard.CompList.name(pin.PartIndex).starts_with("SH"))
            return;
        part = &mBoard.CompList[pin.PartIndex];
    }
    SetDrawStyle(style, 0);
    if (pin.PadShape == "CIRCLE") {
        // Round pads take their offset the other way round, and no rotation.
        const float cx = pin.X - pin.PadOffsetX;
        const float cy = pin.Y - pin.PadOffsetY;
        const float h = pin.PadWidth / 2;
        drawEllipseBetween(mMap(cx - h, cy - h), mMap(cx + h, cy + h));
    } else if (pin.PadShape == "RECTANGLE") {
        std::int32_t angle = 0;
        if (pin.PadAngle >= 0)
            angle = (part ? part->Rotation : 0) + pin.PadAngle;
        else
            angle = ((pin.PadWidth > pin.PadHeight) == (pin.PadAngle == -90)) ? 90 : 0;
        // The pads of a part mostly share their angle: its rotation is kept from pad to pad.
        const Rotation& rotation = padRotation(angle);
        const PointF c = rotation(PointF{pin.X, pin.Y}, PointF{pin.PadOffsetX, pin.PadOffsetY});
        const float hw = pin.PadWidth / 2;
        const float hh = pin.PadHeight / 2;
        QPolygon corners;
        for (const PointF d : {PointF{-hw, -hh}, PointF{hw, -hh}, PointF{hw, hh}, PointF{-hw, hh}})
            corners << mMap(rotation(c, d));
        const QRect extent = corners.boundingRect();
        if (mRecorder)
            touch(extent.left(), extent.top(), extent.right(), extent.bottom());
        if (outsideArea(extent.left(), extent.top(), extent.right(), extent.bottom()))
            return;
        applyPenAndBrush();
        mPainter.drawPolygon(corners);
    }
}

bool BoardPainter::writesDirectly() const noexcept {
    return mWriteDirect && mStyle.Width == 1 && !mStyle.Dotted && !mStyle.NotXor;
}

bool BoardPainter::writeStraightLine(QPoint a, QPoint b) noexcept {
    if (!writesDirectly())
        return false;
    const QRgb pixel = pixelOf(mStyle.PenColor);
    // Whichever way it runs, the line covers the pixels from its smaller end up to, not
    // including, its larger one.
    if (a.y() == b.y()) {
        const qsizetype y = a.y();
        if (y < mRowBegin || y >= mRowEnd)
            return true;
        const qsizetype from = std::max<qsizetype>(mColBegin, std::min(a.x(), b.x()));
        const qsizetype to = std::min<qsizetype>(mColEnd, std::max(a.x(), b.x()));
        QRgb* const rowStart = mSurfacePixels + y * mSurfaceStride;
        for (qsizetype x = from; x < to; ++x)
            rowStart[x] = pixel;
    } else {
        const qsizetype x = a.x();
        if (x < mColBegin || x >= mColEnd)
            return true;
        const qsizetype from = std::max<qsizetype>(mRowBegin, std::min(a.y(), b.y()));
        const qsizetype to = std::min<qsizetype>(mRowEnd, std::max(a.y(), b.y()));
        for (qsizetype y = from; y < to; ++y)
            mSurfacePixels[y * mSurfaceStride + x] = pixel;
    }
    return true;
}

bool BoardPainter::writeMark(QPoint p, bool cross) noexcept {
    if (!writesDirectly())
        return false;
    const QRgb pixel = pixelOf(mStyle.PenColor);
    const qsizetype x = p.x();
    const qsizetype y = p.y();
    // Both one-pixel lines leave out their end pixel: each covers the three pixels before the
    // centre, the centre and the two after it, except the cross's second line, which runs
    // upwards from three rows below the centre to the row two above.
    if (x >= mColBegin + 3 && y >= mRowBegin + 3 && x + 2 < mColEnd && y + 3 < mRowEnd) {
        QRgb* const centre = mSurfacePixels + y * mSurfaceStride + x;
        const qsizetype row = mSurfaceStride;
        for (qsizetype d = -3; d < 3; ++d) {
            if (cross) {
                centre[d * row + d] = pixel;
                centre[-d * row + d] = pixel;
            } else {
                centre[d] = pixel;
                centre[d * row] = pixel;
            }
        }
        return true;
    }
    const auto put = [&](qsizetype px, qsizetype py) {
        if (px >= mColBegin && py >= mRowBegin && px < mColEnd && py < mRowEnd)
            mSurfacePixels[py * mSurfaceStride + px] = pixel;
    };
    for (qsizetype d = -3; d < 3; ++d) {
        if (cross) {
            put(x + d, y + d);
            put(x + d, y - d);
        } else {
            put(x + d, y);
            put(x, y + d);
        }
    }
    return true;
}

void BoardPainter::DrawPinMark(const TPinPoint& pin, int style) {
    OpScope scope(*this, DrawOp::Kind::PinMark, style);
    scope.record(pin, mBoard.PinStore, &DrawOpList::Pins);
    const QPoint p = mMap(pin.X, pin.Y);
    SetDrawStyle(style, 0);
    // A mark this far off lies on no surface, and its ends would overflow.
    if (farOff(p))
        return;
    if (mRecorder)
        touch(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
    if (outsideArea(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3))
        return;
    if (writeMark(p, false))
        return;
    applyPen();
    strokeLine(QPoint(p.x() - 3, p.y()), QPoint(p.x() + 3, p.y()));
    strokeLine(QPoint(p.x(), p.y() - 3), QPoint(p.x(), p.y() + 3));
}

void BoardPainter::DrawViaMark(const TViaPoint& via, int style) {
    OpScope scope(*this, DrawOp::Kind::ViaMark, style);
    scope.record(via, mBoard.ViaStore, &DrawOpList::Vias);
    const QPoint p = mMap(via.X, via.Y);
    SetDrawStyle(style, 0);
    // A mark this far off lies on no surface, and its ends would overflow.
    if (farOff(p))
        return;
    if (mRecorder)
        touch(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3);
    if (outsideArea(p.x() - 3, p.y() - 3, p.x() + 3, p.y() + 3))
        return;
    if (writeMark(p, true))
        return;
    applyPen();
    strokeLine(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 3, p.y() + 3));
    strokeLine(QPoint(p.x() - 3, p.y() + 3), QPoint(p.x() + 3, p.y() - 3));
}

void BoardPainter::DrawViaCircle(const TViaPoint& via, int style, int layer) {
    OpScope scope(*this, DrawOp::Kind::ViaCircle, style);
    scope.record(via, mBoard.ViaStore, &DrawOpList::Vias);
    scope.op().Layer = static_cast<std::int16_t>(std::clamp(layer, -32768, 32767));
    if (via.PadStackIndex < 0 || via.PadStackIndex >= mBoard.PadStackList.size())
        return;
    const TPadStackInfo& stack = mBoard.PadStackList[via.PadStackIndex];
    if (layer < 1 || static_cast<std::size_t>(layer) > stack.Diameters.size())
        return;
    const float r = stack.Diameters[static_cast<std::size_t>(layer - 1)] / 2;
    SetDrawStyle(style, 0);
    drawEllipseBetween(mMap(via.X - r, via.Y - r), mMap(via.X + r, via.Y + r));
}

void BoardPainter::drawEllipseBetween(QPoint a, QPoint b) {
    const auto box = figureBox(a, b);
    if (!box)
        return;
    if (!touchFigure(a, b))
        return;
    // A hatched brush lines up with the image, not with the figure: it cannot be stamped.
    if (stampsAllowed() && mStyle.Brush != BrushKind::Hatch && stampable(*box, a, b)) {
        const QPoint corner(static_cast<int>(box->x()), static_cast<int>(box->y()));
        ShapeStamps::Key key;
        key.Kind = mStyle.Brush == BrushKind::Solid ? kStampFilledEllipse : kStampEllipse;
        key.PenWidth = static_cast<std::uint16_t>(std::min(mStyle.Width, 0xFFFF));
        key.Width = static_cast<int>(box->width()) + 1;
        key.Height = static_cast<int>(box->height()) + 1;
        const int penWidth = mStyle.Width;
        const bool filled = mStyle.Brush == BrushKind::Solid;
        const auto draw = [&](QPainter& painter, QPoint at, QColor penColor, QColor brushColor) {
            painter.setPen(penOf(penColor, penWidth, false));
            painter.setBrush(filled ? QBrush(brushColor, Qt::SolidPattern) : QBrush(Qt::NoBrush));
            painter.drawEllipse(box->translated(at - corner));
        };
        if (stamp(key, corner, draw))
            return;
    }
    applyPenAndBrush();
    mPainter.drawEllipse(*box);
}

bool BoardPainter::stampsAllowed() const noexcept {
    // One-pixel pens only: the painter steps thin outlines and fills ellipses on whole pixels,
    // wherever they lie, while wide outlines go through shapes of fractional coordinates whose
    // rounding can differ by a pixel from one place to another.
    return mWriteDirect && mStyle.Width == 1 && !mStyle.Dotted && !mStyle.NotXor;
}

bool BoardPainter::stamp(const ShapeStamps::Key& key, QPoint corner,
                         const ShapeStamps::DrawFigure& draw) {
    // Within the part this painter draws: a band or a tile, else the whole image.
    ShapeStamps& stamps = mOptions.Stamps ? *mOptions.Stamps : mStamps;
    return stamps.write(key, mStyle.Width / 2 + 2, corner - QPoint(mColBegin, mRowBegin), draw,
                        mSurfacePixels + static_cast<qsizetype>(mRowBegin) * mSurfaceStride +
                            mColBegin,
                        mSurfaceStride, mColEnd - mColBegin, mRowEnd - mRowBegin,
                        pixelOf(mStyle.PenColor), pixelOf(mStyle.BrushColor));
}

bool BoardPainter::outsideArea(int left, int top, int right, int bottom) const noexcept {
    if (!mAreaLimited)
        return false;
    // Round caps and joins reach half the pen width beyond the figure's points.
    const std::int64_t reach = mStyle.Width / 2 + 2;
    return bottom + reach < mArea.top() || top - reach > mArea.bottom() ||
           right + reach < mArea.left() || left - reach > mArea.right();
}

void BoardPainter::DrawBoardFrame(int style) {
    OpScope scope(*this, DrawOp::Kind::Frame, style);
    mTouchAll = true;
    QPolygon points;
    points.reserve(static_cast<qsizetype>(mBoard.BoardOutline.size()));
    for (const TOutlinePoint& p : mBoard.BoardOutline)
        points << mMap(p.X, p.Y);
    SetDrawStyle(style, 0);
    applyPenAndBrush();
    mPainter.drawPolygon(points);
}

void BoardPainter::ClearSurface() {
    OpScope scope(*this, DrawOp::Kind::Clear, 0);
    mTouchAll = true;
    mPainter.save();
    mPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    mPainter.fillRect(QRect(0, 0, mPcb.Width, mPcb.Height), Qt::white);
    mPainter.restore();
}

void BoardPainter::DrawRectangle(QPoint a, QPoint b, int style) {
    OpScope scope(*this, DrawOp::Kind::Rectangle, style);
    scope.op().A = a;
    scope.op().B = b;
    // A rectangle without extent shows nothing, so that a not-XOR pen leaves no dot behind.
    if (a == b)
        return;
    SetDrawStyle(style, 0);
    if (mRecorder)
        touch(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
              std::max(a.y(), b.y()));
    applyPenAndBrush();
    // One path for the four sides, so that a not-XOR pen meets no pixel twice at the corners.
    const int l = std::min(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    mPainter.drawRect(l, t, std::max(0, std::max(a.x(), b.x()) - l - 1),
                      std::max(0, std::max(a.y(), b.y()) - t - 1));
}

// --- components ---

const QFont& BoardPainter::fontAt(int size) {
    auto& slot = mFonts.at(static_cast<std::size_t>(size));
    if (!slot)
        slot = componentFont(size, mFontDpi);
    return *slot;
}

const QFontMetrics& BoardPainter::metricsAt(int size) {
    auto& slot = mMetrics.at(static_cast<std::size_t>(size));
    if (!slot)
        slot = std::make_unique<QFontMetrics>(fontAt(size), mPainter.device());
    return *slot;
}

int BoardPainter::textWidth(const QString& text, int size) {
    return metricsAt(size).horizontalAdvance(text);
}

void BoardPainter::DrawComponent(Index index, int style) {
    OpScope scope(*this, DrawOp::Kind::Component, style);
    scope.op().Record = index;
    if (index < 0 || index >= mBoard.CompList.size())
        return;
    const TComPoint& comp = mBoard.CompList[index];
    const bool onItsSide =
        (comp.Side == 1 && mPcb.Layer == 1) || (comp.Side > 1 && mPcb.Layer == mBoard.LayerCount);
    if (!onItsSide || comp.Outline == kNone)
        return;

    SetDrawStyle(style, 0);
    if (isUnfittedPart(comp.PartNumber))
        mStyle.Dotted = true;

    QPoint lo(999999999, 999999999);
    QPoint hi(-999999999, -999999999);
    for (const TLinePoint& e : mBoard.lines(comp.Outline)) {
        const PixelPair px = e.Kind == 1 ? DrawArc(e, kStyleKeep) : DrawLine(e, kStyleKeep);
        widen(lo, hi, px.first);
        widen(lo, hi, px.second);
    }

    if (mPcb.ShowDesig != 1 || !(lo.x() < hi.x() && lo.y() < hi.y()))
        return;
    // A text stays within its outline's box, widened here by twice the tallest font. A part
    // of the picture fits and draws only the texts that can reach it.
    const std::int64_t margin = textMargin();
    if (scope.recording())
        touchWithin(lo.x(), lo.y(), hi.x(), hi.y(), margin);
    if (inBand() && (hi.y() + margin < mArea.top() || lo.y() - margin > mArea.bottom() ||
                     hi.x() + margin < mArea.left() || lo.x() - margin > mArea.right()))
        return;
    // Halfway between the corners, in a range where the difference cannot overflow.
    const QPoint centre(static_cast<int>(lo.x() + (std::int64_t{hi.x()} - lo.x()) / 2),
                        static_cast<int>(lo.y() + (std::int64_t{hi.y()} - lo.y()) / 2));

    TColor color = mStyle.PenColor;
    if (mOptions.ValuesTicked)
        color = comp.Value.empty() ? 0x808080 : valueColor(comp.PartName, color);
    mStyle.PenColor = color;

    int fitted = static_cast<std::size_t>(index) < mTextSizes.size() ? mTextSizes[index] : -1;
    if (fitted < 0 && mOptions.TextSizes) {
        fitted = mOptions.TextSizes->get(index);
        if (fitted == ComponentTextSizes::kUnknown) {
            std::int8_t size = -1;
            fitComponentTexts(mBoard, mPcb, mOptions.ValuesTicked, mFontDpi, &index, 1, &size);
            fitted = size;
            mOptions.TextSizes->set(index, fitted);
        }
    }
    if (fitted < 0 && inBand() && mPainter.device()->logicalDpiY() == mFontDpi) {
        // A part of the picture fits its texts itself, with the widths kept from before.
        std::int8_t size = -1;
        fitComponentTexts(mBoard, mPcb, mOptions.ValuesTicked, mFontDpi, &index, 1, &size);
        fitted = size;
    }
    // No text to draw is known before making it.
    if (fitted >= 0 && fitted <= 1)
        return;
    mPainter.save();
    mPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    mPainter.setPen(QPen(qColorOf(color)));
    drawText(componentText(mBoard, index, mOptions.ValuesTicked), centre, lo, hi, fitted);
    mPainter.restore();
}

void BoardPainter::drawText(const QString& text, QPoint centre, QPoint lo, QPoint hi, int size) {
    const int boxW = spanOf(lo.x(), hi.x());
    const int boxH = spanOf(lo.y(), hi.y());
    const bool upward = boxW < boxH;
    if (size < 0)
        size = fitFontSize(upward ? boxH : boxW, [&](int s) { return textWidth(text, s); });
    if (size <= 1)
        return;
    const QFontMetrics& fm = metricsAt(size);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    mPainter.setFont(fontAt(size));
    if (upward) {
        // The text runs upwards from (x, y), its top towards the left.
        const int x = roundHalfEven(centre.x() - h / 2.0);
        const int y = roundHalfEven(centre.y() + w / 2.0);
        mPainter.translate(x, y);
        mPainter.rotate(-90.0);
        mPainter.drawText(0, fm.ascent(), text);
    } else {
        const int x = roundHalfEven(centre.x() - w / 2.0);
        const int y = roundHalfEven(centre.y() - h / 2.0);
        mPainter.drawText(x, y + fm.ascent(), text);
    }
}

// --- the full picture ---

namespace {

// Components per share of the text fitting; with fewer than two shares it stays on one thread.
constexpr std::size_t kTextFitShare = 512;

} // namespace

struct BoardPainter::TextFits {
    std::vector<Index> Order;         ///< the components in drawing order
    std::vector<std::int8_t> Sizes;   ///< by position in Order
    std::atomic<std::size_t> Next{0}; ///< the next share to take
    std::future<void> Helper;

    /// Fits shares until none is left.
    void takeShares(const Board& board, const TPcb& pcb, bool valuesTicked, int dpi) {
        for (;;) {
            const std::size_t first = Next.fetch_add(kTextFitShare);
            if (first >= Order.size())
                return;
            const std::size_t count = std::min(kTextFitShare, Order.size() - first);
            fitComponentTexts(board, pcb, valuesTicked, dpi, Order.data() + first, count,
                              Sizes.data() + first);
        }
    }
};

void BoardPainter::fitComponentTextsAhead() {
    // Measuring each text at one size after another is most of the cost of the designators, and
    // independent of the picture: a second thread fits them while this one draws the copper.
    // Only for the window's image, whose resolution is the fonts' as this thread measures them.
    // Not in a band of a banded redraw, which is on a thread of its own already.
    if (mPcb.ShowDesig != 1 || !mSurfacePixels || inBand() ||
        static_cast<std::size_t>(mBoard.CompList.size()) < 2 * kTextFitShare ||
        mPainter.device()->logicalDpiY() != mFontDpi)
        return;
    auto fits = std::make_unique<TextFits>();
    fits->Order = mBoard.CompList.order();
    fits->Sizes.assign(fits->Order.size(), -1);
    try {
        fits->Helper = std::async(std::launch::async, [f = fits.get(), this] {
            f->takeShares(mBoard, mPcb, mOptions.ValuesTicked, mFontDpi);
        });
    } catch (const std::system_error&) {
        return; // no thread to be had: every text is fitted as it is drawn
    }
    mTextFits = std::move(fits);
}

void BoardPainter::fittedTexts() {
    mTextSizes.clear();
    if (!mTextFits)
        return;
    TextFits& fits = *mTextFits;
    fits.takeShares(mBoard, mPcb, mOptions.ValuesTicked, mFontDpi);
    fits.Helper.get();
    mTextSizes.assign(static_cast<std::size_t>(mBoard.CompList.size()), -1);
    for (std::size_t k = 0; k < fits.Order.size(); ++k)
        mTextSizes[static_cast<std::size_t>(fits.Order[k])] = fits.Sizes[k];
}

bool BoardPainter::redraw() {
    // A big surface image is drawn in bands of rows, one thread each: every band's painter draws
    // the whole picture clipped to its rows, which gives the pixels of one painter drawing it
    // all. Not while the held net's highlight is drawn: it may use the painter as it likes.
    const int bands =
        std::clamp(mOptions.Threads > 0 ? mOptions.Threads
                                        : static_cast<int>(std::thread::hardware_concurrency()),
                   1, kMaxBands);
    if (mSurfacePixels && !inBand() && bands > 1 && mSurfaceHeight >= bands * kMinBandRows &&
        static_cast<qint64>(mSurfaceWidth) * mSurfaceHeight >= kMinBandedPixels &&
        !(mOptions.DrawNetDown && mOptions.DrawNet)) {
        mBoard.netLineIndex(); // built once, before the threads read it
        const auto* image = static_cast<const QImage*>(mPainter.device());
        DrawOptions options = mOptions;
        options.FoundPart = nullptr;
        const auto rowOf = [&](int band) {
            return static_cast<int>(static_cast<qint64>(mSurfaceHeight) * band / bands);
        };
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
        std::vector<std::thread> helpers;
        helpers.reserve(static_cast<std::size_t>(bands - 1));
        // Bands whose thread does not start are drawn here, after the first.
        int started = 1;
        for (; started < bands; ++started) {
            const int band = started;
            const auto drawBandAlone = [&, band] {
                try {
                    // Another image over the same pixels: a painter of its own, the same rows
                    // never touched twice.
                    QImage view(reinterpret_cast<uchar*>(mSurfacePixels), mSurfaceWidth,
                                mSurfaceHeight, image->bytesPerLine(), image->format());
                    // Of the same resolution: texts take their sizes from it.
                    view.setDotsPerMeterX(image->dotsPerMeterX());
                    view.setDotsPerMeterY(image->dotsPerMeterY());
                    QPainter painter(&view);
                    BoardPainter(painter, mBoard, mPcb, options)
                        .drawBand(rowOf(band), rowOf(band + 1));
                } catch (...) {
                    errors[static_cast<std::size_t>(band)] = std::current_exception();
                }
            };
            try {
                helpers.emplace_back(drawBandAlone);
            } catch (const std::system_error&) {
                break; // no more threads to be had
            }
        }
        try {
            mPainter.save();
            drawBand(0, rowOf(1));
            if (started < bands)
                drawBand(rowOf(started), rowOf(bands));
        } catch (...) {
            errors[0] = std::current_exception();
        }
        mPainter.restore();
        mPenApplied.reset();
        mBrushApplied.reset();
        for (std::thread& t : helpers)
            t.join();
        for (const std::exception_ptr& e : errors)
            if (e)
                std::rethrow_exception(e);
        return !mBoard.BoardOutline.empty();
    }
    return drawPicture();
}

void BoardPainter::beginArea(QRect area) {
    mAreaLimited = true;
    mArea = area;
    mPainter.setClipRect(area);
    if (mSurfacePixels) {
        const QRect pixels = area & QRect(0, 0, mSurfaceWidth, mSurfaceHeight);
        mColBegin = pixels.isEmpty() ? 0 : pixels.left();
        mColEnd = pixels.isEmpty() ? 0 : pixels.right() + 1;
        mRowBegin = pixels.isEmpty() ? 0 : pixels.top();
        mRowEnd = pixels.isEmpty() ? 0 : pixels.bottom() + 1;
    }
}

void BoardPainter::endArea() {
    mAreaLimited = false;
    mArea = QRect();
    mColBegin = 0;
    mColEnd = mSurfaceWidth;
    mRowBegin = 0;
    mRowEnd = mSurfaceHeight;
}

void BoardPainter::drawBand(int rowBegin, int rowEnd) {
    beginArea(QRect(0, rowBegin, mSurfaceWidth, rowEnd - rowBegin));
    drawPicture();
    endArea();
}

int BoardPainter::textMargin() const noexcept {
    return 2 * roundHalfEven(19.0 * mFontDpi / 72.0) + 16;
}

bool BoardPainter::redrawArea(QRect area, const CullIndex* index) {
    mPainter.save();
    beginArea(area);
    const auto restore = [this] {
        endArea();
        mPainter.restore();
        mPenApplied.reset();
        mBrushApplied.reset();
    };
    bool drawn = false;
    try {
        BoardRect rect;
        if (index && index->builtFor(mBoard) && areaOnBoard(0, rect))
            drawn = drawPictureCulled(*index);
        else
            drawn = drawPicture();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return drawn;
}

bool BoardPainter::areaOnBoard(int margin, BoardRect& rect) const {
    const int r = mPcb.Rotation;
    const double s = mMap.scale();
    if ((r != 0 && r != 90 && r != 180 && r != 270) || !(s > 0.0) || !std::isfinite(s))
        return false;
    // Pixels back to view coordinates, a pixel more each way for the rounding.
    const double m = margin + 1.0;
    const double minX = mPcb.ViewMin.x;
    const double minY = mPcb.ViewMin.y;
    const double vx0 = minX + (mArea.left() - m) / s;
    const double vx1 = minX + (mArea.right() + 1 + m) / s;
    double vy0 = 0;
    double vy1 = 0;
    if (mMap.mirrored()) {
        vy0 = minY + (mArea.top() - m) / s;
        vy1 = minY + (mArea.bottom() + 1 + m) / s;
    } else {
        const double h = mPcb.Height;
        vy0 = minY + (h - mArea.bottom() - 1 - m) / s;
        vy1 = minY + (h - mArea.top() + m) / s;
    }
    // View coordinates back to the board: T(p) = O + R·p, so p = R⁻¹(T - O).
    const double ox = r == 0 ? 0.0 : mPcb.RotationOrigin.x;
    const double oy = r == 0 ? 0.0 : mPcb.RotationOrigin.y;
    double bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    const double ax0 = vx0 - ox, ax1 = vx1 - ox, ay0 = vy0 - oy, ay1 = vy1 - oy;
    switch (r) {
    case 0:
        bx0 = ax0, bx1 = ax1, by0 = ay0, by1 = ay1;
        break;
    case 90: // T = O + (-y, x): x = ty, y = -tx
        bx0 = ay0, bx1 = ay1, by0 = -ax1, by1 = -ax0;
        break;
    case 180: // T = O + (-x, -y)
        bx0 = -ax1, bx1 = -ax0, by0 = -ay1, by1 = -ay0;
        break;
    default: // 270: T = O + (y, -x): x = -ty, y = tx
        bx0 = -ay1, bx1 = -ay0, by0 = ax0, by1 = ax1;
        break;
    }
    // The model's coordinates are floats, rotated in floats: a little room for their rounding.
    const auto slack = [](double a, double b) {
        return 1e-5 * std::max(std::abs(a), std::abs(b)) + 1e-6;
    };
    const double sx = slack(bx0, bx1) + slack(ox, 0);
    const double sy = slack(by0, by1) + slack(oy, 0);
    rect.MinX = static_cast<float>(bx0 - sx);
    rect.MaxX = static_cast<float>(bx1 + sx);
    rect.MinY = static_cast<float>(by0 - sy);
    rect.MaxY = static_cast<float>(by1 + sy);
    return !std::isnan(rect.MinX) && !std::isnan(rect.MaxX) && !std::isnan(rect.MinY) &&
           !std::isnan(rect.MaxY);
}

namespace {

void sortUnique(std::vector<std::uint32_t>& ranks) {
    std::sort(ranks.begin(), ranks.end());
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
}

} // namespace

bool BoardPainter::drawPictureCulled(const CullIndex& index) {
    ClearSurface();
    if (mOptions.FoundPart)
        *mOptions.FoundPart = -1;
    if (mBoard.BoardOutline.empty())
        return false;
    DrawBoardFrame(kStyleBoardFrame);
    mWriteDirect = mSurfacePixels != nullptr;

    // Marks reach three pixels from their point, pens half their width beyond it (the boxes of
    // the index hold the widths in board units), rounding a pixel more.
    BoardRect area;
    if (!areaOnBoard(8, area))
        return drawPicture();
    // The index holds the elements by their layers: every element's layer is there.
    const std::vector<TLayerInfo>& layers = layerList();
    const Index layerCount = static_cast<Index>(layers.size());
    const auto layerInfo = [&](Index l) -> const TLayerInfo& {
        return layers[static_cast<std::size_t>(l)];
    };
    const std::int32_t layer = mPcb.Layer;
    std::vector<std::uint32_t> ranks;

    const auto drawFree = [&](std::uint32_t rank, bool copper) {
        const TLinePoint& e = mBoard.LineStore[static_cast<std::size_t>(index.freeLineAt(rank))];
        const TLayerInfo& info = layerInfo(e.LayerIndex);
        if (copper)
            drawElement(e, kStyleEtch, 0);
        else
            drawElement(e, kStyleEtch,
                        (info.CopperLayer == layer && mOptions.WiresTicked) ? 0 : info.Color);
    };
    // DrawLayerLines(FreeLines, 7, -1): the free lines of the ticked layers, in list order.
    const bool anyShown = anyLayerShown();
    if (mOptions.LayerPanelActive && (anyShown || mOptions.WiresTicked)) {
        ranks.clear();
        for (Index l = 0; l < layerCount; ++l)
            if (layerInfo(l).Shown != 0)
                index.freeLines(l, area, ranks);
        sortUnique(ranks);
        for (const std::uint32_t r : ranks)
            drawFree(r, false);
    }
    // The copper layer's layers: DrawCopperLines takes the lines of every graphic layer on it.
    std::vector<Index> copperLayers;
    for (Index l = 0; l < layerCount; ++l)
        if (layerInfo(l).CopperLayer == layer)
            copperLayers.push_back(l);
    if (mOptions.WiresTicked) {
        ranks.clear();
        for (const Index l : copperLayers)
            index.freeLines(l, area, ranks);
        sortUnique(ranks);
        for (const std::uint32_t r : ranks)
            drawFree(r, true);
    }
    // The nets' lines of the ticked layers, net after net, each in list order.
    if (mOptions.LayerPanelActive && anyShown) {
        ranks.clear();
        for (Index l = 0; l < layerCount; ++l)
            if (layerInfo(l).Shown != 0)
                index.netLines(l, area, ranks);
        sortUnique(ranks);
        for (const std::uint32_t r : ranks) {
            const TLinePoint& e = mBoard.LineStore[static_cast<std::size_t>(index.netLineAt(r))];
            const TLayerInfo& info = layerInfo(e.LayerIndex);
            drawElement(e, kStyleEtch,
                        (info.CopperLayer == layer && mOptions.WiresTicked) ? 0 : info.Color);
        }
    }

    // Net after net: its copper, its pins, its vias. The copper of one net is all of one colour,
    // so its order within the net does not matter; between nets it does.
    std::vector<std::uint32_t> lines;
    if (mOptions.ShowWires && mOptions.WiresTicked) {
        for (const Index l : copperLayers)
            index.netLines(l, area, lines);
        sortUnique(lines);
    }
    std::vector<std::uint32_t> pins;
    if (mOptions.ShowPins) {
        index.pinsOnLayer(area, layer, pins);
        sortUnique(pins);
    }
    const bool viaCircles = mOptions.ShowWires && mBoard.LayerNameList.size() >= layer;
    std::vector<std::uint32_t> vias;
    if (viaCircles || mOptions.ShowVias) {
        index.viasOnLayer(area, layer, vias);
        sortUnique(vias);
    }
    // The net of each, looked up once: the walk below compares them again and again.
    std::vector<Index> lineNets;
    std::vector<Index> pinNets;
    std::vector<Index> viaNets;
    index.netsOfLines(lines, lineNets);
    index.netsOfPins(pins, pinNets);
    index.netsOfVias(vias, viaNets);
    std::size_t li = 0;
    std::size_t pi = 0;
    std::size_t vi = 0;
    while (li < lines.size() || pi < pins.size() || vi < vias.size()) {
        Index net = std::numeric_limits<Index>::max();
        if (li < lines.size())
            net = std::min(net, lineNets[li]);
        if (pi < pins.size())
            net = std::min(net, pinNets[pi]);
        if (vi < vias.size())
            net = std::min(net, viaNets[vi]);
        for (; li < lines.size() && lineNets[li] == net; ++li)
            drawElement(mBoard.LineStore[static_cast<std::size_t>(index.netLineAt(lines[li]))],
                        kStyleEtch, 0);
        for (; pi < pins.size() && pinNets[pi] == net; ++pi)
            drawPin(mBoard.PinStore[static_cast<std::size_t>(index.pinAt(pins[pi]))]);
        for (; vi < vias.size() && viaNets[vi] == net; ++vi)
            drawVia(mBoard.ViaStore[static_cast<std::size_t>(index.viaAt(vias[vi]))], viaCircles);
    }
    drawHeldNet();

    // Texts reach beyond their parts' outlines.
    BoardRect partArea;
    if (!areaOnBoard(8 + (mPcb.ShowDesig == 1 ? textMargin() : 0), partArea))
        partArea = area;
    ranks.clear();
    index.components(partArea, ranks);
    sortUnique(ranks);
    for (const std::uint32_t r : ranks)
        DrawComponent(index.componentAt(r), kStyleComponent);
    mWriteDirect = false;
    return true;
}

bool BoardPainter::drawPicture() {
    ClearSurface();
    if (mOptions.FoundPart)
        *mOptions.FoundPart = -1;
    if (mBoard.BoardOutline.empty())
        return false;

    fitComponentTextsAhead();
    DrawBoardFrame(kStyleBoardFrame);
    mWriteDirect = mSurfacePixels != nullptr;
    DrawLayerLines(mBoard.FreeLines, kStyleEtch, -1);
    DrawCopperLines(mBoard.FreeLines, kStyleEtch);
    const NetLineIndex& index = mBoard.netLineIndex();
    const auto& graphicLayers = mBoard.LayerList.values();
    const bool anyShown = std::any_of(graphicLayers.begin(), graphicLayers.end(),
                                      [](const TLayerInfo& l) { return l.Shown != 0; });
    if (mOptions.LayerPanelActive && anyShown)
        for (std::size_t n = 0; n < mBoard.NetList.size(); ++n)
            drawNetLayerLines(index, n, kStyleEtch);

    const std::int32_t layer = mPcb.Layer;
    const bool viaCircles = mOptions.ShowWires && mBoard.LayerNameList.size() >= layer;
    const bool anyVias = viaCircles || mOptions.ShowVias;
    // Nets go in blocks: the pin and via lists of a block are walked first, side by side, and
    // then drawn net after net from what the walk found.
    constexpr std::size_t kNetBlock = 64;
    const std::size_t nets = mBoard.NetList.size();
    for (std::size_t first = 0; first < nets; first += kNetBlock) {
        const std::size_t count = std::min(kNetBlock, nets - first);
        const TNetPoint* block = mBoard.NetList.data() + first;
        if (mOptions.ShowPins)
            mPinWalk.walk(mBoard.PinStore, block, count, &TNetPoint::Pins);
        if (anyVias)
            mViaWalk.walk(mBoard.ViaStore, block, count, &TNetPoint::Vias);
        if (mOptions.ShowWires && mOptions.WiresTicked)
            prefetchCopperLines(index, first, count);
        for (std::size_t k = 0; k < count; ++k) {
            if (mOptions.ShowWires)
                drawNetCopperLines(index, first + k, kStyleEtch);
            if (mOptions.ShowPins) {
                for (std::uint32_t p = mPinWalk.Starts[k]; p < mPinWalk.Starts[k + 1]; ++p)
                    drawPin(mBoard.PinStore[static_cast<std::size_t>(mPinWalk.Items[p])]);
            }
            if (!anyVias)
                continue;
            for (std::uint32_t v = mViaWalk.Starts[k]; v < mViaWalk.Starts[k + 1]; ++v)
                drawVia(mBoard.ViaStore[static_cast<std::size_t>(mViaWalk.Items[v])], viaCircles);
        }
    }
    drawHeldNet();

    fittedTexts();
    for (Index i : mTextFits ? mTextFits->Order : mBoard.CompList.order())
        DrawComponent(i, kStyleComponent);
    mTextSizes.clear();
    mWriteDirect = false;
    return true;
}

void BoardPainter::replay(const DrawOp& op, const DrawOpList& list) {
    mStyle = op.Before;
    const auto record = [&](const auto& store, const auto& copies) -> decltype(&store[0]) {
        if (op.Record >= 0)
            return static_cast<std::size_t>(op.Record) < store.size()
                       ? &store[static_cast<std::size_t>(op.Record)]
                       : nullptr;
        const std::size_t copy =
            static_cast<std::size_t>(-2 - static_cast<std::int64_t>(op.Record));
        return op.Record <= -2 && copy < copies.size() ? &copies[copy] : nullptr;
    };
    switch (op.What) {
    case DrawOp::Kind::Line:
        if (const TLinePoint* e = record(mBoard.LineStore, list.Lines))
            DrawLine(*e, op.Style, op.OverrideColor);
        break;
    case DrawOp::Kind::Arc:
        if (const TLinePoint* e = record(mBoard.LineStore, list.Lines))
            DrawArc(*e, op.Style, op.OverrideColor);
        break;
    case DrawOp::Kind::Pad:
        if (const TPinPoint* pin = record(mBoard.PinStore, list.Pins))
            DrawPad(*pin, op.Style);
        break;
    case DrawOp::Kind::PinMark:
        if (const TPinPoint* pin = record(mBoard.PinStore, list.Pins))
            DrawPinMark(*pin, op.Style);
        break;
    case DrawOp::Kind::ViaMark:
        if (const TViaPoint* via = record(mBoard.ViaStore, list.Vias))
            DrawViaMark(*via, op.Style);
        break;
    case DrawOp::Kind::ViaCircle:
        if (const TViaPoint* via = record(mBoard.ViaStore, list.Vias))
            DrawViaCircle(*via, op.Style, op.Layer);
        break;
    case DrawOp::Kind::Frame:
        DrawBoardFrame(op.Style);
        break;
    case DrawOp::Kind::Clear:
        ClearSurface();
        break;
    case DrawOp::Kind::Component:
        DrawComponent(op.Record, op.Style);
        break;
    case DrawOp::Kind::Rectangle:
        DrawRectangle(op.A, op.B, op.Style);
        break;
    }
}

void BoardPainter::drawPin(const TPinPoint& pin) {
    const std::int32_t layer = mPcb.Layer;
    if (mOptions.ShowPads && pin.FirstLayer == layer)
        DrawPad(pin, kStylePad);
    if (pin.FirstLayer <= layer && layer <= pin.LastLayer)
        DrawPinMark(pin, kStylePinMark);
}

void BoardPainter::drawVia(const TViaPoint& via, bool circles) {
    const std::int32_t layer = mPcb.Layer;
    if (via.PadStackIndex < 0 || via.PadStackIndex >= mBoard.PadStackList.size())
        return;
    const TPadStackInfo& stack = mBoard.PadStackList[via.PadStackIndex];
    if (!(stack.FirstLayer <= layer && layer <= stack.LastLayer))
        return;
    if (circles)
        DrawViaCircle(via, kStyleEtch, layer);
    if (mOptions.ShowVias)
        DrawViaMark(via, kStyleViaMark);
}

void BoardPainter::drawHeldNet() {
    if (!mOptions.DrawNetDown || !mOptions.DrawNet)
        return;
    // The highlight may use the painter as it likes.
    mWriteDirect = false;
    mOptions.DrawNet(*this);
    mWriteDirect = mSurfacePixels != nullptr;
}

void BoardPainter::redrawOneLayer(Index layerIndex) {
    DrawLayerLines(mBoard.FreeLines, kStyleEtch, -1);
    if (!mOptions.LayerPanelActive)
        return;
    DrawLayerLines(mBoard.FreeLines, kStyleEtch, layerIndex);
    for (const TNetPoint& net : mBoard.NetList)
        DrawLayerLines(net.Lines, kStyleEtch, layerIndex);
}

} // namespace parvix
