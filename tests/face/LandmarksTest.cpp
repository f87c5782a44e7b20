#include "face/fitting/HeadFit.h"
#include "face/fitting/LandmarkEdits.h"
#include "face/fitting/Landmarks.h"
#include "face/fitting/PhotoStepDraw.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "face/wizard/StepTable.h"
#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "OffscreenGL.h"
#include "TempDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {


// A closed box from -h to h in x and y and from -depth to depth in z. The
// front face (z = depth) is split along its rising diagonal, the back face
// along its falling one, so that the back diagonal lies behind the front.
Mesh makeBox(double h, double depth) {
    Mesh box;
    for (int i = 0; i < 8; ++i)
        box.vertices.push_back(Point(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? depth : -depth));
    const int faces[12][3] = {
        {4, 5, 7}, {4, 7, 6},  // front, split 4-7: (-,-) to (+,+)
        {0, 2, 3}, {0, 3, 1},  // back, split 0-3 ... rewritten below
        {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
    };
    for (const auto& f : faces) {
        Triangle t;
        for (int j = 0; j < 3; ++j)
            t.v[j] = static_cast<std::uint16_t>(f[j]);
        box.triangles.push_back(t);
    }
    // Back face split along 1-2: (+,-) to (-,+), the falling diagonal.
    box.triangles[2].v[0] = 1;
    box.triangles[2].v[1] = 0;
    box.triangles[2].v[2] = 2;
    box.triangles[3].v[0] = 1;
    box.triangles[3].v[1] = 2;
    box.triangles[3].v[2] = 3;
    return box;
}

// Images the test binds by name, as the creator's image store would hold them.
std::map<std::string, Bitmap>& testImages() {
    static std::map<std::string, Bitmap> images;
    return images;
}

void bindTestImage(const char* name) {
    static GLuint texture = 0;
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const Bitmap& image = testImages()[name];
    const bool alpha = image.getTransparencyFlag();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, image.getWidth(), image.getHeight(), 0,
                 alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.getData());
}

Bitmap solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

// A red handle: opaque on the ring the sprite builder keeps, clear inside.
Bitmap redRingSprite() {
    Bitmap sprite(16, 16);
    sprite.setTransparencyFlag(true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double r = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
            sprite.setPixel(x, y, 255, 0, 0, r >= 3.5 && r <= 7.5 ? 255 : 0);
        }
    return sprite;
}

// What the creator does before it draws a photo step.
void prepareView(OffscreenGL& gl) {
    gl.clear(0, 0, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
}

struct PixelPos {
    int x, y;
};

// A photo-frame point as the view pixel it lands on, written out here as the
// frames define it rather than through the module.
PixelPos pixelOf(double photoX, double photoY, int size) {
    return {static_cast<int>(std::floor(size * (photoX + 1) / 2)), static_cast<int>(std::floor(size * (1 - photoY) / 2))};
}

}  // namespace

TEST(Landmarks, FrontHandlesSitAroundThePhotoCentre) {
    struct Case {
        int handle;
        double dx, dy;  // from the centre, view pixels, y down
    };
    // 400-pixel view: r = 100 x d[i] x 1.5.
    const Case cases[] = {
        {15, 0, -132.75},
        {0, 100 * 0.518 * 1.5, 0},
        {5, 0, 100 * 0.592 * 1.5},
        {10, -100 * 0.518 * 1.5, 0},
        {2, 100 * 0.541 * 1.5 * std::cos(2 * kPi * 2 / 20), 100 * 0.541 * 1.5 * std::sin(2 * kPi * 2 / 20)},
    };
    LandmarkState marks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        double px, py;
        frontHandlePosition(marks, c.handle, 400, 400, px, py);
        EXPECT_NEAR(px, 200 + c.dx, 1e-9);
        EXPECT_NEAR(py, 200 + c.dy, 1e-9);
    }
}

