/*
 * Drives a Trackball through press, move and release in screen pixels, and reads the accumulated
 * rotation back as an angle and an axis through currentRotation. The same call also supplies the
 * viewport size. A drag's angle is scaled by the viewport diagonal, so each test calls current
 * once before dragging. Cases cover the drag-to-angle scale, the order in which two drags compose,
 * clicks, repeated presses, a release before any viewport is known, and setRotation cancelling a
 * drag.
 */
#include "geometry/Trackball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kTolerance = 1e-5;

struct Rotation {
    double angle, x, y, z;
};

// The default 300 × 400 has a 500-pixel diagonal, the scale the single-drag cases are worked
// against.
Rotation current(Trackball& t, int w = 300, int h = 400) {
    Rotation r{};
    t.currentRotation(w, h, r.angle, r.x, r.y, r.z);
    return r;
}
}  // namespace

TEST(Trackball, StartsAtIdentity) {
    Trackball t;
    const Rotation r = current(t);
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
}

// Angle = 720 × drag length / diagonal: 125 / 500 × 720 = 180, and 62 pixels give 89.28 degrees.
// The axis lies in the screen plane, perpendicular to the drag, with its sign following the drag
// direction.
TEST(Trackball, DragsTurnByFourTimesTheDiagonalShare) {
    struct Case {
        const char* name;
        int dx, dy;
        double angle;
        Point axis;
    };
    // Viewport 300 x 400 has a 500-pixel diagonal: 125 pixels turn 180 degrees.
    const Case cases[] = {
        {"horizontal 125 turns 180 about vertical", 125, 0, 180, Point(0, 1, 0)},
        {"vertical 125 turns 180 about horizontal", 0, 125, 180, Point(1, 0, 0)},
        {"shorter drag turns in proportion", 62, 0, 62 * 720.0 / 500, Point(0, 1, 0)},
        {"leftwards turns about -y", -50, 0, 72, Point(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trackball t;
        current(t);  // the viewport is known from the first draw
        EXPECT_TRUE(t.press(100, 100));
        EXPECT_TRUE(t.move(100 + c.dx, 100 + c.dy));
        // The rotation of an open drag is already reported before the release commits it.
        const Rotation during = current(t);
        EXPECT_NEAR(during.angle, c.angle, kTolerance);
        EXPECT_TRUE(t.release(100 + c.dx, 100 + c.dy));
        const Rotation after = current(t);
        EXPECT_NEAR(after.angle, c.angle, kTolerance);
        EXPECT_NEAR(after.x, c.axis.x, kTolerance);
        EXPECT_NEAR(after.y, c.axis.y, kTolerance);
        EXPECT_NEAR(after.z, c.axis.z, kTolerance);
    }
}

TEST(Trackball, SecondDragTurnsAfterTheFirst) {
    // Viewport 600 x 800 has a 1000-pixel diagonal: 125 pixels turn 90
    // degrees. Quarter turns about x and y do not commute, so the order in
    // which the second drag is composed shows in the axis. Worked by hand:
    // q(90, x) = (c, s, 0, 0), q(90, y) = (c, 0, s, 0) with c = s = sqrt(1/2);
    // q(90, x) (x) q(90, y) = (1/2, 1/2, 1/2, 1/2), a 120-degree turn about
    // (1, 1, 1) / sqrt(3); the other order gives (1/2, 1/2, 1/2, -1/2).
    const double third = 1 / std::sqrt(3.0);
    struct Case {
        const char* name;
        int dx1, dy1, dx2, dy2;
        double angle;
        Point axis;
    };
    // Two 250-pixel drags are each 180 degrees about y at this scale. Together they make 360,
    // which is reported as angle 0 about the default x axis.
    const Case cases[] = {
        {"right then down: the x turn comes after the y turn", 125, 0, 0, 125, 120, Point(third, third, third)},
        {"down then right: the y turn comes after the x turn", 0, 125, 125, 0, 120, Point(third, third, -third)},
        {"two half turns about y cancel", 250, 0, 250, 0, 0, Point(1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trackball t;
        current(t, 600, 800);
        t.press(100, 100);
        ASSERT_TRUE(t.release(100 + c.dx1, 100 + c.dy1));
        t.press(300, 300);
        t.move(300 + c.dx2, 300 + c.dy2);
        // The same expected rotation is checked mid-drag and after the release, so the live result
        // and the committed one must compose in the same order.
        for (bool released : {false, true}) {
            SCOPED_TRACE(released ? "after the release" : "during the drag");
            if (released)
                ASSERT_TRUE(t.release(300 + c.dx2, 300 + c.dy2));
            const Rotation r = current(t, 600, 800);
            EXPECT_NEAR(r.angle, c.angle, kTolerance);
            EXPECT_NEAR(r.x, c.axis.x, kTolerance);
            EXPECT_NEAR(r.y, c.axis.y, kTolerance);
            EXPECT_NEAR(r.z, c.axis.z, kTolerance);
        }
    }
}

TEST(Trackball, ClickWithoutMovementKeepsRotation) {
    Trackball t;
    t.setRotation(30, 0, 0, 1);
    current(t);
    t.press(50, 60);
    // A release at the press point adds no turn, so the 30 degrees about z survive.
    EXPECT_TRUE(t.release(50, 60));
    const Rotation r = current(t);
    EXPECT_NEAR(r.angle, 30, kTolerance);
    EXPECT_NEAR(r.z, 1, kTolerance);
}

TEST(Trackball, SecondPressKeepsStartPoint) {
    Trackball t;
    current(t);
    EXPECT_TRUE(t.press(0, 0));
    // A press during an open drag returns false and is ignored. The drag still starts at (0, 0),
    // so moving to x = 125 turns 180 degrees.
    EXPECT_FALSE(t.press(100, 0));
    t.move(125, 0);
    EXPECT_NEAR(current(t).angle, 180, kTolerance);
}

TEST(Trackball, ReleaseBeforeViewportKeepsDragOpen) {
    Trackball t;
    EXPECT_TRUE(t.press(0, 0));
    // With no currentRotation call yet, the viewport is unknown: release returns false and the
    // drag stays open. Once the size is supplied, the same release succeeds.
    EXPECT_FALSE(t.release(125, 0));
    EXPECT_TRUE(t.isDragging());
    EXPECT_FALSE(t.release(125, 0));
    const Rotation during = current(t);  // now the viewport is known
    EXPECT_NEAR(during.angle, 180, kTolerance);
    EXPECT_TRUE(t.release(125, 0));
    EXPECT_FALSE(t.isDragging());
    EXPECT_FALSE(t.release(125, 0));
}

TEST(Trackball, MoveWithoutDragReportsIdle) {
    Trackball t;
    EXPECT_FALSE(t.move(10, 10));
}

TEST(Trackball, SetRotationCancelsDragAndReportsIt) {
    Trackball t;
    current(t);
    t.press(0, 0);
    t.move(100, 0);
    // The 100-pixel drag in progress is discarded, so the result is exactly 90 degrees about z
    // with nothing added from the drag.
    t.setRotation(90, 0, 0, 1);
    EXPECT_FALSE(t.isDragging());
    const Rotation r = current(t);
    EXPECT_NEAR(r.angle, 90, kTolerance);
    EXPECT_NEAR(r.x, 0, kTolerance);
    EXPECT_NEAR(r.y, 0, kTolerance);
    EXPECT_NEAR(r.z, 1, kTolerance);
    t.reset();
    EXPECT_EQ(current(t).angle, 0);
}
