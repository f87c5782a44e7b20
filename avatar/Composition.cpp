/*
 * Builds the catalogue menus from thumbnail files and turns menu choices and removals into changes
 * of avatarState(). Each menu item carries its catalogue number and type text. catalogueItemChosen
 * and catalogueItemRemoved pass these to dispatch, which calls the part's choose, remove or target
 * function and then rebuilds the viewer's scene. rebuildScene hands the viewer pointers into the
 * shared record, so the record's members must not move. Baked copies hold each part in figure
 * space. bakeFigureParts fills them, figureBounds measures them to fit the basis, and exportParts
 * refreshes and lists them.
 */
#include "avatar/Composition.h"

#include "avatar/Appearance.h"
#include "avatar/AvatarState.h"
#include "avatar/FaceLibrary.h"
#include "avatar/PartFiles.h"
#include "manipulators/Manipulator.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "viewer/Viewer.h"
#include "widgets/SMenu.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstring>

namespace {

// Restored by head placement resets, the default body, a chosen body and a created face.
const Point kHeadTranslation(0, 0, -0.15);

FigureHooks hooks;
// May stay null; rebuildScene then does nothing and clearManipulationTarget leaves the manipulator
// alone.
Viewer* viewer = nullptr;

// A null type never matches, so dispatch ignores it.
bool isType(const char* type, const char* name) { return type && std::strcmp(type, name) == 0; }

bool isColourType(const char* type) { return isType(type, "hair_color") || isType(type, "basis_color"); }

void resetHeadPlacement() {
    AvatarState& a = avatarState();
    a.headRotation = Quaternion();
    a.headScale = 1.0;
    a.headTranslation = kHeadTranslation;
}

// p -> R(p) s + t, rotation first.
void place(std::vector<Point>& points, const Quaternion& rotation, double scale, const Point& translation) {
    for (Point& p : points)
        p = rotation.rotate(p) * scale + translation;
}

// The centre pixel of a colour's definition picture.
bool readDefinitionColour(const std::string& path, Bitmap& picture, unsigned char rgb[3]) {
    // The same bitmap the caller passes in is filled, so chooseBasisColour keeps the picture as
    // the basis texture.
    readPartTexture(path.c_str(), picture);
    if (picture.getWidth() == 0 || picture.getHeight() == 0)
        return false;
    // For a 5 × 3 picture this reads pixel (2, 1).
    picture.getPixel(picture.getWidth() / 2, picture.getHeight() / 2, rgb[0], rgb[1], rgb[2]);
    return true;
}

// Brings face, hair, accessories and body into figure space.
void bakeFigureParts() {
    AvatarState& a = avatarState();
    a.bakedFaceMesh1 = a.faceMesh1;
    a.bakedFaceMesh2 = a.faceMesh2;
    // The face meshes are placed even when facePresent is false; only the hair copy depends on its
    // flag.
    place(a.bakedFaceMesh1.vertices, a.headRotation, a.headScale, a.headTranslation);
    place(a.bakedFaceMesh2.vertices, a.headRotation, a.headScale, a.headTranslation);
    a.bakedHairMesh = a.hairMesh;
    if (a.hairPresent) {
        place(a.bakedHairMesh.vertices, a.hairRotation, a.hairScale, a.hairTranslation);
        place(a.bakedHairMesh.vertices, a.headRotation, a.headScale, a.headTranslation);
    }
    for (AccessoryRecord& r : a.accessories) {
        r.bakedMesh = r.mesh;
        place(r.bakedMesh.vertices, r.rotation, r.scale, r.translation);
        place(r.bakedMesh.vertices, a.headRotation, a.headScale, a.headTranslation);
    }
    // bodyMesh is already scaled by the head size and gets no placement.
    a.bakedBodyMesh = a.bodyMesh;
}

// The figure's parts as exportParts lists them, the basis left out.
void listFigureParts(std::vector<const Mesh*>& meshes, std::vector<const Bitmap*>& textures) {
    AvatarState& a = avatarState();
    if (a.facePresent) {
        meshes.push_back(&a.bakedFaceMesh1);
        textures.push_back(&a.faceTexture1);
        meshes.push_back(&a.bakedFaceMesh2);
        textures.push_back(&a.faceTexture2);
    }
    if (a.hairPresent) {
        meshes.push_back(&a.bakedHairMesh);
        textures.push_back(&a.hairTexture);
    }
    for (AccessoryRecord& r : a.accessories) {
        meshes.push_back(&r.bakedMesh);
        textures.push_back(&r.texture);
    }
    if (a.bodyPresent) {
        meshes.push_back(&a.bakedBodyMesh);
        textures.push_back(&a.bodyTexture);
    }
}

// Fits the basis to the baked figure as it is.
void fitBasisToBakedFigure() {
    AvatarState& a = avatarState();
    Point lo, hi;
    figureBounds(lo, hi);
    // Width, depth and height are set relative to the figure on every call, so refitting an
    // already fitted basis gives the same size.
    fitBasisMesh(a.basisMesh, lo, hi);
    a.bakedBasisMesh = a.basisMesh;
}

void setTargetFace() {
    // Clearing first keeps at most one target set.
    clearManipulationTarget();
    avatarState().targetFace = true;
}

void setTargetHair() {
    clearManipulationTarget();
    avatarState().targetHair = true;
}

void setTargetBody() {
    clearManipulationTarget();
    avatarState().targetBody = true;
}

void setTargetBasis() {
    clearManipulationTarget();
    avatarState().targetBasis = true;
}

void setTargetAccessory(int id) {
    clearManipulationTarget();
    avatarState().targetAccessory = id;
}

void tellFaceApplied() {
    if (hooks.faceApplied)
        hooks.faceApplied(avatarState().faceNumber);
}

void fallBackToDefaultFace() {
    applyDefaultFace();
    updateBodyTexture();
    // applyDefaultFace already recomposes the body texture; this adds the refreshed baked copies
    // and basis fit.
    refreshBakedCopies();
}

void removeHair() {
    AvatarState& a = avatarState();
    // hairId and hairMesh are kept; only the flag hides the hair from rebuildScene and
    // listFigureParts.
    a.hairPresent = false;
    clearManipulationTarget();
}

void removeBasis() {
    AvatarState& a = avatarState();
    a.basisPresent = false;
    a.basisId = -1;
    clearManipulationTarget();
}

// Colour items are never removable, so these only run when asked for
// directly: the part goes back to its own colours.
void removeHairColour() {
    AvatarState& a = avatarState();
    a.hairColorPresent = false;
    a.hairColorId = -1;
    // Restores the unrecoloured texture.
    a.hairTexture = a.hairLoadedTexture;
}

void removeBasisColour() {
    AvatarState& a = avatarState();
    a.basisColorPresent = false;
    a.basisColorId = -1;
    // An empty basis texture means no colour is chosen.
    a.basisTexture.resize(0, 0);
}

}  // namespace

