#pragma once

// The face texture steps' share of the creator's record, as plain data.

#include "face/texture/AtlasComposition.h"
#include "images/Bitmap.h"

// The texture steps' share of the creator's state.
struct FaceTextureState {
    // Flash reference colour and flash cache; its slider values are copied
    // from the creator's before every adjustment.
    AtlasAdjustment tone;
    // 96 x 96 RGBA capture of the final view; empty until taken.
    Bitmap thumbnail;

    // Launch values: reference grey, cache and thumbnail empty.
    void reset();
};
