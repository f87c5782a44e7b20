/*
 * Unit tests for Point: the default value, arithmetic and vector products against hand-computed
 * numbers, normalization including the zero vector, and the debug assertion on division by zero.
 */
#include "geometry/Point.h"

#include <gtest/gtest.h>

TEST(Point, DefaultsToOrigin) {
    const Point p;
    EXPECT_EQ(p, Point(0, 0, 0));
}

TEST(Point, ComputesNormsAndProducts) {
    const Point p(1, 2, 2), q(-2, 1, 0.5);
    EXPECT_DOUBLE_EQ(p.computeNorm(), 3);
    EXPECT_DOUBLE_EQ(p.computeSquaredNorm(), 9);
    // 1 × -2 + 2 × 1 + 2 × 0.5 = 1.
    EXPECT_DOUBLE_EQ(dot(p, q), 1);
    EXPECT_EQ(cross(p, q), Point(2 * 0.5 - 2 * 1, 2 * -2 - 1 * 0.5, 1 * 1 - 2 * -2));
    EXPECT_EQ(min(p, q), Point(-2, 1, 0.5));
    EXPECT_EQ(max(p, q), Point(1, 2, 2));
    EXPECT_EQ(p + q, Point(-1, 3, 2.5));
    EXPECT_EQ(p - q, Point(3, 1, 1.5));
    EXPECT_EQ(p * 2, Point(2, 4, 4));
    EXPECT_EQ(p / 2, Point(0.5, 1, 1));
}

TEST(Point, NormalizesToUnitLengthAndKeepsZeroVector) {
    const Point n = Point(0, 3, 4).normalized();
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // Normalizing the zero vector returns it unchanged rather than dividing by a zero norm.
    EXPECT_EQ(Point().normalized(), Point());
}

TEST(PointDeathTest, DivisionByZeroNamesCondition) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out in this build";
#else
    EXPECT_DEATH(Point(1, 1, 1) / 0.0, "f != 0");
#endif
}
