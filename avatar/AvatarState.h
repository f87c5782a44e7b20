#pragma once

// The one record of the figure being composed: face, head placement, the
// default parts, hair, accessories, body, basis, colours, the t-shirt
// picture, the skin sliders and the manipulation target. The viewer holds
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

    // Loaded once at start-up (loadDefaultParts).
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

    // The two skin sliders, -1 to 1.
    double skinBrightness = 0;
    double skinContrast = 0;

    // What the viewer's manipulator acts on; at most one is set.
    bool targetFace = false;
    bool targetHair = false;
    bool targetBody = false;
    bool targetBasis = false;
    int targetAccessory = -1;
};

// The process-wide record.
AvatarState& avatarState();

// Reads the default face meshes and the default body mesh from
// "Resources/" and makes the default texture (4 x 4 of grey 200). An
// unreadable model leaves its mesh empty.
void loadDefaultParts();

// Clears every target flag and the accessory id, and gives the viewer's
// manipulator the translation axis factors (1, 1, 1).
void clearManipulationTarget();

// The built-in face: both face meshes and textures from the default parts,
// head placement reset, skin sliders at 0, target cleared, erase button
// hidden at once.
void applyDefaultFace();
// The built-in body: the default body mesh with the default texture, head
// translation reset, skin sliders at 0, body mesh rescaled by the head
// size, target cleared.
void applyDefaultBody();

// Refills the main screen's viewer from the record: face meshes on the head
// placement, hair and accessories on their placements with the head
// placement as base, then the body and the basis; requests a redraw.
// Does nothing before the viewer exists.
void rebuildScene();

// Points the manipulation target at the part of the tab page shown (0
// faces, 1 bodies, 2 hair, 3 face accessories, 4 bases) when that part
// exists and is not the target yet. The scene is not rebuilt; the next
// rebuild selects the part.
void updateManipulationTarget(int page);
