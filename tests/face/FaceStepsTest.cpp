// The wizard's step machine: moves, auto-pass landings, guards, the page
// slide and the hand-over of the result.
#include "FaceTestSupport.h"

#include "face/photos/PhotoPrep.h"
#include "TempDir.h"

#include "face/photos/PhotoPrep.h"
#include "geometry/Mesh.h"

#include <GL/gl.h>

#include <vector>

namespace {

using StepMachine = FaceCreatorTest;

// SetUp has already run resetFaceCreator, so this checks the launch state: step 10, no photos, no
// slide, not done, the front image bound and the tip for step 10.
TEST_F(StepMachine, LaunchEntersTheFrontPhotoStepWithNothingLoaded) {
    const FaceState& st = faceState();
    EXPECT_EQ(st.step, kStepFrontPhoto);
    EXPECT_FALSE(st.frontPhotoPresent);
    EXPECT_FALSE(st.sidePhotoPresent);
    EXPECT_FALSE(st.done);
    EXPECT_FALSE(st.slide.active);
    EXPECT_EQ(st.boundImage, "image_front.bmp");
    EXPECT_STREQ(stepTipName(st.step), "faceCreator_tips_1");
}

// Each case sets both photos so the side-handle steps 22 and 23 are not passed. forwardMove and
// backwardMove go straight to the second half of the slide. Forward starts at position -1 with
// speed +0.2, backward at +1 with -0.2. Example: 13 next passes auto-pass 14 and lands on 20, and
// 50 previous passes 40 down to 24 and lands on 23.
TEST_F(StepMachine, EveryMoveLandsOnTheShownStepAfterItAndStartsTheSecondHalf) {
    struct Case {
        int from;
        bool forward;
        int lands;
    };
    const Case cases[] = {
        {10, true, 12}, {12, true, 13}, {13, true, 20}, {14, true, 20}, {20, true, 22}, {22, true, 23},
        {23, true, 50}, {24, true, 50}, {26, true, 50}, {28, true, 50}, {30, true, 50}, {32, true, 50},
        {40, true, 50}, {50, true, 60}, {12, false, 10}, {13, false, 12}, {14, false, 13}, {20, false, 13},
        {22, false, 20}, {23, false, 22}, {24, false, 23}, {26, false, 23}, {28, false, 23}, {30, false, 23},
        {32, false, 23}, {40, false, 23}, {50, false, 23}, {60, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " next" : " previous"));
        // Reset per case so the step and slide left by the previous case do not leak into this
        // one.
        resetFaceCreator();
        givePhoto(kStepFrontPhoto);
        givePhoto(kStepSidePhoto);
        // The step is written directly, so the move starts from it without entering it first.
        faceState().step = c.from;
        if (c.forward)
            forwardMove();
        else
            backwardMove();
        const FaceState& st = faceState();
        EXPECT_EQ(st.step, c.lands);
        EXPECT_TRUE(st.slide.active);
        EXPECT_FALSE(st.slide.firstHalf);
        EXPECT_DOUBLE_EQ(st.slide.position, c.forward ? -1.0 : 1.0);
        EXPECT_DOUBLE_EQ(st.slide.speed, c.forward ? 0.2 : -0.2);
    }
}

// Together the two lists hold the fifteen steps of the move table above; only the eight shown ones
// can be landed on.
TEST_F(StepMachine, ShownStepsAreExactlyThoseWithoutAutoPass) {
    for (int step : {10, 12, 13, 20, 22, 23, 50, 60})
        EXPECT_FALSE(isAutoPassStep(step)) << step;
    for (int step : {14, 24, 26, 28, 30, 32, 40})
        EXPECT_TRUE(isAutoPassStep(step)) << step;
}

