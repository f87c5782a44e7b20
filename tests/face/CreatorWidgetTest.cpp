// The creator widget: which controls each step offers, where presses go,
// launch and cancel, and the handlers of its buttons and sliders.
#include "FaceTestSupport.h"
#include "TinyImages.h"

#include "face/photos/PhotoPrep.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SDialog.h"
#include "widgets/SSlider.h"

#include <cstdlib>

namespace {

using CreatorWidget = FaceCreatorWidgetTest;

// Presses and releases at the centre of the widget's pixel rectangle; for example, a widget at
// (100, 40) that is 60 x 20 gets both events at (130, 50), so the click lands on it whatever its
// size.
void clickOn(const SCore& w) {
    const int x = w.pixelX() + w.pixelWidth() / 2, y = w.pixelY() + w.pixelHeight() / 2;
    mouseDown(x, y);
    mouseUp(x, y);
}

// The children are compared as whole vectors, so adding, removing or reordering a child fails the
// test. The five buttons of the row sit under buttonRow, not the creator, and the sliders are held
// by pointer while the other children are members.
TEST_F(CreatorWidget, ChildrenInTheirOrderWithTheirNames) {
    const std::vector<SCore*> expected = {
        &creator->loadButton,     &creator->mirrorButton,  creator->brightnessSlider, &creator->brightnessLabel,
        creator->contrastSlider,  &creator->contrastLabel, creator->flashSlider,      &creator->flashLabel,
        &creator->closeButton,    &creator->buttonRow,     &creator->cameraImage,     &creator->tipImage,
        &creator->background};
    EXPECT_EQ(creator->children, expected);
    const std::vector<SCore*> row = {&creator->cancelButton, &creator->pauseButton, &creator->previousButton,
                                     &creator->nextButton, &creator->finishButton};
    EXPECT_EQ(creator->buttonRow.children, row);
    EXPECT_EQ(creator->name, "faceCreator");
    // The background's name is compared exactly, including its trailing newline.
    EXPECT_EQ(creator->background.name, "faceCreatorBackground\n");
    EXPECT_EQ(creator->finishButton.name, "next");
    EXPECT_EQ(creator->flashSlider->name, "flashReduction");
    // The global accessor must return the fixture's own creator instance.
    EXPECT_EQ(faceCreator(), creator.get());
}

// Each case sets the state flags, runs updateControls once and expects opacities of exactly 1 or
// 0, so the controls switch at once rather than fading. The last flag covers all three sliders and
// their labels together. A slide hides every button, while the sliders stay up only on the final
// view.
TEST_F(CreatorWidget, EachStepOffersItsControls) {
    struct Case {
        const char* what;
        int step;
        bool front, side, sliding;
        // cancel, load, mirror, pause, previous, next, finish, sliders
        bool shown[8];
    };
    const Case cases[] = {
        {"front step, no photo", 10, false, false, false, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"front step, photo", 10, true, false, false, {1, 1, 0, 0, 0, 1, 0, 0}},
        {"front step, sliding", 10, true, false, true, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"outline", 12, true, false, false, {1, 0, 0, 0, 1, 1, 0, 0}},
        {"side step, no photo", 20, true, false, false, {1, 1, 0, 0, 1, 1, 0, 0}},
        {"side step, photo", 20, true, true, false, {1, 1, 1, 0, 1, 1, 0, 0}},
        {"ears", 23, true, true, false, {1, 0, 0, 0, 1, 1, 0, 0}},
        {"final view", 50, true, true, false, {1, 0, 0, 1, 1, 0, 1, 1}},
        {"final view, sliding", 50, true, true, true, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"finished", 60, true, true, false, {1, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceState& st = faceState();
        st.step = c.step;
        st.frontPhotoPresent = c.front;
        st.sidePhotoPresent = c.side;
        st.slide.active = c.sliding;
        creator->updateControls();
        const SCore* controls[7] = {&creator->cancelButton,   &creator->loadButton, &creator->mirrorButton,
                                    &creator->pauseButton,    &creator->previousButton, &creator->nextButton,
                                    &creator->finishButton};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(controls[i]->opacity, c.shown[i] ? 1.0 : 0.0) << i;
        // The casts give the mixed slider and label pointers one element type, which the braced
        // list needs.
        for (const SCore* s : {static_cast<SCore*>(creator->brightnessSlider), static_cast<SCore*>(creator->contrastSlider),
                               static_cast<SCore*>(creator->flashSlider), static_cast<SCore*>(&creator->brightnessLabel),
                               static_cast<SCore*>(&creator->contrastLabel), static_cast<SCore*>(&creator->flashLabel)})
            EXPECT_EQ(s->opacity, c.shown[7] ? 1.0 : 0.0);
    }
}

// The photo keeps the side aspect inside the 336 square. At 0.5 it is 168 wide and centred, so its
// left is 8 + (336 - 168) / 2 = 92. At 2.0 it is 168 high, so its top is 120 + 84 = 204.
TEST_F(CreatorWidget, ControlsLieAroundThePhoto) {
    struct Case {
        double sideAspect;
        int photoLeft, photoTop, photoWidth, photoHeight;  // relative to the creator
    };
    // The view is 336 square at (8, 120) in the creator.
    const Case cases[] = {{1.0, 8, 120, 336, 336}, {0.5, 92, 120, 168, 336}, {2.0, 8, 204, 336, 168}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideAspect);
        faceState().sideAspect = c.sideAspect;
        creator->layoutPhotoView();
        const int cx = creator->pixelX(), cy = creator->pixelY();
        const int bottom = c.photoTop + c.photoHeight;
        EXPECT_EQ(creator->loadButton.pixelX() - cx, c.photoLeft);
        // The load button's top sits 2 pixels above the photo's bottom, at its left edge. The
        // mirror button's right edge meets the photo's right edge.
        EXPECT_EQ(creator->loadButton.pixelY() - cy, bottom - 2);
        EXPECT_EQ(creator->mirrorButton.pixelX() + creator->mirrorButton.pixelWidth() - cx,
                  c.photoLeft + c.photoWidth);
        EXPECT_EQ(creator->mirrorButton.pixelY() - cy, bottom - 2);
        const int lb = creator->brightnessLabel.pixelWidth(), sb = creator->brightnessSlider->pixelWidth();
        EXPECT_EQ(sb, 160);
        // The brightness label and slider are centred together on the photo. At aspect 1 the
        // centre is 8 + 168 = 176, so s = 176 - (lb + 160) / 2.
        const int s = c.photoLeft + c.photoWidth / 2 - (lb + sb) / 2;
        EXPECT_EQ(creator->brightnessLabel.pixelX() - cx, s - 16);
        EXPECT_EQ(creator->brightnessSlider->pixelX() - cx, s + lb);
        EXPECT_EQ(creator->contrastSlider->pixelX() - cx, s + creator->contrastLabel.pixelWidth());
        EXPECT_EQ(creator->flashSlider->pixelX() - cx, s + creator->flashLabel.pixelWidth());
        EXPECT_EQ(creator->brightnessSlider->pixelY() - cy, bottom - 52);
        EXPECT_EQ(creator->contrastLabel.pixelY() - cy, bottom - 18);
        // The flash slider alone is placed from the photo's top; the other rows count up from its
        // bottom.
        EXPECT_EQ(creator->flashSlider->pixelY() - cy, c.photoTop + 6);
    }
}

// On the final view, a press that hits no control belongs to the creator itself. It stops
// auto-rotation and starts a drag, and the release starts rotation again.
TEST_F(CreatorWidget, PressesThatMissTheControlsGoToTheStep) {
    FaceState& st = faceState();
    enterStep(kStepFinalView);
    paint();
    ASSERT_TRUE(st.autoRotation);
    const int x = st.view.left + 100, y = st.view.top + 100;
    ASSERT_TRUE(mouseDown(x, y));
    EXPECT_EQ(pressedWidget, creator.get());
    EXPECT_FALSE(st.autoRotation);
    EXPECT_TRUE(st.dragging);
    mouseMove(x + 150, y);
    mouseUp(x + 150, y);
    EXPECT_TRUE(st.autoRotation);
    EXPECT_FALSE(st.dragging);
    double angle, ax, ay, az;
    st.finalView.currentRotation(st.view.width, st.view.height, angle, ax, ay, az);
    // A 150-pixel horizontal drag must turn the head by more than 10 degrees about the vertical
    // axis, which is why ay is near 1.
    EXPECT_GT(angle, 10.0);
    EXPECT_NEAR(ay, 1.0, 1e-6);

    // Outside the view but on the creator's background: still the step's,
    // in view pixels (negative here).
    ASSERT_TRUE(mouseDown(creator->pixelX() + 3, st.view.top - 50));
    EXPECT_EQ(pressedWidget, creator.get());
    mouseUp(creator->pixelX() + 3, st.view.top - 50);

    // A press on a button is the button's.
    st.dragging = false;
    st.autoRotation = true;
    clickOn(creator->pauseButton);
    EXPECT_FALSE(st.dragging);
    EXPECT_TRUE(st.autoRotation);
    EXPECT_TRUE(st.pause);
    clickOn(creator->pauseButton);
    EXPECT_FALSE(st.pause);

    // Not while the creator is fading.
    creator->opacity = 0.5;
    st.redrawRequest = false;
    mouseDown(x, y);
    EXPECT_NE(pressedWidget, creator.get());
    EXPECT_FALSE(st.dragging);
    EXPECT_FALSE(st.redrawRequest);
    mouseUp(x, y);
}

// Only one step forward may come of the two Next clicks. The second click lands while the page
// slides and the button is at opacity 0, so it must be ignored. Going back keeps the front photo.
TEST_F(CreatorWidget, NextAndPreviousButtonsSlideThePage) {
    FaceState& st = faceState();
    setPhoto(solidImage(400, 300, 9, 9, 9));
    paint();
    clickOn(creator->nextButton);
    EXPECT_TRUE(st.slide.active);
    // The next button is gone while the page moves; clicking where it was
    // does nothing more.
    paint();
    EXPECT_EQ(creator->nextButton.opacity, 0);
    clickOn(creator->nextButton);
    finishSlide();
    EXPECT_EQ(st.step, kStepFrontOutline);
    paint();
    clickOn(creator->previousButton);
    finishSlide();
    EXPECT_EQ(st.step, kStepFrontPhoto);
    EXPECT_TRUE(st.frontPhotoPresent);
}

TEST_F(CreatorWidget, MirrorButtonMirrorsTheSidePhoto) {
    FaceState& st = faceState();
    st.frontPhotoPresent = true;
    enterStep(kStepSidePhoto);
    // The left half has red 250 and the right half red 5. After mirroring, the stored side image
    // is sampled at x 100 and 400 on row 256, one point in each half, and the two values must have
    // swapped.
    Bitmap halves(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            halves.setPixel(x, y, x < 32 ? 250 : 5, 5, 5);
    setPhoto(halves);
    paint();
    ASSERT_EQ(creator->mirrorButton.opacity, 1.0);
    clickOn(creator->mirrorButton);
    EXPECT_EQ(pixelAt(*imageStore().find("image_side.bmp"), 100, 256).r, 5);
    EXPECT_EQ(pixelAt(*imageStore().find("image_side.bmp"), 400, 256).r, 250);
}

// The launch clears the step, the done flag, the photo flag and the stored step40.bmp, and shows
// the button row at once. The fade in and the fade out must each finish within 12 animator ticks,
// so a longer fade fails here.
TEST_F(CreatorWidget, LaunchResetsAndFadesInCancelFadesOut) {
    FaceState& st = faceState();
    creator->opacity = 0;
    setPhoto(solidImage(64, 64, 1, 1, 1));
    imageStore().put("step40.bmp", solidImage(4, 4, 1, 1, 1));
    st.step = kStepEars;
    st.done = true;

    SWidget launch;
    launch.name = "launchFaceCreator";
    // The handler is reached with a plain widget carrying the launch name and the release-inside
    // callback code.
    wizardButtonHandler(&launch, kCallbackReleaseInside);
    EXPECT_EQ(creator->buttonRow.opacity, 1.0);
    EXPECT_EQ(st.step, kStepFrontPhoto);
    EXPECT_FALSE(st.done);
    EXPECT_FALSE(st.frontPhotoPresent);
    EXPECT_EQ(imageStore().find("step40.bmp"), nullptr);
    for (int i = 0; i < 12; ++i)
        runAnimators();
    EXPECT_EQ(creator->opacity, 1.0);

    paint();
    clickOn(creator->closeButton);
    EXPECT_EQ(creator->buttonRow.opacity, 0);
    for (int i = 0; i < 12; ++i)
        runAnimators();
    EXPECT_EQ(creator->opacity, 0);
}

// Enter goes on where Next or Finish is offered, Escape cancels; a dialog
// in front takes the keys instead.
TEST_F(CreatorWidget, KeysGoOnAndCancelLikeTheButtons) {
    // Enter slides only where Next or Finish is offered, and Escape fades the creator out. Each
    // case restores full opacity first, so an earlier Escape does not carry over.
    struct Case {
        const char* what;
        int step;
        bool photo, dialogInFront;
        int key;
        bool slides, fadesOut;
    };
    const Case cases[] = {
        {"enter without a photo", kStepFrontPhoto, false, false, kKeyEnter, false, false},
        {"enter with a photo", kStepFrontPhoto, true, false, kKeyEnter, true, false},
        {"enter on the final view", kStepFinalView, true, false, kKeyEnter, true, false},
        {"escape", kStepFrontOutline, true, false, kKeyEscape, false, true},
        {"escape with a dialog open", kStepFrontOutline, true, true, kKeyEscape, false, false},
        {"enter with a dialog open", kStepFrontPhoto, true, true, kKeyEnter, false, false},
    };
    SDialog dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaceState& st = faceState();
        creator->opacity = 1;
        creator->buttonRow.opacity = 1;
        dialog.opacity = c.dialogInFront ? 1 : 0;
        // Only the first case with a dialog adds it to the modal group. Later cases reuse it, and
        // its opacity decides whether it is in front.
        if (c.dialogInFront && !dialog.parent)
            modalGroup()->add(&dialog);
        st.slide.active = false;
        st.step = c.step;
        st.frontPhotoPresent = c.photo;
        st.sidePhotoPresent = c.photo;
        paint();
        pressKey(c.key);
        EXPECT_EQ(st.slide.active, c.slides);
        for (int i = 0; i < 12; ++i)
            runAnimators();
        EXPECT_EQ(creator->opacity, c.fadesOut ? 0 : 1);
    }
    // No slide is left active once the loop ends.
    faceState().slide.active = false;
}

// The pointer to member picks the adjustment field each slider must write, with setValue alone
// doing the store. The values -0.5, 0.75 and 0.25 are exact in binary.
TEST_F(CreatorWidget, SlidersStoreTheirValues) {
    struct Case {
        SSlider* slider;
        double value;
        double PhotoAdjustments::*field;
    };
    const Case cases[] = {{creator->brightnessSlider, -0.5, &PhotoAdjustments::brightness},
                          {creator->contrastSlider, 0.75, &PhotoAdjustments::contrast},
                          {creator->flashSlider, 0.25, &PhotoAdjustments::flashReduction}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider->name);
        c.slider->setValue(c.value);
        EXPECT_DOUBLE_EQ(faceState().adjust.*c.field, c.value);
    }
}

}  // namespace

// The report is printed only when QUIBLI_REPORT_STATE is set, so the test is skipped in that case.
// Nothing may reach standard output, whether the creator is shown or hidden.
TEST_F(CreatorWidget, StateReportStaysSilentUnlessAskedFor) {
    if (std::getenv("QUIBLI_REPORT_STATE"))
        GTEST_SKIP() << "QUIBLI_REPORT_STATE is set for this run";
    creator->opacity = 1.0;
    testing::internal::CaptureStdout();
    reportFaceCreator(nullptr);
    creator->opacity = 0;
    reportFaceCreator(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
