#include "FaceTestSupport.h"

#include "face/wizard/FitSteps.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"
#include "face/fitting/PhotoStepDraw.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// The wizard launched with the repository's generic head and ears.
class FitSteps : public FaceCreatorTest {
protected:
    void SetUp() override {
        FaceCreatorTest::SetUp();
        faceState().modelsDirectory = std::string(QUIBLI_SOURCE_DIR) + "/Models/";
        resetFaceCreator();
        ASSERT_FALSE(faceState().headFit.genericHead.vertices.empty());
    }
    static void goTo(int step) {
        while (faceState().step != step) {
            const int before = faceState().step;
            forwardMove();
            faceState().slide = PageSlide();
            ASSERT_NE(faceState().step, before);
        }
    }
    // View pixel of a front handle, as a pointer position.
    static void frontHandle(int i, int& x, int& y) {
        const FaceState& st = faceState();
        double px, py;
        frontHandlePosition(st.landmarks, i, st.view.width, st.view.height, px, py);
        x = static_cast<int>(std::lround(px));
        y = static_cast<int>(std::lround(py));
    }
};

TEST_F(FitSteps, LaunchLoadsTheHeadAndBuildsTheSprites) {
    const FaceState& st = faceState();
    EXPECT_EQ(st.step, kStepFrontPhoto);
    EXPECT_EQ(st.headFit.workingHead.vertices.size(), st.headFit.genericHead.vertices.size());
    EXPECT_EQ(st.headFit.workingHead.textureCoordinates.size(), 3 * st.headFit.genericHead.triangles.size());
    for (const char* name : {"handle0.bmp", "handle1.bmp", "handle2.bmp"}) {
        SCOPED_TRACE(name);
        const Bitmap* sprite = imageStore().find(name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getWidth(), 16);
        EXPECT_EQ(sprite->getHeight(), 16);
        EXPECT_TRUE(sprite->getTransparencyFlag());
    }
}

TEST_F(FitSteps, OutlineDragRefitsTheFrontOnEveryMove) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    goTo(kStepFrontOutline);
    const Mesh before = st.headFit.workingHead;
    int x, y;
    frontHandle(5, x, y);
    photoViewPress(x + 3, y + 2);
    EXPECT_EQ(st.landmarks.grabbedOutlineHandle, 5);
    // 50 pixels below the centre of the view.
    const int cx = st.view.width / 2, cy = st.view.height / 2;
    st.redrawRequest = false;
    photoViewMove(cx + 7, cy + 50);
    EXPECT_TRUE(st.redrawRequest);
    const double expected = std::hypot(7, 50) / (0.592 * (st.view.width / 4.0) * 1.5);
    EXPECT_NEAR(st.landmarks.outlineFactor[5], expected, 1e-12);
    EXPECT_NE(st.headFit.workingHead.vertices, before.vertices);
    photoViewRelease(cx + 7, cy + 50);
    EXPECT_EQ(st.landmarks.grabbedOutlineHandle, -1);
    // A move after the release drags nothing.
    photoViewMove(cx, cy + 90);
    EXPECT_NEAR(st.landmarks.outlineFactor[5], expected, 1e-12);
}

TEST_F(FitSteps, FeaturePressAndReleaseWithoutMotionKeepsTheFit) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    goTo(kStepFrontFeatures);
    ASSERT_FALSE(st.headFit.frontFittedHead.vertices.empty());
    // A marker the full fit would overwrite.
    st.headFit.frontFittedHead.vertices[0] = Point(9, 9, 9);
    photoViewPress(250, 250);
    photoViewRelease(250, 250);
    EXPECT_EQ(st.headFit.frontFittedHead.vertices[0], Point(9, 9, 9));
    photoViewPress(250, 250);
    photoViewMove(252, 253);
    photoViewRelease(252, 253);
    EXPECT_NE(st.headFit.frontFittedHead.vertices[0], Point(9, 9, 9));
}

