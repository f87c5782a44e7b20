#pragma once

// The face creator's step machine as plain functions on faceState():
// entering a step, the forward and backward moves with the auto-pass rule,
// the guards, the page slide, the automatic rotation, the pointer actions of
// the photo view, and the hand-over of the result. What each step does is a
// row of StepTable.h; this module runs the rows. Entering a step only marks
// the photo texture for upload; the auto-pass steps draw the photo view, so
// a move through them wants a GL context (without one the drawing does
// nothing and the upload waits, see PhotoTexture.h).

class Bitmap;
class Mesh;

// The step the forward (backward) move enters from step, or kStepNone
// where there is none.
int nextStepAfter(int step);
int previousStepBefore(int step);
// Steps that a move passes through without stopping.
bool isAutoPassStep(int step);
// Steps that a move passes through because the photo their handles are
// dragged onto was not given (the side outline and the ears without a side
// photo), as things are now.
bool isPassedForMissingPhoto(int step);
// The hint skin for the step as it is now, or null when it shows none.
const char* stepTipName(int step);

// Guards. next and previous also need a canvas of at least 512 x 512.
bool nextAllowed();
bool previousAllowed();
bool mirrorAllowed();
// (Whether a photo may be loaded is loadOffered of PhotoPrep.h.)

// Button actions: start the page slide when the guard allows, else nothing.
void requestNextStep();
void requestPreviousStep();

// Runs the entry of step and makes it current: its image made and bound,
// its entry work, then its placeholder photo and automatic rotation (see
// the step table). A code with no row only becomes current.
void enterStep(int step);
// The moves made when the first half of a slide ends: enter the next (or
// previous) step, pass through auto-pass steps, and start the second half.
// They check no guard.
void forwardMove();
void backwardMove();

// One application tick while the creator is fully shown: the end of an edit
// whose pointer let go, the front photo's placement when it has arrived,
// the automatic rotation, then the page slide.
void faceCreatorTick();
void tickAutoRotation();
void tickPageSlide();

// Pointer actions in photo view pixels (canvas minus the view's top left).
// A press at a step with handles begins an edit and the release ends it.
void photoViewPress(int x, int y);
void photoViewMove(int x, int y);
void photoViewRelease(int x, int y);

// Refits after the alignment box changed the front or side alignment or the
// ear placement at the current step, and asks for a redraw.
void refitAfterAlignment();

// Empties the creator's data and enters the front photo step; the launch
// and the construction run it.
void resetFaceCreator();

// Whether the finished step has been drawn; when it has, also asks for a
// redraw.
bool resultReady();
// Copies the result out and empties the module's copies, so a second call
// hands over empty meshes and 0 x 0 images.
void collectResult(Mesh& head, Bitmap& headTexture, Mesh& seam, Bitmap& seamTexture, Bitmap& thumbnail);

// Draws the photo view of the current step into the view rectangle of the
// current GL context, as its row says.
void drawPhotoView();
