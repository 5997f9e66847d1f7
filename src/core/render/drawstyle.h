#pragma once

/// @brief The drawing styles: numbered roles (0..13) that set the pen and brush of every board
/// primitive, in colour and in black-and-white, with the override colour and "lowlight".
///
/// Colours are 0x00BBGGRR (red in the low byte) everywhere in this header.

#include <QColor>

#include <cstddef>
#include <cstdint>

namespace parvix {

/// A colour as the model stores it: 0x00BBGGRR.
using TColor = std::uint32_t;

/// The colour for painting: red is the low byte.
inline QColor qColorOf(TColor c) noexcept {
    return QColor(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                  static_cast<int>((c >> 16) & 0xFFu));
}

/// The model's form of a painting colour.
inline TColor tColorOf(const QColor& c) noexcept {
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

/// Every channel at three quarters, rounded down: ((c >> 1) & 0x7F7F7F) + ((c >> 2) & 0x3F3F3F).
constexpr TColor lowlightColor(TColor c) noexcept {
    return ((c >> 1) & 0x7F7F7Fu) + ((c >> 2) & 0x3F3F3Fu);
}

/// The drawing roles.
enum DrawStyle : int {
    kStyleViaMark = 0,
    kStylePinMark = 1,
    kStyleEmphasised = 2,
    kStyleFound = 3,
    kStyleHighlighted = 4,
    kStyleComponent = 5,
    kStyleHover = 6,
    kStyleEtch = 7,
    kStyleNetEtch = 8,
    kStylePad = 9,
    kStyleBoardFrame = 10,
    kStyleKeep = 11,       ///< keep the current pen and brush
    kStyleRubberBand = 12, ///< not-XOR, dotted, red, 3 px, hollow: drawing twice restores
    kStyleNetGraphic = 13,
};
/// How many drawing roles there are.
inline constexpr std::size_t kStyleCount = 14;

enum class BrushKind : std::uint8_t { Hollow, Solid, Hatch /* lines bottom-left to top-right */ };

/// Pen and brush as a style sets them. `Width` is in pixels.
struct PenBrush {
    TColor PenColor = 0;
    int Width = 1;
    bool Dotted = false;
    bool NotXor = false; ///< pen mode not-XOR (pixel := NOT pen XOR pixel), else copy
    TColor BrushColor = 0;
    BrushKind Brush = BrushKind::Hollow;
    friend bool operator==(const PenBrush&, const PenBrush&) = default;
};

/// The pen and brush of `style` (0..13 except 11) with the override colour (0: none) and the
/// window's black-and-white and "lowlight" states. Style 11 and numbers outside 0..13 return
/// `current` unchanged.
PenBrush resolveDrawStyle(int style, TColor overrideColor, bool blackWhite, bool lowlight,
                          const PenBrush& current) noexcept;

} // namespace parvix
