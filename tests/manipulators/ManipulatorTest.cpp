/*
 * Drives the 3D Manipulator and the Manipulator2D through the toolkit's mouse calls and checks the
 * placements they produce, where their handles land and which handles light up. Most tests write
 * the viewport, projection and model-view straight into the manipulator's own matrix fields with
 * the helpers here. Those helpers build the column-major matrices glOrtho and a rotation would
 * give. The drawing test instead sets real GL state and lets draw read it. layoutHandles runs
 * after the matrices are set and before the pointer is pressed, so the handles have pixel
 * positions to hit. The fixture resets the toolkit, the screen size and a shared change counter
 * before each test.
 */
#include "manipulators/Manipulator.h"
#include "manipulators/Manipulator2D.h"
#include "geometry/WindowProjection.h"

#include "OffscreenGL.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace {

// The viewport is square; 200 pixels over the viewer's 2 world units gives 100 pixels per unit.
constexpr int kSize = 200;

// Column-major glOrtho.
void ortho(double l, double r, double b, double t, double n, double f, double m[16]) {
    std::memset(m, 0, 16 * sizeof(double));
    // For the pixel setup, ortho(0, 200, 200, 0, -1, 1) gives m[0] = 0.01, m[5] = -0.01 and m[12]
    // = -1, m[13] = 1. Pixel (0, 0) lands at clip (-1, 1), the top left, so y runs down.
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
}

// Column-major rotation matrix of a unit quaternion (what glRotate makes).
void rotationMatrix(const Quaternion& q, double m[16]) {
    // The zeroed matrix leaves the translation column and the bottom row at 0 apart from m[15]. An
    // identity quaternion (w = 1) gives the identity matrix.
    std::memset(m, 0, 16 * sizeof(double));
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[4] = 2 * (x * y - w * z);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + w * x);
    m[8] = 2 * (x * z + w * y);
    m[9] = 2 * (y * z - w * x);
    m[10] = 1 - 2 * (x * x + y * y);
    m[15] = 1;
}

// What the viewer sets up: a 200 x 200 viewport showing -1..1 in x and y,
// the scene turned by the camera. One world unit is 100 pixels.
template <class M>
void viewerMatrices(M& m, const Quaternion& camera) {
    // A template, so it fills any type with viewport, projectionMatrix and modelViewMatrix fields.
    // Only the 3D manipulator is given these viewer matrices.
    m.viewport[0] = m.viewport[1] = 0;
    m.viewport[2] = m.viewport[3] = kSize;
    // Depth runs -2..2, deep enough for boxes turned out of the z = 0 plane.
    ortho(-1, 1, -1, 1, -2, 2, m.projectionMatrix);
    rotationMatrix(camera, m.modelViewMatrix);
}

// What the alignment box sets up: canvas pixels, y down.
template <class M>
void pixelMatrices(M& m) {
    m.viewport[0] = m.viewport[1] = 0;
    m.viewport[2] = m.viewport[3] = kSize;
    // Top 0 and bottom 200 flip y, so Manipulator2D placements in pixels read from the top like
    // canvas coordinates.
    ortho(0, kSize, kSize, 0, -1, 1, m.projectionMatrix);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m.modelViewMatrix, identity, sizeof identity);
}

// The change callbacks receive only the manipulator, so their calls are counted in this global.
// SetUp zeroes it, and tests compare it against a value taken earlier.
int changes = 0;
void countChange(Manipulator*) { ++changes; }
void countChange2D(Manipulator2D*) { ++changes; }

class Manip : public ::testing::Test {
protected:
    void SetUp() override {
        setSkinFolder(QUIBLI_SOURCE_DIR "/Resources/");
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        changes = 0;
    }
    void TearDown() override { resetToolkitForTesting(); }
};

// The centre of a widget's rectangle.
int midX(const SCore& w) { return w.pixelX() + w.pixelWidth() / 2; }
// Integer division, so an even-sized widget reports the pixel just right of or below its true
// centre.
int midY(const SCore& w) { return w.pixelY() + w.pixelHeight() / 2; }

// A line on a pixel boundary lights the column on either side of it.
bool isOutline(OffscreenGL& gl, int x, int y) {
    // Checks columns x - 1 and x for the outline grey (38, 38, 38, within 6), since a line on a
    // boundary may light either one.
    for (int dx : {-1, 0}) {
        const OffscreenGL::Pixel p = gl.pixel(x + dx, y);
        if (nearColour(p, 38, 38, 38, 6))
            return true;
    }
    return false;
}

// Reports where the placement's rotation sends a direction as seen on screen, whatever the camera,
// so a drag along a screen axis can be checked the same way in every view.
Point eyeImage(const Manipulator& m, const Quaternion& camera, Point eyeVector) {
    // Eye -> world -> turned by the placement -> eye.
    const Point world = camera.conjugate().rotate(eyeVector);
    // Conjugating the unit camera quaternion undoes the camera, so eye space is turned back into
    // world space before the placement acts.
    return camera.rotate(m.rotation.rotate(world));
}

}  // namespace

