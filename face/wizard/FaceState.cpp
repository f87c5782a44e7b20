/*
 * Builds the one FaceState on first call and returns it thereafter.
 */
#include "face/wizard/FaceState.h"

FaceState& faceState() {
    static FaceState state;
    return state;
}
