#include "avatar/AvatarState.h"

AvatarState& avatarState() {
    static AvatarState state;
    return state;
}

void loadDefaultParts() {
    AvatarState& a = avatarState();
    a.defaultFaceMesh1.loadObj("Resources/default_face_model1");
    a.defaultFaceMesh2.loadObj("Resources/default_face_model2");
    a.defaultBodyMesh.loadObj("Resources/default_body_model");
    // One pixel enlarged, as every flat-coloured picture of the program is made.
    Bitmap grey(1, 1);
    grey.setPixel(0, 0, 200, 200, 200);
    grey.resize(4, 4);
    a.defaultTexture = grey;
}