TEST(Landmarks, FrontHandlesFollowOffsetAndAngle) {
    LandmarkState marks;
    marks.frontAlignment.offsetX = 0.5;   // 100 pixels right in a 400 view
    marks.frontAlignment.offsetY = -0.25; // 50 pixels down
    marks.frontAlignment.angle = 90;      // handle 0 turns to point up on the screen
    double px, py;
    frontHandlePosition(marks, 0, 400, 400, px, py);
    EXPECT_NEAR(px, 300, 1e-9);
    EXPECT_NEAR(py, 250 - 100 * 0.518 * 1.5, 1e-9);
}

TEST(Landmarks, DraggingAFrontHandleSetsItsFactorFromTheDistance) {
    struct Case {
        int handle;
        double pointerX, pointerY;
        double factor;
    };
    const Case cases[] = {
        {5, 200, 250, 50 / (0.592 * 100 * 1.5)},  // 0.563...
        {5, 230, 240, 50 / (0.592 * 100 * 1.5)},  // off its direction: only the distance counts
        {15, 200, 200, 0},
        {0, 400, 200, 200 / (0.518 * 100 * 1.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        LandmarkState marks;
        HeadFitState fit;
        marks.grabbedOutlineHandle = c.handle;
        EXPECT_TRUE(moveFrontOutline(marks, fit, c.pointerX, c.pointerY, 400, 400));
        EXPECT_NEAR(marks.outlineFactor[c.handle], c.factor, 1e-12);
        for (int i = 0; i < kOutlineHandles; ++i) {
            if (i == c.handle)
                continue;
            EXPECT_EQ(marks.outlineFactor[i], 1.0);
        }
    }
    LandmarkState marks;
    HeadFitState fit;
    marks.grabbedOutlineHandle = 5;
    moveFrontOutline(marks, fit, 200, 250, 400, 400);
    EXPECT_NEAR(marks.outlineFactor[5], 0.563, 0.0005);
}

TEST(Landmarks, PressGrabsTheNearestFrontHandleHoweverFar) {
    // Handle positions written out from their definition: the centre plus
    // (m / 4) f d scale along pi 2i / 20, y down.
    auto nearest = [](double x, double y) {
        int best = 0;
        double bestDistance = 1e300;
        for (int i = 0; i < kOutlineHandles; ++i) {
            const double r = 100 * kDefaultOutlineRadius[i] * 1.5;
            const double hx = 200 + r * std::cos(kPi * 2 * i / 20), hy = 200 + r * std::sin(kPi * 2 * i / 20);
            const double d = (hx - x) * (hx - x) + (hy - y) * (hy - y);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    };
    struct Case {
        double x, y;
        const char* where;
    };
    const Case cases[] = {
        {5000, 200, "far right"}, {200, 9000, "far below"}, {-3000, 200, "far left"},
        {200, -800, "far above"}, {-900, -700, "far top left"}, {210, 205, "near the centre"},
        {260, 330, "inside the head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        LandmarkState marks;
        HeadFitState fit;
        pressFrontOutline(marks, c.x, c.y, 400, 400, true);
        ASSERT_EQ(marks.grabbedOutlineHandle, nearest(c.x, c.y));
        // The first move pulls the handle to the pointer's distance from the
        // centre, along its own direction.
        const int i = marks.grabbedOutlineHandle;
        moveFrontOutline(marks, fit, c.x, c.y, 400, 400);
        double px, py;
        frontHandlePosition(marks, i, 400, 400, px, py);
        EXPECT_NEAR(std::hypot(px - 200, py - 200), std::hypot(c.x - 200, c.y - 200), 1e-6);
        EXPECT_NEAR(std::atan2(py - 200, px - 200), std::remainder(kPi * 2 * i / 20, 2 * kPi), 1e-9);
    }
}

TEST(Landmarks, NoFrontPhotoGrabsNothing) {
    LandmarkState marks;
    HeadFitState fit;
    pressFrontOutline(marks, 300, 200, 400, 400, false);
    EXPECT_EQ(marks.grabbedOutlineHandle, -1);
    EXPECT_FALSE(moveFrontOutline(marks, fit, 350, 200, 400, 400));
    for (int i = 0; i < kOutlineHandles; ++i)
        EXPECT_EQ(marks.outlineFactor[i], 1.0);
}

TEST(Landmarks, ChainedFeatureStartFollowsThePreviousEnd) {
    struct Case {
        int end;               // grabbed end point, 0..7
        bool mouthLeftMoves;   // feature 3's target changes
        bool mouthRightMoves;  // feature 4's target changes
    };
    const Case cases[] = {
        {5, true, true},   // end of feature 3 carries the start of feature 4
        {7, false, true},  // end of feature 4 leaves feature 3 alone
        {4, true, false},  // start of feature 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        LandmarkState marks;
        marks.grabbedFeatureEnd = c.end;
        EXPECT_TRUE(moveFeature(marks, 230, 260, 400, 400));
        const FeatureSegment& after3 = marks.features[2];
        const FeatureSegment& after4 = marks.features[3];
        EXPECT_EQ(isFeatureEdited(after3), c.mouthLeftMoves);
        EXPECT_EQ(isFeatureEdited(after4), c.mouthRightMoves);
        EXPECT_EQ(after4.targetStart[0], after3.targetEnd[0]);
        EXPECT_EQ(after4.targetStart[1], after3.targetEnd[1]);
    }
}

TEST(Landmarks, FeaturePressSkipsTheSharedChainedStart) {
    LandmarkState marks;
    const FeatureSegment& mouthLeft = marks.features[2];
    // The pointer exactly on the mouth centre, through the front alignment.
    const double photoX = mouthLeft.targetEnd[0] * 1.5, photoY = mouthLeft.targetEnd[1] * 1.5;
    pressFeature(marks, 400 * (photoX + 1) / 2, 400 * (1 - photoY) / 2, 400, 400);
    EXPECT_EQ(marks.grabbedFeatureEnd, 5);
    EXPECT_TRUE(marks.notMovedSincePress);

    struct Case {
        int feature;
        bool end;
        int grabbed;
    };
    const Case cases[] = {{0, false, 0}, {0, true, 1}, {1, false, 2}, {1, true, 3}, {3, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grabbed);
        LandmarkState m;
        const double* p = c.end ? m.features[c.feature].targetEnd : m.features[c.feature].targetStart;
        pressFeature(m, 400 * (p[0] * 1.5 + 1) / 2 + 1, 400 * (1 - p[1] * 1.5) / 2 - 1, 400, 400);
        EXPECT_EQ(m.grabbedFeatureEnd, c.grabbed);
    }
}

TEST(Landmarks, PressAndReleaseWithoutMotionDoesNotRefit) {
    struct Case {
        bool move;
        bool refits;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        LandmarkState marks;
        HeadFitState fit;
        fit.genericHead = makeBox(0.1, 0.1);
        // A marker the full fit would replace with the generic head.
        fit.workingHead.clear();
        pressFeature(marks, 150, 180, 400, 400);
        if (c.move)
            moveFeature(marks, 152, 181, 400, 400);
        EXPECT_EQ(releaseFeature(marks, fit), c.refits);
        EXPECT_EQ(fit.workingHead.vertices.empty(), !c.refits);
        EXPECT_EQ(fit.frontFittedHead.vertices.empty(), !c.refits);
        EXPECT_EQ(marks.grabbedFeatureEnd, -1);
    }
}

TEST(Landmarks, SideHandleDraggedBehindTheCentreGivesZero) {
    struct Case {
        double lx, ly;  // pointer in the side frame
        double factor;
    };
    // c = (0.1, 0), p[0] = (0.4, 0): a ray to the right of 0.3.
    const Case cases[] = {
        {0.7, 0, 2},      // twice as far
        {0.4, 0.3, 1},    // off the ray: its projection counts
        {0.25, -0.1, 0.5},
        {-0.2, 0, 0},     // behind the centre
        {0.1, 0.5, 0},    // square to the ray through the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lx);
        LandmarkState marks;
        HeadFitState fit;
        marks.sideCentre = Point(0.1, 0, 0);
        for (int i = 0; i < kOutlineHandles; ++i)
            marks.sideOutlinePoint[i] = Point(0.4, 0, 0);
        marks.grabbedOutlineHandle = 0;
        // The side alignment scales by 1.5: view pixel of the side-frame point.
        const double px = 400 * (c.lx * 1.5 + 1) / 2, py = 400 * (1 - c.ly * 1.5) / 2;
        EXPECT_TRUE(moveSideOutline(marks, fit, px, py, 400, 400));
        EXPECT_NEAR(marks.sideOutlineFactor[0], c.factor, 1e-6);
    }
    // A zero-length handle stays at 0.
    LandmarkState marks;
    HeadFitState fit;
    marks.grabbedOutlineHandle = 3;
    moveSideOutline(marks, fit, 350, 100, 400, 400);
    EXPECT_EQ(marks.sideOutlineFactor[3], 0);
}

TEST(Landmarks, SidePressGrabsTheNearestSideHandle) {
    LandmarkState marks;
    for (int i = 0; i < kOutlineHandles; ++i)
        marks.sideOutlinePoint[i] = Point(0.2 * std::cos(2 * kPi * i / 20), 0.2 * std::sin(2 * kPi * i / 20), 0);
    struct Case {
        double x, y;
        int handle;
    };
    const Case cases[] = {{390, 200, 0}, {200, 10, 5}, {10, 200, 10}, {200, 390, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        pressSideOutline(marks, c.x, c.y, 400, 400);
        EXPECT_EQ(marks.grabbedOutlineHandle, c.handle);
        releaseOutline(marks);
        EXPECT_EQ(marks.grabbedOutlineHandle, -1);
    }
}

TEST(Landmarks, SideOutlineReadsTheProfileFromTheCentralSlab) {
    // A profile circle of radius 0.3 about (0, 0.1) in the side frame (model
    // z, y), at model x = 0, and a wide flange at model x = 0.5 sticking out
    // to 0.45 that lies outside the slab.
    Mesh head;
    for (int k = 0; k < 40; ++k) {
        const double a = 2 * kPi * k / 40;
        head.vertices.push_back(Point(0, 0.1 + 0.3 * std::sin(a), 0.3 * std::cos(a)));
    }
    head.vertices.push_back(Point(0.5, 0.1, 0.45));
    head.vertices.push_back(Point(-0.5, 0.1, -0.45));
    LandmarkState marks;
    computeSideOutline(marks, head);
    EXPECT_NEAR(marks.sideCentre.x, 0, 1e-6);
    EXPECT_NEAR(marks.sideCentre.y, 0.1, 1e-6);
    for (int i = 0; i < kOutlineHandles; ++i) {
        SCOPED_TRACE(i);
        const double theta = 2 * kPi * i / 20;
        EXPECT_NEAR(marks.sideOutlinePoint[i].x, 0.3 * std::cos(theta), 1e-6);
        EXPECT_NEAR(marks.sideOutlinePoint[i].y, 0.1 + 0.3 * std::sin(theta), 1e-6);
        EXPECT_EQ(marks.sideOutlinePoint[i].z, 0);
    }
}

TEST(Landmarks, SideOutlineOfAnEmptyHeadSitsOnTheCentre) {
    LandmarkState marks;
    computeSideOutline(marks, Mesh());
    for (int i = 0; i < kOutlineHandles; ++i) {
        EXPECT_EQ(marks.sideOutlinePoint[i], Point());
        double px, py;
        sideHandlePosition(marks, i, 400, 400, px, py);
        EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
    }
}

TEST(Landmarks, RefreshFeaturesKeepsEditedTargetsAndMovesTheRest) {
    LandmarkState marks;
    HeadFitState fit;
    for (int i = 0; i < kOutlineHandles; ++i)
        marks.outlineFactor[i] = 2;
    // The user moved the eye at image right.
    marks.features[1].targetEnd[0] += 0.01;
    const FeatureSegment edited = marks.features[1];
    refreshFeatures(marks, fit);

    for (int j = 0; j < kFeatureSegments; ++j) {
        SCOPED_TRACE(j);
        const FeatureSegment& d = marks.defaultFeatures[j];
        const FeatureSegment& f = marks.features[j];
        EXPECT_NEAR(f.sourceStart[0], 2 * d.sourceStart[0], 1e-12);
        EXPECT_NEAR(f.sourceEnd[1], 2 * d.sourceEnd[1], 1e-12);
        if (j == 1) {
            EXPECT_EQ(f.targetEnd[0], edited.targetEnd[0]);
            EXPECT_EQ(f.targetStart[1], edited.targetStart[1]);
        } else {
            EXPECT_FALSE(isFeatureEdited(f));
        }
        EXPECT_EQ(f.chained, d.chained);
    }
    for (int i = 0; i < kOutlinePolygonPoints; ++i) {
        EXPECT_NEAR(fit.outlinePolygon[i][0], 2 * kDefaultOutlinePolygon[i][0], 1e-12);
        EXPECT_NEAR(fit.outlinePolygon[i][1], 2 * kDefaultOutlinePolygon[i][1], 1e-12);
    }
}

TEST(Landmarks, DefaultFeaturesChainDownBothSidesOfTheOutline) {
    LandmarkState marks;
    const FeatureSegment* f = marks.features;
    EXPECT_EQ(f[4].sourceStart[1], 0.446328);
    EXPECT_EQ(f[13].sourceStart[1], 0.446328);
    for (int j = 0; j < kFeatureSegments; ++j) {
        SCOPED_TRACE(j);
        const bool chained = j == 3 || (j >= 5 && j <= 12) || j >= 14;
        EXPECT_EQ(f[j].chained != 0, chained);
        if (chained) {
            EXPECT_EQ(f[j].sourceStart[0], f[j - 1].sourceEnd[0]);
            EXPECT_EQ(f[j].sourceStart[1], f[j - 1].sourceEnd[1]);
        }
        if (j >= 13) {
            EXPECT_EQ(f[j].sourceEnd[0], -f[j - 9].sourceEnd[0]);
        }
        EXPECT_FALSE(isFeatureEdited(f[j]));
    }
    EXPECT_EQ(f[12].sourceEnd[0], 0);
    EXPECT_EQ(f[12].sourceEnd[1], -0.297);
}

TEST(Landmarks, HandleSpriteKeepsOnlyTheRing) {
    TempDir dir;
    // A 100 x 100 image, green everywhere, saved in the program's own BMP.
    Bitmap source = solid(100, 100, 0, 200, 0);
    const std::string path = dir.path() + "/handle2.bmp";
    ASSERT_TRUE(source.save(path.c_str(), true));
    Bitmap sprite;
    buildHandleSprite(path.c_str(), sprite);
    ASSERT_EQ(sprite.getWidth(), 16);
    ASSERT_EQ(sprite.getHeight(), 16);
    ASSERT_TRUE(sprite.getTransparencyFlag());
    unsigned char r, g, b, a;
    sprite.getPixel(8, 8, r, g, b, a);  // centre: inside the ring
    EXPECT_EQ(a, 0);
    sprite.getPixel(8, 3, r, g, b, a);  // 25 of 100 above the centre: on the ring
    EXPECT_EQ(a, 255);
    EXPECT_EQ(g, 200);
    sprite.getPixel(0, 0, r, g, b, a);  // corner: outside
    EXPECT_EQ(a, 0);

    Bitmap missing;
    buildHandleSprite((dir.path() + "/none.bmp").c_str(), missing);
    EXPECT_EQ(missing.getWidth(), 16);
    EXPECT_EQ(missing.getHeight(), 16);
    missing.getPixel(8, 3, r, g, b);
    EXPECT_EQ(r + g + b, 0);
}

// ---------------------------------------------------------------------------
// Drawing, read back from an offscreen context.

namespace {

struct DrawFixture {
    const int kSize;
    OffscreenGL gl;
    LandmarkState marks;
    HeadFitState fit;
    PhotoViewContext view;

    explicit DrawFixture(int size = 200) : kSize(size), gl(size, size) {
        testImages()["image_front.bmp"] = solid(8, 8, 40, 160, 40);
        testImages()["image_side.bmp"] = solid(8, 8, 40, 40, 160);
        testImages()["handle2.bmp"] = redRingSprite();
        view.width = view.height = kSize;
        view.bindImage = bindTestImage;
        view.hasFrontPhoto = view.hasSidePhoto = true;
    }
    // As the creator draws: the step's photo was bound when it was entered.
    void draw(int step, bool bindPhoto = true) {
        view.picture = stepRow(step)->picture;
        prepareView(gl);
        if (bindPhoto)
            bindTestImage(step >= 20 ? "image_side.bmp" : "image_front.bmp");
        drawPhotoStep(marks, fit, view);
    }
    bool isRed(int x, int y) { return nearColour(gl.pixel(x, y), 255, 0, 0, 2); }
    OffscreenGL::Pixel at(PixelPos p) { return gl.pixel(p.x, p.y); }
};

}  // namespace

TEST(LandmarksDraw, OverlayLiesWhereTheAlignmentPutsTheHeadWithHiddenLinesHidden) {
    struct Case {
        int step;
        bool sideFrame;
    };
    const Case cases[] = {{10, false}, {12, false}, {20, true}, {22, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        DrawFixture f;
        ASSERT_TRUE(f.gl.isOk());
        // Square in the drawn plane, depth along the other axis.
        f.fit.workingHead = makeBox(0.2, 0.2);
        // In the side frame the face towards the side camera is the one at
        // model x > 0: give it the box's front face.
        if (c.sideFrame)
            for (Point& p : f.fit.workingHead.vertices)
                std::swap(p.x, p.z);
        Alignment& a = c.sideFrame ? f.marks.sideAlignment : f.marks.frontAlignment;
        a.scale = 1.5;
        a.offsetX = 0.2;
        a.offsetY = -0.1;
        f.marks.grabbedOutlineHandle = -1;
        f.draw(c.step);
        const int photoG = c.step >= 20 ? 40 : 160;
        // Corners of the square land at 0.2 x 1.5 + offset.
        const double left = -0.3 + 0.2, right = 0.3 + 0.2, top = 0.3 - 0.1, bottom = -0.3 - 0.1;
        // Edges are drawn 3 wide in grey 0.5.
        const PixelPos leftEdge = pixelOf(left, (top + bottom) / 2, 200);
        const PixelPos topEdge = pixelOf((left + right) / 2 + 0.05, top, 200);
        EXPECT_TRUE(nearColour(f.at(leftEdge), 128, 128, 128, 2)) << int(f.at(leftEdge).g);
        EXPECT_TRUE(nearColour(f.at(topEdge), 128, 128, 128, 2)) << int(f.at(topEdge).g);
        // Outside the head: the photo.
        const PixelPos outside = pixelOf(left - 0.1, top + 0.1, 200);
        EXPECT_EQ(f.at(outside).g, photoG);
        // The diagonal of the near face shows as a light veil of the grey
        // over the photo; the diagonal of the far face, behind it, does not.
        const PixelPos nearDiagonal = pixelOf(0.2 + 0.5 * 0.3, -0.1 + 0.5 * 0.3, 200);
        const PixelPos farDiagonal = pixelOf(0.2 + 0.5 * 0.3, -0.1 - 0.5 * 0.3, 200);
        // The wire is 1 wide: look next to the pixel too.
        const int veiledG = int(photoG * (1 - kWireOpacity) + 128 * kWireOpacity + 0.5);
        bool veiled = false, farShows = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                veiled = veiled || std::abs(f.gl.pixel(nearDiagonal.x + dx, nearDiagonal.y + dy).g - veiledG) <= 2;
                farShows = farShows || f.gl.pixel(farDiagonal.x + dx, farDiagonal.y + dy).g != photoG;
            }
        EXPECT_TRUE(veiled);
        EXPECT_FALSE(farShows);
    }
}

TEST(LandmarksDraw, HandlesSitAtTheirComputedPixels) {
    struct Case {
        int step;
        bool hasPhoto;
        bool handles;
    };
    const Case cases[] = {{12, true, true}, {12, false, false}, {22, true, true}, {22, false, true},
                          {10, true, false}, {20, true, false}, {23, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << (c.hasPhoto ? " with photo" : " without photo"));
        DrawFixture f(400);
        ASSERT_TRUE(f.gl.isOk());
        f.view.hasFrontPhoto = f.view.hasSidePhoto = c.hasPhoto;
        f.marks.frontAlignment.offsetX = 0.1;
        f.marks.frontAlignment.angle = 10;
        f.marks.outlineFactor[3] = 1.3;
        f.marks.sideAlignment.offsetY = 0.1;
        f.marks.sideCentre = Point(0.02, 0.1, 0);
        for (int i = 0; i < kOutlineHandles; ++i) {
            const double a = 2 * kPi * i / 20;
            f.marks.sideOutlinePoint[i] = Point(0.02 + 0.3 * std::cos(a), 0.1 + 0.35 * std::sin(a), 0);
            f.marks.sideOutlineFactor[i] = 1 + 0.02 * i;
        }
        f.draw(c.step);
        for (int i = 0; i < kOutlineHandles; ++i) {
            SCOPED_TRACE(i);
            double px, py;
            if (c.step < 20)
                frontHandlePosition(f.marks, i, 400, 400, px, py);
            else
                sideHandlePosition(f.marks, i, 400, 400, px, py);
            const int x = static_cast<int>(px), y = static_cast<int>(py);
            // The sprite's ring passes 5 pixels right of its centre; the
            // centre is clear.
            EXPECT_EQ(f.isRed(x + 5, y), c.handles);
            EXPECT_FALSE(f.isRed(x, y));
        }
    }
}

TEST(LandmarksDraw, RedrawKeepsThePhotoUnderTheHandles) {
    DrawFixture f;
    ASSERT_TRUE(f.gl.isOk());
    f.draw(12);
    // The next frame of the same step, with no new step entry between: the
    // handle sprite went through the photo texture last time.
    f.draw(12, false);
    EXPECT_TRUE(nearColour(f.gl.pixel(5, 5), 40, 160, 40, 1));
    f.draw(22);
    f.draw(22, false);
    EXPECT_TRUE(nearColour(f.gl.pixel(5, 5), 40, 40, 160, 1));
}

TEST(LandmarksDraw, FeaturesStepDrawsLinesAndEndHandles) {
    DrawFixture f(400);
    ASSERT_TRUE(f.gl.isOk());
    f.marks.frontAlignment.offsetY = 0.2;
    // The mouth's right half pulled down and out.
    f.marks.grabbedFeatureEnd = 7;
    moveFeature(f.marks, 300, 330, 400, 400);
    f.draw(13);
    const Alignment& a = f.marks.frontAlignment;
    for (int j = 0; j < kEditableFeatures; ++j) {
        SCOPED_TRACE(j);
        const FeatureSegment& s = f.marks.features[j];
        // Through the alignment by hand: scale 1.5, no angle, offset.
        const double sx = s.targetStart[0] * a.scale + a.offsetX, sy = s.targetStart[1] * a.scale + a.offsetY;
        const double ex = s.targetEnd[0] * a.scale + a.offsetX, ey = s.targetEnd[1] * a.scale + a.offsetY;
        // Handles at both ends.
        for (const PixelPos p : {pixelOf(sx, sy, 400), pixelOf(ex, ey, 400)})
            EXPECT_TRUE(f.isRed(p.x + 5, p.y)) << p.x << "," << p.y;
        // The line between them, away from the handles, in (0.3, 0.6, 1.0).
        const double t = 0.5;
        const double mx = sx + t * (ex - sx), my = sy + t * (ey - sy);
        bool found = false;
        const PixelPos m = pixelOf(mx, my, 400);
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = nearColour(f.gl.pixel(m.x + dx, m.y + dy), 77, 153, 255, 2);
        EXPECT_TRUE(found);
    }
}

TEST(LandmarksDraw, EarsStepShowsTheEarsAndTheDarkSidePlacedHead) {
    DrawFixture f;
    ASSERT_TRUE(f.gl.isOk());
    // The working head holds the placed ears (a small box); the side-placed
    // head is already in the photo frame (a big box off to the left).
    f.fit.workingHead = makeBox(0.05, 0.05);
    f.fit.sidePlacedHead = makeBox(0.3, 0.3);
    for (Point& p : f.fit.sidePlacedHead.vertices)
        p.x -= 0.4f;
    f.draw(23);
    // Ear box edge at side-frame x = -0.05: photo x = -0.075.
    const PixelPos ear = pixelOf(-0.075, 0, 200);
    EXPECT_TRUE(nearColour(f.gl.pixel(ear.x, ear.y), 128, 128, 128, 2));
    // The side-placed head's outline in dark grey.
    const PixelPos head = pixelOf(-0.7, 0.1, 200);
    EXPECT_TRUE(nearColour(f.gl.pixel(head.x, head.y), 64, 64, 64, 2));
    const PixelPos photo = pixelOf(0.5, 0.5, 200);
    EXPECT_TRUE(nearColour(f.gl.pixel(photo.x, photo.y), 40, 40, 160, 1));
}

TEST(LandmarksDraw, NoOverlayWithoutThePhotoOfAPhotoStep) {
    struct Case {
        int step;
        bool hasPhoto;
        bool overlay;
    };
    const Case cases[] = {{10, false, false}, {10, true, true}, {20, false, false}, {20, true, true},
                          {12, false, true}, {22, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.hasPhoto);
        DrawFixture f;
        ASSERT_TRUE(f.gl.isOk());
        f.view.hasFrontPhoto = f.view.hasSidePhoto = c.hasPhoto;
        f.fit.workingHead = makeBox(0.2, 0.2);
        f.draw(c.step);
        const PixelPos edge = pixelOf(-0.3, 0, 200);
        EXPECT_EQ(nearColour(f.gl.pixel(edge.x, edge.y), 128, 128, 128, 2), c.overlay);
    }
}

TEST(LandmarksDraw, TexturedDrawingKeepsASeamFaceOnOneSide) {
    OffscreenGL gl(100, 100);
    ASSERT_TRUE(gl.isOk());
    // Left half red, right half blue; a face from u = 0.9 to 1.1 crosses the
    // seam and should stay blue rather than sweep back across the texture.
    Bitmap halves(4, 1);
    halves.setPixel(0, 0, 255, 0, 0);
    halves.setPixel(1, 0, 255, 0, 0);
    halves.setPixel(2, 0, 0, 0, 255);
    halves.setPixel(3, 0, 0, 0, 255);
    testImages()["halves"] = halves;
    struct Case {
        float u0, u1, u2;
        int r, b;
    };
    const Case cases[] = {
        {0.9f, 1.1f, 0.95f, 0, 255},    // crosses u = 1: first corner's side
        {1.1f, 0.9f, 1.05f, 255, 0},    // crosses, first corner wrapped to 0.1
        {0.05f, 0.2f, 0.1f, 255, 0},    // plain, left half
        {-0.3f, -0.2f, -0.25f, 0, 255}, // negative u wraps to the right half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u0 << " " << c.u1 << " " << c.u2);
        gl.clear(0, 1, 0);
        bindTestImage("halves");
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -4, 4);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Mesh m;
        m.vertices = {Point(-0.9, -0.9, 0), Point(0.9, -0.9, 0), Point(0, 0.9, 0)};
        Triangle t;
        t.v[0] = 0;
        t.v[1] = 1;
        t.v[2] = 2;
        m.triangles.push_back(t);
        m.textureCoordinates = {Point(c.u0, 0.5, 0), Point(c.u1, 0.5, 0), Point(c.u2, 0.5, 0)};
        drawTexturedMesh(m);
        // Across the middle of the face, every pixel takes one side.
        for (int x = 30; x <= 70; x += 5)
            EXPECT_TRUE(nearColour(gl.pixel(x, 60), c.r, 0, c.b, 1)) << x;
    }
}
