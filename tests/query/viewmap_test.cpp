// Carrying a surface point of one view to another through board coordinates, on a generated
// board, over every pair of rotations, both flips and three zooms.

#include "core/query/viewmap.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace parvix;
using namespace parvix::test;

namespace {

const Board& generatedBoard() {
    static const Board board = [] {
        Board b;
        const QString error = loadGeneratedLayout(b, 7, 12, 60, 10, 80, false);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return b;
    }();
    return board;
}

TPcb viewOf(const Board& b, std::int32_t rotation, bool bottom, float zoom, QSize box) {
    TPcb pcb;
    pcb.Rotation = rotation;
    pcb.Layer = bottom ? b.LayerCount : 1;
    pcb.Zoom = zoom;
    fitView(pcb, b, box);
    return pcb;
}

/// The largest distance, in pixels, between two points.
int apart(QPoint a, QPoint b) {
    return std::max(std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

struct Pairing {
    std::int32_t from;
    std::int32_t to;
    bool fromBottom;
    bool toBottom;
    float zoom;
};

std::string nameOf(const testing::TestParamInfo<Pairing>& info) {
    const Pairing& p = info.param;
    return "r" + std::to_string(p.from) + (p.fromBottom ? "Bottom" : "Top") + "_r" +
           std::to_string(p.to) + (p.toBottom ? "Bottom" : "Top") + "_zoom" +
           std::to_string(static_cast<int>(std::lround(p.zoom * 100)));
}

std::vector<Pairing> allPairings() {
    std::vector<Pairing> all;
    for (const std::int32_t from : {0, 90, 180, 270})
        for (const std::int32_t to : {0, 90, 180, 270})
            for (const bool fromBottom : {false, true})
                for (const float zoom : {1.0f, 3.5f, 6.0f})
                    all.push_back(Pairing{from, to, fromBottom, !fromBottom, zoom});
    return all;
}

class ViewMapping : public testing::TestWithParam<Pairing> {};

TEST_P(ViewMapping, RoundTripsAndPinsLandWithinAPixel) {
    const Board& b = generatedBoard();
    const Pairing& p = GetParam();
    // Windows of different shapes, so that the two fits differ too.
    const TPcb from = viewOf(b, p.from, p.fromBottom, p.zoom, QSize(640, 480));
    const TPcb to = viewOf(b, p.to, p.toBottom, p.zoom, QSize(500, 520));
    ASSERT_GT(from.Width, 0);
    ASSERT_GT(to.Width, 0);

    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            // Inside the surface: its outermost rows and columns lie on the display area's edge,
            // which the other view may count as just off its own surface.
            const QPoint at(3 + (from.Width - 7) * i / 8, 3 + (from.Height - 7) * j / 8);
            const ViewPoint there = mapViewPoint(from, to, at);
            EXPECT_TRUE(there.Inside) << at.x() << "," << at.y();
            const ViewPoint back = mapViewPoint(to, from, there.To);
            EXPECT_LE(apart(back.To, at), 1) << at.x() << "," << at.y();
        }

    // A pin drawn at its place in one view is found at its mark in the other.
    const PixelMap fromMap(from);
    const PixelMap toMap(to);
    int pins = 0;
    b.forEachPin([&](const TPinPoint& pin) {
        const QPoint mark = fromMap(pin.X, pin.Y);
        const ViewPoint there = mapViewPoint(from, to, mark);
        EXPECT_LE(apart(there.To, toMap(pin.X, pin.Y)), 1) << pin.PinName;
        ++pins;
    });
    EXPECT_GT(pins, 0);
}

INSTANTIATE_TEST_SUITE_P(AllViews, ViewMapping, testing::ValuesIn(allPairings()), nameOf);

TEST(ViewMapping, TheMirroredBottomRunsTheOtherWayUpAndOffSurfacePointsAreOutside) {
    const Board& b = generatedBoard();
    const TPcb top = viewOf(b, 0, false, 1.0f, QSize(600, 400));
    TPcb bottom = viewOf(b, 0, true, 1.0f, QSize(600, 400));
    // Same fit: the top row of one is the bottom row of the other, the columns alike.
    const ViewPoint corner = mapViewPoint(top, bottom, QPoint(10, 0));
    EXPECT_EQ(corner.To, QPoint(10, bottom.Height));
    EXPECT_FALSE(corner.Inside) << "the surface's last row is Height - 1";
    EXPECT_EQ(mapViewPoint(top, bottom, QPoint(10, 5)).To, QPoint(10, bottom.Height - 5));
    EXPECT_FALSE(mapViewPoint(top, bottom, QPoint(-20, 5)).Inside);
    // Unflipped, the bottom layer maps as the top does.
    bottom.NoFlip = 1;
    EXPECT_EQ(mapViewPoint(top, bottom, QPoint(10, 5)).To, QPoint(10, 5));
}

TEST(ViewMapping, AFollowingWindowPutsTheSameBoardPointInItsMiddleAndClampsAtTheEdges) {
    const Board& b = generatedBoard();
    const TPcb top = viewOf(b, 0, false, 4.0f, QSize(400, 300));
    const TPcb bottom = viewOf(b, 0, true, 4.0f, QSize(400, 300));
    const QSize visible(200, 100);
    ASSERT_GT(top.Height, 3 * visible.height());
    ASSERT_GT(top.Width, 3 * visible.width());
    const QPoint scroll(top.Width / 3, top.Height / 3);
    const QPoint follow = followingScroll(top, scroll, visible, bottom, visible);
    const PointF middle = surfaceToBoard(top, QPointF(scroll.x() + 100, scroll.y() + 50));
    const QPointF there = boardToSurface(bottom, middle);
    EXPECT_NEAR(there.x() - follow.x(), 100, 1.0);
    EXPECT_NEAR(there.y() - follow.y(), 50, 1.0);
    // Mirrored, a scroll down on the top is a scroll up on the bottom.
    const QPoint lower = followingScroll(top, scroll + QPoint(0, 50), visible, bottom, visible);
    EXPECT_NEAR(lower.y() - follow.y(), -50, 1);
    EXPECT_EQ(lower.x(), follow.x());
    // At the top window's top edge the bottom window's view runs against its bottom edge.
    const QPoint edge = followingScroll(top, QPoint(bottom.Width, 0), visible, bottom, visible);
    EXPECT_EQ(edge, QPoint(bottom.Width - 200, bottom.Height - 100));
}

TEST(ViewMapping, AFlipKeepsTheBoardPointWhereItWasOnScreen) {
    const Board& b = generatedBoard();
    TPcb view = viewOf(b, 180, true, 6.0f, QSize(400, 300));
    const QSize visible(200, 150);
    ASSERT_GT(view.Height, 3 * visible.height());
    ASSERT_GT(view.Width, 2 * visible.width());
    const QPoint scroll(view.Width / 4, view.Height / 4);
    const QPoint onScreen(120, 80);
    const PointF p = surfaceToBoard(view, QPointF(scroll + onScreen));
    view.NoFlip = 1;
    const QPoint kept = scrollKeeping(view, p, onScreen, visible);
    const QPointF now = boardToSurface(view, p) - QPointF(kept);
    EXPECT_NEAR(now.x(), onScreen.x(), 1.0);
    EXPECT_NEAR(now.y(), onScreen.y(), 1.0);
    EXPECT_NE(kept.y(), scroll.y());
}

} // namespace
