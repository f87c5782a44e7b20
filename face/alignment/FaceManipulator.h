#pragma once

// The alignment box: a turned square over the photo with which the user
// lays the generic head on the front photo, the head on the side photo and
// the ear on the side photo (the step table's AlignmentBox column says
// which, per step; at the ear the "ears_ratio" slider below the photo also
// sets the ear's height-to-width proportion).
// Dragging the box writes the front alignment, the side alignment or the
// ear placement and refits at once; every animation tick brings the box
// back in line with those values. The box lives in "top", in front of the
// face creator, and its owner copies the creator's opacity into it.

#include "manipulators/Manipulator2D.h"
#include "widgets/SGroup.h"
#include "widgets/SSlider.h"
#include "widgets/SWidget.h"

class FaceManipulator : public SGroup {
public:
    // Fills its parent; registers the synchronisation as an animator.
    FaceManipulator();
    ~FaceManipulator() override;

    // Draws the box clipped to the photo view (at the steps with a box and,
    // for the head, its photo; no page slide) and, at the ear, the
    // ears-ratio slider and its label below the view. Needs a GL context.
    void draw() override;

    // Rederives the box from the alignments of the current step; with
    // checkHover, also the hover look of its handles. Stops while the box
    // is invisible.
    void synchronise(bool checkHover);

    // Writes the manipulator's placement into the alignment or ear
    // placement of the current step and refits. The manipulator's change
    // callback begins an edit of the undo history (FaceEdits.h) first.
    static void apply(Manipulator2D* manipulator);
    // The ears-ratio slider's callback: a change by the user begins an edit
    // and applies; code 4 (the slider made to show the placement's ratio)
    // does nothing.
    static void earsRatioChanged(SSlider* slider, int code, double value);
    // The animator: synchronise(true), and keep running.
    static bool animate(SCore* box);

    // Side of the square in pixels before the placement scale, as last
    // synchronised.
    float boxSide = 0;
    Manipulator2D* manipulator;
    SSlider* earsRatioSlider;
    SWidget earsRatioLabel;
};

// The image widget "nose_manipulator_big" that marks the nose on the front photo,
// made on the first draw that needs it; null before.
SWidget* noseMarker();
