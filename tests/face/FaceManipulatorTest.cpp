#include "face/alignment/FaceManipulator.h"

#include "OffscreenGL.h"
#include "face/wizard/FaceState.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

namespace {

constexpr int kCanvasW = 704;
constexpr int kCanvasH = 576;
// A 332-pixel photo view on the right half, as the creator lays it out.
constexpr int kViewL = 364;
constexpr int kViewT = 80;
constexpr int kView = 332;

// The toolkit at the window's size, the repository's skins and models, the
// wizard's record fresh, the box in "top" and fully shown.
class AlignmentBox : public ::testing::Test {
protected:
    OffscreenGL gl{kCanvasW, kCanvasH};
    FaceManipulator* box = nullptr;

    void SetUp() override {
        ASSERT_TRUE(gl.isOk());
        resetToolkitForTesting();
        setScreenSize(kCanvasW, kCanvasH);
        setSkinFolder(QUIBLI_SOURCE_DIR "/Resources/");
        FaceState& s = faceState();
        s = FaceState();
        s.view.left = kViewL;
        s.view.top = kViewT;
        s.view.width = s.view.height = kView;
        s.canvasWidth = kCanvasW;
        s.canvasHeight = kCanvasH;
        loadGenericMeshes(s.headFit, QUIBLI_SOURCE_DIR "/Models/");
        computeEarAnchor(s.headFit);
        box = new FaceManipulator();
        topGroup()->add(box);
    }
    void TearDown() override {
        resetToolkitForTesting();
        delete box;
    }

    static void atStep(int step) {
        FaceState& s = faceState();
        s.step = step;
        s.frontPhotoPresent = step == kStepFrontPhoto || s.frontPhotoPresent;
        s.sidePhotoPresent = step >= kStepSidePhoto || s.sidePhotoPresent;
        if (step >= kStepSidePhoto) {
            frontFitFull(s.headFit, s.landmarks);
            if (step == kStepEars)
                placeEars(s.headFit, s.landmarks);
            else
                sideFit(s.headFit, s.landmarks);
        } else {
            frontFitOutline(s.headFit, s.landmarks);
        }
    }

    void drawBox() {
        gl.clear(0, 0, 0);
        glViewport(0, 0, kCanvasW, kCanvasH);
        box->draw();
    }

    // The projected centre and half side of the box as last drawn.
    void geometry(double& cx, double& cy, double& r) {
        const Manipulator2D* m = box->manipulator;
        double h;
        ASSERT_TRUE(m->screenGeometry(m->placementAngle, m->placementScale, m->placementX, m->placementY, cx, cy, r, h));
    }
};

int midX(const SCore& w) { return w.pixelX() + w.pixelWidth() / 2; }
int midY(const SCore& w) { return w.pixelY() + w.pixelHeight() / 2; }

// The box outline: grey at 0.3 over black, on one of the two columns
// beside a pixel boundary.
bool outlineAt(OffscreenGL& gl, int x, int y) {
    for (int dx : {-1, 0})
        if (nearColour(gl.pixel(x + dx, y), 38, 38, 38, 6))
            return true;
    return false;
}

// Pixels of the canvas rectangle (x, y from the top) that are not black.
int litPixels(int x, int y, int w, int h) {
    glFinish();
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kCanvasH - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2])
            ++lit;
    return lit;
}

bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

TEST_F(AlignmentBox, FrontStepBoxIs120PixelsCentredOnThePhoto) {
    atStep(kStepFrontPhoto);
    drawBox();
    EXPECT_EQ(box->boxSide, 80);
    EXPECT_EQ(box->manipulator->placementScale, 1.5);
    double cx, cy, r;
    geometry(cx, cy, r);
    // 80 x 1.5 = 120 pixels, plus the manipulator's 2-pixel margin.
    // GL keeps its matrices in single precision.
    EXPECT_NEAR(r, 62, 1e-4);
    EXPECT_NEAR(cx, kViewL + kView / 2, 1e-4);
    EXPECT_NEAR(cy, kViewT + kView / 2 - 1, 1e-4);
    const Manipulator2D& m = *box->manipulator;
    EXPECT_EQ(midX(m.translationHandle), kViewL + 166);
    EXPECT_EQ(midX(m.scaleHandles[0]), kViewL + 166 - 62);
    EXPECT_EQ(midY(m.scaleHandles[0]), kViewT + 165 - 62);
    EXPECT_EQ(midX(m.scaleHandles[2]), kViewL + 166 + 62);
    EXPECT_EQ(midY(m.rotationHandle), kViewT + 165 - 82);
    // The outline's left edge, between the corners.
    EXPECT_TRUE(outlineAt(gl, kViewL + 166 - 62, kViewT + 165 + 30));
    EXPECT_TRUE(nearColour(gl.pixel(kViewL + 166 - 40, kViewT + 165 + 30), 0, 0, 0, 0));
}

