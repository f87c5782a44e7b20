#pragma once

// The face creator's step machine as plain functions on faceState(): the
// step table, entering a step, the forward and backward moves with the
// auto-pass rule, the guards, the page slide, the automatic rotation, the
// pointer actions of the photo view, and the hand-over of the result.
// Entering a step binds the photo texture and the auto-pass steps draw the
// photo view, so a GL context should be current (without one the upload
// waits, see PhotoTexture.h).

class Bitmap;
class Mesh;

// The step the forward (backward) move enters from step, or kStepNone
// where there is none.
int nextStepAfter(int step);
int previousStepBefore(int step);
// Steps that a move passes through without stopping.
bool isAutoPassStep(int step);
// The hint skin for the step as it is now, or null when it shows none.
const char* stepTipName(int step);

// Guards. next and previous also need a canvas of at least 512 x 512.
bool nextAllowed();
bool previousAllowed();
bool mirrorAllowed();
// Whether the load button is offered (and a dropped file taken).
bool loadOffered();

// Button actions: start the page slide when the guard allows, else nothing.
void requestNextStep();
void requestPreviousStep();

// Runs the entry of step and makes it current (see the step table).
void enterStep(int step);
// The moves made when the first half of a slide ends: enter the next (or
// previous) step, pass through auto-pass steps, and start the second half.
// They check no guard.
void forwardMove();
void backwardMove();

// One application tick while the creator is fully shown: the automatic
// rotation, then the page slide.
void faceCreatorTick();
void tickAutoRotation();
void tickPageSlide();

// Pointer actions in photo view pixels (canvas minus the view's top left).
void photoViewPress(int x, int y);
void photoViewMove(int x, int y);
void photoViewRelease(int x, int y);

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
// current GL context (PhotoView.cpp).
void drawPhotoView();
// The photo projection (shifted by the page slide) and the bound photo as
// a quad over the whole view; depth test off, texturing on, colour white.
void drawPhotoQuad();