TEST_F(FitSteps, SideFactorsSurviveGoingBackToTheFeaturesAndForward) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    givePhoto(kStepSidePhoto);
    goTo(kStepSideOutline);
    for (int i = 0; i < kOutlineHandles; ++i)
        st.landmarks.sideOutlineFactor[i] = 1 + 0.01 * i;
    // Back: 22 -> 20 -> 13 (through the preview), edit a feature, forward.
    backwardMove();
    backwardMove();
    st.slide = PageSlide();
    ASSERT_EQ(st.step, kStepFrontFeatures);
    st.landmarks.grabbedFeatureEnd = 5;
    photoViewPress(256, 300);
    photoViewMove(256, 310);
    photoViewRelease(256, 310);
    goTo(kStepSidePhoto);
    for (int i = 0; i < kOutlineHandles; ++i)
        EXPECT_EQ(st.landmarks.sideOutlineFactor[i], 1 + 0.01 * i);
    goTo(kStepSideOutline);
    // The side fit of the new front fit, with the kept factors.
    const Mesh& front = st.headFit.frontFittedHead;
    ASSERT_EQ(st.headFit.workingHead.vertices.size(), front.vertices.size());
    for (std::size_t v = 0; v < front.vertices.size(); v += 13) {
        double x = front.vertices[v].z, y = front.vertices[v].y;
        sideOutlineDeform(st.landmarks, x, y);
        EXPECT_EQ(st.headFit.workingHead.vertices[v].z, static_cast<float>(x));
        EXPECT_EQ(st.headFit.workingHead.vertices[v].y, static_cast<float>(y));
    }
}

TEST_F(FitSteps, EarsAndJoinedHeadThroughTheSteps) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    givePhoto(kStepSidePhoto);
    goTo(kStepEars);
    EXPECT_EQ(st.headFit.workingHead.vertices, st.headFit.genericEars.vertices);
    EXPECT_EQ(st.headFit.sidePlacedHead.vertices.size(), st.headFit.genericHead.vertices.size());
    // The alignment box moves the ears and asks for the refit.
    st.headFit.earPlacement.offsetX = 0.02;
    refitAfterAlignment();
    EXPECT_NE(st.headFit.workingHead.vertices, st.headFit.genericEars.vertices);
    // Next from the ears passes the preview and the texture steps; the head
    // the texture steps work on holds the ears.
    st.step = kStepEars;
    enterStep(kStepSidePreview);
    EXPECT_EQ(st.headFit.workingHead.vertices.size(),
              st.headFit.genericHead.vertices.size() + st.headFit.genericEars.vertices.size());
}

TEST_F(FitSteps, PhotoViewShowsPhotoOverlayAndHandlesAtTheOutlineStep) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto, 200, 120, 90);
    goTo(kStepFrontOutline);
    gl.clear(0, 0, 0);
    st.canvasWidth = kWindowWidth;
    st.canvasHeight = kWindowHeight;
    drawPhotoView();
    // In canvas pixels: the view's top left plus view pixels.
    const int left = st.view.left, top = st.view.top;
    EXPECT_TRUE(nearColour(gl.pixel(left + 4, top + 4), 200, 120, 90, 2));
    // The wire frame crosses the middle of the face, a light grey veil over
    // the photo.
    const auto veiled = [](int photo) { return int(photo * (1 - kWireOpacity) + 128 * kWireOpacity + 0.5); };
    int grey = 0;
    for (int x = st.view.width / 2 - 40; x < st.view.width / 2 + 40; ++x)
        if (nearColour(gl.pixel(left + x, top + st.view.height / 2), veiled(200), veiled(120), veiled(90), 2))
            ++grey;
    EXPECT_GT(grey, 3);
    // Every handle shows its sprite's ring rather than the photo.
    for (int i = 0; i < kOutlineHandles; ++i) {
        SCOPED_TRACE(i);
        double px, py;
        frontHandlePosition(st.landmarks, i, st.view.width, st.view.height, px, py);
        int ring = 0;
        for (int dx = -7; dx <= 7; ++dx)
            for (int dy = -7; dy <= 7; ++dy)
                if (!nearColour(gl.pixel(left + int(px) + dx, top + int(py) + dy), 200, 120, 90, 8) &&
                    !nearColour(gl.pixel(left + int(px) + dx, top + int(py) + dy), 128, 128, 128, 8))
                    ++ring;
        EXPECT_GT(ring, 10);
    }
}

}  // namespace
