#include "core/render/arcsweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace parvix;

namespace {

TEST(ArcSweep, UnderADegreeShortOfAFullTurnAsTheTangentsSayIt) {
    // The short cut must answer as arcSweep does: for rays anywhere, on one ray, through the
    // centre, and about a degree clockwise of each other, where the answer turns.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> coordinate(-3000, 3000);
    int under = 0;
    int notUnder = 0;
    for (int n = 0; n < 200000; ++n) {
        const int scale = n % 5 == 0 ? 4000 : 1; // some far-off, wide boxes
        const QPoint a(coordinate(random) * scale, coordinate(random) * scale);
        // Boxes from a single pixel (no width, the centre on a pixel) up.
        const int span =
            n % 3 == 0 ? static_cast<int>(random() % 3) : static_cast<int>(random() % 2000);
        const QPoint b(a.x() + 1 + span * scale, a.y() + 1 + span * scale);
        const QRectF box(a.x(), a.y(), b.x() - a.x() - 1, b.y() - a.y() - 1);
        const QPointF c = box.center();
        QPoint from(coordinate(random) * scale, coordinate(random) * scale);
        QPoint to;
        switch (n % 5) {
        case 0:
            to = QPoint(coordinate(random) * scale, coordinate(random) * scale);
            break;
        case 4: // next to the centre pixel, or on it, from a pixel next to it too
            to = QPoint(static_cast<int>(std::floor(c.x())) + static_cast<int>(random() % 3) - 1,
                        static_cast<int>(std::floor(c.y())) + static_cast<int>(random() % 3) - 1);
            from = QPoint(static_cast<int>(std::floor(c.x())) + static_cast<int>(random() % 3) - 1,
                          static_cast<int>(std::floor(c.y())) + static_cast<int>(random() % 3) - 1);
            break;
        case 1: { // about a degree clockwise, either side of it
            const double turn = (-1.0 + (static_cast<int>(random() % 2001) - 1000) * 2e-4) *
                                std::numbers::pi / 180.0;
            const double ux = from.x() - c.x();
            const double uy = c.y() - from.y();
            to = QPoint(
                static_cast<int>(std::lround(c.x() + ux * std::cos(turn) - uy * std::sin(turn))),
                static_cast<int>(std::lround(c.y() - (ux * std::sin(turn) + uy * std::cos(turn)))));
            break;
        }
        case 2: // the same ray, or the same pixel
            to = from +
                 (from - QPoint(static_cast<int>(c.x() - 0.5), static_cast<int>(c.y() - 0.5))) *
                     static_cast<int>(random() % 3);
            break;
        default: // the centre pixel itself
            to = QPoint(static_cast<int>(std::floor(c.x())), static_cast<int>(std::floor(c.y())));
            break;
        }
        const bool want = arcSweep(box, from, to) < 359.0;
        (want ? under : notUnder)++;
        ASSERT_EQ(sweepsUnder359(box, from, to), want)
            << "box " << a.x() << "," << a.y() << " " << b.x() << "," << b.y() << " from "
            << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
        ASSERT_EQ(sweepsUnder359(box, to, from), arcSweep(box, to, from) < 359.0);
    }
    // Both answers came up often.
    EXPECT_GT(under, 1000);
    EXPECT_GT(notUnder, 1000);
}

} // namespace
