#pragma once

// The landmark actions that reshape the head, each followed by the refit it
// calls for: the one place where the handle maths (Landmarks.h) and the fits
// (HeadFit.h) meet, above both. The step machine and the tests call these.

#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"

// moveFrontOutline, then frontFitOutline when it changed a factor.
bool moveFrontOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height);
// moveSideOutline, then sideFit when it changed a factor.
bool moveSideOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height);
// releaseFeature, then frontFitFull when the end moved. Returns whether it
// refitted.
bool releaseFeature(LandmarkState& marks, HeadFitState& fit);
// refreshFeatures, then the outline polygon through the same deformation.
void refreshFeatures(LandmarkState& marks, HeadFitState& fit);
