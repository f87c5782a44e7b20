#pragma once

// The one record of the figure being composed: face, head placement, the
// default parts, hair, accessories, body, basis, colours, the t-shirt
// picture, the skin values and the manipulation target. Plain data: what
// changes it, and how, is the composition's business. The viewer holds
// pointers into this record (meshes, textures and placements), so its
// members keep their addresses for the whole run: accessories live in a
// std::list, whose elements never move.

#include "geometry/Mesh.h"
#include "geometry/Point.h"
#include "geometry/Quaternion.h"
#include "images/Bitmap.h"

#include <list>
#include <string>

// One face accessory, in the order the user chose them.
struct AccessoryRecord {
    int id = -1;
    Mesh mesh;
    Bitmap texture;
    std::string thumbnailPath;
    Quaternion rotation;
    double scale = 1.0;
    Point translation;
    Mesh bakedMesh;
};

struct AvatarState {
    // Face: two meshes with two textures; number -1 is the built-in default.
    bool facePresent = false;
    int faceNumber = -1;
    Mesh faceMesh1;
    Mesh faceMesh2;
    Bitmap faceTexture1;
    Bitmap faceTexture2;
    std::string faceThumbnailPath;
    Mesh bakedFaceMesh1;
    Mesh bakedFaceMesh2;

    // Head placement: the placement of both face meshes and the base
    // transform of the hair and of every accessory.
    Quaternion headRotation;
    double headScale = 1.0;
    Point headTranslation{0, 0, -0.15};

    // Drives the body scale.
    double headSize = 0.5;

    // Loaded once at start-up.
    Mesh defaultFaceMesh1;
    Mesh defaultFaceMesh2;
    Mesh defaultBodyMesh;
    Bitmap defaultTexture;

    // Hair: the loaded texture stays as read; the displayed one is its
    // recoloured copy.
    bool hairPresent = false;
    int hairId = -1;
    Mesh hairMesh;
    Bitmap hairLoadedTexture;
    Bitmap hairTexture;
    std::string hairThumbnailPath;
    Quaternion hairRotation;
    double hairScale = 1.0;
    Point hairTranslation;
    Mesh bakedHairMesh;

    bool hairColorPresent = false;
    int hairColorId = -1;
    unsigned char hairColor[3] = {0, 0, 0};
    std::string hairColorThumbnailPath;

    std::list<AccessoryRecord> accessories;

    // Body: present after start-up in every case; id -1 is the default body.
    bool bodyPresent = false;
    int bodyId = -1;
    Mesh bodySourceMesh;
    Mesh bodyMesh;  // the source mesh scaled by the head size
    Bitmap bodyClothesTexture;
    Bitmap bodySkinMask;
    Bitmap bodyTexture;  // composed from clothes, skin mask and face
    std::string bodyThumbnailPath;
    bool zeroBody = false;
    Mesh bakedBodyMesh;

    // Basis: its mesh is reshaped in place by the fitting; its texture stays
    // empty until a basis colour is chosen.
    bool basisPresent = false;
    int basisId = -1;
    Mesh basisMesh;
    std::string basisThumbnailPath;
    Bitmap basisTexture;
    Quaternion basisRotation;
    double basisScale = 1.0;
    Point basisTranslation;
    Mesh bakedBasisMesh;

    bool basisColorPresent = false;
    int basisColorId = -1;
    unsigned char basisColor[3] = {0, 0, 0};
    std::string basisColorThumbnailPath;

    // Empty when no picture is printed.
    Bitmap tshirtPicture;

    // The values of the two skin sliders, -1 to 1.
    double skinBrightness = 0;
    double skinContrast = 0;

    // What the viewer's manipulator acts on; at most one is set.
    bool targetFace = false;
    bool targetHair = false;
    bool targetBody = false;
    bool targetBasis = false;
    int targetAccessory = -1;
};

// The process-wide record. The composition and the appearance rules change
// it; the menus and the screen read it.
AvatarState& avatarState();