TEST_F(Manip, RotationSliderTurnsHalfATurnPerHAlongTheScreen) {
    // The box (-0.5, -0.5, 0)..(0.5, 0.5, 0) gives h = 0.5 world units, so
    // r = 50 pixels; dragging a slider by r pixels turns 180 degrees, by r / 2
    // 90 degrees, about the screen's axis whatever the camera.
    struct Case {
        const char* what;
        Quaternion camera;
        bool xSlider;
        // Positive is right for the x slider and up for the y slider. Up is a smaller pixel y,
        // which is why qy subtracts below.
        int pixels;           // along the slider: right, or up
        Point front;          // where the eye-space point (0, 0, 1) ends up
    };
    // With r = 50 pixels, 50 pixels turns 180 degrees and the front goes to -z. 25 pixels turns 90
    // degrees, so the front ends at screen right for the x slider or screen up for the y slider.
    // These results hold in the side and tilted views too, because the axis is the screen's.
    const Case cases[] = {
        {"front view, right 50", Quaternion(), true, 50, Point(0, 0, -1)},
        {"front view, right 25", Quaternion(), true, 25, Point(1, 0, 0)},
        {"front view, left 25", Quaternion(), true, -25, Point(-1, 0, 0)},
        {"side view, right 25", Quaternion(90, Point(0, 1, 0)), true, 25, Point(1, 0, 0)},
        {"tilted view, right 25", Quaternion(35, Point(1, 0.5, 0.2)), true, 25, Point(1, 0, 0)},
        {"front view, up 25", Quaternion(), false, 25, Point(0, 1, 0)},
        {"side view, up 25", Quaternion(90, Point(0, 1, 0)), false, 25, Point(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh toolkit and screen size, as the fixture does for each
        // test, and then adds its own manipulator.
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator m;
        topGroup()->add(&m);
        m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
        m.setCamera(c.camera);
        m.setChangeCallback(countChange);
        // The matrices go in after setCamera. layoutHandles returns true only when the projection
        // succeeds, and the slider positions checked next come from it.
        viewerMatrices(m, c.camera);
        ASSERT_TRUE(m.layoutHandles());
        SSlider* s = c.xSlider ? m.rotationXSlider : m.rotationYSlider;
        // The square is (50, 49)..(150, 149); a slider track is 90 pixels.
        EXPECT_NEAR(c.xSlider ? s->pixelWidth() : s->pixelHeight(), 90, 1);
        // Press the track a quarter along, away from the middle, so that the
        // drag does not reach an end of the track.
        const int px = c.xSlider ? s->pixelX() + 30 : midX(*s);
        // Pixel offsets 30 along the x track and 60 down the y track; dragging 50 either way from
        // there stays on the track.
        const int py = c.xSlider ? midY(*s) : s->pixelY() + 60;
        mouseDown(px, py);
        ASSERT_TRUE(m.dragging);
        // Pressing a slider starts a drag in mode 0 for the x slider or 1 for the y slider;
        // release sets mode back to -1.
        EXPECT_EQ(m.mode, c.xSlider ? 0 : 1);
        const int qx = c.xSlider ? px + c.pixels : px;
        const int qy = c.xSlider ? py : py - c.pixels;
        mouseMove(qx, qy);
        mouseUp(qx, qy);
        EXPECT_FALSE(m.dragging);
        EXPECT_EQ(m.mode, -1);
        EXPECT_GT(changes, 0);

        const Point f = eyeImage(m, c.camera, Point(0, 0, 1));
        EXPECT_NEAR(f.x, c.front.x, 1e-5);
        EXPECT_NEAR(f.y, c.front.y, 1e-5);
        EXPECT_NEAR(f.z, c.front.z, 1e-5);

        // The slider springs back to the middle.
        EXPECT_DOUBLE_EQ(s->getValue(), 0);
        // A layout after release puts the cursor back at the track's middle, matching the value of
        // 0.
        m.layoutHandles();
        if (c.xSlider)
            EXPECT_NEAR(midX(s->cursor), midX(*s), 1);
        else
            EXPECT_NEAR(midY(s->cursor), midY(*s), 1);
    }
}

// Shows that the turn saturates: once the slider value reaches an end, more pointer motion and the
// release leave the rotation exactly as it was.
TEST_F(Manip, RotationSliderStopsTurningAtTheEndOfItsTrack) {
    struct Case {
        const char* what;
        bool xSlider;
        int direction;  // along the slider: +1 right or up, -1 left or down
    };
    const Case cases[] = {{"x slider, right end", true, 1}, {"x slider, left end", true, -1},
                          {"y slider, top end", false, 1}, {"y slider, bottom end", false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator m;
        topGroup()->add(&m);
        m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
        m.setCamera(Quaternion());
        viewerMatrices(m, Quaternion());
        ASSERT_TRUE(m.layoutHandles());
        SSlider* s = c.xSlider ? m.rotationXSlider : m.rotationYSlider;
        const int px = midX(*s), py = midY(*s);
        auto pointerAt = [&](int along, int& x, int& y) {
            x = c.xSlider ? px + c.direction * along : px;
            y = c.xSlider ? py : py - c.direction * along;
        };
        mouseDown(px, py);
        ASSERT_TRUE(m.dragging);
        // Pull the cursor along a pixel at a time until it sits at the end.
        int along = 0, x = px, y = py;
        // The value is clamped to -1..1. The step limit of 100 keeps the loop finite if it never
        // gets there.
        while (std::fabs(s->getValue()) != 1 && along < 100) {
            ++along;
            pointerAt(along, x, y);
            mouseMove(x, y);
        }
        ASSERT_EQ(std::fabs(s->getValue()), 1) << "the cursor never reached the end";
        const Quaternion atEnd = m.rotation;
        // A w of 1 would mean no turn, so the drag up to the end must have rotated something.
        EXPECT_NE(atEnd.w, 1) << "the drag up to the end turned nothing";
        // Further along, past the end, and let go there: the turn stays
        // where it stopped.
        for (const int beyond : {5, 20, 40}) {
            pointerAt(along + beyond, x, y);
            mouseMove(x, y);
        }
        mouseUp(x, y);
        EXPECT_FALSE(m.dragging);
        // Exact equality, not a tolerance: moves past the end must not apply even rounding-level
        // changes.
        EXPECT_EQ(m.rotation.w, atEnd.w);
        EXPECT_EQ(m.rotation.x, atEnd.x);
        EXPECT_EQ(m.rotation.y, atEnd.y);
        EXPECT_EQ(m.rotation.z, atEnd.z);
    }
}

TEST_F(Manip, RotationKeepsTheBoxCentreOnTheScreen) {
    struct Case {
        const char* what;
        bool xSlider;
        Quaternion camera;
    };
    const Case cases[] = {
        {"x slider, front view", true, Quaternion()},
        {"y slider, front view", false, Quaternion()},
        {"x slider, tilted view", true, Quaternion(40, Point(0.3, 1, 0))},
        {"y slider, tilted view", false, Quaternion(-25, Point(1, 0.2, 0.1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator m;
        topGroup()->add(&m);
        // A box away from the origin with a placement of its own.
        m.setBox(0.1, 0.2, -0.1, 0.5, 0.4, 0.3);
        // Arguments are angle, axis x, y, z, scale and translation x, y, z. Here that is 30
        // degrees about z, scale 2.4 and translation (-0.5, -0.3, 0).
        m.setPlacement(30, 0, 0, 1, 2.4, -0.5, -0.3, 0);
        m.setCamera(c.camera);
        viewerMatrices(m, c.camera);
        ASSERT_TRUE(m.layoutHandles());
        double cx0, cy0, dz0, r0, h0;
        // screenGeometry returns the projected centre (cx, cy), along with dz, r and h, for any
        // placement passed in. Here it records the state before the drag.
        ASSERT_TRUE(m.screenGeometry(m.rotation, m.placementScale, m.translation, cx0, cy0, dz0, r0, h0));

        SSlider* s = c.xSlider ? m.rotationXSlider : m.rotationYSlider;
        const int px = c.xSlider ? s->pixelX() + 10 : midX(*s);
        const int py = c.xSlider ? midY(*s) : s->pixelY() + s->pixelHeight() - 10;
        mouseDown(px, py);
        mouseMove(c.xSlider ? px + 23 : px, c.xSlider ? py : py - 17);
        double cx, cy, dz, r, h;
        ASSERT_TRUE(m.screenGeometry(m.rotation, m.placementScale, m.translation, cx, cy, dz, r, h));
        // While the object turns, its box centre must stay within a thousandth of a pixel of where
        // it was on screen.
        EXPECT_NEAR(cx, cx0, 1e-3);
        EXPECT_NEAR(cy, cy0, 1e-3);
        mouseUp(c.xSlider ? px + 23 : px, c.xSlider ? py : py - 17);
        // The drag really turned the object.
        Point axis;
        // toAxisAngle returns the angle in degrees; it must have moved more than 1 degree away
        // from the placed 30.
        EXPECT_GT(std::fabs(m.rotation.toAxisAngle(axis) - 30), 1);
    }
}

TEST_F(Manip, ScaleCornerPulledToHalfTheDistanceHalvesTheScale) {
    // The square is (50, 49)..(150, 149) around (100, 99). A corner lies
    // 50 * sqrt(2) from the centre; the pointer ends half as far.
    struct Case {
        int corner;  // 1 top left, 2 bottom left, 3 bottom right, 4 top right
        int dx, dy;
    };
    const Case cases[] = {{1, -1, -1}, {2, -1, 1}, {3, 1, 1}, {4, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator m;
        topGroup()->add(&m);
        // A placement scale of 1.6 over a box shrunk by 1.6 still makes a 1 x 1 unit square, 100
        // pixels wide. Pulling a corner to half the distance must then give 1.6 * 0.5 = 0.8.
        m.setPlacement(0, 0, 0, 1, 1.6, 0, 0, 0);
        m.setBox(-0.5 / 1.6, -0.5 / 1.6, 0, 0.5 / 1.6, 0.5 / 1.6, 0);
        viewerMatrices(m, Quaternion());
        ASSERT_TRUE(m.layoutHandles());
        const SWidget& handle = m.scaleHandles[c.corner - 1];
        // Centre y is 99 rather than 100 because rows counted from the top are 199 minus the
        // window y.
        const int px = 100 + 50 * c.dx, py = 99 + 50 * c.dy;
        EXPECT_NEAR(midX(handle), px, 1);
        EXPECT_NEAR(midY(handle), py, 1);
        mouseDown(px, py);
        // Corner presses set modes 3 to 6, one per corner in the order the comment on corner
        // gives.
        EXPECT_EQ(m.mode, 2 + c.corner);
        mouseMove(100 + 25 * c.dx, 99 + 25 * c.dy);
        EXPECT_NEAR(m.placementScale, 0.8, 1e-9);
        // During the drag only the dragged corner looks active.
        m.layoutHandles();
        // While a corner is dragged, scaleState holds that corner's number.
        EXPECT_EQ(m.scaleState, c.corner);
        mouseUp(100 + 25 * c.dx, 99 + 25 * c.dy);
        EXPECT_NEAR(m.placementScale, 0.8, 1e-9);
    }
}

TEST_F(Manip, TranslationHandleMovesByTheUnprojectedPath) {
    struct Case {
        const char* what;
        float fx, fy, fz;
        Quaternion camera;
        // 30 pixels right and 20 up are 0.3 and 0.2 world units at 100 pixels per unit.
        Point expected;  // translation after dragging 30 right and 20 up
    };
    const Case cases[] = {
        {"free", 1, 1, 1, Quaternion(), Point(0.3, 0.2, 0)},
        {"x locked", 0, 1, 1, Quaternion(), Point(0, 0.2, 0)},
        // Seen from the side (camera 90 degrees about y), screen right is
        // world +z.
        {"side view", 1, 1, 1, Quaternion(90, Point(0, 1, 0)), Point(0, 0.2, 0.3)},
        {"side view, x locked", 0, 1, 1, Quaternion(90, Point(0, 1, 0)), Point(0, 0.2, 0.3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator m;
        topGroup()->add(&m);
        m.setBox(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
        m.setCamera(c.camera);
        // An axis factor of 0 cancels motion along that world axis. In the side view, screen right
        // is world z, so locking x changes nothing there.
        m.setAxisFactors(c.fx, c.fy, c.fz);
        viewerMatrices(m, c.camera);
        ASSERT_TRUE(m.layoutHandles());
        const int px = midX(m.translationHandle), py = midY(m.translationHandle);
        mouseDown(px, py);
        // A press on the translation handle sets mode 2.
        EXPECT_EQ(m.mode, 2);
        mouseMove(px + 30, py - 20);
        mouseUp(px + 30, py - 20);
        EXPECT_NEAR(m.translation.x, c.expected.x, 1e-5);
        EXPECT_NEAR(m.translation.y, c.expected.y, 1e-5);
        EXPECT_NEAR(m.translation.z, c.expected.z, 1e-5);
    }
}

TEST_F(Manip, HoverInsideTheSquareActivatesTranslationAndAllCorners) {
    Manipulator m;
    topGroup()->add(&m);
    m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
    viewerMatrices(m, Quaternion());
    Bitmap* translationIdle = loadNamedBitmap("manipulator_translation");
    Bitmap* translationActive = loadNamedBitmap("manipulator_translation_1");
    Bitmap* scaleIdle = loadNamedBitmap("manipulator_scale");
    const char* scaleActive[4] = {"manipulator_scale_1", "manipulator_scale_2", "manipulator_scale_3",
                                  "manipulator_scale_4"};
    struct Case {
        int x, y;
        bool inside;
    };
    // The square is (50, 49)..(150, 149).
    const Case cases[] = {{10, 10, false}, {60, 60, true}, {51, 50, true}, {149, 148, true},
                          {151, 100, false}, {100, 48, false}, {140, 140, true}, {199, 199, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // takeRedrawRequest returns whether a redraw was requested and clears it. Taking it before
        // and after the move leaves only what hoverCheck itself requests.
        takeRedrawRequest();
        const bool before = m.translationHighlighted;
        mouseMove(c.x, c.y);
        takeRedrawRequest();
        m.hoverCheck();
        // hoverCheck asks for a redraw only when the inside/outside state flips against the state
        // before the move.
        EXPECT_EQ(takeRedrawRequest(), before != c.inside);
        m.layoutHandles();
        EXPECT_EQ(m.translationHighlighted, c.inside);
        // scaleState 0 means all four corners look active; -1 means none do.
        EXPECT_EQ(m.scaleState, c.inside ? 0 : -1);
        // Bitmaps are compared as pointers, so this relies on loadNamedBitmap giving back the same
        // object for the same name.
        EXPECT_EQ(m.translationHandle.normalBitmap, c.inside ? translationActive : translationIdle);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(m.scaleHandles[k].normalBitmap, c.inside ? loadNamedBitmap(scaleActive[k]) : scaleIdle);
        m.hoverCheck();
        // A second hoverCheck with nothing changed must not ask for another redraw.
        EXPECT_FALSE(takeRedrawRequest());
    }
}

TEST_F(Manip, HandlesAndSlidersAreTheNamedChildren) {
    Manipulator m;
    const char* names3D[] = {"_manipulator_scale_1", "_manipulator_scale_2", "_manipulator_scale_3",
                             "_manipulator_scale_4", "_manipulator_translation", "_manipulator_rotationX",
                             "_manipulator_rotationY"};
    // The children are created by the constructor in this order: four scale corners, translation,
    // then the two rotation sliders.
    ASSERT_EQ(m.children.size(), 7u);
    for (size_t i = 0; i < m.children.size(); ++i) {
        SCOPED_TRACE(names3D[i]);
        EXPECT_EQ(m.children[i]->name, names3D[i]);
        // Each child carries a property holding the owning manipulator's address as an integer.
        EXPECT_EQ(getProperty(m.children[i], "Manipulator"), reinterpret_cast<intptr_t>(&m));
    }
    EXPECT_EQ(m.translationHandle.callbackMode, 31);
    EXPECT_DOUBLE_EQ(m.rotationXSlider->getValue(), 0);
    EXPECT_TRUE(m.rotationXSlider->horizontal);
    EXPECT_FALSE(m.rotationYSlider->horizontal);

    Manipulator2D m2;
    const char* names2D[] = {"_manipulator_scale_1", "_manipulator_scale_2", "_manipulator_scale_3",
                             "_manipulator_scale_4", "_manipulator_translation", "_manipulator_rotation"};
    ASSERT_EQ(m2.children.size(), 6u);
    for (size_t i = 0; i < m2.children.size(); ++i) {
        SCOPED_TRACE(names2D[i]);
        EXPECT_EQ(m2.children[i]->name, names2D[i]);
        EXPECT_EQ(getProperty(m2.children[i], "Manipulator2D"), reinterpret_cast<intptr_t>(&m2));
    }
}

TEST_F(Manip, SwitchesHideHandleGroups) {
    struct Case {
        bool sliders, translation, scaling;
    };
    const Case cases[] = {{true, true, true}, {true, true, false}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sliders << c.translation << c.scaling);
        Manipulator m;
        m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
        viewerMatrices(m, Quaternion());
        // Each switch hides its group by setting opacity 0 at layout, so the handles stay
        // children.
        m.setSwitches(c.sliders, c.translation, c.scaling);
        ASSERT_TRUE(m.layoutHandles());
        EXPECT_EQ(m.rotationXSlider->opacity, c.sliders ? 1 : 0);
        EXPECT_EQ(m.rotationYSlider->opacity, c.sliders ? 1 : 0);
        EXPECT_EQ(m.translationHandle.opacity, c.translation ? 1 : 0);
        for (const SWidget& s : m.scaleHandles)
            EXPECT_EQ(s.opacity, c.scaling ? 1 : 0);
    }
}

TEST_F(Manip, PlacementRoundTripsAndTransformsPoints) {
    Manipulator m;
    m.setPlacement(90, 0, 0, 2, 2.0, 1, 2, 3);
    double angle, ax, ay, az, s, tx, ty, tz;
    m.getPlacement(angle, ax, ay, az, s, tx, ty, tz);
    EXPECT_NEAR(angle, 90, 1e-9);
    EXPECT_NEAR(az, 1, 1e-6);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(tx, 1);
    EXPECT_EQ(ty, 2);
    EXPECT_EQ(tz, 3);
    // Rotate (x -> y), then scale, then translate.
    const std::vector<Point> out = m.transformPoints({Point(1, 0, 0), Point(0, 0, 1)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].x, 1, 1e-6);
    EXPECT_NEAR(out[0].y, 4, 1e-6);
    EXPECT_NEAR(out[0].z, 3, 1e-6);
    EXPECT_NEAR(out[1].z, 5, 1e-6);
    // resetPlacement returns to no turn, scale 1 and no translation.
    m.resetPlacement();
    m.getPlacement(angle, ax, ay, az, s, tx, ty, tz);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(tx, 0);

    Manipulator2D m2;
    // The 2D placement is angle, scale, x, y.
    m2.setPlacement(90, 3, 10, 20);
    double a2, s2, x2, y2;
    m2.getPlacement(a2, s2, x2, y2);
    EXPECT_EQ(a2, 90);
    EXPECT_EQ(s2, 3);
    EXPECT_EQ(x2, 10);
    EXPECT_EQ(y2, 20);
    // (1, 0) turns 90 degrees to (0, 1), scales by 3 to (0, 3) and moves to (10, 23). The z value
    // passes through unchanged.
    const std::vector<Point> out2 = m2.transformPoints({Point(1, 0, 7)});
    EXPECT_NEAR(out2[0].x, 10, 1e-5);
    EXPECT_NEAR(out2[0].y, 23, 1e-5);
    EXPECT_EQ(out2[0].z, 7);
}

TEST_F(Manip, Manipulator2DTurnsClockwiseToPositiveAngles) {
    // A 60-pixel box at (100, 100) in a pixel projection: cy = 99, r = 32.
    // The rotation handle sits 20 pixels above the top edge, straight above
    // the centre; the pointer is dragged round the centre.
    struct Case {
        const char* what;
        int x, y;
        double angle;
    };
    const Case cases[] = {
        {"quarter turn clockwise", 152, 99, 90},
        {"quarter turn counter-clockwise", 48, 99, -90},
        {"eighth clockwise", 140, 59, 45},
        {"straight down the handle's line", 100, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator2D m;
        topGroup()->add(&m);
        m.setBox(-30, -30, 30, 30);
        // Angle 0 and scale 1 centred at (100, 100). Under the pixel projection that is pixel row
        // 99.
        m.setPlacement(0, 1, 100, 100);
        m.setChangeCallback(countChange2D);
        pixelMatrices(m);
        ASSERT_TRUE(m.layoutHandles());
        EXPECT_EQ(midX(m.rotationHandle), 100);
        EXPECT_EQ(midY(m.rotationHandle), 99 - 32 - 20);
        // Presses the rotation handle, 32 + 20 = 52 pixels above the centre, which starts mode 1.
        mouseDown(100, 99 - 52);
        EXPECT_EQ(m.mode, 1);
        mouseMove(c.x, c.y);
        // Angles come from the pointer's direction around the centre. The point (140, 59) lies 40
        // right and 40 up, so 45 degrees. (100, 60) is still straight above, so 0. With y down,
        // moving from above to the right is clockwise and positive.
        EXPECT_NEAR(m.placementAngle, c.angle, 1e-9);
        m.layoutHandles();
        EXPECT_TRUE(m.rotationHighlighted);
        EXPECT_FALSE(m.translationHighlighted);
        mouseUp(c.x, c.y);
        EXPECT_NEAR(m.placementAngle, c.angle, 1e-9);
        EXPECT_GT(changes, 0);
    }
}

TEST_F(Manip, Manipulator2DTranslatesAndScales) {
    struct Case {
        const char* what;
        int fromX, fromY, toX, toY;
        double scale, x, y;
    };
    // Box 60 wide at (100, 100), angle 0: centre (100, 99), r = 32, corner 3
    // at (132, 131).
    const Case cases[] = {
        {"centre right and down", 100, 99, 130, 79, 1, 130, 80},
        {"corner 3 out to twice the distance", 132, 131, 164, 163, 2, 100, 100},
        {"corner 1 in to half the distance", 68, 67, 84, 83, 0.5, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);
        Manipulator2D m;
        topGroup()->add(&m);
        m.setBox(-30, -30, 30, 30);
        m.setPlacement(0, 1, 100, 100);
        pixelMatrices(m);
        ASSERT_TRUE(m.layoutHandles());
        mouseDown(c.fromX, c.fromY);
        EXPECT_TRUE(m.dragging);
        mouseMove(c.toX, c.toY);
        mouseUp(c.toX, c.toY);
        EXPECT_NEAR(m.placementScale, c.scale, 1e-9);
        EXPECT_NEAR(m.placementX, c.x, 1e-9);
        EXPECT_NEAR(m.placementY, c.y, 1e-9);
        EXPECT_EQ(m.placementAngle, 0);
    }
}

TEST_F(Manip, Manipulator2DHoverCoversTheTurnedSquareAndTheRotationHandle) {
    Manipulator2D m;
    topGroup()->add(&m);
    m.setBox(-30, -30, 30, 30);
    // Turned a quarter clockwise: the rotation handle is right of the centre.
    m.setPlacement(90, 1, 100, 100);
    pixelMatrices(m);
    struct Case {
        int x, y;
        bool inside;
    };
    // The square reaches 32 pixels either side of (100, 99). (145, 99) lies between its edge and
    // the handle at 152 and still counts, while 153 does not. Below, 131 is inside and 132
    // outside. (60, 99) lies beyond the left edge at 68.
    const Case cases[] = {{100, 99, true}, {132, 99, true}, {145, 99, true}, {152, 99, true},
                          {153, 99, false}, {100, 131, true}, {100, 132, false}, {60, 99, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        mouseMove(c.x, c.y);
        m.layoutHandles();
        EXPECT_EQ(m.translationHighlighted, c.inside);
        EXPECT_EQ(m.rotationHighlighted, c.inside);
        EXPECT_EQ(m.scaleState, c.inside ? 0 : -1);
        EXPECT_EQ(m.rotationHandle.normalBitmap,
                  loadNamedBitmap(c.inside ? "manipulator_rotation_1" : "manipulator_rotation"));
    }
    EXPECT_EQ(midX(m.rotationHandle), 100 + 52);
    EXPECT_EQ(midY(m.rotationHandle), 99);
    // The corner handles are drawn turned by the negative of the placement angle.
    for (const SWidget& s : m.scaleHandles)
        EXPECT_EQ(s.angle, -90);
}

TEST_F(Manip, DegenerateDragsChangeNothing) {
    // A zero-size box, a scale press on the centre, a pointer moved onto the
    // centre, a projection with w = 0 and a matrix that cannot be inverted:
    // the drag step leaves the placement as it was, calls nobody and lets
    // no NaN in.
    enum Setup { kNormal, kZeroBox, kZeroW, kSingular };
    struct Case {
        const char* what;
        Setup setup;
        int mode3D, mode2D;
        int pressX, pressY, moveX, moveY;
    };
    // Modes are set directly: 3D 0 and 1 are the x and y sliders, 2 translation, 3 to 6 the
    // corners. 2D 1 is rotation and 2 translation. The scale cases press or release on the centre,
    // where the distance to the centre is 0.
    const Case cases[] = {
        {"zero box, translation", kZeroBox, 2, 2, 100, 99, 130, 80},
        {"zero box, rotation", kZeroBox, 0, 1, 100, 99, 130, 99},
        {"scale pressed on the centre", kNormal, 3, 3, 100, 99, 130, 80},
        {"scale moved onto the centre", kNormal, 5, 5, 150, 149, 100, 99},
        {"w = 0, translation", kZeroW, 2, 2, 100, 99, 130, 80},
        {"w = 0, rotation", kZeroW, 1, 1, 100, 99, 100, 60},
        {"w = 0, scale", kZeroW, 4, 4, 150, 49, 130, 80},
        {"singular model-view, translation", kSingular, 2, 2, 100, 99, 130, 80},
        {"singular model-view, rotation", kSingular, 1, 2, 100, 99, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetToolkitForTesting();
        setScreenSize(kSize, kSize);

        Manipulator m;
        m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
        if (c.setup == kZeroBox)
            m.setBox(0.2, 0.2, 0.2, 0.2, 0.2, 0.2);
        m.setPlacement(20, 0, 1, 0, 1.25, 0, 0, 0.3);
        m.setChangeCallback(countChange);
        viewerMatrices(m, Quaternion());
        // A zero projection makes w = 0 for every point, so projecting fails.
        if (c.setup == kZeroW)
            std::memset(m.projectionMatrix, 0, sizeof m.projectionMatrix);
        if (c.setup == kSingular)
            m.modelViewMatrix[10] = 0;  // flattens z: no inverse
        // The drag is started through startDrag, not mouseDown, so the pointer is first moved to
        // where the press would be.
        mouseMove(c.pressX, c.pressY);
        m.mode = c.mode3D;
        m.startDrag();
        const Quaternion rotation = m.rotation;
        const double scale = m.placementScale;
        const Point translation = m.translation;
        const int changesAtPress = changes;
        mouseMove(c.moveX, c.moveY);
        // applyDrag is called directly after the move, so each degenerate case goes through one
        // drag step on its own.
        m.applyDrag();
        EXPECT_EQ(m.rotation.w, rotation.w);
        EXPECT_EQ(m.rotation.y, rotation.y);
        EXPECT_EQ(m.placementScale, scale);
        // Every part of the placement must be unchanged, and the change counter untouched, after
        // the failed step.
        EXPECT_EQ(m.translation, translation);
        EXPECT_FALSE(std::isnan(m.placementScale));
        EXPECT_EQ(changes, changesAtPress);
        m.endDrag();
        if (c.setup == kZeroW) {
            // Once projection fails, layoutHandles returns false and hides the handles.
            EXPECT_FALSE(m.layoutHandles());
            EXPECT_EQ(m.translationHandle.opacity, 0);
        }

        Manipulator2D m2;
        m2.setBox(-30, -30, 30, 30);
        if (c.setup == kZeroBox)
            m2.setBox(5, 5, 5, 5);
        m2.setPlacement(15, 1.5, 100, 100);
        m2.setChangeCallback(countChange2D);
        pixelMatrices(m2);
        // The same degenerate setups are repeated for the 2D manipulator on the pixel matrices.
        if (c.setup == kZeroW)
            std::memset(m2.projectionMatrix, 0, sizeof m2.projectionMatrix);
        if (c.setup == kSingular)
            m2.modelViewMatrix[0] = 0;
        mouseMove(c.pressX, c.pressY);
        m2.mode = c.mode2D;
        m2.startDrag();
        double a0, s0, x0, y0;
        m2.getPlacement(a0, s0, x0, y0);
        const int changes2D = changes;
        mouseMove(c.moveX, c.moveY);
        m2.applyDrag();
        double a, s, x, y;
        m2.getPlacement(a, s, x, y);
        EXPECT_EQ(a, a0);
        EXPECT_EQ(s, s0);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
        EXPECT_FALSE(std::isnan(x));
        EXPECT_EQ(changes, changes2D);
        if (c.setup == kZeroW) {
            EXPECT_FALSE(m2.layoutHandles());
        }
    }
}

TEST_F(Manip, ProjectionFailuresReportAndLeaveZeros) {
    const int viewport[4] = {0, 0, 100, 100};
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double zeroW[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    double x = 7, y = 7, z = 7;
    // With identity matrices and a 100 x 100 viewport, x = (0.5 + 1) / 2 * 100 = 75 and y = (-0.5
    // + 1) / 2 * 100 = 25. Depth 0 maps to (0 + 1) / 2 = 0.5.
    EXPECT_TRUE(projectToWindow(0.5, -0.5, 0, identity, identity, viewport, x, y, z));
    EXPECT_DOUBLE_EQ(x, 75);
    EXPECT_DOUBLE_EQ(y, 25);
    EXPECT_DOUBLE_EQ(z, 0.5);
    EXPECT_TRUE(unprojectFromWindow(75, 25, 0.5, identity, identity, viewport, x, y, z));
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, -0.5);
    EXPECT_NEAR(z, 0, 1e-15);
    // The last entry of zeroW is 0, so w = 0. The failure writes zeros over the earlier outputs,
    // not leaving them as they were.
    EXPECT_FALSE(projectToWindow(0.5, -0.5, 0, identity, zeroW, viewport, x, y, z));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    EXPECT_FALSE(unprojectFromWindow(75, 25, 0.5, identity, zeroW, viewport, x, y, z));
    const int empty[4] = {0, 0, 0, 100};
    // A viewport of zero width also makes unprojecting fail.
    EXPECT_FALSE(unprojectFromWindow(75, 25, 0.5, identity, identity, empty, x, y, z));
}

// Drawing reads the GL state the owner set up; the handles land on the
// projected square and its outline is drawn grey over the background.
TEST_F(Manip, DrawPlacesHandlesFromTheGLMatrices) {
    OffscreenGL gl(kSize, kSize);
    ASSERT_TRUE(gl.isOk());
    gl.clear(0, 0, 0);

    Manipulator m;
    topGroup()->add(&m);
    m.setBox(-0.5, -0.5, 0, 0.5, 0.5, 0);
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Moving the model 0.2 units right shifts the drawn square 20 pixels, to the centre at x 120.
    glTranslated(0.2, 0, 0);
    m.draw();
    // Centre at window (120, 100) -> (120, 99) from the top; r = 50.
    EXPECT_EQ(midX(m.translationHandle), 120);
    EXPECT_EQ(midY(m.translationHandle), 99);
    // Corner 1 sits r = 50 left of and above the centre.
    EXPECT_NEAR(midX(m.scaleHandles[0]), 70, 1);
    EXPECT_NEAR(midY(m.scaleHandles[0]), 49, 1);
    EXPECT_NEAR(m.rotationXSlider->pixelX(), 70, 1);
    EXPECT_NEAR(m.rotationXSlider->pixelWidth(), 90, 1);
    // The left edge of the square, half-way down, away from the handles:
    // grey at 0.3 over black.
    EXPECT_TRUE(isOutline(gl, 70, 110));
    // Inside the square, away from the handles, stays black: only the outline and handles are
    // drawn.
    EXPECT_TRUE(nearColour(gl.pixel(90, 110), 0, 0, 0, 0));
    // A handle image was drawn at the translation handle.
    const OffscreenGL::Pixel centre = gl.pixel(120, 99);
    EXPECT_FALSE(nearColour(centre, 0, 0, 0, 10));

    Manipulator2D m2;
    topGroup()->add(&m2);
    m2.setBox(-30, -30, 30, 30);
    m2.setPlacement(0, 1, 60, 60);
    // largeCentre draws the translation handle at twice its bitmap's width.
    m2.largeCentre = true;
    gl.clear(0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Switches the GL projection to pixels, y down, for the 2D manipulator's draw.
    glOrtho(0, kSize, kSize, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m2.draw();
    EXPECT_EQ(m2.translationHandle.pixelWidth(), 2 * m2.translationHandle.normalBitmap->getWidth());
    EXPECT_EQ(midX(m2.translationHandle), 60);
    EXPECT_EQ(midY(m2.translationHandle), 59);
    // The outline's left edge runs at x = 60 - 32.
    EXPECT_TRUE(isOutline(gl, 28, 75));
}
