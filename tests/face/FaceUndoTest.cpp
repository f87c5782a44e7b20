// Undo and redo in the face creator: each kind of edit, made as the user
// makes it (the alignment box dragged with the pointer, handles and feature
// ends pressed, moved and released in the photo view, the mirror button,
// the sliders), steps back to the exact placement or factor it changed and
// forward again; page moves and changes the user did not make are no steps.
#include "FaceTestSupport.h"

#include "face/alignment/FaceManipulator.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"
#include "face/wizard/FaceCreator.h"
#include "face/wizard/FaceEdits.h"
#include "face/wizard/FaceUndo.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SDialog.h"
#include "widgets/SSlider.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Values = std::vector<double>;

// The wizard with the repository's head and ears, the alignment box in
// "top" and a front and a side photo; the side photo is red on its left and
// blue on its right, so a mirror shows.
class FaceUndo : public FaceCreatorTest {
protected:
    FaceManipulator* box = nullptr;

    void SetUp() override {
        FaceCreatorTest::SetUp();
        faceState().modelsDirectory = std::string(QUIBLI_SOURCE_DIR) + "/Models/";
        resetFaceCreator();
        box = new FaceManipulator();
        topGroup()->add(box);
        box->opacity = 1;
        givePhoto(kStepFrontPhoto);
        Bitmap side = solidImage(512, 512, 0, 0, 255);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 256; ++x)
                side.setPixel(x, y, 255, 0, 0);
        imageStore().put("image_side.bmp", side);
        faceState().sidePhotoPresent = true;
    }
    void TearDown() override {
        resetToolkitForTesting();
        delete box;
        FaceCreatorTest::TearDown();
    }
};

void goTo(int step) {
    while (faceState().step != step) {
        const int before = faceState().step;
        forwardMove();
        faceState().slide = PageSlide();
        ASSERT_NE(faceState().step, before);
    }
}

int midX(const SCore& w) { return w.pixelX() + w.pixelWidth() / 2; }
int midY(const SCore& w) { return w.pixelY() + w.pixelHeight() / 2; }

// A drag with the pointer, then the tick that ends the edit.
void drag(int x, int y, int dx, int dy) {
    mouseDown(x, y);
    mouseMove(x + dx / 2, y + dy / 2);
    mouseMove(x + dx, y + dy);
    mouseUp(x + dx, y + dy);
    faceCreatorTick();
}

// The alignment box's handles where the box draws them now.
FaceManipulator& shownBox() {
    FaceManipulator* box = static_cast<FaceManipulator*>(topGroup()->children.front());
    box->draw();
    return *box;
}

void moveBox() {
    const Manipulator2D& m = *shownBox().manipulator;
    drag(midX(m.translationHandle), midY(m.translationHandle), 17, 9);
}
void turnBox() {
    const Manipulator2D& m = *shownBox().manipulator;
    drag(midX(m.rotationHandle), midY(m.rotationHandle), 30, 4);
}
void scaleBox() {
    const Manipulator2D& m = *shownBox().manipulator;
    drag(midX(m.scaleHandles[0]), midY(m.scaleHandles[0]), -12, -12);
}

void dragInPhotoView(double x, double y, int dx, int dy) {
    const int px = int(std::lround(x)), py = int(std::lround(y));
    photoViewPress(px, py);
    photoViewMove(px + dx / 2, py + dy / 2);
    photoViewMove(px + dx, py + dy);
    photoViewRelease(px + dx, py + dy);
}
void dragFrontHandle() {
    const FaceState& st = faceState();
    double x, y;
    frontHandlePosition(st.landmarks, 3, st.view.width, st.view.height, x, y);
    dragInPhotoView(x, y, 14, 6);
}
void dragFeatureEnd() { dragInPhotoView(256, 300, 5, 11); }
void dragSideHandle() {
    const FaceState& st = faceState();
    double x, y;
    sideHandlePosition(st.landmarks, 7, st.view.width, st.view.height, x, y);
    dragInPhotoView(x, y, -13, 4);
}
void pressMirror() {
    SWidget mirror;
    mirror.name = "mirror";
    wizardButtonHandler(&mirror, 0);
}

