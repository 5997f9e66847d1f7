/*
 * Checks how a packed colour value becomes a QColor, and how resolveDrawStyle turns a style code,
 * an override colour, a black-and-white flag, a lowlight flag and the current pen and brush into a
 * new PenBrush. The tests fix the order of those steps: the override replaces the pen colour
 * first, and lowlight then darkens the result. The brush colour is left alone by both.
 */
#include "core/render/drawstyle.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

TEST(DrawStyle, ColoursAreBlueGreenRedWithRedInTheLowByte) {
    EXPECT_EQ(qColorOf(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(qColorOf(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(qColorOf(0xFF0000), QColor(0, 0, 255));
    // Worked case: 0x0EB1A9 has 0xA9 in its low byte, so red is 0xA9, green is 0xB1 and blue is
    // 0x0E.
    EXPECT_EQ(qColorOf(0x0EB1A9), QColor(0xA9, 0xB1, 0x0E));
}

TEST(DrawStyle, OverrideReplacesThePenButNotTheBrushExceptForNetHighlights) {
    const PenBrush none;
    const PenBrush etch = resolveDrawStyle(kStyleEtch, 0x123456, false, false, none);
    EXPECT_EQ(etch.PenColor, 0x123456u);
    EXPECT_EQ(etch.BrushColor, 0x00BF00u);
    // The two net highlight styles keep their own pen colour even when an override is given.
    EXPECT_EQ(resolveDrawStyle(kStyleNetEtch, 0x123456, false, false, none).PenColor, 0x000080u);
    EXPECT_EQ(resolveDrawStyle(kStyleNetGraphic, 0x123456, false, false, none).PenColor, 0x00FFFFu);
    // An override of zero does not count as an override, so the etch style keeps its own pen
    // colour.
    EXPECT_EQ(resolveDrawStyle(kStyleEtch, 0, false, false, none).PenColor, 0x00BF00u);
}

TEST(DrawStyle, LowlightDarkensThePenToThreeQuartersAfterTheOverride) {
    // 0xC0 is 192 per channel, and three quarters of 192 is 144, which is 0x90.
    EXPECT_EQ(lowlightColor(0xC0C0C0), 0x909090u);
    EXPECT_EQ(lowlightColor(0xFFFFFF), 0xBEBEBEu); // 127 + 63 per channel, rounded down
    // A channel of 1 scales to 0.75, and rounding down gives 0.
    EXPECT_EQ(lowlightColor(0x000001), 0u);
    const PenBrush pin = resolveDrawStyle(kStylePinMark, 0, false, true, PenBrush{});
    EXPECT_EQ(pin.PenColor, 0x909090u);
    const PenBrush over = resolveDrawStyle(kStyleEtch, 0x0000FF, false, true, PenBrush{});
    EXPECT_EQ(over.PenColor, lowlightColor(0x0000FF));
    EXPECT_EQ(over.BrushColor, 0x00BF00u); // the brush is never darkened
}

TEST(DrawStyle, KeepAndRubberBandAndBlackAndWhite) {
    PenBrush current;
    current.PenColor = 0x111111;
    current.Width = 7;
    current.Brush = BrushKind::Solid;
    current.BrushColor = 0x222222;
    // The keep style and an unknown code both hand back the current PenBrush unchanged, even with
    // the black-and-white and lowlight flags set.
    EXPECT_EQ(resolveDrawStyle(kStyleKeep, 0x0000FF, true, true, current), current);
    EXPECT_EQ(resolveDrawStyle(99, 0, false, false, current), current);

    const PenBrush band = resolveDrawStyle(kStyleRubberBand, 0x00FF00, false, true, current);
    EXPECT_TRUE(band.NotXor);
    EXPECT_TRUE(band.Dotted);
    EXPECT_EQ(band.PenColor, 0x0000FFu); // neither override nor lowlight
    EXPECT_EQ(band.Width, 3);
    EXPECT_EQ(band.Brush, BrushKind::Hollow);
    // Every other style goes back to copy mode and a solid pen.
    const PenBrush after = resolveDrawStyle(kStylePinMark, 0, false, false, band);
    EXPECT_FALSE(after.NotXor);
    EXPECT_FALSE(after.Dotted);
    EXPECT_EQ(after.Width, 1);

    // In black-and-white mode the frame gets a solid brush.
    const PenBrush frame = resolveDrawStyle(kStyleBoardFrame, 0, true, false, current);
    EXPECT_EQ(frame.PenColor, 0x000000u);
    EXPECT_EQ(frame.BrushColor, 0xFFFFFFu);
    EXPECT_EQ(frame.Brush, BrushKind::Solid);
    const PenBrush net = resolveDrawStyle(kStyleNetGraphic, 0, false, false, current);
    const PenBrush netBw = resolveDrawStyle(kStyleNetGraphic, 0, true, false, current);
    EXPECT_TRUE(net.Dotted);
    EXPECT_FALSE(netBw.Dotted);
    EXPECT_EQ(netBw.Brush, BrushKind::Hatch);
    EXPECT_EQ(resolveDrawStyle(kStyleEmphasised, 0, false, false, current).Width, 3);
    EXPECT_EQ(resolveDrawStyle(kStyleEtch, 0, true, false, current).PenColor, 0xB1B1B1u);
    EXPECT_EQ(resolveDrawStyle(kStylePinMark, 0, true, false, current).PenColor, 0x000000u);
}

} // namespace
