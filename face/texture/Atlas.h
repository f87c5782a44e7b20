#pragma once

#include "geometry/Mesh.h"

class Bitmap;

// The face texture atlas unrolls the head around its vertical axis: X runs
// -1..1 around the head (0 straight ahead on +z, negative for x < 0), Y runs
// -1 at the lowest face corner to 1 at the highest, and the third value is
// the distance from the origin.
constexpr int kAtlasSize = 512;

struct AtlasPosition {
    double x = 0, y = 0, l = 0;
};

// Smallest and largest y over the corners of all triangles; both 0 for a
// mesh without triangles.
void triangleYRange(const Mesh& mesh, double& ymin, double& ymax);

// The atlas position of p after the shift by (0.001, 0.001, 0.001) that
// keeps points off the poles and the axes. Never NaN: the arguments of the
// inverse sine and cosine are clamped against rounding.
AtlasPosition atlasPosition(const Point& p, double ymin, double ymax);

// Moves one of three wrapped coordinates by a whole turn where that shortens
// the triangle's perimeter in the coordinate, so a triangle across the back
// seam is not stretched around the whole head.
void fixSeam(double& a, double& b, double& c);

// Replaces the mesh's texture coordinates by (u, v, 0) per triangle corner
// from the atlas mapping, with the seam fix applied to u and then v.
void atlasTextureCoordinates(Mesh& mesh);

// Splits a head with atlas texture coordinates along the back seam. Seam
// triangles (a u below 0 or from 1 upwards) go into seamPatch with their own
// copies of the corners; the rest stay in head, whose vertex list is kept
// whole. Coordinates are wrapped into 0..1; the patch's are first turned by
// half a turn, matching seamTexture, the head texture rolled by half its
// width.
void splitAtSeam(const Mesh& joined, const Bitmap& headTexture, Mesh& head, Mesh& seamPatch, Bitmap& seamTexture);
