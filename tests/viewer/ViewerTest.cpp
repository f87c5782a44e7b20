#include "viewer/Viewer.h"
#include "manipulators/Manipulator.h"

#include "OffscreenGL.h"
#include "images/Bitmap.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetToolkitForTesting();
        setSkinFolder(QUIBLI_SOURCE_DIR "/Resources/");
    }
    void TearDown() override {
        mainViewer = nullptr;
        mainZoomSlider = nullptr;
        resetToolkitForTesting();
    }
};

// A viewer covering the whole w x h drawing area.
Viewer* makeViewer(int w, int h) {
    setScreenSize(w, h);
    Viewer* v = new Viewer();  // widgets live until the process ends
    v->setX(0);
    v->setY(0);
    v->setWidth(w);
    v->setHeight(h);
    return v;
}

// One triangle in the z = 0 plane large enough to cover the middle of the
// view at any zoom.
Mesh bigTriangle(bool withUv) {
    Mesh m;
    m.vertices = {Point(-1, -1, 0), Point(1, -1, 0), Point(0, 1, 0)};
    Triangle t;
    t.v[0] = 0;
    t.v[1] = 1;
    t.v[2] = 2;
    m.triangles = {t};
    if (withUv)
        m.textureCoordinates = {Point(0.5, 0.5, 0), Point(0.5, 0.5, 0), Point(0.5, 0.5, 0)};
    return m;
}

