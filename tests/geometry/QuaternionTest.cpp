/*
 * Checks Quaternion construction from an angle in degrees and an axis, conversion back to an axis
 * and angle, composition by product with and without normalization, and the debug assertion
 * against a zero axis. Trigonometric results are compared component by component within kTolerance
 * because they are not exact.
 */
#include "geometry/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kTolerance = 1e-6;
}

TEST(Quaternion, DefaultIsIdentity) {
    const Quaternion q;
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
}

TEST(Quaternion, FromAngleNormalizesAxis) {
    // The axis (0, 0, 2) is normalized to z, so a 90-degree turn gives w = cos 45° and z = sin
    // 45°, and rotating x lands on y.
    const Quaternion q(90, Point(0, 0, 2));
    EXPECT_NEAR(q.w, std::cos(M_PI / 4), kTolerance);
    EXPECT_NEAR(q.x, 0, kTolerance);
    EXPECT_NEAR(q.y, 0, kTolerance);
    EXPECT_NEAR(q.z, std::sin(M_PI / 4), kTolerance);
    const Point r = q.rotate(Point(1, 0, 0));
    EXPECT_NEAR(r.x, 0, kTolerance);
    EXPECT_NEAR(r.y, 1, kTolerance);
    EXPECT_NEAR(r.z, 0, kTolerance);
}

TEST(Quaternion, ConvertsToAxisAndAngle) {
    struct Case {
        const char* name;
        Quaternion q;
        double angle;
        Point axis;
    };
    const Point n(0, 0.6, 0.8);
    // The last three cases have w just above 1, w just below -1, or no vector part, and each
    // expects angle 0 about the default x axis.
    const Case cases[] = {
        {"identity", Quaternion(), 0, Point(1, 0, 0)},
        {"90 about n", Quaternion(90, n), 90, n},
        // 2 acos(w) already lies in [0, 360]: 450 degrees comes back as 270
        // about the opposite axis, the same rotation as 90 about n.
        {"450 about n", Quaternion(450, n), 270, Point(0, -0.6, -0.8)},
        {"w rounded above 1", Quaternion(1 + 1e-15, 1e-9, 0, 0), 0, Point(1, 0, 0)},
        {"w rounded below -1", Quaternion(-1 - 1e-15, 0, 0, 0), 0, Point(1, 0, 0)},
        {"no vector part", Quaternion(0.5, 0, 0, 0), 0, Point(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded with 9s, so the checks only pass if toAxisAngle actually wrote the axis.
        Point axis(9, 9, 9);
        const double angle = c.q.toAxisAngle(axis);
        EXPECT_NEAR(angle, c.angle, kTolerance);
        EXPECT_NEAR(axis.x, c.axis.x, kTolerance);
        EXPECT_NEAR(axis.y, c.axis.y, kTolerance);
        EXPECT_NEAR(axis.z, c.axis.z, kTolerance);
    }
}

TEST(Quaternion, ProductComposesRotations) {
    const Quaternion q(30, Point(1, 2, 3));
    // Left-multiplying by the identity without normalizing must return q bit for bit, hence
    // EXPECT_EQ.
    const Quaternion left = product(Quaternion(), q, false);
    EXPECT_EQ(left.w, q.w);
    EXPECT_EQ(left.x, q.x);
    EXPECT_EQ(left.y, q.y);
    EXPECT_EQ(left.z, q.z);

    const Quaternion c = Quaternion().conjugate();
    EXPECT_EQ(c.w, 1);
    EXPECT_EQ(c.x, 0);

    // 90 about z after 90 about x: x stays on x then turns onto y.
    const Quaternion r = product(Quaternion(90, Point(0, 0, 1)), Quaternion(90, Point(1, 0, 0)), true);
    const Point v = r.rotate(Point(0, 1, 0));  // y goes to z, then stays
    EXPECT_NEAR(v.x, 0, kTolerance);
    EXPECT_NEAR(v.y, 0, kTolerance);
    EXPECT_NEAR(v.z, 1, kTolerance);
    const Point u = r.rotate(Point(1, 0, 0));
    EXPECT_NEAR(u.y, 1, kTolerance);
    EXPECT_NEAR(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z, 1, kTolerance);
}

TEST(Quaternion, NormalizedProductDividesByNorm) {
    // (2, 0, 0, 0) times (0, 0, 3, 4) is (0, 0, 6, 8) with norm 10. Normalized this is (0, 0, 0.6,
    // 0.8); unnormalized, z stays 8.
    const Quaternion p = product(Quaternion(2, 0, 0, 0), Quaternion(0, 0, 3, 4), true);
    EXPECT_NEAR(p.y, 0.6, kTolerance);
    EXPECT_NEAR(p.z, 0.8, kTolerance);
    const Quaternion raw = product(Quaternion(2, 0, 0, 0), Quaternion(0, 0, 3, 4), false);
    EXPECT_NEAR(raw.z, 8, kTolerance);
}

TEST(QuaternionDeathTest, ZeroAxisNamesCondition) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out in this build";
#else
    EXPECT_DEATH(Quaternion(10, Point(0, 0, 0)), "axis.computeNorm \\(\\) != 0");
#endif
}
