#pragma once

/// @brief What is drawn above a board window's picture, never into it: the cross-hair of the
/// pointer's board position in a linked window, and the mark of the pin the pointer is over
/// there. One place paints them, after the picture, in a fixed order; the picture, its tiles,
/// a print and a copy never hold them.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <optional>

class QPainter;

namespace parvix {

class Overlays {
public:
    /// The overlays' colour, which no drawing style uses (magenta).
    static const QColor kColour;

    /// Sets (or, with nothing, takes away) the cross-hair at surface point `at`, whose arms run
    /// across the whole surface; returns the part of `shown` (the visible part of the surface)
    /// to paint again.
    QRegion setCrossHair(std::optional<QPoint> at, QRect shown);
    /// Sets (or takes away) the pin mark, a circle around `mark`; returns what to paint again.
    QRegion setPinMark(std::optional<QRect> mark);

    std::optional<QPoint> crossHair() const { return mCrossHair; }
    std::optional<QRect> pinMark() const { return mPinMark; }
    bool empty() const { return !mCrossHair && !mPinMark; }

    /// Paints the overlays over `area` of the surface (surface pixels, the painter's own).
    void paint(QPainter& painter, QRect area) const;

private:
    /// The pixels the cross-hair at `at` covers within `shown`.
    static QRegion crossHairRegion(QPoint at, QRect shown);

    std::optional<QPoint> mCrossHair;
    std::optional<QRect> mPinMark;
};

} // namespace parvix
