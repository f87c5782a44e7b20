#pragma once

// Landmark placement maths: where the outline handles and feature ends sit
// on the photo view, what the pointer does to them, the side outline read
// from the head, and the handle sprite. Works on the landmark record only
// and never refits: an action that calls for a refit says so in its return
// value, and LandmarkEdits.h pairs each action with its refit. No GL: the
// photo steps are drawn by PhotoStepDraw.h.

#include "face/fitting/LandmarkState.h"

class Bitmap;
class Mesh;

// View pixel of front outline handle i and of side outline handle i.
void frontHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py);
void sideHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py);

// The side outline points p[i] and the centre c from the working head in the
// side frame. When no vertex lies in the central slab every vertex takes
// part; an empty head puts every point on the centre.
void computeSideOutline(LandmarkState& marks, const Mesh& workingHead);
// On entering the features step: sources from the defaults through the front
// outline deformation; targets too, except those of features the user moved.
// (The outline polygon follows with refreshOutlinePolygon of HeadFit.h.)
void refreshFeatures(LandmarkState& marks);
// True when a target coordinate of features[j] differs from its source.
bool isFeatureEdited(const FeatureSegment& segment);

// Pointer actions in view pixels. The move actions return true when they
// changed a factor or an end (the head then wants its refit: frontFitOutline,
// sideFit, nothing for a feature until its release).
void pressFrontOutline(LandmarkState& marks, double px, double py, int width, int height, bool hasFrontPhoto);
bool moveFrontOutline(LandmarkState& marks, double px, double py, int width, int height);
void pressSideOutline(LandmarkState& marks, double px, double py, int width, int height);
bool moveSideOutline(LandmarkState& marks, double px, double py, int width, int height);
void pressFeature(LandmarkState& marks, double px, double py, int width, int height);
bool moveFeature(LandmarkState& marks, double px, double py, int width, int height);
// Drops the end point. Returns whether it moved since the press (the head
// then wants frontFitFull).
bool releaseFeature(LandmarkState& marks);
void releaseOutline(LandmarkState& marks);

// A 16 x 16 sprite from the skin image at path: opaque on a ring of radius
// 20 to 32 of a 100 x 100 image, transparent elsewhere. A missing file gives
// a black sprite.
void buildHandleSprite(const char* path, Bitmap& out);
