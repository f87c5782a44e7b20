#include "face/wizard/FaceUndo.h"

#include "face/photos/PhotoPrep.h"
#include "face/texture/FaceTexture.h"
#include "face/wizard/FaceEdits.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/FitSteps.h"

namespace {

bool canStep() {
    const FaceState& st = faceState();
    return !st.slide.active && !st.dragging && st.step != kStepNone && st.step != kStepFinished;
}

// The steps entered from the ears step up to the final view, as a forward
// move makes them, without the slide.
void remakeTexture() {
    enterStep(kStepEars);
    for (int to = nextStepAfter(kStepEars); to != kStepNone; to = nextStepAfter(to)) {
        enterStep(to);
        if (!isAutoPassStep(to))
            return;
        drawPhotoView();
    }
}

void restore(const EditHistory::Values& values) {
    FaceState& st = faceState();
    const EditHistory::Values shown = packFaceEdits(st);
    unpackFaceEdits(values, st);
    if (isMirroredIn(values) != st.sideMirrored) {
        mirrorSidePhoto();
        st.sideMirrored = !st.sideMirrored;
    }
    const int step = st.step;
    if (step == kStepFinalView) {
        if (differBeyondSliders(shown, values))
            remakeTexture();
        else
            adjustAtlas();
    } else {
        // The side steps fit the side onto the front-fitted head.
        if (step > kStepFrontFeatures)
            fitFrontFeatures();
        enterStep(step);
    }
    // The refit made the derived values (the lines the outline moves) again
    // for this snapshot; they belong to it alone.
    st.history.replaceCurrent(packFaceEdits(st));
    st.redrawRequest = true;
}

bool stepThrough(bool (EditHistory::*direction)(EditHistory::Values&)) {
    if (!canStep())
        return false;
    FaceState& st = faceState();
    if (st.editOpen)
        endFaceEdit();
    else
        st.history.absorb(packFaceEdits(st));
    EditHistory::Values values;
    if (!(st.history.*direction)(values))
        return false;
    restore(values);
    return true;
}

}  // namespace

bool undoFaceEdit() { return stepThrough(&EditHistory::undo); }
bool redoFaceEdit() { return stepThrough(&EditHistory::redo); }
