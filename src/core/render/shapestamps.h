#pragma once

/// @brief Stamps: the pixels the raster painter gives a small figure (an arc, a filled ellipse),
/// kept once per shape and written again wherever the same shape recurs.
///
/// A board repeats its figures: every via of a pad stack, every round pad of a footprint, the
/// corner arcs of every outline of a package look alike once they are mapped to pixels. The
/// painter's aliased rasterisation of a figure with a one-pixel pen whose box has its corners on
/// whole pixels depends only on the figure's shape, not on where it lies (ellipses are stepped
/// on whole pixels, thin outlines in fixed point from exactly shifted coordinates), so a figure
/// drawn once into a scratch image and read back as runs of pixels can be written elsewhere as
/// the very pixels the painter would give it there. Wide pens do not qualify: their outlines are
/// shapes of fractional coordinates, and their rounding differs now and then by a pixel from
/// one place to another. Only figures that lie wholly inside the image are written so; at the
/// edges the painter clips them itself.

#include <QPainter>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace parvix {

class ShapeStamps {
public:
    /// What a figure looks like relative to the top-left corner of its box: its kind, the box's
    /// size and up to two points (an arc's end rays), and the pen width. Figures with the same
    /// key give the same pixels.
    struct Key {
        std::uint8_t Kind = 0;
        std::uint16_t PenWidth = 0;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::int32_t Ax = 0;
        std::int32_t Ay = 0;
        std::int32_t Bx = 0;
        std::int32_t By = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    /// Draws the figure as the board painter would, its box's top-left corner at `corner`, with
    /// a pen of colour `pen` and (for a filled figure) a brush of colour `brush`.
    using DrawFigure =
        std::function<void(QPainter& painter, QPoint corner, QColor pen, QColor brush)>;

    /// Writes the figure `key` with its box's top-left corner at `corner` into the 32-bit pixels
    /// (`stride` pixels from one row to the next, `width` by `height`), the pen's pixels in `pen`
    /// and the brush's in `brush`. `margin`: how far the figure may reach outside its box (half
    /// the pen width, rounded up, is enough). Returns false, writing nothing, when the figure does
    /// not lie wholly inside the pixels, is too large to keep, or is not yet worth keeping (a large
    /// figure is kept when it is seen the second time); the caller then draws it itself.
    bool write(const Key& key, int margin, QPoint corner, const DrawFigure& draw, QRgb* pixels,
               qsizetype stride, int width, int height, QRgb pen, QRgb brush);

    /// How many figures were written from stamps, and how many stamps were made.
    std::size_t written() const noexcept { return mWritten; }
    std::size_t made() const noexcept { return mStamps.size(); }

private:
    struct Run {
        std::int16_t Dy;
        std::int16_t Dx;
        std::uint16_t Length;
        bool Brush; ///< the brush's colour, else the pen's
    };
    struct Stamp {
        std::uint32_t First = 0; ///< into mRuns
        std::uint32_t Count = 0;
        // The pixels' extent relative to the box's corner, inclusive.
        int MinDx = 0;
        int MinDy = 0;
        int MaxDx = -1;
        int MaxDy = -1;
        bool Usable = true; ///< false: the figure cannot be kept (it reached the scratch's edge)
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };

    Stamp make(const Key& key, int margin, const DrawFigure& draw);

    std::unordered_map<Key, Stamp, KeyHash> mStamps;
    std::unordered_map<Key, bool, KeyHash> mSeenOnce;
    std::vector<Run> mRuns;
    std::size_t mWritten = 0;
};

} // namespace parvix