TEST_F(AlignmentBox, BoxSideFollowsTheStep) {
    struct Case {
        int step;
        double sideScale;
        double earRatio;  // scale x / scale y
        int side;
    };
    const Case cases[] = {
        {kStepFrontPhoto, 1.5, 1, 80},
        {kStepSidePhoto, 1.5, 1, 90},
        // 332 x 1.5 x 40 / 332 = 60; a ratio below 1 counts by its inverse.
        {kStepEars, 1.5, 1, 60},
        {kStepEars, 2.0, 1, 80},
        {kStepEars, 1.5, 1.25, 75},
        {kStepEars, 1.5, 0.8, 75},
        {kStepFrontOutline, 1.5, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " ratio " << c.earRatio);
        faceState().landmarks.sideAlignment.scale = c.sideScale;
        faceState().headFit.earPlacement.scaleX = 1.1;
        faceState().headFit.earPlacement.scaleY = 1.1 / c.earRatio;
        atStep(c.step);
        box->synchronise(false);  // moves the slider to the ratio
        box->synchronise(false);  // and the side follows the slider
        EXPECT_EQ(box->boxSide, c.side);
    }
}

TEST_F(AlignmentBox, IdleTicksLeaveEveryValueBitIdentical) {
    struct Case {
        int step;
        bool userMovedSlider;
    };
    const Case cases[] = {{kStepFrontPhoto, false}, {kStepSidePhoto, false}, {kStepEars, false}, {kStepEars, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.userMovedSlider ? " after a slider move" : ""));
        FaceState& s = faceState();
        // Values a user could have left, none of them round in binary.
        s.landmarks.frontAlignment = {1.37, 7.3, 0.1234567, -0.0987654};
        s.landmarks.sideAlignment = {1.61, -3.9, -0.071, 0.0333};
        s.headFit.earPlacement = {1.13, 1.07, 11.1, 0.0123, -0.0456};
        atStep(c.step);
        drawBox();
        if (c.userMovedSlider) {
            SSlider* slider = box->earsRatioSlider;
            const int y = midY(*slider);
            mouseDown(slider->pixelX() + 7, y);
            mouseMove(slider->pixelX() + 71, y);
            mouseUp(slider->pixelX() + 71, y);
            ASSERT_GT(slider->getValue(), 1.1);
        }
        const LandmarkState marks = s.landmarks;
        const EarPlacement ear = s.headFit.earPlacement;
        const double sliderValue = box->earsRatioSlider->getValue();
        // A refit would rebuild the working head: mark it.
        s.headFit.workingHead.vertices.clear();
        for (int i = 0; i < 1000; ++i) {
            runAnimators();
            if (i % 100 == 0)
                drawBox();
        }
        EXPECT_TRUE(sameBits(&marks.frontAlignment, &s.landmarks.frontAlignment, sizeof(Alignment)));
        EXPECT_TRUE(sameBits(&marks.sideAlignment, &s.landmarks.sideAlignment, sizeof(Alignment)));
        EXPECT_TRUE(sameBits(&ear, &s.headFit.earPlacement, sizeof(EarPlacement)));
        EXPECT_EQ(box->earsRatioSlider->getValue(), sliderValue);
        EXPECT_TRUE(s.headFit.workingHead.vertices.empty()) << "an idle tick refitted";
    }
}

