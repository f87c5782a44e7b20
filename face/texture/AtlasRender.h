#pragma once

class Bitmap;
class Mesh;

// The GL side of the face texture: renders into the atlas layout and reads
// pixels back. Each needs a current GL context whose window is at least
// 512 x 512 pixels.

// Draws head unrolled into the 512 x 512 atlas in the bottom-left corner of
// the window and reads it back into out (RGB, row 0 at the top). The head's
// faces turned away from the camera (a corner with z < 0) are left out;
// where faces overlap in the atlas the one farthest from the origin wins.
//   mirror:   project from the side (x and z exchanged) into the right half
//             of the atlas, and again mirrored into the left half.
//   weights:  draw each corner in the grey of its direction's z component
//             instead of the texture.
//   textured: use the texture bound to GL_TEXTURE_2D (ignored with weights),
//             clamped to its edge rather than repeated.
//   coverage: when not null (and textured), the photo's coverage image
//             (photoCoverage) goes through the same projection in a second
//             pass. Texels it leaves black come out black, and covered
//             texels that the photo has pure black come out (1, 1, 1): black
//             in out then means "no photo here" and nothing else.
// Keeps the viewport, matrices, enables and the bound texture as they were.
void projectIntoAtlas(const Mesh& head, bool mirror, bool weights, bool textured, Bitmap& out,
                      const Bitmap* coverage = nullptr);

// Reads the centred square of the view whose bottom-left window pixel is
// (left, bottom) and whose size is width x height, and makes it the 96 x 96
// RGBA thumbnail: the view's background grey (242, 242, 242) becomes
// transparent white.
void captureThumbnail(int left, int bottom, int width, int height, Bitmap& out);