void setFigureHooks(const FigureHooks& h) { hooks = h; }

void setFigureViewer(Viewer* v) { viewer = v; }

// Must run before applyDefaultFace or applyDefaultBody, which copy these meshes and this texture.
void loadDefaultParts() {
    AvatarState& a = avatarState();
    a.defaultFaceMesh1.loadObj("Resources/default_face_model1");
    a.defaultFaceMesh2.loadObj("Resources/default_face_model2");
    a.defaultBodyMesh.loadObj("Resources/default_body_model");
    // One pixel enlarged, as every flat-coloured picture of the program is made.
    Bitmap grey(1, 1);
    grey.setPixel(0, 0, 200, 200, 200);
    // Enlarging a one-pixel bitmap keeps it one colour, so every pixel stays (200, 200, 200).
    grey.resize(4, 4);
    a.defaultTexture = grey;
}

void resetSkinValues() {
    AvatarState& a = avatarState();
    a.skinBrightness = 0;
    a.skinContrast = 0;
    if (hooks.skinValuesReset)
        hooks.skinValuesReset();
}

void clearManipulationTarget() {
    AvatarState& a = avatarState();
    a.targetFace = a.targetHair = a.targetBody = a.targetBasis = false;
    a.targetAccessory = -1;
    // Full axis factors; rebuildScene narrows them again for a targeted face.
    if (viewer)
        viewer->manipulator->setAxisFactors(1, 1, 1);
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
    resetHeadPlacement();
    resetSkinValues();
    // Runs with faceNumber already -1, so the body's skin is painted the default grey.
    updateBodyTexture();
    clearManipulationTarget();
    tellFaceApplied();
}