TEST_F(AlignmentBox, TurningClockwiseTenDegreesSetsTheFrontAngle) {
    atStep(kStepFrontPhoto);
    drawBox();
    const Manipulator2D& m = *box->manipulator;
    const int cx = midX(m.translationHandle), cy = kViewT + 165;
    const int hx = midX(m.rotationHandle), hy = midY(m.rotationHandle);
    ASSERT_EQ(hx, cx);
    ASSERT_EQ(hy, cy - 82);
    const std::vector<Point> before = faceState().headFit.workingHead.vertices;
    mouseDown(hx, hy);
    // atan(30 / 170) is 10.008 degrees clockwise from straight up.
    mouseMove(cx + 30, cy - 170);
    EXPECT_NEAR(faceState().landmarks.frontAlignment.angle, -10, 0.01);
    mouseUp(cx + 30, cy - 170);
    EXPECT_NEAR(faceState().landmarks.frontAlignment.angle, -10, 0.01);
    // The head was refitted with the turned alignment; its outline fit does
    // not depend on the angle, but the texture coordinates do.
    EXPECT_EQ(faceState().headFit.workingHead.vertices.size(), before.size());
    // The next tick shows the turned box.
    runAnimators();
    EXPECT_NEAR(box->manipulator->placementAngle, 10, 0.01);
}

TEST_F(AlignmentBox, DraggingTheBoxWritesTheAlignmentOfTheStep) {
    struct Case {
        int step;
        double sideAngle;
    };
    const Case cases[] = {{kStepFrontPhoto, 0}, {kStepSidePhoto, 0}, {kStepEars, 0}, {kStepEars, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " side angle " << c.sideAngle);
        FaceState& s = faceState();
        s.landmarks.frontAlignment = Alignment();
        s.landmarks.sideAlignment = Alignment();
        s.landmarks.sideAlignment.angle = c.sideAngle;
        s.headFit.earPlacement = EarPlacement();
        atStep(c.step);
        drawBox();
        const Manipulator2D& m = *box->manipulator;
        const int x0 = midX(m.translationHandle), y0 = midY(m.translationHandle);
        mouseDown(x0, y0);
        mouseMove(x0 + 20, y0 + 10);
        mouseUp(x0 + 20, y0 + 10);
        // 20 pixels right and 10 down on a 332-pixel view of -1..1.
        const double dx = 2.0 * 20 / kView, dy = -2.0 * 10 / kView;
        if (c.step == kStepEars) {
            // Side frame: undo the side angle and scale.
            const double a = -c.sideAngle * 3.141592653589793 / 180;
            const double ex = (dx * std::cos(a) - dy * std::sin(a)) / 1.5;
            const double ey = (dx * std::sin(a) + dy * std::cos(a)) / 1.5;
            // GL keeps its matrices in single precision.
            EXPECT_NEAR(s.headFit.earPlacement.offsetX, ex, 1e-7);
            EXPECT_NEAR(s.headFit.earPlacement.offsetY, ey, 1e-7);
            EXPECT_EQ(s.landmarks.sideAlignment.offsetX, 0);
        } else {
            const Alignment& a = c.step == kStepFrontPhoto ? s.landmarks.frontAlignment : s.landmarks.sideAlignment;
            EXPECT_NEAR(a.offsetX, dx, 1e-7);
            EXPECT_NEAR(a.offsetY, dy, 1e-7);
            EXPECT_EQ(a.scale, 1.5);
        }
        // Ticks keep the box where it was dropped.
        for (int i = 0; i < 5; ++i)
            runAnimators();
        drawBox();
        EXPECT_EQ(midX(m.translationHandle), x0 + 20);
        EXPECT_EQ(midY(m.translationHandle), y0 + 10);
    }
}

TEST_F(AlignmentBox, EarsRatioSliderDividesTheHeightScale) {
    FaceState& s = faceState();
    s.headFit.earPlacement.scaleX = s.headFit.earPlacement.scaleY = 1.2;
    atStep(kStepEars);
    drawBox();
    SSlider* slider = box->earsRatioSlider;
    EXPECT_EQ(slider->opacity, 1);
    EXPECT_NEAR(slider->getValue(), 1.0, 1e-12);
    // Below the view, the label then the slider, centred together.
    const int labelWidth = box->earsRatioLabel.pixelWidth();
    const int l = (labelWidth + 100) / 2;
    EXPECT_EQ(box->earsRatioLabel.pixelX(), kViewL + kView / 2 - l);
    EXPECT_EQ(slider->pixelX(), kViewL + kView / 2 + labelWidth - l);
    EXPECT_EQ(slider->pixelY(), kViewT + kView + 5);
    EXPECT_EQ(slider->pixelWidth(), 100);
    // 332 x 1.5 x 40 / 332 at ratio 1.
    EXPECT_EQ(box->boxSide, 60);

    // Drag the cursor to the right end: 1.4.
    const int y = midY(*slider);
    const int x = midX(slider->cursor);
    mouseDown(x, y);
    mouseMove(x + 200, y);
    mouseUp(x + 200, y);
    EXPECT_NEAR(slider->getValue(), 1.4, 1e-12);
    EXPECT_EQ(s.headFit.earPlacement.scaleX, 1.2);
    EXPECT_NEAR(s.headFit.earPlacement.scaleY, 1.2 / 1.4, 1e-12);
    runAnimators();
    EXPECT_EQ(box->boxSide, 84);
}

