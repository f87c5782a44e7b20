#pragma once

#include "geometry/Mesh.h"
#include "images/Bitmap.h"

// A textured head made without the face creator's fitting: lofted from
// horizontal slices of its own profile (narrower crown, wider cheeks and a
// longer chin than the generic head), with a nose, a neck and a painted
// texture of skin, hair, brows, eyes and lips under a fixed light, so that
// its renders look like a pair of photos. It stands in for a person: the
// sample face is made from its photos, and the face-quality benchmark
// compares the finished head against it.
//
// Frame: the face creator's model frame (x to image right, y up, face
// towards +z); the photos use the default alignment (scale 1.5, no turn, no
// offset), the side photo the side frame (x and z exchanged).
namespace synthetic {

struct Head {
    Mesh mesh;       // texture coordinates into texture, no seam crossing
    Bitmap texture;  // 1024 x 512, RGB
};

Head buildHead();

// Distance from the origin to the outline of the head (without the neck)
// seen from the front, along the direction at phi radians clockwise from +x
// (y up): where a user puts the front outline handles.
double frontOutlineRadius(double phi);
// Distance from the side-frame point (cx, cy) to the outline seen from the
// side (neck included, down to where the generic head's neck ends) along
// theta radians counter-clockwise from +x.
double sideOutlineRadius(double cx, double cy, double theta);

// Where the eyes and mouth are, as the feature lines of the face creator
// take them: the eye at image left from its outer to its inner corner, the
// eye at image right likewise, and the mouth from its left corner through
// its middle to its right corner. Model frame.
struct Features {
    double leftEye[4];
    double rightEye[4];
    double mouth[6];
};
Features features();

// The colour behind the head in the photos.
constexpr unsigned char kBackground[3] = {96, 112, 128};

// Draws a textured mesh with the photo camera into the current GL context
// and reads back a size x size image: front (model x right) or side (side
// frame). The caller binds the texture and draws; see renderPhoto.
void beginPhotoRender(int size, bool side);
void photoVertex(const Point& p, bool side);
void endPhotoRender(int size, Bitmap& out);

// The head's photo from the front or the side, size x size, RGB. Needs a
// current GL context of at least that size.
void renderPhoto(const Head& head, bool side, int size, Bitmap& out);

}  // namespace synthetic