void applyDefaultBody() {
    AvatarState& a = avatarState();
    a.bodyPresent = true;
    a.bodyId = -1;
    a.bodySourceMesh = a.defaultBodyMesh;
    a.bakedBodyMesh = a.defaultBodyMesh;
    a.bodyThumbnailPath.clear();
    // The default texture serves as clothes and mask alike, so bodyTexture is set directly instead
    // of composed.
    a.bodyClothesTexture = a.defaultTexture;
    a.bodySkinMask = a.defaultTexture;
    a.bodyTexture = a.defaultTexture;
    a.zeroBody = false;
    a.headTranslation = kHeadTranslation;
    resetSkinValues();
    // Rebuilds bodyMesh from the new source at the current head size.
    updateBodyScale();
    clearManipulationTarget();
}

// faceNumber is left as it was, and the body texture, baked copies and scene are not updated here.
void takeCreatedFace(const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2, const Bitmap& texture2) {
    AvatarState& a = avatarState();
    a.faceMesh1 = mesh1;
    a.faceTexture1 = texture1;
    a.faceMesh2 = mesh2;
    a.faceTexture2 = texture2;
    a.facePresent = true;
    a.headTranslation = kHeadTranslation;
    resetSkinValues();
}

void rebuildScene() {
    if (!viewer)
        return;
    AvatarState& a = avatarState();
    Viewer* v = viewer;
    // The viewer's list is cleared and filled again each time, so it always matches the current
    // flags.
    v->clear();
    // Only a saved face can be moved; the built-in one stays where it is.
    if (a.targetFace && a.faceNumber == -1)
        a.targetFace = false;
    // The last three arguments are a parent placement: the faces have none, while hair and
    // accessories get the head's.
    v->addObject(&a.faceMesh1, &a.faceTexture1, a.targetFace, false, &a.headRotation, &a.headScale,
                 &a.headTranslation, nullptr, nullptr, nullptr);
    v->addObject(&a.faceMesh2, &a.faceTexture2, false, false, &a.headRotation, &a.headScale, &a.headTranslation,
                 nullptr, nullptr, nullptr);
    // Turns off the first manipulator axis while the face is targeted.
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

// Page 0 is face, 1 body, 2 hair, 3 accessories, 4 basis. A target is set only when none of that
// kind is set and a catalogue part exists. For accessories that is the last one added.
void updateManipulationTarget(int page) {
    AvatarState& a = avatarState();
    switch (page) {
    case 0:
        if (!a.targetFace && a.facePresent && a.faceNumber != -1)
            setTargetFace();
        break;
    case 1:
        if (!a.targetBody && a.bodyId != -1)
            setTargetBody();
        break;
    case 2:
        if (!a.targetHair && a.hairId != -1)
            setTargetHair();
        break;
    case 3:
        if (a.targetAccessory == -1 && !a.accessories.empty())
            setTargetAccessory(a.accessories.back().id);
        break;
    case 4:
        if (!a.targetBasis && a.basisId != -1)
            setTargetBasis();
        break;
    default:
        break;
    }
}

void chooseTshirtPicture(const char* path) {
    if (!path || !*path)
        return;
    Bitmap picture;
    picture.load(path);
    // A picture too small to use leaves the current print in place.
    if (!makeTshirtPicture(picture))
        return;
    AvatarState& a = avatarState();
    a.tshirtPicture = picture;
    updateBodyTexture();
    rebuildScene();
    requestRedraw();
}

void clearTshirtPicture() {
    avatarState().tshirtPicture.resize(0, 0);
    updateBodyTexture();
    rebuildScene();
    requestRedraw();
}

std::string cataloguePath(int n, const char* type, const char* suffix) {
    // Example: n = 3, type "hair", suffix "_model.obj" gives kModelsFolder followed by
    // "3_hair_model.obj".
    return std::string(kModelsFolder) + std::to_string(n) + "_" + type + suffix;
}

bool catalogueItemExists(const char* type, int n) {
    Bitmap thumbnail;
    readPartTexture(cataloguePath(n, type, "_thumbnail.bmp").c_str(), thumbnail);
    // An empty or one-pixel thumbnail counts as no item.
    return thumbnail.getWidth() > 1 && thumbnail.getHeight() > 1;
}

SMenu* buildCatalogueMenu(const char* type, bool withGreyImages) {
    SMenu* menu = new SMenu;
    // The items keep the type text for the whole run.
    const char* typeCopy = strdup(type);
    for (int n = 0; n < kCatalogueSize; ++n) {
        const std::string thumbnail = cataloguePath(n, type, "_thumbnail.bmp");
        // Kept thumbnails pass to the item; skipped ones are freed at once.
        Bitmap* picture = new Bitmap;
        readPartTexture(thumbnail.c_str(), *picture);
        if (picture->getWidth() <= 1 || picture->getHeight() <= 1) {
            delete picture;
            continue;
        }
        SWidget* item = new SWidget;
        item->normalBitmap = picture;
        item->name = thumbnail;
        setProperty(item, "id", n);
        // Stored as an integer property and read back as a string pointer in catalogueItemChosen
        // and catalogueItemRemoved.
        setProperty(item, "type", reinterpret_cast<intptr_t>(typeCopy));
        if (withGreyImages)
            deriveStateBitmaps(item);
        menu->addItem(item);
        menu->setRemovable(item, false);
    }
    // Body, hair and basis allow one choice at a time; faces, accessories and colours allow
    // several selections.
    menu->multiSelect = !(isType(type, "body") || isType(type, "hair") || isType(type, "basis"));
    menu->onSelect = catalogueItemChosen;
    menu->onRemove = catalogueItemRemoved;
    menu->name = type;
    return menu;
}

void catalogueItemChosen(SMenu* menu, SCore* item) {
    // In a single-choice menu every other item loses its remove button; in a multi-choice menu
    // only unselected ones do.
    for (SCore* other : menu->items.children)
        if (!menu->multiSelect || !menu->isSelected(other))
            menu->setRemovable(other, false);
    const char* type = reinterpret_cast<const char*>(getProperty(item, "type"));
    const int id = int(getProperty(item, "id"));
    // A second click on a selected item only makes it the manipulation target; a first click
    // selects and chooses it.
    if (menu->isSelected(item)) {
        dispatch(DispatchAction::selectForManipulation, type, id);
    } else {
        menu->select(item);
        dispatch(DispatchAction::choose, type, id);
    }
    // Colour items never get a remove button, so their remove branches only run when called
    // directly.
    if (!isColourType(type))
        menu->setRemovable(item, true);
}

void catalogueItemRemoved(SMenu* menu, SCore* item) {
    // Makes the item clickable again before it is deselected.
    item->isSensible = true;
    menu->deselect(item);
    menu->setRemovable(item, false);
    const char* type = reinterpret_cast<const char*>(getProperty(item, "type"));
    dispatch(DispatchAction::remove, type, int(getProperty(item, "id")));
}

// An unknown type changes nothing but still rebuilds and redraws. Colour types have no target
// action.
void dispatch(DispatchAction action, const char* type, int id) {
    const bool choose = action == DispatchAction::choose;
    const bool remove = action == DispatchAction::remove;
    if (isType(type, "face")) {
        if (choose)
            applyFace(id);
        else if (remove)
            fallBackToDefaultFace();
        else
            setTargetFace();
    } else if (isType(type, "hair")) {
        if (choose)
            chooseHair(id);
        else if (remove)
            removeHair();
        else
            setTargetHair();
    } else if (isType(type, "body")) {
        if (choose) {
            chooseBody(id);
        } else if (remove) {
            applyDefaultBody();
        } else {
            setTargetBody();
        }
    } else if (isType(type, "face_acc")) {
        if (choose)
            addAccessory(id);
        else if (remove)
            removeAccessory(id);
        else
            setTargetAccessory(id);
    } else if (isType(type, "basis")) {
        if (choose)
            chooseBasis(id);
        else if (remove)
            removeBasis();
        else
            setTargetBasis();
    } else if (isType(type, "hair_color")) {
        if (choose)
            chooseHairColour(id);
        else if (remove)
            removeHairColour();
    } else if (isType(type, "basis_color")) {
        if (choose)
            chooseBasisColour(id);
        else if (remove)
            removeBasisColour();
    }
    rebuildScene();
    requestRedraw();
}

void applyFace(int n) {
    AvatarState& a = avatarState();
    a.faceNumber = n;
    a.facePresent = true;
    // The face texture is loaded before updateBodyTexture, which reads the skin tone from
    // faceTexture1.
    loadFace(n, a.faceMesh1, a.faceTexture1, a.faceMesh2, a.faceTexture2, a.faceThumbnailPath);
    resetHeadPlacement();
    resetSkinValues();
    updateBodyTexture();
    // Re-bakes the figure and refits the basis to the new face.
    refreshBakedCopies();
    setTargetFace();
    tellFaceApplied();
}

void chooseHair(int n) {
    AvatarState& a = avatarState();
    a.hairPresent = true;
    a.hairId = n;
    readPartTexture(cataloguePath(n, "hair", "_texture.bmp").c_str(), a.hairLoadedTexture);
    readPartMesh(cataloguePath(n, "hair", "_model.obj").c_str(), a.hairMesh);
    a.hairThumbnailPath = cataloguePath(n, "hair", "_thumbnail.bmp");
    // The displayed texture restarts from the loaded one, so a recolour is always applied to the
    // original.
    a.hairTexture = a.hairLoadedTexture;
    // The baked copy starts unplaced until the next bake.
    a.bakedHairMesh = a.hairMesh;
    a.hairRotation = Quaternion();
    a.hairScale = 1.0;
    a.hairTranslation = Point();
    updateHairColour();
    setTargetHair();
}

void chooseHairColour(int n) {
    AvatarState& a = avatarState();
    a.hairColorPresent = true;
    a.hairColorId = n;
    Bitmap definition;
    // An unreadable definition falls back to black.
    if (!readDefinitionColour(cataloguePath(n, "hair_color", "_definition.bmp"), definition, a.hairColor))
        a.hairColor[0] = a.hairColor[1] = a.hairColor[2] = 0;
    a.hairColorThumbnailPath = cataloguePath(n, "hair_color", "_thumbnail.bmp");
    // Does nothing to the texture until hair is present too.
    updateHairColour();
    setTargetHair();
}

void chooseBody(int n) {
    AvatarState& a = avatarState();
    a.bodyPresent = true;
    a.bodyId = n;
    readPartTexture(cataloguePath(n, "body", "_texture_clothes.bmp").c_str(), a.bodyClothesTexture);
    readPartTexture(cataloguePath(n, "body", "_texture_skin.bmp").c_str(), a.bodySkinMask);
    readPartMesh(cataloguePath(n, "body", "_model.obj").c_str(), a.bodySourceMesh);
    a.bodyThumbnailPath = cataloguePath(n, "body", "_thumbnail.bmp");
    a.bakedBodyMesh = a.bodySourceMesh;
    a.bodyMesh = a.bodySourceMesh;
    // Catalogue body 0 is the only one that sets zeroBody.
    a.zeroBody = n == 0;
    a.headTranslation = kHeadTranslation;
    resetSkinValues();
    updateBodyScale();
    updateBodyTexture();
    // The basis fit depends on the body's extent, so it runs after the body mesh is rescaled.
    if (a.basisPresent)
        refitBasis();
    setTargetBody();
}

void addAccessory(int n) {
    AvatarState& a = avatarState();
    // Choosing the same number twice adds two records; removeAccessory erases only the first with
    // that id.
    a.accessories.emplace_back();
    AccessoryRecord& r = a.accessories.back();
    r.id = n;
    readPartTexture(cataloguePath(n, "face_acc", "_texture.bmp").c_str(), r.texture);
    readPartMesh(cataloguePath(n, "face_acc", "_model.obj").c_str(), r.mesh);
    r.thumbnailPath = cataloguePath(n, "face_acc", "_thumbnail.bmp");
    r.bakedMesh = r.mesh;
    setTargetAccessory(n);
}

void removeAccessory(int n) {
    AvatarState& a = avatarState();
    for (auto it = a.accessories.begin(); it != a.accessories.end(); ++it)
        if (it->id == n) {
            a.accessories.erase(it);
            break;
        }
    clearManipulationTarget();
}

void chooseBasis(int n) {
    AvatarState& a = avatarState();
    a.basisPresent = true;
    a.basisId = n;
    readPartMesh(cataloguePath(n, "basis", "_model.obj").c_str(), a.basisMesh);
    a.basisThumbnailPath = cataloguePath(n, "basis", "_thumbnail.bmp");
    {
        // The catalogue has a texture per basis, but the basis colour
        // picture is what the basis shows.
        Bitmap unused;
        readPartTexture(cataloguePath(n, "basis", "_texture.bmp").c_str(), unused);
    }
    a.bakedBasisMesh = a.basisMesh;
    // Bakes every part and then fits the newly read mesh under them.
    refitBasis();
    setTargetBasis();
}

void chooseBasisColour(int n) {
    AvatarState& a = avatarState();
    a.basisColorPresent = true;
    a.basisColorId = n;
    // The definition picture itself becomes the basis texture.
    if (!readDefinitionColour(cataloguePath(n, "basis_color", "_definition.bmp"), a.basisTexture, a.basisColor))
        a.basisColor[0] = a.basisColor[1] = a.basisColor[2] = 0;
    a.basisColorThumbnailPath = cataloguePath(n, "basis_color", "_thumbnail.bmp");
    setTargetBasis();
}

void headSizeChanged(SSlider*, int, double value) {
    AvatarState& a = avatarState();
    a.headSize = value;
    updateBodyScale();
    // A new head size changes the body's extent, so the basis is refitted after the rescale.
    if (a.basisPresent)
        refitBasis();
    rebuildScene();
    requestRedraw();
}

void setSkinBrightness(double value) {
    avatarState().skinBrightness = value;
    updateBodyTexture();
    rebuildScene();
    requestRedraw();
}

void setSkinContrast(double value) {
    avatarState().skinContrast = value;
    updateBodyTexture();
    rebuildScene();
    requestRedraw();
}

// Works on the baked copies, so they must be current; meshes with no vertices are skipped. With no
// vertices at all, both points are zero and the result is false.
bool figureBounds(Point& minimum, Point& maximum) {
    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    listFigureParts(meshes, textures);
    minimum = maximum = Point();
    bool any = false;
    for (const Mesh* m : meshes) {
        if (m->vertices.empty())
            continue;
        Point lo, hi;
        Mesh::boundingBox(m->vertices, lo, hi);
        // The first box is taken as it is, so the origin is not folded into the bounds.
        minimum = any ? min(minimum, lo) : lo;
        maximum = any ? max(maximum, hi) : hi;
        any = true;
    }
    return any;
}

void refitBasis() {
    bakeFigureParts();
    fitBasisToBakedFigure();
}

void refreshBakedCopies() {
    AvatarState& a = avatarState();
    bakeFigureParts();
    // Without a basis, the baked copy still follows the basis mesh.
    if (a.basisPresent)
        fitBasisToBakedFigure();
    else
        a.bakedBasisMesh = a.basisMesh;
}

// The basis, when present, is always last, after the figure parts in listFigureParts order.
void exportParts(std::vector<const Mesh*>& meshes, std::vector<const Bitmap*>& textures) {
    meshes.clear();
    textures.clear();
    refreshBakedCopies();
    listFigureParts(meshes, textures);
    AvatarState& a = avatarState();
    if (a.basisPresent) {
        meshes.push_back(&a.bakedBasisMesh);
        textures.push_back(&a.basisTexture);
    }
}