// The table shows that next needs a front photo at step 10, no slide, a canvas of at least 512 in
// both directions (511 fails, 512 passes) and a step before 60. Previous fails only at step 10, on
// a small canvas or while sliding. Mirror is allowed only at step 20 with a side photo, whatever
// the canvas. Load is offered at steps 10 and 20 unless sliding.
TEST_F(StepMachine, GuardsFollowStepPhotosSlideAndCanvas) {
    struct Case {
        const char* what;
        int step;
        bool front;
        bool side;
        bool sliding;
        int canvasW;
        int canvasH;
        bool next;
        bool previous;
        bool mirror;
        bool load;
    };
    const Case cases[] = {
        {"front step without photo", 10, false, false, false, 704, 576, false, false, false, true},
        {"front step with photo", 10, true, false, false, 704, 576, true, false, false, true},
        {"front step sliding", 10, true, false, true, 704, 576, false, false, false, false},
        {"outline", 12, true, false, false, 704, 576, true, true, false, false},
        {"side step without photo", 20, true, false, false, 704, 576, true, true, false, true},
        {"side step with photo", 20, true, true, false, 704, 576, true, true, true, true},
        {"side step sliding", 20, true, true, true, 704, 576, false, false, false, false},
        {"ears", 23, true, true, false, 704, 576, true, true, false, false},
        {"final view", 50, true, true, false, 704, 576, true, true, false, false},
        {"finished", 60, true, true, false, 704, 576, false, true, false, false},
        {"narrow canvas", 12, true, false, false, 511, 576, false, false, false, false},
        {"low canvas", 22, true, true, false, 704, 511, false, false, false, false},
        {"canvas of exactly 512", 22, true, true, false, 512, 512, true, true, false, false},
        {"narrow canvas, side step", 20, true, true, false, 400, 576, false, false, true, true},
    };
    // No reset runs between cases; each case overwrites the six fields it varies in the shared
    // state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceState& st = faceState();
        st.step = c.step;
        st.frontPhotoPresent = c.front;
        st.sidePhotoPresent = c.side;
        st.slide.active = c.sliding;
        st.canvasWidth = c.canvasW;
        st.canvasHeight = c.canvasH;
        EXPECT_EQ(nextAllowed(), c.next);
        EXPECT_EQ(previousAllowed(), c.previous);
        EXPECT_EQ(mirrorAllowed(), c.mirror);
        EXPECT_EQ(loadOffered(), c.load);
    }
}

TEST_F(StepMachine, RefusedRequestsLeaveEverythingAsItWas) {
    FaceState& st = faceState();
    requestNextStep();  // no front photo
    EXPECT_FALSE(st.slide.active);
    requestPreviousStep();  // first step
    EXPECT_FALSE(st.slide.active);
    givePhoto(kStepFrontPhoto);
    // A width of 500 is below 512, so next is refused even though the front photo is now present.
    st.canvasWidth = 500;
    requestNextStep();
    EXPECT_FALSE(st.slide.active);
    // Twenty ticks show no move was left pending by any refused request.
    for (int i = 0; i < 20; ++i)
        faceCreatorTick();
    EXPECT_EQ(st.step, kStepFrontPhoto);
}

// requestNextStep starts the first half at speed 0.2. The step changes only when that half ends,
// and the second half then starts at -1.
TEST_F(StepMachine, NextSlidesOutMovesAndSlidesIn) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    requestNextStep();
    EXPECT_TRUE(st.slide.active);
    EXPECT_TRUE(st.slide.firstHalf);
    EXPECT_DOUBLE_EQ(st.slide.speed, 0.2);

    // The old page leaves; every tick asks for a redraw; the step changes
    // only when it is gone.
    double last = st.slide.position;
    int ticks = 0;
    // The 50-tick cap ends the loop if the step never changes.
    while (st.step == kStepFrontPhoto && ticks < 50) {
        st.redrawRequest = false;
        faceCreatorTick();
        ++ticks;
        EXPECT_TRUE(st.redrawRequest);
        // Position is compared only while still on the old step, because the move resets it to -1.
        if (st.step == kStepFrontPhoto) {
            EXPECT_GT(st.slide.position, last);
            last = st.slide.position;
        }
    }
    // At speed 0.2 the old page takes exactly five ticks to leave.
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(st.step, kStepFrontOutline);
    EXPECT_FALSE(st.slide.firstHalf);
    EXPECT_DOUBLE_EQ(st.slide.position, -1.0);

    // A second next while the page moves does nothing.
    const PageSlide before = st.slide;
    requestNextStep();
    EXPECT_EQ(st.slide.firstHalf, before.firstHalf);
    EXPECT_DOUBLE_EQ(st.slide.position, before.position);
    EXPECT_DOUBLE_EQ(st.slide.speed, before.speed);

    // finishSlide ticks through the second half; the slide ends at position 0 on the new step.
    finishSlide();
    EXPECT_FALSE(st.slide.active);
    EXPECT_DOUBLE_EQ(st.slide.position, 0);
    EXPECT_EQ(st.step, kStepFrontOutline);
}

