#include "renderfixture.h"

#include "core/render/viewgeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace parvix;

namespace {

/// A board 200 wide and 100 high with its corner at the origin, 4 copper layers.
Board wideBoard() {
    Board b;
    b.BoardMin = {0, 0};
    b.BoardMax = {200, 100};
    b.BoardOutline = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    b.LayerCount = 4;
    return b;
}

TEST(RotatePoint, QuarterTurnsAreExactAndOtherAnglesUseTheGeneralRotation) {
    const PointF o{10, 20};
    const PointF p{3, 4};
    EXPECT_EQ(RotatePoint(0, o, p), (PointF{13, 24}));
    EXPECT_EQ(RotatePoint(90, o, p), (PointF{6, 23}));
    EXPECT_EQ(RotatePoint(180, o, p), (PointF{7, 16}));
    EXPECT_EQ(RotatePoint(270, o, p), (PointF{14, 17}));
    const PointF r = RotatePoint(45, PointF{}, PointF{1, 0});
    EXPECT_NEAR(r.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(r.y, std::sqrt(0.5), 1e-6);
    // 360 is not one of the exact angles, but lands back on the point.
    const PointF full = RotatePoint(360, o, p);
    EXPECT_NEAR(full.x, 13, 1e-5);
    EXPECT_NEAR(full.y, 24, 1e-5);
}

TEST(OptimalRotation, TallBoardsAreTurnedToLieWide) {
    Board b;
    b.BoardMin = {0, 0};
    b.BoardMax = {100, 300};
    EXPECT_EQ(OptimalRotation(b), 90);
    b.BoardMax = {300, 100};
    EXPECT_EQ(OptimalRotation(b), 0);
    b.BoardMax = {100, 100};
    EXPECT_EQ(OptimalRotation(b), 0);
}

struct GeometryCase {
    const char* name;
    std::int32_t rotation;
    std::int32_t layer;
    std::uint8_t noFlip;
    float zoom;
    QSize box;
    float scale;
    QSize surface;
    PointF point;
    QPoint pixel;
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, MapsBoardPointsToHandComputedPixels) {
    const GeometryCase& c = GetParam();
    const Board b = wideBoard();
    TPcb pcb;
    pcb.Rotation = c.rotation;
    pcb.Layer = c.layer;
    pcb.NoFlip = c.noFlip;
    pcb.Zoom = c.zoom;
    const QSize surface = fitView(pcb, b, c.box);
    EXPECT_FLOAT_EQ(pcb.Scale, c.scale);
    EXPECT_EQ(surface, c.surface);
    EXPECT_EQ(BoardToPixelX(pcb, c.point), c.pixel.x());
    EXPECT_EQ(BoardToPixelY(pcb, c.point), c.pixel.y());
    EXPECT_EQ(PixelMap(pcb)(c.point), c.pixel);
}

// The board is 200 by 100: at 0 and 180 degrees in a 500 by 300 box the x fit (2.5) wins and the
// surface is 500 by 250; at 90 and 270 the view is 100 by 200 and the y fit (1.5) wins.
INSTANTIATE_TEST_SUITE_P(
    Table, Geometry,
    ::testing::Values(
        GeometryCase{
            "ViewMinIsColumn0RowHt", 0, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {0, 0}, {0, 250}},
        GeometryCase{
            "ViewMaxIsTopRight", 0, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {200, 100}, {500, 0}},
        GeometryCase{"Layer1", 0, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {10, 20}, {25, 200}},
        GeometryCase{
            "BottomMirrored", 0, 4, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {10, 20}, {25, 50}},
        GeometryCase{
            "BottomNoFlip", 0, 4, 1, 1.0f, {500, 300}, 2.5f, {500, 250}, {10, 20}, {25, 200}},
        GeometryCase{"InnerLayerNoFlipIgnored",
                     0,
                     2,
                     1,
                     1.0f,
                     {500, 300},
                     2.5f,
                     {500, 250},
                     {10, 20},
                     {25, 200}},
        GeometryCase{"Zoom200", 0, 1, 0, 2.0f, {500, 300}, 5.0f, {1000, 500}, {10, 20}, {50, 400}},
        GeometryCase{"Zoom150", 0, 1, 0, 1.5f, {500, 300}, 3.75f, {750, 375}, {10, 20}, {38, 300}},
        GeometryCase{"Rot90", 90, 1, 0, 1.0f, {500, 300}, 1.5f, {150, 300}, {10, 20}, {120, 285}},
        GeometryCase{"Rot180", 180, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {10, 20}, {475, 50}},
        GeometryCase{"Rot270", 270, 1, 0, 1.0f, {500, 300}, 1.5f, {150, 300}, {10, 20}, {30, 15}},
        GeometryCase{
            "Rot90Mirrored", 90, 4, 0, 1.0f, {500, 300}, 1.5f, {150, 300}, {10, 20}, {120, 15}},
        GeometryCase{"TallBox", 0, 1, 0, 1.0f, {200, 400}, 1.0f, {200, 100}, {10, 20}, {10, 80}},
        // 2.5 px/unit: 1 unit is 2.5 px and 3 units 7.5 px, halves go to the even neighbour.
        GeometryCase{"HalfDown", 0, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {1, 99}, {2, 2}},
        GeometryCase{"HalfUp", 0, 1, 0, 1.0f, {500, 300}, 2.5f, {500, 250}, {3, 97}, {8, 8}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(FitScale, PrintingFitsThePageWithoutZoomAndEqualFitsTakeY) {
    const Board b = wideBoard();
    TPcb pcb;
    pcb.Zoom = 3.0f;
    pcb.Printing = 1;
    SetViewBounds(pcb, b);
    EXPECT_FLOAT_EQ(FitScale(pcb, QSize(1000, 800)), 5.0f);
    EXPECT_FLOAT_EQ(pcb.ScaleX, 5.0f);
    EXPECT_FLOAT_EQ(pcb.ScaleY, 8.0f);

    pcb.Printing = 0;
    pcb.Zoom = 1.0f;
    EXPECT_FLOAT_EQ(FitScale(pcb, QSize(400, 200)), 2.0f); // both fits 2
    EXPECT_EQ(SurfaceSize(pcb, QSize(400, 200)), QSize(400, 200));
}

TEST(FitScale, AreasWithoutExtentNeitherDivideByZeroNorCrash) {
    // No pins and no outline: the display area stays inverted; no outline to rotate about.
    Board inverted;
    inverted.BoardMin = {1e9f, 1e9f};
    inverted.BoardMax = {-1e9f, -1e9f};
    for (std::int32_t rotation : {0, 90, OptimalRotation(inverted)}) {
        TPcb pcb;
        pcb.Rotation = rotation;
        const QSize s = fitView(pcb, inverted, QSize(1000, 700));
        EXPECT_TRUE(std::isfinite(pcb.Scale) && pcb.Scale > 0);
        EXPECT_LE(pcb.ViewMin.x, pcb.ViewMax.x);
        EXPECT_EQ(s, QSize(700, 700));
        EXPECT_EQ(PixelMap(pcb)(PointF{0, 0}), QPoint(350, 350));
    }

    // One pin: an area of no extent at all.
    Board point;
    point.BoardMin = point.BoardMax = {5, 5};
    point.BoardOutline = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    TPcb pcb;
    EXPECT_EQ(fitView(pcb, point, QSize(300, 200)), QSize(300, 200));
    EXPECT_FLOAT_EQ(pcb.Scale, 1.0f);

    // A row of pins: no height; the width decides.
    Board row;
    row.BoardMin = {0, 5};
    row.BoardMax = {100, 5};
    TPcb rowPcb;
    EXPECT_EQ(fitView(rowPcb, row, QSize(300, 200)), QSize(300, 200));
    EXPECT_FLOAT_EQ(rowPcb.Scale, 3.0f);

    // A window of no size gives an empty surface, not a division by zero.
    TPcb none;
    EXPECT_EQ(fitView(none, wideBoard(), QSize(0, 0)), QSize(0, 0));
    test::ensureGuiApp();
    TPcb nonePcb;
    EXPECT_TRUE(renderLayerImage(wideBoard(), nonePcb, QSize(0, 0), DrawOptions{}).isNull());
}

TEST(FitScale, InvertedAreaWithItsFramedOutlineDrawsWithoutCrashing) {
    // What a board without pins and outline looks like after framing: the corners of the
    // inverted area with its margins.
    Board b;
    b.BoardMin = {1.1e9f, 1.1e9f};
    b.BoardMax = {-1.105e9f, -1.105e9f};
    b.BoardOutline = {
        {1.1e9f, 1.1e9f}, {-1.105e9f, 1.1e9f}, {-1.105e9f, -1.105e9f}, {1.1e9f, -1.105e9f}};
    test::ensureGuiApp();
    for (std::int32_t rotation : {0, 90, 180, 270}) {
        TPcb pcb;
        pcb.Rotation = rotation;
        const QImage im = renderLayerImage(b, pcb, QSize(300, 200), DrawOptions{});
        ASSERT_FALSE(im.isNull());
        EXPECT_EQ(test::colorAt(im, 100, 100), 0x008000u) << rotation; // the frame fills it
    }
}

} // namespace
