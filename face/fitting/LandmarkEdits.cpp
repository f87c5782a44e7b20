/*
 * Wraps each pure landmark action with the refit it calls for. Each wrapper forwards to the
 * LandmarkState-only overload of the same name, and the head is refitted only when that overload
 * reports a change.
 */
#include "face/fitting/LandmarkEdits.h"

bool moveFrontOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height) {
    if (!moveFrontOutline(marks, px, py, width, height))
        return false;
    frontFitOutline(fit, marks);
    return true;
}

bool moveSideOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height) {
    if (!moveSideOutline(marks, px, py, width, height))
        return false;
    sideFit(fit, marks);
    return true;
}

bool releaseFeature(LandmarkState& marks, HeadFitState& fit) {
    // The LandmarkState overload clears the grab whether or not it reports a move, so a release
    // always ends the drag.
    const bool moved = releaseFeature(marks);
    if (moved)
        frontFitFull(fit, marks);
    return moved;
}

void refreshFeatures(LandmarkState& marks, HeadFitState& fit) {
    refreshFeatures(marks);
    refreshOutlinePolygon(fit, marks);
}
