#include "face/wizard/FaceSteps.h"

#include "face/texture/Atlas.h"
#include "face/wizard/FaceState.h"
#include "face/texture/FaceTexture.h"
#include "face/wizard/FitSteps.h"
#include "face/wizard/ImageStore.h"
#include "face/photos/PhotoPrep.h"
#include "face/photos/PhotoTexture.h"
#include "geometry/Quaternion.h"
#include "images/Bitmap.h"

#include <string>

namespace {

constexpr int kMinimumCanvas = 512;
constexpr double kSlideSpeed = 0.2;
constexpr double kRotationStepDegrees = 0.5;

struct StepMove {
    int from;
    int to;
};

constexpr StepMove kForward[] = {{10, 12}, {12, 13}, {13, 14}, {14, 20}, {20, 22}, {22, 23}, {23, 24},
                                 {24, 26}, {26, 28}, {28, 30}, {30, 32}, {32, 40}, {40, 50}, {50, 60}};
constexpr StepMove kBackward[] = {{12, 10}, {13, 12}, {14, 13}, {20, 14}, {22, 20}, {23, 22}, {24, 23},
                                  {26, 24}, {28, 26}, {30, 28}, {32, 30}, {40, 32}, {50, 23}, {60, 50}};

bool canvasLargeEnough() {
    const FaceState& st = faceState();
    return st.canvasWidth >= kMinimumCanvas && st.canvasHeight >= kMinimumCanvas;
}

void stopSlide() { faceState().slide = PageSlide(); }

void startSlide(double speed) {
    PageSlide& s = faceState().slide;
    s.active = true;
    s.firstHalf = true;
    s.position = 0;
    s.speed = speed;
}

// The new page comes in from the left after a forward move and from the
// right after a backward one.
void startSecondHalf(double position, double speed) {
    PageSlide& s = faceState().slide;
    s.active = true;
    s.firstHalf = false;
    s.position = position;
    s.speed = speed;
}

// The image each step shows through the photo texture. Steps 40 and 50 make
// their image first (see enterStep); the finished step binds nothing.
const char* stepImage(int step) {
    switch (step) {
    case kStepFrontPhoto:
    case kStepFrontOutline:
    case kStepFrontFeatures:
    case kStepFrontPreview:
    case kStepProjection3:
    case kStepProjection4:
        return "image_front.bmp";
    case kStepSidePhoto:
    case kStepSideOutline:
    case kStepEars:
    case kStepSidePreview:
    case kStepProjection1:
    case kStepProjection2:
        return "image_side.bmp";
    case kStepComposition:
        return "step40.bmp";
    case kStepFinalView:
        return "step50.bmp";
    default:
        return nullptr;
    }
}

// The work of the landmark, fitting and texture modules when a step is
// entered, after its image is bound and before it becomes current.
void runStepSetup(int step) {
    FaceState& st = faceState();
    runFitStepSetup(step);
    switch (step) {
    case kStepFrontPhoto:
    case kStepFrontOutline:
        // front fit without features
        break;
    case kStepFrontFeatures:
        // refresh the feature segments from the outline fit, then the full
        // front fit
        break;
    case kStepFrontPreview:
        // restore the front-fitted head
        break;
    case kStepSidePhoto:
        // side fit, then the side outline handles
        break;
    case kStepSideOutline:
        // side fit
        break;
    case kStepEars:
        // side fit and ear placement
        break;
    case kStepSidePreview:
    case kStepProjection1:
    case kStepProjection2:
        // side fit with the ears joined into the working head
        break;
    case kStepProjection3:
    case kStepProjection4:
        // as the projections above, then the front texture coordinates
        break;
    case kStepComposition:
        // as the front projections
        st.texture.thumbnail.resize(0, 0);  // captured again in the final view
        break;
    case kStepFinalView:
        // as the front projections, then the atlas texture coordinates
        atlasTextureCoordinates(st.headFit.workingHead);
        st.autoRotation = true;
        st.pause = false;
        break;
    case kStepFinished:
        finishFace();
        break;
    default:
        break;
    }
}

// The move of one slide: enter the neighbour step, and from an auto-pass
// step draw the photo view once (this drawing makes the off-screen renders)
// and move on in the same direction.
void move(int (*neighbour)(int)) {
    FaceState& st = faceState();
    for (;;) {
        const int to = neighbour(st.step);
        if (to == kStepNone)
            return;
        enterStep(to);
        if (!isAutoPassStep(to))
            return;
        drawPhotoView();
    }
}

}  // namespace

