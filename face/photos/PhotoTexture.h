#pragma once

class Bitmap;

// The one GL texture through which the photo view shows every image of the
// face creator. Binding a name uploads the image stored under it in the
// ImageStore, or the grey fallback when there is none or it is empty.
// Linear filtering, repeat wrapping, modulate mode, colour white.
//
// Choosing the image touches no GL: step entries and button callbacks only
// choose, and the draw that next uses the texture uploads it, in the
// canvas's context.

// Records name as faceState().boundImage and marks the texture for upload
// at the next usePhotoTexture. No GL.
void selectPhotoImage(const char* name);
// selectPhotoImage, then usePhotoTexture: leaves the texture bound and
// texturing enabled. GL; draw paths only.
void bindPhotoTexture(const char* name);
// Binds the photo texture again (uploading a pending image first) and
// enables texturing: drawing code calls this, as widgets bind their own
// textures in between.
void usePhotoTexture();
// The 256 x 256 image of (242, 242, 242) shown for a missing image.
const Bitmap& photoFallbackImage();