// 4 x 4, blue inside, red at the first texel. Linear filtering with
// repeat wrapping mixes the first texel with the other three corners at
// (0, 0), so they are red too; (0.5, 0.5) lies among the blue ones.
Bitmap firstTexelRed() {
    Bitmap b(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            b.setPixel(x, y, 0, 0, 255);
    for (int y : {0, 3})
        for (int x : {0, 3})
            b.setPixel(x, y, 255, 0, 0);
    return b;
}

double currentAngle(Viewer& v) {
    double angle, ax, ay, az;
    v.trackball.currentRotation(v.pixelWidth(), v.pixelHeight(), angle, ax, ay, az);
    return angle;
}

Point turn(const Quaternion& q, double s, const Point& t, const Point& p) { return q.rotate(p) * s + t; }

TEST_F(ViewerTest, ProjectionKeepsTheShortSideAndStretchesTheLongOne) {
    struct Case {
        int w, h;
        double zoom;
        double halfX, halfY;
    };
    // h0 = 0.3 + 0.3 zoom; the longer side gets h0 times the aspect ratio.
    const Case cases[] = {
        {200, 100, 0.0, 0.6, 0.3},   {200, 100, 1.0, 1.2, 0.6}, {100, 200, 0.0, 0.3, 0.6},
        {100, 400, 0.75, 0.525, 2.1}, {120, 120, 0.5, 0.45, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " zoom " + std::to_string(c.zoom));
        OffscreenGL gl(c.w, c.h);
        ASSERT_TRUE(gl.isOk());
        Viewer* v = makeViewer(c.w, c.h);
        v->zoom = c.zoom;
        v->draw();
        // The viewer leaves its own projection in place after drawing.
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        EXPECT_NEAR(1 / m[0], c.halfX, 1e-6);  // GL keeps floats
        EXPECT_NEAR(1 / m[5], c.halfY, 1e-6);
        double hx = 0, hy = 0;
        viewHalfExtents(c.w, c.h, c.zoom, hx, hy);
        EXPECT_NEAR(hx, c.halfX, 1e-12);
        EXPECT_NEAR(hy, c.halfY, 1e-12);
    }
    double hx = 0, hy = 0;
    viewHalfExtents(50, 0, 0, hx, hy);  // no height: a square view
    EXPECT_NEAR(hx, 0.3, 1e-12);
    EXPECT_NEAR(hy, 0.3, 1e-12);
}

TEST_F(ViewerTest, ZoomInEndsAfterEightTicksAtZeroWithTheSlider) {
    Viewer* v = makeViewer(100, 100);
    SSlider* slider = new SSlider(false);
    slider->setRange(0, 1);
    slider->setValue(v->zoom);
    slider->setCallback(viewerZoomSet);
    mainViewer = v;
    mainZoomSlider = slider;
    ASSERT_EQ(v->zoom, 0.75);
    int ticks = 0;
    bool goesOn = true;
    while (goesOn && ticks < 20) {
        goesOn = zoomInStep(nullptr);
        ++ticks;
        if (goesOn) {
            EXPECT_NEAR(v->zoom, 0.75 - 0.1 * ticks, 1e-9);
            EXPECT_NEAR(slider->getValue(), v->zoom, 1e-9);
        }
    }
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(v->zoom, 0);
    EXPECT_EQ(slider->getValue(), 0);
}

TEST_F(ViewerTest, SideViewToggleReturnsToTheFrontAlsoAfterADrag) {
    Viewer* v = makeViewer(200, 200);
    topGroup()->add(v);
    ASSERT_EQ(currentAngle(*v), 0);
    v->toggleSideView();
    EXPECT_NEAR(currentAngle(*v), 90, 1e-9);
    v->toggleSideView();
    EXPECT_EQ(currentAngle(*v), 0);

    // A free drag through the toolkit's pointer dispatch turns the view.
    EXPECT_TRUE(mouseDown(100, 100));
    EXPECT_EQ(pressedWidget, v);
    mouseMove(130, 110);
    EXPECT_TRUE(takeRedrawRequest());
    EXPECT_TRUE(mouseUp(130, 110));
    const double dragged = currentAngle(*v);
    EXPECT_GT(dragged, 1);
    EXPECT_NE(std::abs(dragged - 90), 0);
    v->toggleSideView();
    EXPECT_EQ(currentAngle(*v), 0) << "after a drag the toggle goes to the front view first";
    v->toggleSideView();
    EXPECT_NEAR(currentAngle(*v), 90, 1e-9);
}

TEST_F(ViewerTest, PressesOutsideOrWhileHiddenDoNotTurn) {
    Viewer* v = makeViewer(200, 200);
    v->setWidth(100);  // the left half
    topGroup()->add(v);
    struct Case {
        int x, y;
        double opacity;
        bool captures;
    };
    const Case cases[] = {{50, 50, 1, true}, {150, 50, 1, false}, {99, 199, 1, true}, {50, 50, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " opacity " + std::to_string(c.opacity));
        v->opacity = c.opacity;
        EXPECT_EQ(mouseDown(c.x, c.y), c.captures);
        EXPECT_EQ(pressedWidget == v, c.captures);
        mouseUp(c.x, c.y);
    }
}

TEST_F(ViewerTest, MeshWithoutTextureCoordinatesShowsTheFirstTexel) {
    struct Case {
        bool withUv;
        int r, g, b;
    };
    // With coordinates (0.5, 0.5) the inner texels show; without, the first.
    const Case cases[] = {{false, 255, 0, 0}, {true, 0, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withUv ? "with coordinates" : "without coordinates");
        OffscreenGL gl(64, 48);
        ASSERT_TRUE(gl.isOk());
        gl.clear(0, 0, 0);
        Viewer* v = makeViewer(64, 48);
        Mesh mesh = bigTriangle(c.withUv);
        Bitmap texture = firstTexelRed();
        v->addObject(&mesh, &texture);
        v->draw();
        const OffscreenGL::Pixel p = gl.pixel(32, 24);
        EXPECT_TRUE(nearColour(p, c.r, c.g, c.b, 8)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        v->clear();
    }
}

// At zoom 0 the view is centred on the model origin (where the head is),
// at zoom 1 on the centre of the bounds, even when the figure stands far
// off the origin: a red mark at the origin, a blue slab from x = 1 to 3.
TEST_F(ViewerTest, ZoomZeroFramesTheOriginAndZoomOneTheBounds) {
    auto quad = [](double x0, double x1, double y0, double y1) {
        Mesh m;
        m.vertices = {Point(x0, y0, 0), Point(x1, y0, 0), Point(x1, y1, 0), Point(x0, y1, 0)};
        Triangle a, b;
        a.v[0] = 0, a.v[1] = 1, a.v[2] = 2;
        b.v[0] = 0, b.v[1] = 2, b.v[2] = 3;
        m.triangles = {a, b};
        return m;
    };
    Mesh mark = quad(-0.05, 0.05, -0.05, 0.05), slab = quad(1, 3, -1, 1);
    Bitmap red(2, 2), blue(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            red.setPixel(x, y, 255, 0, 0);
            blue.setPixel(x, y, 0, 0, 255);
        }
    struct Case { double zoom; int r, g, b; };
    // Bounds x from -0.05 to 3: centre 1.475, inside the slab; at zoom 0 the
    // view reaches about 0.8 either side of its centre, so the slab is out.
    const Case cases[] = {{0, 255, 0, 0}, {1, 0, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        OffscreenGL gl(64, 64);
        ASSERT_TRUE(gl.isOk());
        gl.clear(0, 0, 0);
        Viewer* v = makeViewer(64, 64);
        v->addObject(&mark, &red);
        v->addObject(&slab, &blue);
        v->zoom = c.zoom;
        v->draw();
        const OffscreenGL::Pixel p = gl.pixel(32, 32);
        EXPECT_TRUE(nearColour(p, c.r, c.g, c.b, 8)) << int(p.r) << "," << int(p.g) << "," << int(p.b);
        v->clear();
    }
}

TEST_F(ViewerTest, ClearHidesTheManipulatorAndDeletesEveryTexture) {
    OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.isOk());
    Viewer* v = makeViewer(64, 64);
    Mesh a = bigTriangle(true), b = bigTriangle(false);
    Bitmap ta = firstTexelRed(), tb = firstTexelRed();
    Quaternion r;
    double s = 1;
    Point t;
    v->addObject(&a, &ta, true, true, &r, &s, &t, nullptr, nullptr, nullptr);
    v->addObject(&b, &tb);
    v->draw();
    ASSERT_EQ(v->glNames.size(), 2u);
    EXPECT_EQ(v->manipulator->opacity, 1);
    const std::vector<int32_t> names = v->glNames;
    for (int32_t n : names)
        EXPECT_TRUE(glIsTexture(GLuint(n)));

    v->clear();
    EXPECT_EQ(v->selected, -1);
    EXPECT_EQ(v->manipulator->opacity, 0);
    EXPECT_TRUE(v->glNames.empty());
    EXPECT_EQ(v->objectCount(), 0);
    EXPECT_FALSE(v->prepared);
    EXPECT_EQ(v->boundsMinimum, Point(0, 0, 0));
    EXPECT_EQ(v->boundsMaximum, Point(0, 0, 0));
    EXPECT_EQ(v->staleTextures.size(), names.size());
    // Clearing touches no GL: the names wait for the draw, where the
    // canvas's context is current, to delete them.
    for (int32_t n : names)
        EXPECT_TRUE(glIsTexture(GLuint(n)));
    v->deleteStaleTextures();
    for (int32_t n : names)
        EXPECT_FALSE(glIsTexture(GLuint(n)));
    v->draw();  // an empty scene draws with the unit scale factor
    EXPECT_EQ(v->manipulator->opacity, 0);
    EXPECT_TRUE(v->staleTextures.empty());
}

TEST_F(ViewerTest, BoundsFollowThePlacementButNotTheBase) {
    Viewer* v = makeViewer(64, 64);
    Mesh m = bigTriangle(false);
    Bitmap tex = firstTexelRed();
    Quaternion r(90, Point(0, 0, 1));
    double s = 2;
    Point t(1, 0, 0);
    Quaternion br;
    double bs = 10;
    Point bt(100, 100, 100);
    v->addObject(&m, &tex, false, false, &r, &s, &t, &br, &bs, &bt);
    v->prepare();
    // (x, y) turned a quarter about z is (-y, x); doubled and moved by 1 in x.
    EXPECT_NEAR(v->boundsMinimum.x, -1, 1e-5);
    EXPECT_NEAR(v->boundsMaximum.x, 3, 1e-5);
    EXPECT_NEAR(v->boundsMinimum.y, -2, 1e-5);
    EXPECT_NEAR(v->boundsMaximum.y, 2, 1e-5);
}

TEST_F(ViewerTest, ManipulatorChangeWritesTheComposedPlacementBack) {
    Viewer* v = makeViewer(200, 200);
    // The head: turned, scaled and moved; the accessory sits on it.
    Quaternion headR(30, Point(0, 1, 0.5));
    double headS = 0.8;
    Point headT(0, 0.1, -0.15);
    Quaternion accR(-20, Point(1, 0, 0));
    double accS = 1.5;
    Point accT(0.05, 0.2, 0.1);
    Mesh face = bigTriangle(true), acc = bigTriangle(true);
    Bitmap tex = firstTexelRed();
    v->addObject(&face, &tex, false, false, &headR, &headS, &headT, nullptr, nullptr, nullptr);
    v->addObject(&acc, &tex, true, true, &accR, &accS, &accT, &headR, &headS, &headT);
    ASSERT_EQ(v->selected, 1);

    const Quaternion r0 = accR;
    const double s0 = accS;
    const Point t0 = accT;
    // The manipulator's transform M, acting on the object in figure space.
    const Quaternion mR(40, Point(0.3, 1, 0));
    const double mS = 1.25;
    const Point mT(0.02, -0.03, 0.04);
    Point axis;
    const double angle = mR.toAxisAngle(axis);
    v->manipulator->setPlacement(angle, axis.x, axis.y, axis.z, mS, mT.x, mT.y, mT.z);
    v->manipulatorChanged();

    // B(P'(p)) must be M(B(P0(p))) for every point: the object shows where the
    // manipulator put it, measured in figure space.
    const Point probes[] = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0, 0, 1), Point(-0.4, 0.7, 0.2)};
    for (const Point& p : probes) {
        const Point expected = turn(mR, mS, mT, turn(headR, headS, headT, turn(r0, s0, t0, p)));
        const Point got = turn(headR, headS, headT, turn(accR, accS, accT, p));
        EXPECT_NEAR(got.x, expected.x, 1e-5);
        EXPECT_NEAR(got.y, expected.y, 1e-5);
        EXPECT_NEAR(got.z, expected.z, 1e-5);
    }
    EXPECT_NEAR(accS, s0 * mS, 1e-12);
}

