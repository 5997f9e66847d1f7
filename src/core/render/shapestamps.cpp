#include "shapestamps.h"

#include <QImage>

#include <algorithm>

namespace parvix {

namespace {

// The scratch image's colours: the background and what the pen and the brush leave.
constexpr QRgb kBackground = 0xFF000000u;
constexpr QRgb kPenMark = 0xFFFF0000u;
constexpr QRgb kBrushMark = 0xFF0000FFu;

// Figures up to this many scratch pixels are kept when first seen; larger ones when seen again,
// and none beyond kMaxArea or kMaxSide.
constexpr qsizetype kKeepAtOnceArea = 64 * 64;
constexpr qsizetype kMaxArea = 512 * 512;
constexpr int kMaxSide = 2048;

} // namespace

std::size_t ShapeStamps::KeyHash::operator()(const Key& k) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull * (k.Kind + 1u);
    for (const std::int64_t v :
         {std::int64_t{k.PenWidth}, std::int64_t{k.Width}, std::int64_t{k.Height},
          std::int64_t{k.Ax}, std::int64_t{k.Ay}, std::int64_t{k.Bx}, std::int64_t{k.By}}) {
        h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return static_cast<std::size_t>(h);
}

ShapeStamps::Stamp ShapeStamps::make(const Key& key, int margin, const DrawFigure& draw) {
    // One pixel of room around the margin: anything the figure leaves there means it reached
    // farther than its margin, and it is not kept.
    const int room = margin + 1;
    const int w = key.Width + 2 * room;
    const int h = key.Height + 2 * room;
    Stamp stamp;
    QImage scratch(w, h, QImage::Format_RGB32);
    scratch.fill(kBackground);
    {
        QPainter painter(&scratch);
        // As the board painter: aliased, clipped to the whole image.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRect(0, 0, w, h));
        draw(painter, QPoint(room, room), QColor::fromRgb(kPenMark), QColor::fromRgb(kBrushMark));
    }
    stamp.First = static_cast<std::uint32_t>(mRuns.size());
    stamp.MinDx = w;
    stamp.MinDy = h;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < w;) {
            const QRgb p = row[x];
            if (p == kBackground) {
                ++x;
                continue;
            }
            const bool edge = x == 0 || y == 0 || y == h - 1;
            if (edge || (p != kPenMark && p != kBrushMark)) {
                stamp.Usable = false;
                mRuns.resize(stamp.First);
                return stamp;
            }
            int end = x + 1;
            while (end < w && row[end] == p)
                ++end;
            if (end == w) {
                stamp.Usable = false;
                mRuns.resize(stamp.First);
                return stamp;
            }
            mRuns.push_back(Run{static_cast<std::int16_t>(y - room),
                                static_cast<std::int16_t>(x - room),
                                static_cast<std::uint16_t>(end - x), p == kBrushMark});
            stamp.MinDx = std::min(stamp.MinDx, x - room);
            stamp.MaxDx = std::max(stamp.MaxDx, end - 1 - room);
            stamp.MinDy = std::min(stamp.MinDy, y - room);
            stamp.MaxDy = y - room;
            x = end;
        }
    }
    stamp.Count = static_cast<std::uint32_t>(mRuns.size() - stamp.First);
    if (stamp.Count == 0) {
        stamp.MinDx = 0;
        stamp.MinDy = 0;
    }
    return stamp;
}

bool ShapeStamps::write(const Key& key, int margin, QPoint corner, const DrawFigure& draw,
                        QRgb* pixels, qsizetype stride, int width, int height, QRgb pen,
                        QRgb brush) {
    if (key.Width < 0 || key.Height < 0 || key.Width > kMaxSide || key.Height > kMaxSide ||
        margin < 0 || margin > kMaxSide)
        return false;
    // Only a figure that lies inside the pixels with its whole margin: a stamp's own extent is
    // known only once it is made.
    if (corner.x() - margin < 0 || corner.y() - margin < 0 ||
        corner.x() + key.Width + margin >= width || corner.y() + key.Height + margin >= height)
        return false;
    auto found = mStamps.find(key);
    if (found == mStamps.end()) {
        const qsizetype area = static_cast<qsizetype>(key.Width + 2 * margin + 2) *
                               static_cast<qsizetype>(key.Height + 2 * margin + 2);
        if (area > kMaxArea)
            return false;
        if (area > kKeepAtOnceArea && mSeenOnce.emplace(key, true).second)
            return false;
        found = mStamps.emplace(key, make(key, margin, draw)).first;
    }
    const Stamp& stamp = found->second;
    if (!stamp.Usable)
        return false;
    QRgb* const origin = pixels + static_cast<qsizetype>(corner.y()) * stride + corner.x();
    const Run* const runs = mRuns.data() + stamp.First;
    for (std::uint32_t r = 0; r < stamp.Count; ++r) {
        const Run& run = runs[r];
        QRgb* at = origin + static_cast<qsizetype>(run.Dy) * stride + run.Dx;
        std::fill_n(at, run.Length, run.Brush ? brush : pen);
    }
    ++mWritten;
    return true;
}

} // namespace parvix