// What each edit changed, read back.
Values frontAlignment(const FaceState& st) {
    const Alignment& a = st.landmarks.frontAlignment;
    return {a.scale, a.angle, a.offsetX, a.offsetY};
}
Values sideAlignment(const FaceState& st) {
    const Alignment& a = st.landmarks.sideAlignment;
    return {a.scale, a.angle, a.offsetX, a.offsetY};
}
Values frontFactors(const FaceState& st) {
    return Values(st.landmarks.outlineFactor, st.landmarks.outlineFactor + kOutlineHandles);
}
Values sideFactors(const FaceState& st) {
    return Values(st.landmarks.sideOutlineFactor, st.landmarks.sideOutlineFactor + kOutlineHandles);
}
Values featureEnds(const FaceState& st) {
    Values v;
    for (int i = 0; i < kEditableFeatures; ++i) {
        const FeatureSegment& f = st.landmarks.features[i];
        v.insert(v.end(), {f.targetStart[0], f.targetStart[1], f.targetEnd[0], f.targetEnd[1]});
    }
    return v;
}
Values earPlacement(const FaceState& st) {
    const EarPlacement& e = st.headFit.earPlacement;
    return {e.scaleX, e.scaleY, e.angle, e.offsetX, e.offsetY};
}
// The mirror flag and the red of the side photo's top left pixel.
Values mirror(const FaceState& st) {
    unsigned char r, g, b;
    imageStore().get("image_side.bmp")->getPixel(0, 0, r, g, b);
    return {st.sideMirrored ? 1.0 : 0.0, double(r)};
}

struct Edit {
    const char* what;
    int step;
    void (*make)();
    Values (*read)(const FaceState&);
};

const Edit kEdits[] = {
    {"front box moved", kStepFrontPhoto, moveBox, frontAlignment},
    {"front box turned", kStepFrontPhoto, turnBox, frontAlignment},
    {"front box scaled", kStepFrontPhoto, scaleBox, frontAlignment},
    {"front outline handle", kStepFrontOutline, dragFrontHandle, frontFactors},
    {"feature line end", kStepFrontFeatures, dragFeatureEnd, featureEnds},
    {"side box moved", kStepSidePhoto, moveBox, sideAlignment},
    {"side photo mirrored", kStepSidePhoto, pressMirror, mirror},
    {"side box turned", kStepSidePhoto, turnBox, sideAlignment},
    {"side outline handle", kStepSideOutline, dragSideHandle, sideFactors},
    {"ear box moved", kStepEars, moveBox, earPlacement},
    {"ear box scaled", kStepEars, scaleBox, earPlacement},
};
constexpr int kEditCount = sizeof kEdits / sizeof kEdits[0];

TEST_F(FaceUndo, UndoAndRedoRestoreTheExactPlacementsAndFactorsOfEveryEdit) {
    FaceState& st = faceState();
    Values before[kEditCount], after[kEditCount];
    for (int i = 0; i < kEditCount; ++i) {
        const Edit& e = kEdits[i];
        SCOPED_TRACE(e.what);
        goTo(e.step);
        before[i] = e.read(st);
        e.make();
        after[i] = e.read(st);
        ASSERT_NE(before[i], after[i]) << "the edit changed nothing";
        EXPECT_EQ(st.history.undoSteps(), std::size_t(i + 1));
    }
    // Undo each edit from the ears step, newest first, then redo them all.
    for (int i = kEditCount - 1; i >= 0; --i) {
        SCOPED_TRACE(std::string("undo ") + kEdits[i].what);
        ASSERT_TRUE(undoFaceEdit());
        EXPECT_EQ(kEdits[i].read(st), before[i]);
        EXPECT_EQ(st.step, kStepEars);
    }
    EXPECT_FALSE(undoFaceEdit());
    for (int i = 0; i < kEditCount; ++i) {
        SCOPED_TRACE(std::string("redo ") + kEdits[i].what);
        ASSERT_TRUE(redoFaceEdit());
        EXPECT_EQ(kEdits[i].read(st), after[i]);
    }
    EXPECT_FALSE(redoFaceEdit());
}

