#pragma once

// The landmark and head-fitting work of the face creator's steps, on
// faceState(), as named actions the step table (StepTable.h) puts in its
// rows: what entering a step fits, what the pointer does at the handle
// steps, and how the photo and preview steps draw. None of them looks at the
// step number; the table decides which step runs which.

struct PhotoStepPicture;

// Launch: resets the alignments, factors, feature segments, outline polygon
// and ear placement, empties the fitted meshes, loads the generic head and
// ears once, computes the ear anchor and puts the three handle sprites into
// the image store (which must have been emptied before).
void resetFitting();

// Entry fits, in step order.
// The front outline fit, without the features.
void fitFrontOutline();
// The feature segments refreshed from the outline fit, then the full front fit.
void fitFrontFeatures();
// The front-fitted head back in the working head.
void restoreFrontHead();
// The side fit, then the side outline handles read from it.
void fitSideAndOutline();
// The side fit.
void fitSide();
// The side fit and the ear placement.
void fitEars();
// The side fit with the ears joined into the working head (side texture).
void fitJoinedEars();
// As fitJoinedEars, then the front texture coordinates.
void fitJoinedEarsFront();

// Pointer actions in photo view pixels, for the outline and feature steps.
// The moves and releases set the redraw request when the picture changes.
void pressFrontOutlineHandle(int x, int y);
void moveFrontOutlineHandle(int x, int y);
void releaseOutlineHandle(int x, int y);
void pressFeatureEnd(int x, int y);
void moveFeatureEnd(int x, int y);
void releaseFeatureEnd(int x, int y);
void pressSideOutlineHandle(int x, int y);
void moveSideOutlineHandle(int x, int y);

// Draws the photo view of a photo step as the picture describes it (photo,
// overlays, handles); of the front preview (the front-fitted head on the
// front photo, bound again here) and of the side preview (with the photo
// its entry bound).
void drawPhotoStepView(const PhotoStepPicture& picture);
void drawFrontPreview();
void drawSidePreview();
