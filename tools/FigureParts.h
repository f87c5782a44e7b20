#pragma once

#include "tools/MeshBuilder.h"

#include <string>

class Bitmap;

// The parts of the catalogue and the default face, built procedurally. Body
// meshes come in figure space as shown at the default head size and are
// stored expanded (the program shows a body at 0.25 + 0.75 x head size of
// its stored size around (0, -0.2, -0.25)); hair and accessories are in the
// head's frame, like the face meshes.
namespace parts {

constexpr int kBodyCount = 4, kHairCount = 3, kAccessoryCount = 3, kBasisCount = 2, kColourCount = 5;
constexpr float kDefaultBodyScale = 0.625f;  // 0.25 + 0.75 x 0.5
constexpr float kBodyPivot[3] = {0.0f, -0.2f, -0.25f};
constexpr float kHeadOffsetZ = -0.15f;  // default head placement

// Body n as displayed at the default head size, with texture coordinates.
MeshBuilder buildBody(int n);
// Converts a displayed body to the stored form, and back.
void bodyToStored(MeshBuilder& m);
void bodyClothes(int n, Bitmap& clothes, Bitmap& skinMask);
const char* bodyName(int n);

MeshBuilder buildHair(int n);
void hairTexture(int n, Bitmap& out);

MeshBuilder buildAccessory(int n);
void accessoryTexture(int n, Bitmap& out);

MeshBuilder buildBasis(int n);

struct Colour {
    unsigned char r, g, b;
    const char* name;
};
Colour hairColour(int n);
Colour basisColour(int n);
// The picture of a basis colour: also the texture shown on the base's front.
void basisColourPicture(int n, Bitmap& out);

// The joined generic head and ears with atlas texture coordinates, split
// along the back seam like a finished face: the head part and the seam patch.
void buildFaceMeshes(MeshBuilder& head, MeshBuilder& seamPatch);
// A painted face for the atlas (sample face), 512 x 512.
void paintFaceAtlas(Bitmap& out);

}  // namespace parts