TEST_F(FaceUndo, AnUndoneEditIsRefittedAsTheEditLeftIt) {
    FaceState& st = faceState();
    goTo(kStepFrontOutline);
    const std::vector<Point> unmoved = st.headFit.workingHead.vertices;
    dragFrontHandle();
    const std::vector<Point> moved = st.headFit.workingHead.vertices;
    ASSERT_NE(moved, unmoved);
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(st.headFit.workingHead.vertices, unmoved);
    EXPECT_TRUE(st.redrawRequest);
    ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(st.headFit.workingHead.vertices, moved);
}

TEST_F(FaceUndo, SlidersStepBackOneReleaseAtATime) {
    FaceState& st = faceState();
    st.step = kStepFinalView;
    SSlider brightness(true), flash(true);
    brightness.name = "brightness";
    flash.name = "flashReduction";
    // A drag through three values and its release, then a click.
    faceCreatorSliderHandler(&brightness, 1, 0.1);
    faceCreatorSliderHandler(&brightness, 1, 0.2);
    faceCreatorSliderHandler(&brightness, 2, 0.3);
    faceCreatorSliderHandler(&flash, 1, 0.6);
    faceCreatorSliderHandler(&flash, 2, 0.6);
    ASSERT_EQ(st.history.undoSteps(), 2u);
    // A value the slider only shows is no edit.
    faceCreatorSliderHandler(&flash, 4, 0.25);
    faceCreatorSliderHandler(&flash, 4, 0.6);
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(st.adjust.brightness, 0.3);
    EXPECT_EQ(st.adjust.flashReduction, 0);
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(st.adjust.brightness, 0);
    ASSERT_TRUE(redoFaceEdit());
    ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(st.adjust.brightness, 0.3);
    EXPECT_EQ(st.adjust.flashReduction, 0.6);
}

TEST_F(FaceUndo, AFeatureEditOutlivesUndoingTheOutlineItWasMadeOn) {
    FaceState& st = faceState();
    goTo(kStepFrontOutline);
    // Every handle, so that the outline moves every line's ends.
    for (int handle = 0; handle < kOutlineHandles; ++handle) {
        double x, y;
        frontHandlePosition(st.landmarks, handle, st.view.width, st.view.height, x, y);
        dragInPhotoView(x, y, x < 256 ? -40 : 40, y < 256 ? -40 : 40);
    }
    const Values outline = frontFactors(st);
    goTo(kStepFrontFeatures);
    const Values refreshed = featureEnds(st);
    dragFeatureEnd();
    const Values edited = featureEnds(st);
    ASSERT_EQ(st.history.undoSteps(), std::size_t(kOutlineHandles + 1));
    for (int i = 0; i <= kOutlineHandles; ++i)
        ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(frontFactors(st), Values(kOutlineHandles, 1.0));
    // The outline moved the lines: the refit put them back.
    ASSERT_NE(featureEnds(st), refreshed);
    for (int i = 0; i <= kOutlineHandles; ++i)
        ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(frontFactors(st), outline);
    EXPECT_EQ(featureEnds(st), edited);
}

TEST_F(FaceUndo, PageMovesAreNoStepsAndALaunchEmptiesTheHistory) {
    FaceState& st = faceState();
    goTo(kStepFrontOutline);
    dragFrontHandle();
    const Values dragged = frontFactors(st);
    goTo(kStepFrontFeatures);
    backwardMove();
    st.slide = PageSlide();
    goTo(kStepSidePhoto);
    EXPECT_EQ(st.history.undoSteps(), 1u);
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(st.step, kStepSidePhoto);
    EXPECT_EQ(frontFactors(st), Values(kOutlineHandles, 1.0));
    ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(frontFactors(st), dragged);

    resetFaceCreator();
    EXPECT_FALSE(undoFaceEdit());
    EXPECT_FALSE(redoFaceEdit());
    EXPECT_EQ(frontFactors(st), Values(kOutlineHandles, 1.0));
}

