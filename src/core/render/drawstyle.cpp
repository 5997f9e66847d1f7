/*
 * Turns a drawing-role number into the pen and brush to paint with. A fixed table gives each role
 * its width, colours, brush kind and dotting, once for colour and once for black-and-white.
 * resolveDrawStyle picks the column and then applies the override colour and lowlight on top. The
 * keep role and out-of-range numbers pass the caller's current pen and brush through unchanged.
 * The rubber band role edits the current pen instead of reading the table.
 */
#include "drawstyle.h"

#include <array>

namespace parvix {

namespace {

// One role's settings; the bw fields replace the plain ones when the window is black-and-white.
struct StyleRow {
    int width;
    TColor pen;
    TColor brush;
    BrushKind kind;
    bool dotted;
    TColor bwPen;
    TColor bwBrush;
    BrushKind bwKind;
    bool bwDotted;
};

// Short names so that each table row fits on one line.
constexpr BrushKind H = BrushKind::Hollow;
constexpr BrushKind S = BrushKind::Solid;
constexpr BrushKind X = BrushKind::Hatch;

// Rows 11 and 12 are handled apart and never read.
constexpr std::array<StyleRow, kStyleCount> kStyles{{
    /*  0 via mark        */ {1, 0x000000, 0x000000, H, false, 0x000000, 0x000000, H, false},
    /*  1 pin mark        */ {1, 0xC0C0C0, 0xC0C0C0, H, false, 0x000000, 0x000000, H, false},
    /*  2 emphasised      */ {3, 0x000080, 0x000080, X, false, 0x000080, 0x000080, X, false},
    /*  3 found           */ {3, 0x808080, 0x808080, H, false, 0x000000, 0x000000, H, false},
    /*  4 highlighted     */ {3, 0x0000FF, 0x0000FF, S, false, 0x0000FF, 0x0000FF, S, false},
    /*  5 component       */ {1, 0xC0C0C0, 0xC0C0C0, H, false, 0x000000, 0x000000, H, false},
    /*  6 hover           */ {1, 0x00FF00, 0x00FF00, H, false, 0x00FF00, 0x00FF00, H, false},
    /*  7 etch            */ {1, 0x00BF00, 0x00BF00, S, false, 0xB1B1B1, 0xB1B1B1, S, false},
    /*  8 net etch        */ {3, 0x000080, 0x000080, S, false, 0x000080, 0x000080, S, false},
    /*  9 pads            */ {1, 0x0EB1A9, 0x0EB1A9, S, false, 0x909090, 0x909090, S, false},
    /* 10 board frame     */ {1, 0x008000, 0x008000, S, false, 0x000000, 0xFFFFFF, S, false},
    /* 11 keep            */ {1, 0, 0, H, false, 0, 0, H, false},
    /* 12 rubber band     */ {3, 0x0000FF, 0, H, true, 0x0000FF, 0, H, true},
    /* 13 net on graphics */ {3, 0x00FFFF, 0x00FFFF, X, true, 0x00FFFF, 0x00FFFF, X, false},
}};

} // namespace

PenBrush resolveDrawStyle(int style, TColor overrideColor, bool blackWhite, bool lowlight,
                          const PenBrush& current) noexcept {
    // The bounds test keeps the index into kStyles within 0..13 for the table read below.
    if (style < 0 || style > 13 || style == kStyleKeep)
        return current;
    if (style == kStyleRubberBand) {
        // Only the pen changes; the brush becomes hollow and nothing else of the table applies.
        PenBrush pb = current;
        pb.NotXor = true;
        pb.Dotted = true;
        pb.PenColor = 0x0000FF;
        pb.Width = 3;
        pb.Brush = BrushKind::Hollow;
        return pb;
    }
    const StyleRow& row = kStyles[static_cast<std::size_t>(style)];
    PenBrush pb;
    pb.NotXor = false;
    pb.Width = row.width;
    pb.PenColor = blackWhite ? row.bwPen : row.pen;
    pb.BrushColor = blackWhite ? row.bwBrush : row.brush;
    pb.Brush = blackWhite ? row.bwKind : row.kind;
    pb.Dotted = blackWhite ? row.bwDotted : row.dotted;
    // Net etch and net graphic keep their table pen even with an override; for any other style
    // only the pen takes the override, so style 7 with an override in colour mode keeps brush
    // 0x00BF00.
    if (style != kStyleNetEtch && style != kStyleNetGraphic && overrideColor != 0)
        pb.PenColor = overrideColor;
    // Lowlight comes after the override, so an override pen is dimmed too, while the brush is not:
    // 0x0000FF gives 0x7F + 0x3F = 0x0000BE.
    if (lowlight)
        pb.PenColor = lowlightColor(pb.PenColor);
    return pb;
}

} // namespace parvix