TEST_F(AlignmentBox, ShownOnlyAtThePhotoStepsWithAPhotoAndNoSlide) {
    struct Case {
        const char* what;
        int step;
        bool front, side, slide;
        double opacity;
        bool shown, slider, nose;
    };
    const Case cases[] = {
        {"front photo", kStepFrontPhoto, true, false, false, 1, true, false, true},
        {"front placeholder", kStepFrontPhoto, false, false, false, 1, false, false, false},
        {"front photo during a slide", kStepFrontPhoto, true, false, true, 1, false, false, false},
        {"side placeholder", kStepSidePhoto, true, false, false, 1, false, false, false},
        {"side photo", kStepSidePhoto, true, true, false, 1, true, false, false},
        {"ears", kStepEars, true, true, false, 1, true, true, false},
        {"ears during a slide", kStepEars, true, true, true, 1, false, false, false},
        {"ears without a side photo", kStepEars, true, false, false, 1, true, true, false},
        {"front outline", kStepFrontOutline, true, false, false, 1, false, false, false},
        {"final view", kStepFinalView, true, true, false, 1, false, false, false},
        {"creator hidden", kStepFrontPhoto, true, false, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceState& s = faceState();
        atStep(c.step);
        s.frontPhotoPresent = c.front;
        s.sidePhotoPresent = c.side;
        s.slide.active = c.slide;
        box->opacity = c.opacity;
        // Coming from the ears step, where the slider was shown.
        box->earsRatioSlider->opacity = 1;
        drawBox();
        EXPECT_EQ(box->manipulator->opacity, c.shown ? 1 : 0);
        EXPECT_EQ(litPixels(kViewL, kViewT, kView, kView) > 0, c.shown);
        EXPECT_EQ(litPixels(0, 0, kCanvasW, kCanvasH) > 0, c.shown || c.slider);
        EXPECT_EQ(box->earsRatioSlider->opacity, c.slider ? 1 : 0);
        EXPECT_EQ(box->earsRatioLabel.opacity, c.slider ? 1 : 0);
        if (c.shown) {
            ASSERT_NE(noseMarker(), nullptr);
            const SWidget& centre = box->manipulator->translationHandle;
            EXPECT_EQ(box->manipulator->largeCentre, c.nose);
            EXPECT_EQ(noseMarker()->pixelX(), centre.pixelX());
            EXPECT_EQ(noseMarker()->pixelWidth(), centre.pixelWidth());
            if (c.nose) {
                EXPECT_EQ(centre.pixelWidth(), 2 * centre.normalBitmap->getWidth());
            }
        }
        s.slide.active = false;
        box->opacity = 1;
    }
}

TEST_F(AlignmentBox, DrawingIsClippedToThePhotoView) {
    // Moved so far left that its left edge lies outside the view.
    faceState().landmarks.frontAlignment.offsetX = -0.9;
    atStep(kStepFrontPhoto);
    drawBox();
    double cx, cy, r;
    geometry(cx, cy, r);
    ASSERT_LT(cx - r, kViewL);
    // The top edge runs across the view's left border; only the part inside
    // is drawn.
    const int top = int(cy - r);
    bool insideDrawn = false;
    for (int dy : {-1, 0, 1})
        insideDrawn = insideDrawn || nearColour(gl.pixel(kViewL + 2, top + dy), 38, 38, 38, 6);
    EXPECT_TRUE(insideDrawn);
    for (int dy : {-1, 0, 1})
        EXPECT_TRUE(nearColour(gl.pixel(kViewL - 3, top + dy), 0, 0, 0, 0));
}