int nextStepAfter(int step) {
    for (const StepMove& m : kForward)
        if (m.from == step)
            return m.to;
    return kStepNone;
}

int previousStepBefore(int step) {
    for (const StepMove& m : kBackward)
        if (m.from == step)
            return m.to;
    return kStepNone;
}

bool isAutoPassStep(int step) {
    switch (step) {
    case kStepFrontPreview:
    case kStepSidePreview:
    case kStepProjection1:
    case kStepProjection2:
    case kStepProjection3:
    case kStepProjection4:
    case kStepComposition:
        return true;
    default:
        return false;
    }
}

const char* stepTipName(int step) {
    const FaceState& st = faceState();
    switch (step) {
    case kStepFrontPhoto:
        return st.frontPhotoPresent ? "faceCreator_tips_2" : "faceCreator_tips_1";
    case kStepFrontOutline:
        return "faceCreator_tips_3";
    case kStepFrontFeatures:
        return "faceCreator_tips_4";
    case kStepSidePhoto:
        return st.sidePhotoPresent ? "faceCreator_tips_6" : "faceCreator_tips_5";
    case kStepSideOutline:
        return "faceCreator_tips_7";
    case kStepEars:
        return "faceCreator_tips_8";
    case kStepFinalView:
        return "faceCreator_tips_9";
    default:
        return nullptr;
    }
}

bool nextAllowed() {
    const FaceState& st = faceState();
    if (!canvasLargeEnough() || st.slide.active)
        return false;
    if (st.step == kStepFrontPhoto)
        return st.frontPhotoPresent;
    return st.step != kStepFinished;
}

bool previousAllowed() {
    const FaceState& st = faceState();
    return canvasLargeEnough() && !st.slide.active && st.step != kStepFrontPhoto;
}

bool mirrorAllowed() {
    const FaceState& st = faceState();
    return st.step == kStepSidePhoto && st.sidePhotoPresent && !st.slide.active;
}

bool loadOffered() {
    const FaceState& st = faceState();
    return (st.step == kStepFrontPhoto || st.step == kStepSidePhoto) && !st.slide.active;
}

void requestNextStep() {
    if (nextAllowed())
        startSlide(+kSlideSpeed);
}

void requestPreviousStep() {
    if (previousAllowed())
        startSlide(-kSlideSpeed);
}

void enterStep(int step) {
    FaceState& st = faceState();
    st.autoRotation = false;

    if (step == kStepComposition) {
        composeAtlas();
    }
    if (step == kStepFinalView) {
        st.finalView.reset();
        st.autoRotation = false;
        adjustAtlas();
    }
    if (const char* image = stepImage(step))
        bindPhotoTexture(image);

    runStepSetup(step);
    st.step = step;

    // The placeholders are set as photos of the step just entered, which
    // marks them present; they are not.
    if (step == kStepFrontPhoto && !st.frontPhotoPresent) {
        setPhotoFromFile((st.skinDirectory + "front_empty.png").c_str());
        st.frontPhotoPresent = false;
    }
    if (step == kStepSidePhoto && !st.sidePhotoPresent) {
        setPhotoFromFile((st.skinDirectory + "side_empty.png").c_str());
        st.sidePhotoPresent = false;
    }
    if (step == kStepFrontPreview || step == kStepSidePreview)
        st.autoRotation = true;
}

void forwardMove() {
    move(nextStepAfter);
    startSecondHalf(-1.0, +kSlideSpeed);
}

