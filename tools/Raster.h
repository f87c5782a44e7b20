#pragma once

#include "tools/Canvas.h"

class Bitmap;
class Mesh;

// A small software renderer for previews: orthographic camera turned about
// the vertical axis (yaw) and tipped (pitch), z-buffer, smooth Lambert and a
// little specular light, optional texture through the mesh's corner
// coordinates. Renders at twice the size and averages down for smooth edges.
class Raster {
public:
    // The view: world point `centre` at the image centre, `unitsHigh` world
    // units across the image height.
    Raster(int width, int height, float centreX, float centreY, float centreZ, float unitsHigh, float yawDegrees,
           float pitchDegrees = 0);

    // texture may be null (or empty): the flat colour is used instead.
    // A texture is read like the program does: u wrapped, v clamped.
    void draw(const Mesh& mesh, const Bitmap* texture, const Rgba& colour);
    // Composited over the background; pixels never drawn stay transparent.
    Canvas result() const;

private:
    void project(float x, float y, float z, float& sx, float& sy, float& sz) const;
    int w, h;
    float cx, cy, cz, pixelsPerUnit;
    float cosYaw, sinYaw, cosPitch, sinPitch;
    std::vector<float> depth;
    std::vector<Rgba> colour;
};
