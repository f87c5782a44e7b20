#pragma once

// Undo and redo in the face creator: step back and forward through the
// user's edits of the current launch (FaceEdits.h) and show each as the
// edit itself left it. The restored values are refitted for the step on
// show: the fits that lead to it run again, and at the final view, whose
// texture was made on the way to it, a change beyond the three sliders makes
// the texture again (that draws the off-screen projections, so it wants a GL
// context like any forward move). Nothing happens during a page slide, while
// the photo view is being dragged, or once the face is finished.

// False when there is no step back (forward) or it is not the time.
bool undoFaceEdit();
bool redoFaceEdit();
