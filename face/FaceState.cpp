/*
 * One FaceState shared by the whole program, built on the first call of faceState.
 */
#include "face/FaceState.h"

FaceState& faceState() {
    static FaceState state;
    return state;
}
