#pragma once

// The photo frame on screen, shared by every photo view that shows a photo
// sheet: the projection in which the photo spans the view and the textured
// quad of the photo itself. GL; call from draw paths only.

// The photo projection of the photo steps: x from -1 + 3 slide to 1 + 3 slide,
// y -1..1, depth -4..4, model-view moved by (0, 0, 2). slide is the page
// slide position, -1..1.
void setPhotoProjection(double slide);
// The bound texture as a quad over the whole photo frame in the photo
// projection (set here): depth test off, texturing on, colour white; texture
// row 0 is the image's top row.
void drawPhotoQuad(double slide);
