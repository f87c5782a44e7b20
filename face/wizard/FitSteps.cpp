/*
 * Wraps the fitting library's landmark, head-fit and drawing calls so that each takes its
 * arguments from faceState(): the landmarks, the head fit, the photo view size and which photos
 * are present. resetFitting loads the generic meshes and puts the handle sprites into
 * imageStore(). The entry fits then refine st.headFit as the step table enters them, and the side
 * fit reads the side photo back from the store. The pointer handlers pass photo view pixels
 * together with the view size, and raise st.redrawRequest when a move reports a change. The draws
 * bind through bindForPhotoView, so an image that is already bound is selected again rather than
 * uploaded again.
 */
#include "face/wizard/FitSteps.h"

#include "face/fitting/AutoPlace.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/LandmarkEdits.h"
#include "face/fitting/Landmarks.h"
#include "face/fitting/PhotoStepDraw.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "face/photos/PhotoTexture.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/ImageStore.h"
#include "images/Bitmap.h"

#include <string>

namespace {

// The sprite files are read from the skin directory under these names, and the same names serve as
// their keys in imageStore().
const char* const kSpriteNames[] = {"handle0.bmp", "handle1.bmp", "handle2.bmp"};

// Rebinding the image already in the photo texture only selects the texture
// again (widgets bind their own in between); another name uploads it.
void bindForPhotoView(const char* name) {
    if (faceState().boundImage == name)
        usePhotoTexture();
    else
        bindPhotoTexture(name);
}

// Bundles the row's picture with the slide position, the view size and photo presence for
// drawPhotoStep. bindImage hands the drawing code the same reselect-or-upload rule the step draws
// use.
PhotoViewContext viewContext(const PhotoStepPicture& picture) {
    const FaceState& st = faceState();
    PhotoViewContext view;
    view.picture = picture;
    view.slide = st.slide.position;
    view.width = st.view.width;
    view.height = st.view.height;
    view.hasFrontPhoto = st.frontPhotoPresent;
    view.hasSidePhoto = st.sidePhotoPresent;
    view.bindImage = bindForPhotoView;
    return view;
}

}  // namespace

// The order matters: the head fit is emptied before the generic meshes are loaded into it, and the
// ear anchor is computed from those meshes. Each sprite path is the skin directory plus its name,
// e.g. skinDirectory + "handle0.bmp". put() overwrites an entry of the same name instead of adding
// a second one.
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

void fitFrontOutline() {
    FaceState& st = faceState();
    frontFitOutline(st.headFit, st.landmarks);
}

// The feature segments are refreshed from the current outline fit before the full front fit reads
// them.
void fitFrontFeatures() {
    FaceState& st = faceState();
    refreshFeatures(st.landmarks, st.headFit);
    frontFitFull(st.headFit, st.landmarks);
}

void restoreFrontHead() { restoreFrontFit(faceState().headFit); }

// The side fit runs first so that computeSideOutline reads the working head it produced. When the
// snap moves the outline handles onto the profile, the fit runs a second time with the snapped
// handles. With no side image in the store, both the snap and the second fit are skipped.
void fitSideAndOutline() {
    FaceState& st = faceState();
    sideFit(st.headFit, st.landmarks);
    computeSideOutline(st.landmarks, st.headFit.workingHead);
    // Where the side placement found the profile, the outline handles start
    // on the head's edge.
    const Bitmap* side = imageStore().find("image_side.bmp");
    if (side && snapPlacedSideOutline(st.landmarks, *side))
        sideFit(st.headFit, st.landmarks);
}

void fitSide() {
    FaceState& st = faceState();
    sideFit(st.headFit, st.landmarks);
}

void fitEars() {
    FaceState& st = faceState();
    placeEars(st.headFit, st.landmarks);
}

void fitJoinedEars() {
    FaceState& st = faceState();
    joinEars(st.headFit, st.landmarks);
}

void fitJoinedEarsFront() {
    FaceState& st = faceState();
    joinEarsFront(st.headFit, st.landmarks);
}

void pressFrontOutlineHandle(int x, int y) {
    FaceState& st = faceState();
    pressFrontOutline(st.landmarks, x, y, st.view.width, st.view.height, st.frontPhotoPresent);
}

// Only a move that moveFrontOutline reports as a change requests a redraw. The head fit is passed
// so the drag can refit as it goes.
void moveFrontOutlineHandle(int x, int y) {
    FaceState& st = faceState();
    if (moveFrontOutline(st.landmarks, st.headFit, x, y, st.view.width, st.view.height))
        st.redrawRequest = true;
}

// Shared by the front and side outline steps; the release position is not used.
void releaseOutlineHandle(int, int) { releaseOutline(faceState().landmarks); }

void pressFeatureEnd(int x, int y) {
    FaceState& st = faceState();
    pressFeature(st.landmarks, x, y, st.view.width, st.view.height);
}

void moveFeatureEnd(int x, int y) {
    FaceState& st = faceState();
    if (moveFeature(st.landmarks, x, y, st.view.width, st.view.height))
        st.redrawRequest = true;
}

// Unlike the outline release, this one hands the head fit over and always requests a redraw.
void releaseFeatureEnd(int, int) {
    FaceState& st = faceState();
    releaseFeature(st.landmarks, st.headFit);
    st.redrawRequest = true;
}

void pressSideOutlineHandle(int x, int y) {
    FaceState& st = faceState();
    pressSideOutline(st.landmarks, x, y, st.view.width, st.view.height);
}

void moveSideOutlineHandle(int x, int y) {
    FaceState& st = faceState();
    if (moveSideOutline(st.landmarks, st.headFit, x, y, st.view.width, st.view.height))
        st.redrawRequest = true;
}

void drawPhotoStepView(const PhotoStepPicture& picture) {
    FaceState& st = faceState();
    drawPhotoStep(st.landmarks, st.headFit, viewContext(picture));
}

// Binding by name only reselects the texture when the front photo is already the bound image. The
// head is drawn at the current slide position.
void drawFrontPreview() {
    FaceState& st = faceState();
    bindForPhotoView("image_front.bmp");
    drawPreview(st.headFit, st.slide.position);
}

void drawSidePreview() {
    FaceState& st = faceState();
    // Entering the step bound the side photo.
    usePhotoTexture();
    drawPreview(st.headFit, st.slide.position);
}
