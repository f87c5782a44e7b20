#pragma once

// The landmark and head-fitting work of each face creator step, on the
// module state: what entering a step fits, what the pointer does at the
// handle steps, and what the photo view draws at the photo and preview
// steps. The step machine calls these; the alignment box calls
// refitAfterAlignment.

// Launch: resets the alignments, factors, feature segments, outline polygon
// and ear placement, empties the fitted meshes, loads the generic head and
// ears once, computes the ear anchor and puts the three handle sprites into
// the image store (which must have been emptied before).
void resetFitting();

// The fitting part of entering step (before the step becomes current).
void runFitStepSetup(int step);

// Pointer actions of steps 12, 13 and 22 in photo view pixels; other steps
// ignore them. They set the redraw request when the picture changes.
void fitPress(int step, int x, int y);
void fitMove(int step, int x, int y);
void fitRelease(int step);

// Draws the photo view of steps 10, 12, 13, 20, 22, 23 (photo, overlays,
// handles) and 14, 24 (the textured preview). False for any other step,
// which draws nothing here.
bool drawFitStep(int step);

// Refits after the alignment box changed the front or side alignment or the
// ear placement at the current step.
void refitAfterAlignment();