// The centre of the manipulator's handle called name, in drawing-area pixels.
bool handleCentre(Manipulator* m, const char* name, int& x, int& y) {
    for (SCore* c : m->children)
        if (c->name == name) {
            x = c->pixelX() + c->pixelWidth() / 2;
            y = c->pixelY() + c->pixelHeight() / 2;
            return true;
        }
    return false;
}

TEST_F(ViewerTest, DraggingTheManipulatorMovesTheObjectInFigureSpace) {
    struct Case {
        const char* handle;
        int dx, dy;
    };
    // A translation drag, a scale corner pulled outwards and a turn on the
    // horizontal rotation slider.
    const Case cases[] = {{"_manipulator_translation", 12, -9},
                          {"_manipulator_scale_3", 10, 10},
                          {"_manipulator_rotationX", 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        resetToolkitForTesting();
        OffscreenGL gl(240, 240);
        ASSERT_TRUE(gl.isOk());
        Viewer* v = makeViewer(240, 240);
        topGroup()->add(v);
        Quaternion headR(30, Point(0, 1, 0.5));
        double headS = 0.8;
        Point headT(0, 0.1, -0.15);
        Quaternion accR(-20, Point(1, 0, 0));
        double accS = 0.5;
        Point accT(0.05, 0.2, 0.1);
        Mesh face = bigTriangle(true), acc = bigTriangle(true);
        Bitmap tex = firstTexelRed();
        v->addObject(&face, &tex, false, false, &headR, &headS, &headT, nullptr, nullptr, nullptr);
        v->addObject(&acc, &tex, true, true, &accR, &accS, &accT, &headR, &headS, &headT);
        v->draw();  // the manipulator learns the matrices and places its handles
        const Quaternion r0 = accR;
        const double s0 = accS;
        const Point t0 = accT;

        int x = 0, y = 0;
        ASSERT_TRUE(handleCentre(v->manipulator, c.handle, x, y));
        if (std::string(c.handle) == "_manipulator_rotationX")
            x -= 10;  // beside the slider's cursor, on its track
        ASSERT_TRUE(mouseDown(x, y));
        ASSERT_NE(pressedWidget, v) << "the press went to the handle";
        for (int k = 1; k <= 4; ++k)
            mouseMove(x + c.dx * k / 4, y + c.dy * k / 4);
        mouseUp(x + c.dx, y + c.dy);

        double deg, ax, ay, az, ms, tx, ty, tz;
        v->manipulator->getPlacement(deg, ax, ay, az, ms, tx, ty, tz);
        const Quaternion mR(deg, Point(ax, ay, az));
        const Point mT(tx, ty, tz);
        const bool moved = deg != 0 || ms != 1 || mT != Point(0, 0, 0);
        EXPECT_TRUE(moved) << "the drag changed the manipulator";
        const Point probes[] = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0), Point(0.3, -0.2, 0.9)};
        for (const Point& p : probes) {
            const Point expected = turn(mR, ms, mT, turn(headR, headS, headT, turn(r0, s0, t0, p)));
            const Point got = turn(headR, headS, headT, turn(accR, accS, accT, p));
            EXPECT_NEAR(got.x, expected.x, 1e-4);
            EXPECT_NEAR(got.y, expected.y, 1e-4);
            EXPECT_NEAR(got.z, expected.z, 1e-4);
        }
        v->clear();
    }
}

