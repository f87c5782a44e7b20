#pragma once

// Drawing a fitted head with the photo texture bound: the textured triangles
// with their seam rule, and the preview of the auto-pass steps. GL; call
// from draw paths only (wrapFaceU, the seam rule itself, is plain maths).

struct HeadFitState;
class Mesh;

// Draws mesh as textured triangles with the bound texture, depth test on,
// colour white. u is wrapped into [0, 1); a face whose wrapped u values lie
// more than 1 apart in sum (it crosses the seam) takes its first corner's u.
// Corners without a texture coordinate use (0, 0).
void drawTexturedMesh(const Mesh& mesh);
// The wrapped u values drawTexturedMesh gives the three corners of a face.
void wrapFaceU(const float u[3], double wrapped[3]);

// The preview of the auto-pass steps: the working head drawn textured, not
// rotated, in the photo projection. The caller has bound the photo.
void drawPreview(const HeadFitState& fit, double slide);
