#pragma once

class Bitmap;

// The one GL texture through which the photo view shows every image of the
// face creator. Binding a name uploads the image stored under it in the
// ImageStore, or the grey fallback when there is none or it is empty.
// Linear filtering, repeat wrapping, modulate mode, colour white.
//
// Without a current GL context (while the widgets are built) the upload
// waits for the next usePhotoTexture.

// Records name as faceState().boundImage and uploads its image now when a
// GL context is current. Leaves the texture bound and texturing enabled.
void bindPhotoTexture(const char* name);
// Binds the photo texture again (uploading a pending image first) and
// enables texturing: drawing code calls this, as widgets bind their own
// textures in between.
void usePhotoTexture();
// The 256 x 256 image of (242, 242, 242) shown for a missing image.
const Bitmap& photoFallbackImage();
