#pragma once

// The photo view: the square of the canvas in which every step of the face
// creator draws (faceState().view). These are the GL pieces the steps share;
// which step draws what is the step table's business. GL; draw paths only.

// Sets the viewport to the view rectangle, clears depth, sets the photo
// view's GL state and saves both matrices. Pair with endPhotoView.
void beginPhotoView();
// Restores the matrices, the whole-canvas viewport, and unbinds and disables
// texturing.
void endPhotoView();
// The photo texture (selected again, uploading a pending image) as a quad
// over the whole view in the photo projection shifted by the page slide;
// depth test off, texturing on, colour white.
void drawPhotoQuad();
// The photo texture flat over the whole view, as the composition step shows
// the composed atlas.
void drawComposedAtlas();
