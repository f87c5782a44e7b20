#pragma once

#include "face/texture/FaceTextureState.h"
#include "images/Bitmap.h"

// The face texture steps of the face creator, on faceState(): the four
// projections, the composition, the slider adjustment, the final view with
// its thumbnail and the split of the finished head. GL work needs the
// creator's canvas current.

// Renders the projection of step 26, 28, 30 or 32 off-screen and stores it
// as "step26.bmp" .. "step32.bmp". The photo view's viewport stays.
void renderProjection(int step);
// "step40.bmp" from the four projections; sets the flash reference to the
// skin colour and empties the flash cache.
void composeAtlas();
// "step50.bmp" <- "step40.bmp" with the creator's slider values.
void adjustAtlas();
// The photo view of the final step: the head turning with the adjusted atlas
// on the grey background; takes the thumbnail once no slide runs.
void drawFinalView();
// Step 60: splits the working head at the seam into the result meshes and
// textures and stores the adjusted thumbnail as the result's.
void finishFace();
