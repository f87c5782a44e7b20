/*
 * Returns the texture state to its launch values: default tone and an empty thumbnail.
 */
#include "face/texture/FaceTextureState.h"

void FaceTextureState::reset() {
    tone.reset();
    thumbnail.reallocate(0, 0);
}