void backwardMove() {
    // Back from the final view lands on the ears step at once: the texture
    // steps in between have nothing to undo.
    move(previousStepBefore);
    startSecondHalf(+1.0, -kSlideSpeed);
}

void tickAutoRotation() {
    FaceState& st = faceState();
    if (!st.autoRotation || st.slide.active || st.pause)
        return;
    double angle, ax, ay, az;
    st.finalView.currentRotation(st.view.width, st.view.height, angle, ax, ay, az);
    const Quaternion turned =
        product(Quaternion(kRotationStepDegrees, Point(0, 1, 0)), Quaternion(angle, Point(ax, ay, az)), true);
    Point axis;
    const double newAngle = turned.toAxisAngle(axis);
    st.finalView.setRotation(newAngle, axis.x, axis.y, axis.z);
    st.redrawRequest = true;
}

void tickPageSlide() {
    FaceState& st = faceState();
    PageSlide& s = st.slide;
    if (!s.active)
        return;
    s.position += s.speed;
    st.redrawRequest = true;
    if (s.firstHalf) {
        if (s.position >= 1.0) {
            stopSlide();
            forwardMove();
        } else if (s.position <= -1.0) {
            stopSlide();
            backwardMove();
        }
        return;
    }
    if ((s.speed >= 0 && s.position >= 0) || (s.speed <= 0 && s.position <= 0))
        stopSlide();
}

void faceCreatorTick() {
    tickAutoRotation();
    tickPageSlide();
}

void photoViewPress(int x, int y) {
    FaceState& st = faceState();
    st.redrawRequest = true;
    st.dragging = true;
    switch (st.step) {
    case kStepFrontOutline:
    case kStepFrontFeatures:
    case kStepSideOutline:
        fitPress(st.step, x, y);
        break;
    case kStepFinalView:
        st.finalView.press(x, y);
        st.autoRotation = false;
        break;
    default:
        break;
    }
}

void photoViewMove(int x, int y) {
    FaceState& st = faceState();
    if (!st.dragging)
        return;
    switch (st.step) {
    case kStepFrontOutline:
    case kStepFrontFeatures:
    case kStepSideOutline:
        fitMove(st.step, x, y);
        break;
    case kStepFinalView:
        st.finalView.move(x, y);
        st.redrawRequest = true;
        break;
    default:
        break;
    }
}

void photoViewRelease(int x, int y) {
    FaceState& st = faceState();
    switch (st.step) {
    case kStepFrontOutline:
    case kStepFrontFeatures:
    case kStepSideOutline:
        fitRelease(st.step);
        break;
    case kStepFinalView:
        st.finalView.release(x, y);
        st.autoRotation = true;
        st.redrawRequest = true;
        break;
    default:
        break;
    }
    st.dragging = false;
}

void resetFaceCreator() {
    FaceState& st = faceState();
    st.done = false;
    st.result = FaceResult();
    st.frontPhotoPresent = false;
    st.sidePhotoPresent = false;
    st.frontAspect = 1.0;
    st.sideAspect = 1.0;
    st.adjust = PhotoAdjustments();
    st.texture.reset();
    // empty the fitted ears and the working head
    st.step = kStepNone;
    st.autoRotation = false;
    st.dragging = false;
    stopSlide();
    imageStore().clear();
    resetFitting();
    st.finalView.reset();
    enterStep(kStepFrontPhoto);
}

bool resultReady() {
    FaceState& st = faceState();
    if (st.done)
        st.redrawRequest = true;
    return st.done;
}

void collectResult(Mesh& head, Bitmap& headTexture, Mesh& seam, Bitmap& seamTexture, Bitmap& thumbnail) {
    FaceResult& r = faceState().result;
    head = r.head;
    headTexture = r.headTexture;
    seam = r.seam;
    seamTexture = r.seamTexture;
    thumbnail = r.thumbnail;
    r.head.clear();
    r.seam.clear();
    r.headTexture.resize(0, 0);
    r.seamTexture.resize(0, 0);
    r.thumbnail.resize(0, 0);
}
