#include "face/wizard/FitSteps.h"

#include "face/wizard/FaceState.h"
#include "face/fitting/HeadFit.h"
#include "face/wizard/ImageStore.h"
#include "face/fitting/Landmarks.h"
#include "face/photos/PhotoTexture.h"
#include "images/Bitmap.h"

#include <string>

namespace {

const char* const kSpriteNames[] = {"handle0.bmp", "handle1.bmp", "handle2.bmp"};

// Rebinding the image already in the photo texture only selects the texture
// again (widgets bind their own in between); another name uploads it.
void bindForPhotoView(const char* name) {
    if (faceState().boundImage == name)
        usePhotoTexture();
    else
        bindPhotoTexture(name);
}

PhotoViewContext viewContext(int step) {
    const FaceState& st = faceState();
    PhotoViewContext view;
    view.step = step;
    view.slide = st.slide.position;
    view.width = st.view.width;
    view.height = st.view.height;
    view.hasFrontPhoto = st.frontPhotoPresent;
    view.hasSidePhoto = st.sidePhotoPresent;
    view.bindImage = bindForPhotoView;
    return view;
}

}  // namespace

void resetFitting() {
    FaceState& st = faceState();
    st.landmarks.reset();
    st.headFit.reset();
    loadGenericMeshes(st.headFit, st.modelsDirectory.c_str());
    computeEarAnchor(st.headFit);
    for (const char* name : kSpriteNames) {
        Bitmap sprite;
        buildHandleSprite((st.skinDirectory + name).c_str(), sprite);
        imageStore().put(name, sprite);
    }
}

void runFitStepSetup(int step) {
    FaceState& st = faceState();
    LandmarkState& marks = st.landmarks;
    HeadFitState& fit = st.headFit;
    switch (step) {
    case 10:
    case 12:
        frontFitOutline(fit, marks);
        break;
    case 13:
        refreshFeatures(marks, fit);
        frontFitFull(fit, marks);
        break;
    case 14:
        restoreFrontFit(fit);
        break;
    case 20:
        sideFit(fit, marks);
        computeSideOutline(marks, fit.workingHead);
        break;
    case 22:
        sideFit(fit, marks);
        break;
    case 23:
        placeEars(fit, marks);
        break;
    case 24:
    case 26:
    case 28:
        joinEars(fit, marks);
        break;
    case 30:
    case 32:
    case 40:
    case 50:
        joinEarsFront(fit, marks);
        break;
    default:
        break;
    }
}

void fitPress(int step, int x, int y) {
    FaceState& st = faceState();
    const int w = st.view.width, h = st.view.height;
    switch (step) {
    case 12:
        pressFrontOutline(st.landmarks, x, y, w, h, st.frontPhotoPresent);
        break;
    case 13:
        pressFeature(st.landmarks, x, y, w, h);
        break;
    case 22:
        pressSideOutline(st.landmarks, x, y, w, h);
        break;
    default:
        break;
    }
}

void fitMove(int step, int x, int y) {
    FaceState& st = faceState();
    const int w = st.view.width, h = st.view.height;
    bool changed = false;
    switch (step) {
    case 12:
        changed = moveFrontOutline(st.landmarks, st.headFit, x, y, w, h);
        break;
    case 13:
        changed = moveFeature(st.landmarks, x, y, w, h);
        break;
    case 22:
        changed = moveSideOutline(st.landmarks, st.headFit, x, y, w, h);
        break;
    default:
        break;
    }
    if (changed)
        st.redrawRequest = true;
}

void fitRelease(int step) {
    FaceState& st = faceState();
    switch (step) {
    case 12:
    case 22:
        releaseOutline(st.landmarks);
        break;
    case 13:
        releaseFeature(st.landmarks, st.headFit);
        st.redrawRequest = true;
        break;
    default:
        break;
    }
}

bool drawFitStep(int step) {
    FaceState& st = faceState();
    switch (step) {
    case 10:
    case 12:
    case 13:
    case 20:
    case 22:
    case 23:
        drawPhotoStep(st.landmarks, st.headFit, viewContext(step));
        return true;
    case 14:
        bindForPhotoView("image_front.bmp");
        drawPreview(st.headFit, st.slide.position);
        return true;
    case 24:
        // Entering the step bound the side photo.
        usePhotoTexture();
        drawPreview(st.headFit, st.slide.position);
        return true;
    default:
        return false;
    }
}

void refitAfterAlignment() {
    FaceState& st = faceState();
    switch (st.step) {
    case 10:
        frontFitOutline(st.headFit, st.landmarks);
        break;
    case 20:
        sideFit(st.headFit, st.landmarks);
        break;
    case 23:
        placeEars(st.headFit, st.landmarks);
        break;
    default:
        break;
    }
    st.redrawRequest = true;
}