TEST_F(ViewerTest, MovingTheHeadCarriesEverythingOnItsPlacement) {
    OffscreenGL gl(100, 100);
    ASSERT_TRUE(gl.isOk());
    Viewer* v = makeViewer(100, 100);
    v->zoom = 0;
    Quaternion headR(90, Point(0, 0, 1));
    double headS = 0.5;
    Point headT(0, 0, 0);
    Quaternion hairR;
    double hairS = 0.2;
    Point hairT(0.4, 0, 0.5);  // in front of the face
    Mesh face = bigTriangle(false), hair = bigTriangle(false), anchor = bigTriangle(false);
    anchor.vertices = {Point(-1, -1, -1), Point(-0.99, -1, -1), Point(-1, -0.99, -1), Point(1, 1, -1)};
    Bitmap grey(1, 1), red(1, 1);
    grey.setPixel(0, 0, 90, 90, 90);
    red.setPixel(0, 0, 250, 0, 0);
    // The head selected, the hair on the head; a far-away object fixes the bounds.
    v->addObject(&anchor, &grey);
    v->addObject(&face, &grey, true, false, &headR, &headS, &headT, nullptr, nullptr, nullptr);
    v->addObject(&hair, &red, false, true, &hairR, &hairS, &hairT, &headR, &headS, &headT);
    v->draw();
    // Find the red hair by scanning the picture for its centre of mass.
    auto redCentre = [&](double& cx, double& cy) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const OffscreenGL::Pixel p = gl.pixel(x, y);
                if (p.r > 200 && p.g < 50) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        cx = n ? sx / n : -1;
        cy = n ? sy / n : -1;
        return n;
    };
    double x0, y0, x1, y1;
    gl.clear(0, 0, 0);
    v->draw();
    ASSERT_GT(redCentre(x0, y0), 0);
    // The head moves up in figure space; the hair must follow on screen.
    v->manipulator->setPlacement(0, 0, 0, 1, 1.0, 0, 0.3, 0);
    v->manipulatorChanged();
    EXPECT_NEAR(headT.y, 0.3, 1e-6);
    gl.clear(0, 0, 0);
    v->draw();
    ASSERT_GT(redCentre(x1, y1), 0);
    EXPECT_NEAR(x1, x0, 1.5);
    EXPECT_LT(y1, y0 - 5) << "the hair rose with the head";
}

TEST(ViewerPlacement, InverseUndoesAndCompositionChains) {
    const Placement a{Quaternion(33, Point(1, 2, 3)), 1.7, Point(0.1, -0.2, 0.3)};
    const Placement b{Quaternion(-71, Point(0, 1, 0)), 0.4, Point(-1, 0.5, 2)};
    const Point probes[] = {Point(0, 0, 0), Point(1, -2, 0.5), Point(-0.3, 0.3, 4)};
    for (const Point& p : probes) {
        const Point back = applyPlacement(invertPlacement(a), applyPlacement(a, p));
        EXPECT_NEAR(back.x, p.x, 1e-5);
        EXPECT_NEAR(back.y, p.y, 1e-5);
        EXPECT_NEAR(back.z, p.z, 1e-5);
        const Point chained = applyPlacement(composePlacements(a, b), p);
        const Point stepwise = turn(a.rotation, a.scale, a.translation, turn(b.rotation, b.scale, b.translation, p));
        EXPECT_NEAR(chained.x, stepwise.x, 1e-5);
        EXPECT_NEAR(chained.y, stepwise.y, 1e-5);
        EXPECT_NEAR(chained.z, stepwise.z, 1e-5);
    }
}

}  // namespace