// A request next to auto-pass steps skips all of them in one step change within one slide.
// Example: 23 next passes 24 to 40 and lands on 50, with moves counting 1.
TEST_F(StepMachine, OneSlideCarriesOverTheAutoPassSteps) {
    struct Case {
        int from;
        bool forward;
        int lands;
    };
    const Case cases[] = {{13, true, 20}, {23, true, 50}, {20, false, 13}, {50, false, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " next" : " previous"));
        resetFaceCreator();
        givePhoto(kStepFrontPhoto);
        givePhoto(kStepSidePhoto);
        FaceState& st = faceState();
        st.step = c.from;
        c.forward ? requestNextStep() : requestPreviousStep();
        ASSERT_TRUE(st.slide.active);
        int moves = 0;
        int previous = st.step;
        // The 100-tick cap keeps a slide that never ends from hanging the test.
        for (int i = 0; i < 100 && st.slide.active; ++i) {
            faceCreatorTick();
            if (st.step != previous) {
                ++moves;
                previous = st.step;
            }
        }
        EXPECT_FALSE(st.slide.active);
        EXPECT_EQ(st.step, c.lands);
        EXPECT_EQ(moves, 1);
    }
}

// Without a side photo, steps 22 and 23 are passed in both directions. Step 20 is still stopped
// on, so its photo can be loaded there. Each walk ends where the guard refuses: 60 forward and 10
// back.
TEST_F(StepMachine, GoingOnWithoutASidePhotoNeverStopsOnASideHandleStep) {
    // Every step a slide stops on, walking to the end and back again.
    struct Case {
        bool sidePhoto;
        std::vector<int> forward;
        std::vector<int> backward;
    };
    const Case cases[] = {
        {false, {12, 13, 20, 50, 60}, {50, 20, 13, 12, 10}},
        {true, {12, 13, 20, 22, 23, 50, 60}, {50, 23, 22, 20, 13, 12, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidePhoto ? "with a side photo" : "without a side photo");
        resetFaceCreator();
        givePhoto(kStepFrontPhoto);
        if (c.sidePhoto)
            givePhoto(kStepSidePhoto);
        FaceState& st = faceState();
        std::vector<int> forward, backward;
        // The cap of 20 entries stops a walk that never reaches a refused guard.
        while (nextAllowed() && forward.size() < 20) {
            requestNextStep();
            finishSlide();
            forward.push_back(st.step);
        }
        while (previousAllowed() && backward.size() < 20) {
            requestPreviousStep();
            finishSlide();
            backward.push_back(st.step);
        }
        EXPECT_EQ(forward, c.forward);
        EXPECT_EQ(backward, c.backward);
        // Only the side-handle steps depend on the side photo; step 20 is never passed for lacking
        // it.
        EXPECT_EQ(isPassedForMissingPhoto(kStepSideOutline), !c.sidePhoto);
        EXPECT_EQ(isPassedForMissingPhoto(kStepEars), !c.sidePhoto);
        EXPECT_FALSE(isPassedForMissingPhoto(kStepSidePhoto));
    }
}

// On a 300 x 300 canvas next is refused, yet forwardMove still goes 13 to 20 and 23 to 50. The
// move itself checks no guard.
TEST_F(StepMachine, AutoPassMovesIgnoreTheGuards) {
    FaceState& st = faceState();
    st.canvasWidth = 300;
    st.canvasHeight = 300;
    st.step = kStepFrontFeatures;
    ASSERT_FALSE(nextAllowed());
    forwardMove();
    EXPECT_EQ(st.step, kStepSidePhoto);
    st.step = kStepEars;
    forwardMove();
    EXPECT_EQ(st.step, kStepFinalView);
}

TEST_F(StepMachine, TheCompositionStepIsDrawnInsideTheMove) {
    // The texture atlas drawn at step 40 is left in the colour buffer by the
    // move itself, before anything presents it.
    FaceState& st = faceState();
    // The atlas is drawn into this 512 x 512 view at (96, 40), so its pixels span x 96..607 and y
    // 40..551.
    st.view = {96, 40, 512, 512};
    st.canvasWidth = kWindowWidth;
    st.canvasHeight = kWindowHeight;
    // Entering step 40 composes the atlas from the projections: one colour
    // with equal weights everywhere composes to that colour.
    imageStore().put("step30.bmp", solidImage(64, 64, 20, 200, 40));
    imageStore().put("step32.bmp", solidImage(64, 64, 100, 100, 100));
    imageStore().put("step28.bmp", solidImage(64, 64, 100, 100, 100));
    // Clearing to black lets the two outside pixels be checked for an exact zero.
    gl.clear(0, 0, 0);
    st.step = kStepProjection4;
    // From step 32 the move passes step 40, composing the atlas on the way, and lands on 50.
    forwardMove();
    EXPECT_EQ(st.step, kStepFinalView);
    // The centre (352, 296) and a near-corner pixel (99, 43) must match the step30 colour within
    // 2.
    EXPECT_TRUE(nearColour(gl.pixel(96 + 256, 40 + 256), 20, 200, 40, 2));
    EXPECT_TRUE(nearColour(gl.pixel(96 + 3, 40 + 3), 20, 200, 40, 2));
    // (90, 300) lies left of the view and (300, 560) below its bottom edge at 552, so both stay
    // black.
    EXPECT_TRUE(nearColour(gl.pixel(90, 300), 0, 0, 0, 0));
    EXPECT_TRUE(nearColour(gl.pixel(300, 560), 0, 0, 0, 0));
}

// Steps 10 to 14 and 30 to 32 bind the front photo, and 20 to 28 the side photo. Steps 40 and 50
// bind their own images. Auto rotation is on only at 14, 24 and 50.
TEST_F(StepMachine, EnteringStepsBindsTheirImagesAndSetsRotation) {
    struct Case {
        int step;
        const char* image;
        bool autoRotation;
    };
    const Case cases[] = {
        {10, "image_front.bmp", false}, {12, "image_front.bmp", false}, {13, "image_front.bmp", false},
        {14, "image_front.bmp", true},  {20, "image_side.bmp", false},  {22, "image_side.bmp", false},
        {23, "image_side.bmp", false},  {24, "image_side.bmp", true},   {26, "image_side.bmp", false},
        {28, "image_side.bmp", false},  {30, "image_front.bmp", false}, {32, "image_front.bmp", false},
        {40, "step40.bmp", false},      {50, "step50.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FaceState& st = faceState();
        // Starting from the opposite value shows that enterStep writes autoRotation rather than
        // keeping it.
        st.autoRotation = !c.autoRotation;
        // Pause starts true, and only entering step 50 clears it.
        st.pause = true;
        enterStep(c.step);
        EXPECT_EQ(st.step, c.step);
        EXPECT_EQ(st.boundImage, c.image);
        EXPECT_EQ(st.autoRotation, c.autoRotation);
        EXPECT_EQ(st.pause, c.step != kStepFinalView);
    }
}

// The front placeholder of 300 x 200 gives aspect 1.5 and the side one of 100 x 400 gives 0.25. A
// blue of 250 marks the front image and a red of 250 the side one.
TEST_F(StepMachine, PlaceholderIsSetAfterTheStepAndKeepsItsAspect) {
    // A placeholder of 300 x 200: its aspect stays, its present flag does
    // not, and it is stored as the photo of the step just entered.
    TempDir skins;
    Bitmap front = solidImage(300, 200, 10, 20, 250);
    Bitmap side = solidImage(100, 400, 250, 20, 10);
    ASSERT_TRUE(front.save(skins.file("front_empty.png").c_str(), false));
    ASSERT_TRUE(side.save(skins.file("side_empty.png").c_str(), false));
    FaceState& st = faceState();
    st.skinDirectory = skins.path() + "/";
    // The reset runs after the skin directory changes, so the launch reads its placeholders from
    // the temporary folder.
    resetFaceCreator();
    EXPECT_FALSE(st.frontPhotoPresent);
    EXPECT_DOUBLE_EQ(st.frontAspect, 1.5);
    const Bitmap* stored = imageStore().find("image_front.bmp");
    ASSERT_NE(stored, nullptr);
    unsigned char r, g, b;
    stored->getPixel(256, 256, r, g, b);
    EXPECT_EQ(int(b), 250);

    // Without a front photo next is refused, but the move itself passes.
    st.step = kStepFrontFeatures;
    forwardMove();
    EXPECT_EQ(st.step, kStepSidePhoto);
    EXPECT_FALSE(st.sidePhotoPresent);
    EXPECT_DOUBLE_EQ(st.sideAspect, 0.25);
    stored = imageStore().find("image_side.bmp");
    ASSERT_NE(stored, nullptr);
    stored->getPixel(256, 256, r, g, b);
    EXPECT_EQ(int(r), 250);
    // The tip for step 20 is tips_5 without a side photo and tips_6 with one.
    EXPECT_STREQ(stepTipName(st.step), "faceCreator_tips_5");

    // A real side photo is not replaced when the step is entered again.
    givePhoto(kStepSidePhoto, 1, 2, 3);
    st.step = kStepSideOutline;
    backwardMove();
    EXPECT_EQ(st.step, kStepSidePhoto);
    EXPECT_TRUE(st.sidePhotoPresent);
    imageStore().find("image_side.bmp")->getPixel(256, 256, r, g, b);
    EXPECT_EQ(int(r), 1);
    EXPECT_STREQ(stepTipName(st.step), "faceCreator_tips_6");
}

// With no placeholder files the launch still reaches step 10. The aspect falls back to 1.0 and no
// front image is stored.
TEST_F(StepMachine, MissingPlaceholdersLeaveTheStepUsable) {
    TempDir empty;
    FaceState& st = faceState();
    st.skinDirectory = empty.path() + "/";
    resetFaceCreator();
    EXPECT_EQ(st.step, kStepFrontPhoto);
    EXPECT_FALSE(st.frontPhotoPresent);
    EXPECT_DOUBLE_EQ(st.frontAspect, 1.0);
    EXPECT_EQ(imageStore().find("image_front.bmp"), nullptr);
}

// Ten ticks at step 50, with rotation on and no pause, give 10 x 0.5 = 5 degrees about the y axis.
TEST_F(StepMachine, RotationTurnsHalfADegreeAboutTheVerticalPerTick) {
    FaceState& st = faceState();
    st.step = kStepFinalView;
    st.autoRotation = true;
    st.pause = false;
    for (int i = 0; i < 10; ++i)
        faceCreatorTick();
    double angle, ax, ay, az;
    st.finalView.currentRotation(100, 100, angle, ax, ay, az);
    EXPECT_NEAR(angle, 5.0, 1e-6);
    EXPECT_NEAR(ay, 1.0, 1e-9);

    struct Case {
        const char* what;
        bool autoRotation;
        bool pause;
        bool sliding;
    };
    // Paused, switched off, or mid-slide: a further tick must leave the angle at 5 degrees.
    const Case still[] = {{"paused", true, true, false}, {"off", false, false, false}, {"sliding", true, false, true}};
    for (const Case& c : still) {
        SCOPED_TRACE(c.what);
        st.autoRotation = c.autoRotation;
        st.pause = c.pause;
        // A default slide clears what the previous case set.
        st.slide = PageSlide();
        if (c.sliding) {
            st.slide.active = true;
            st.slide.firstHalf = false;
            st.slide.position = -0.8;
            st.slide.speed = 0.2;
        }
        tickAutoRotation();
        st.finalView.currentRotation(100, 100, angle, ax, ay, az);
        EXPECT_NEAR(angle, 5.0, 1e-6);
    }
}

// At step 50 a press stops auto rotation, starts a drag and asks for a redraw. The release
// restarts rotation, and the 190-pixel horizontal drag turns more than 1 degree.
TEST_F(StepMachine, FinalViewDragStopsAndRestartsTheRotation) {
    FaceState& st = faceState();
    enterStep(kStepFinalView);
    ASSERT_TRUE(st.autoRotation);
    st.redrawRequest = false;
    photoViewPress(10, 10);
    EXPECT_TRUE(st.redrawRequest);
    EXPECT_FALSE(st.autoRotation);
    EXPECT_TRUE(st.dragging);
    photoViewMove(200, 10);
    photoViewRelease(200, 10);
    EXPECT_TRUE(st.autoRotation);
    EXPECT_FALSE(st.dragging);
    double angle, ax, ay, az;
    st.finalView.currentRotation(st.view.width, st.view.height, angle, ax, ay, az);
    EXPECT_GT(angle, 1.0);
    // A move without a press moves nothing.
    photoViewMove(400, 400);
    double again, bx, by, bz;
    st.finalView.currentRotation(st.view.width, st.view.height, again, bx, by, bz);
    EXPECT_DOUBLE_EQ(again, angle);
}

// The result is ready only once step 60 has been drawn, not on entering it. It can be collected
// once, and a reset clears it.
TEST_F(StepMachine, DrawingTheFinishedStepMakesTheResultReadyAndCollectableOnce) {
    FaceState& st = faceState();
    // Entering step 60 splits the working head at the atlas seam: one
    // triangle stays in the head, the one across u = 0 goes to the patch.
    Mesh& working = st.headFit.workingHead;
    working.clear();
    working.vertices = {Point(1, 2, 3), Point(0, 1, -1), Point(0.1, 1, -1), Point(0, 1.1, -1)};
    Triangle front, back;
    front.v[0] = 0, front.v[1] = 1, front.v[2] = 2;
    back.v[0] = 1, back.v[1] = 2, back.v[2] = 3;
    working.triangles = {front, back};
    // Three coordinates per triangle in triangle order. The first triangle's u values of 0.2 to
    // 0.3 keep it in the head. The second's run from -0.05 to 0.03, crossing u = 0, so it goes to
    // the seam patch.
    working.textureCoordinates = {Point(0.2, 0.5, 0),   Point(0.3, 0.5, 0),  Point(0.25, 0.4, 0),
                                  Point(-0.05, 0.5, 0), Point(0.02, 0.5, 0), Point(0.03, 0.4, 0)};
    // Both the head and seam textures come out 512 wide.
    imageStore().put("step50.bmp", solidImage(512, 512, 1, 2, 3));
    st.texture.thumbnail = solidImage(96, 96, 7, 8, 9);
    st.step = kStepFinalView;
    EXPECT_FALSE(resultReady());
    forwardMove();
    EXPECT_EQ(st.step, kStepFinished);
    EXPECT_FALSE(resultReady());
    drawPhotoView();
    // The flag is cleared just before resultReady, so the true value below shows that asking for
    // the result requests a redraw.
    st.redrawRequest = false;
    EXPECT_TRUE(resultReady());
    EXPECT_TRUE(st.redrawRequest);

    Mesh head, seam;
    Bitmap headTexture, seamTexture, thumbnail;
    collectResult(head, headTexture, seam, seamTexture, thumbnail);
    // The head keeps all four vertices but only one triangle; the seam gets the three corners of
    // the moved triangle.
    EXPECT_EQ(head.vertices.size(), 4u);
    EXPECT_EQ(head.triangles.size(), 1u);
    EXPECT_EQ(seam.vertices.size(), 3u);
    EXPECT_EQ(headTexture.getWidth(), 512);
    EXPECT_EQ(seamTexture.getWidth(), 512);
    EXPECT_EQ(thumbnail.getWidth(), 96);
    unsigned char r, g, b;
    thumbnail.getPixel(5, 5, r, g, b);
    EXPECT_EQ(int(b), 9);

    // Drawn again, still done; a second collection hands over nothing.
    drawPhotoView();
    EXPECT_TRUE(resultReady());
    collectResult(head, headTexture, seam, seamTexture, thumbnail);
    EXPECT_TRUE(head.vertices.empty());
    EXPECT_TRUE(head.triangles.empty());
    EXPECT_TRUE(seam.vertices.empty());
    EXPECT_EQ(headTexture.getWidth(), 0);
    EXPECT_EQ(seamTexture.getHeight(), 0);
    EXPECT_EQ(thumbnail.getWidth(), 0);
    EXPECT_EQ(thumbnail.getHeight(), 0);

    // The next launch starts afresh.
    resetFaceCreator();
    EXPECT_FALSE(resultReady());
}

// A reset during a slide cancels it and empties the store of step images and photos. It clears the
// photo flags and sets the side aspect back to 1.0.
TEST_F(StepMachine, ResetEmptiesTheStoreAndCancelsASlide) {
    FaceState& st = faceState();
    givePhoto(kStepFrontPhoto);
    givePhoto(kStepSidePhoto);
    // An entry that only the reset can remove, so its absence proves the store was emptied.
    imageStore().put("step40.bmp", solidImage(8, 8, 1, 1, 1));
    st.sideAspect = 0.75;
    requestNextStep();
    ASSERT_TRUE(st.slide.active);
    resetFaceCreator();
    EXPECT_FALSE(st.slide.active);
    EXPECT_EQ(imageStore().find("step40.bmp"), nullptr);
    EXPECT_EQ(imageStore().find("image_side.bmp"), nullptr);
    EXPECT_FALSE(st.frontPhotoPresent);
    EXPECT_DOUBLE_EQ(st.sideAspect, 1.0);
    // The slide stopped by the launch makes no move afterwards.
    for (int i = 0; i < 20; ++i)
        faceCreatorTick();
    EXPECT_EQ(st.step, kStepFrontPhoto);
}

}  // namespace