TEST_F(FaceUndo, APlacementThatLandsLaterIsNotTakenBack) {
    FaceState& st = faceState();
    goTo(kStepFrontOutline);
    dragFrontHandle();
    const Values dragged = frontFactors(st);
    // What finishing the photo's placement does: not the user's edit.
    st.landmarks.frontAlignment.offsetX = 0.125;
    st.landmarks.frontAlignment.scale = 1.75;
    const Values placed = frontAlignment(st);
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(frontFactors(st), Values(kOutlineHandles, 1.0));
    EXPECT_EQ(frontAlignment(st), placed);
    ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(frontFactors(st), dragged);
    EXPECT_EQ(frontAlignment(st), placed);
}

TEST_F(FaceUndo, AtTheFinalViewAnEarlierEditIsUndoneIntoANewTexture) {
    FaceState& st = faceState();
    goTo(kStepEars);
    const Values placed = earPlacement(st);
    moveBox();
    goTo(kStepFinalView);
    const std::vector<Point> withEdit = st.headFit.workingHead.vertices;
    ASSERT_TRUE(undoFaceEdit());
    EXPECT_EQ(st.step, kStepFinalView);
    EXPECT_EQ(st.boundImage, "step50.bmp");
    EXPECT_EQ(earPlacement(st), placed);
    // The head of the final view wears the ears where they were.
    EXPECT_NE(st.headFit.workingHead.vertices, withEdit);
    EXPECT_EQ(st.headFit.workingHead.vertices.size(), withEdit.size());
    ASSERT_TRUE(redoFaceEdit());
    EXPECT_EQ(st.headFit.workingHead.vertices, withEdit);
}

TEST_F(FaceUndo, NothingStepsDuringASlideOrADrag) {
    FaceState& st = faceState();
    goTo(kStepFrontOutline);
    dragFrontHandle();
    st.slide.active = true;
    EXPECT_FALSE(undoFaceEdit());
    st.slide = PageSlide();
    st.dragging = true;
    EXPECT_FALSE(undoFaceEdit());
    st.dragging = false;
    EXPECT_TRUE(undoFaceEdit());
}

using FaceUndoKeys = FaceCreatorWidgetTest;

// The keys reach the creator's undo and redo, and its sliders show what
// they restore; a dialog in front keeps them.
TEST_F(FaceUndoKeys, ControlZAndControlYStepTheSlidersBackAndForth) {
    FaceState& st = faceState();
    st.step = kStepFinalView;
    paint();
    SSlider& contrast = *creator->contrastSlider;
    faceCreatorSliderHandler(&contrast, 1, 0.25);
    faceCreatorSliderHandler(&contrast, 2, 0.5);
    contrast.setValue(0.5);
    ASSERT_EQ(st.adjust.contrast, 0.5);

    ASSERT_TRUE(pressKey(kKeyUndo));
    EXPECT_EQ(st.adjust.contrast, 0);
    EXPECT_NEAR(contrast.getValue(), 0, 1e-9);
    EXPECT_FALSE(pressKey(kKeyUndo));
    ASSERT_TRUE(pressKey(kKeyRedo));
    EXPECT_EQ(st.adjust.contrast, 0.5);
    EXPECT_NEAR(contrast.getValue(), 0.5, 1e-9);

    SDialog dialog;
    modalGroup()->add(&dialog);
    dialog.opacity = 1;
    EXPECT_FALSE(pressKey(kKeyUndo));
    EXPECT_EQ(st.adjust.contrast, 0.5);
}

}  // namespace
