#include "avatar/AvatarState.h"

#include "avatar/Appearance.h"
#include "avatar/MainScreen.h"
#include "viewer/Viewer.h"
#include "face/alignment/Manipulator.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"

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

namespace {

const Point kHeadTranslation(0, 0, -0.15);

void resetSkinSliders() {
    AvatarState& a = avatarState();
    a.skinBrightness = 0;
    a.skinContrast = 0;
    MainScreenState& screen = mainScreen();
    for (SSlider* s : {screen.skinBrightnessSlider, screen.skinContrastSlider})
        if (s)
            s->setValue(0);
}

} // namespace

void clearManipulationTarget() {
    AvatarState& a = avatarState();
    a.targetFace = a.targetHair = a.targetBody = a.targetBasis = false;
    a.targetAccessory = -1;
    if (Viewer* v = mainScreen().viewer)
        v->manipulator->setAxisFactors(1, 1, 1);
}

void applyDefaultFace() {
    AvatarState& a = avatarState();
    a.facePresent = true;
    a.faceNumber = -1;
    a.faceMesh1 = a.defaultFaceMesh1;
    a.faceMesh2 = a.defaultFaceMesh2;
    a.faceTexture1 = a.defaultTexture;
    a.faceTexture2 = a.defaultTexture;
    a.faceThumbnailPath.clear();
    a.headRotation = Quaternion();
    a.headScale = 1.0;
    a.headTranslation = kHeadTranslation;
    resetSkinSliders();
    updateBodyTexture();
    clearManipulationTarget();
    if (SWidget* erase = mainScreen().eraseButton)
        erase->opacity = 0;
}

void applyDefaultBody() {
    AvatarState& a = avatarState();
    a.bodyPresent = true;
    a.bodyId = -1;
    a.bodySourceMesh = a.defaultBodyMesh;
    a.bakedBodyMesh = a.defaultBodyMesh;
    a.bodyThumbnailPath.clear();
    a.bodyClothesTexture = a.defaultTexture;
    a.bodySkinMask = a.defaultTexture;
    a.bodyTexture = a.defaultTexture;
    a.zeroBody = false;
    a.headTranslation = kHeadTranslation;
    resetSkinSliders();
    updateBodyScale();
    clearManipulationTarget();
}

void rebuildScene() {
    Viewer* v = mainScreen().viewer;
    if (!v)
        return;
    AvatarState& a = avatarState();
    v->clear();
    // Only a saved face can be moved; the built-in one stays where it is.
    if (a.targetFace && a.faceNumber == -1)
        a.targetFace = false;
    v->addObject(&a.faceMesh1, &a.faceTexture1, a.targetFace, false, &a.headRotation, &a.headScale,
                 &a.headTranslation, nullptr, nullptr, nullptr);
    v->addObject(&a.faceMesh2, &a.faceTexture2, false, false, &a.headRotation, &a.headScale, &a.headTranslation,
                 nullptr, nullptr, nullptr);
    if (a.targetFace)
        v->manipulator->setAxisFactors(0, 1, 1);
    if (a.hairPresent)
        v->addObject(&a.hairMesh, &a.hairTexture, a.targetHair, true, &a.hairRotation, &a.hairScale,
                     &a.hairTranslation, &a.headRotation, &a.headScale, &a.headTranslation);
    for (AccessoryRecord& r : a.accessories)
        v->addObject(&r.mesh, &r.texture, a.targetAccessory == r.id, true, &r.rotation, &r.scale, &r.translation,
                     &a.headRotation, &a.headScale, &a.headTranslation);
    v->addObject(&a.bodyMesh, &a.bodyTexture);
    if (a.basisPresent)
        v->addObject(&a.basisMesh, &a.basisTexture);
    requestRedraw();
}

void updateManipulationTarget(int page) {
    AvatarState& a = avatarState();
    switch (page) {
    case 0:
        if (!a.targetFace && a.facePresent && a.faceNumber != -1) {
            clearManipulationTarget();
            a.targetFace = true;
        }
        break;
    case 1:
        if (!a.targetBody && a.bodyId != -1) {
            clearManipulationTarget();
            a.targetBody = true;
        }
        break;
    case 2:
        if (!a.targetHair && a.hairId != -1) {
            clearManipulationTarget();
            a.targetHair = true;
        }
        break;
    case 3:
        if (a.targetAccessory == -1 && !a.accessories.empty()) {
            const int id = a.accessories.back().id;
            clearManipulationTarget();
            a.targetAccessory = id;
        }
        break;
    case 4:
        if (!a.targetBasis && a.basisId != -1) {
            clearManipulationTarget();
            a.targetBasis = true;
        }
        break;
    default:
        break;
    }
}
