/*
 * Defines the face creator's step table and looks rows up by step code. Each row pairs a step with
 * its neighbours, the image bound on entry, its hints, the fitting action from FitSteps.h that
 * entering runs, its pointer handlers and its draw. The small functions here adapt the fitting and
 * texture calls to the row's function-pointer types. The moves follow each row's next and previous
 * codes, not the rows' order in the array. The final view keeps its turning state in st.finalView;
 * its pointer handlers drive it, and prepareFinalView resets it.
 */
#include "face/wizard/StepTable.h"

#include "face/photos/PhotoView.h"
#include "face/texture/Atlas.h"
#include "face/texture/FaceTexture.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FitSteps.h"

namespace {

// Entry work beyond the fits.

void prepareFinalView() {
    // Runs as the final view's prepare, before its image is bound. It resets the turned view and
    // switches the automatic rotation off; the row's autoRotates switches it back on after entry.
    FaceState& st = faceState();
    st.finalView.reset();
    st.autoRotation = false;
    adjustAtlas();
}

void enterComposition() {
    fitJoinedEarsFront();
    faceState().texture.thumbnail.resize(0, 0);  // captured again in the final view
}

// The working head gets the atlas texture coordinates after the joined-ears front fit, and
// st.pause is cleared.
void enterFinalView() {
    FaceState& st = faceState();
    fitJoinedEarsFront();
    atlasTextureCoordinates(st.headFit.workingHead);
    st.pause = false;
}

// The final view turns the head with the pointer; letting go starts the
// automatic rotation again.
void pressFinalView(int x, int y) {
    FaceState& st = faceState();
    st.finalView.press(x, y);
    st.autoRotation = false;
}

void moveFinalView(int x, int y) {
    FaceState& st = faceState();
    st.finalView.move(x, y);
    st.redrawRequest = true;
}

// Letting go redraws and restarts the rotation even when the pointer never moved.
void releaseFinalView(int x, int y) {
    FaceState& st = faceState();
    st.finalView.release(x, y);
    st.autoRotation = true;
    st.redrawRequest = true;
}

// Draws.
void drawPicture(const StepRow& row) { drawPhotoStepView(row.picture); }
void drawFrontPreviewStep(const StepRow&) { drawFrontPreview(); }
void drawSidePreviewStep(const StepRow&) { drawSidePreview(); }
// Each projection row passes its own code, so this one draw serves all four projection steps.
void drawProjection(const StepRow& row) { renderProjection(row.code); }
void drawComposition(const StepRow&) { drawComposedAtlas(); }
void drawFinalViewStep(const StepRow&) { drawFinalView(); }
// The finished step draws nothing: being drawn is what hands the result over.
void drawFinished(const StepRow&) { faceState().done = true; }

// The arguments follow PhotoStepPicture's fields in order. For example, picture(true, false, true,
// false, H::None) is the ears row: side photo, the wire placed on the side, no feature lines and
// no handles.
PhotoStepPicture picture(bool side, bool wireNeedsPhoto, bool sidePlacedWire, bool featureLines,
                         PhotoHandles handles) {
    PhotoStepPicture p;
    p.side = side;
    p.wireNeedsPhoto = wireNeedsPhoto;
    p.sidePlacedWire = sidePlacedWire;
    p.featureLines = featureLines;
    p.handles = handles;
    return p;
}

// In the rows below, the two previews, the four projections and the composition pass
// automatically. The side outline and ears steps pass when the side photo is missing. Projections
// 1 and 2 bind the side photo and 3 and 4 bind the front photo. Only the composition and the final
// view have a prepare, which makes their step40 or step50 image before it is bound.
const PhotoStepPicture kNoPicture;
// Keys of the prepared photos in imageStore(); FitSteps reads the side photo back under the same
// key.
const char* const kFront = "image_front.bmp";
const char* const kSide = "image_side.bmp";
using H = PhotoHandles;
using P = StepPhoto;
using B = AlignmentBox;

// Back from the final view lands on the ears step at once: the texture
// steps in between have nothing to undo.
const StepRow kSteps[] = {
    // code, next, previous, autoPass, passWithoutPhoto, photo, image, tip, tipWithPhoto, prepare, enter, placeholder,
    // autoRotates, press, move, release, box, realign, picture, draw
    {kStepFrontPhoto, kStepFrontOutline, kStepNone, false, false, P::Front, kFront, "faceCreator_tips_1",
     "faceCreator_tips_2", nullptr, fitFrontOutline, "front_empty.png", false, nullptr, nullptr, nullptr,
     B::FrontFace, fitFrontOutline, picture(false, true, false, false, H::None), drawPicture},
    {kStepFrontOutline, kStepFrontFeatures, kStepFrontPhoto, false, false, P::Front, kFront, "faceCreator_tips_3",
     nullptr, nullptr, fitFrontOutline, nullptr, false, pressFrontOutlineHandle, moveFrontOutlineHandle,
     releaseOutlineHandle, B::None, nullptr, picture(false, false, false, false, H::FrontOutline), drawPicture},
    {kStepFrontFeatures, kStepFrontPreview, kStepFrontOutline, false, false, P::Front, kFront, "faceCreator_tips_4",
     nullptr, nullptr, fitFrontFeatures, nullptr, false, pressFeatureEnd, moveFeatureEnd, releaseFeatureEnd,
     B::None, nullptr, picture(false, false, false, true, H::FeatureEnds), drawPicture},
    {kStepFrontPreview, kStepSidePhoto, kStepFrontFeatures, true, false, P::Front, kFront, nullptr, nullptr, nullptr,
     restoreFrontHead, nullptr, true, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawFrontPreviewStep},
    {kStepSidePhoto, kStepSideOutline, kStepFrontPreview, false, false, P::Side, kSide, "faceCreator_tips_5",
     "faceCreator_tips_6", nullptr, fitSideAndOutline, "side_empty.png", false, nullptr, nullptr, nullptr,
     B::SideHead, fitSide, picture(true, true, false, false, H::None), drawPicture},
    {kStepSideOutline, kStepEars, kStepSidePhoto, false, true, P::Side, kSide, "faceCreator_tips_7", nullptr, nullptr,
     fitSide, nullptr, false, pressSideOutlineHandle, moveSideOutlineHandle, releaseOutlineHandle, B::None, nullptr,
     picture(true, false, false, false, H::SideOutline), drawPicture},
    {kStepEars, kStepSidePreview, kStepSideOutline, false, true, P::Side, kSide, "faceCreator_tips_8", nullptr, nullptr,
     fitEars, nullptr, false, nullptr, nullptr, nullptr, B::Ear, fitEars, picture(true, false, true, false, H::None),
     drawPicture},
    {kStepSidePreview, kStepProjection1, kStepEars, true, false, P::Side, kSide, nullptr, nullptr, nullptr,
     fitJoinedEars, nullptr, true, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawSidePreviewStep},
    {kStepProjection1, kStepProjection2, kStepSidePreview, true, false, P::None, kSide, nullptr, nullptr, nullptr,
     fitJoinedEars, nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawProjection},
    {kStepProjection2, kStepProjection3, kStepProjection1, true, false, P::None, kSide, nullptr, nullptr, nullptr,
     fitJoinedEars, nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawProjection},
    {kStepProjection3, kStepProjection4, kStepProjection2, true, false, P::None, kFront, nullptr, nullptr, nullptr,
     fitJoinedEarsFront, nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawProjection},
    {kStepProjection4, kStepComposition, kStepProjection3, true, false, P::None, kFront, nullptr, nullptr, nullptr,
     fitJoinedEarsFront, nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawProjection},
    {kStepComposition, kStepFinalView, kStepProjection4, true, false, P::None, "step40.bmp", nullptr, nullptr,
     composeAtlas, enterComposition, nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture,
     drawComposition},
    {kStepFinalView, kStepFinished, kStepEars, false, false, P::None, "step50.bmp", "faceCreator_tips_9", nullptr,
     prepareFinalView, enterFinalView, nullptr, true, pressFinalView, moveFinalView, releaseFinalView, B::None, nullptr,
     kNoPicture, drawFinalViewStep},
    {kStepFinished, kStepNone, kStepFinalView, false, false, P::None, nullptr, nullptr, nullptr, nullptr, finishFace,
     nullptr, false, nullptr, nullptr, nullptr, B::None, nullptr, kNoPicture, drawFinished},
};

}  // namespace

// A linear scan over all 15 rows, so a code with no row, kStepNone included, yields null. Where
// two rows shared a code, the first would win.
const StepRow* stepRow(int step) {
    for (const StepRow& row : kSteps)
        if (row.code == step)
            return &row;
    return nullptr;
}

// Only the front photo, side photo and ears rows name a box; every other step, and every code
// without a row, gets None.
AlignmentBox alignmentBoxAt(int step) {
    const StepRow* row = stepRow(step);
    return row ? row->box : AlignmentBox::None;
}
