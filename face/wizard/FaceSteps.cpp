#include "face/wizard/FaceSteps.h"

#include "face/photos/PhotoPrep.h"
#include "face/photos/PhotoTexture.h"
#include "face/photos/PhotoView.h"
#include "face/wizard/FaceEdits.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FitSteps.h"
#include "face/wizard/ImageStore.h"
#include "face/wizard/StepTable.h"
#include "geometry/Quaternion.h"
#include "images/Bitmap.h"

#include <string>

namespace {

constexpr int kMinimumCanvas = 512;
constexpr double kSlideSpeed = 0.2;
constexpr double kRotationStepDegrees = 0.5;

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

// The move of one slide: enter the neighbour step, and from an auto-pass
// step draw the photo view once (this drawing makes the off-screen renders)
// and move on in the same direction. A step passed for its missing photo is
// entered (its fit is what the later steps build on) but not drawn.
void move(int (*neighbour)(int)) {
    FaceState& st = faceState();
    for (;;) {
        const int to = neighbour(st.step);
        if (to == kStepNone)
            return;
        enterStep(to);
        if (isAutoPassStep(to))
            drawPhotoView();
        else if (!isPassedForMissingPhoto(to))
            return;
    }
}

}  // namespace

int nextStepAfter(int step) {
    const StepRow* row = stepRow(step);
    return row ? row->next : kStepNone;
}

int previousStepBefore(int step) {
    const StepRow* row = stepRow(step);
    return row ? row->previous : kStepNone;
}

bool isAutoPassStep(int step) {
    const StepRow* row = stepRow(step);
    return row && row->autoPass;
}

bool isPassedForMissingPhoto(int step) {
    const FaceState& st = faceState();
    const StepRow* row = stepRow(step);
    if (!row || !row->passWithoutPhoto)
        return false;
    return !(row->photo == StepPhoto::Front ? st.frontPhotoPresent : st.sidePhotoPresent);
}

const char* stepTipName(int step) {
    const FaceState& st = faceState();
    const StepRow* row = stepRow(step);
    if (!row)
        return nullptr;
    const bool hasPhoto = (row->photo == StepPhoto::Front && st.frontPhotoPresent) ||
                          (row->photo == StepPhoto::Side && st.sidePhotoPresent);
    return hasPhoto && row->tipWithPhoto ? row->tipWithPhoto : row->tip;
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
    const StepRow* row = stepRow(step);
    if (!row) {
        st.step = step;
        return;
    }
    if (row->prepare)
        row->prepare();
    if (row->image)
        selectPhotoImage(row->image);
    if (row->enter)
        row->enter();
    st.step = step;

    // The placeholder is set as the photo of the step just entered, which
    // marks it present; it is not.
    if (row->placeholder) {
        bool& present = row->photo == StepPhoto::Front ? st.frontPhotoPresent : st.sidePhotoPresent;
        if (!present) {
            setPhotoFromFile((st.skinDirectory + row->placeholder).c_str());
            present = false;
        }
    }
    if (row->autoRotates)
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
    // A drag the wizard does not see end (the alignment box) is one step
    // once the pointer lets go, before anything else moves the values.
    endFaceEditWhenReleased();
    finishPhotoPlacement();
    tickAutoRotation();
    tickPageSlide();
}

void photoViewPress(int x, int y) {
    FaceState& st = faceState();
    st.redrawRequest = true;
    st.dragging = true;
    const StepRow* row = stepRow(st.step);
    if (row && row->press) {
        beginFaceEdit();
        row->press(x, y);
    }
}

void photoViewMove(int x, int y) {
    FaceState& st = faceState();
    if (!st.dragging)
        return;
    const StepRow* row = stepRow(st.step);
    if (row && row->move)
        row->move(x, y);
}

void photoViewRelease(int x, int y) {
    FaceState& st = faceState();
    const StepRow* row = stepRow(st.step);
    if (row && row->release)
        row->release(x, y);
    st.dragging = false;
    endFaceEdit();
}

void refitAfterAlignment() {
    FaceState& st = faceState();
    const StepRow* row = stepRow(st.step);
    if (row && row->realign)
        row->realign();
    st.redrawRequest = true;
}

void drawPhotoView() {
    FaceState& st = faceState();
    st.redrawRequest = false;
    beginPhotoView();
    if (const StepRow* row = stepRow(st.step))
        row->draw(*row);
    endPhotoView();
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
    st.sideMirrored = false;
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
    startEditHistory();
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
