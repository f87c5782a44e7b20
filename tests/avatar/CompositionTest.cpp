// The composition on the committed catalogue: menus, the item callbacks and
// the dispatcher, the baked copies and exportParts, and the face menu with
// its erase confirmation. Runs in a private working folder with the real
// Models/ and Resources/ and a fresh Documents/.

#include "avatar/AvatarState.h"
#include "avatar/Composition.h"
#include "avatar/FaceLibrary.h"
#include "avatar/FaceMenu.h"
#include "avatar/MainScreen.h"
#include "manipulators/Manipulator.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "viewer/Viewer.h"
#include "widgets/SDialog.h"
#include "widgets/SMenu.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include "OffscreenGL.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Root of the source tree; every Figure reads its Models/ and Resources/ from here.
const std::string kRepo = QUIBLI_SOURCE_DIR;

// A working folder like the program's, a GL context for the viewer, the
// avatar record at its first-tick state and the screen pointers the
// composition uses.
class Figure {
public:
    // `chdir` is built from `dir.path()`, so `dir` must stay declared before `chdir`, because
    // members are built in declaration order.
    explicit Figure(bool ownModels = false) : chdir(dir.path()), gl(64, 64) {
        // Documents starts empty, so any face file a test finds there was written during this
        // constructor.
        fs::create_directory("Documents");
        fs::create_directory_symlink(kRepo + "/Resources", "Resources");
        // A copy of Models, rather than a link, lets a test damage catalogue files without
        // touching the repository's own catalogue.
        if (ownModels)
            fs::copy(kRepo + "/Models", "Models");
        else
            fs::create_directory_symlink(kRepo + "/Models", "Models");
        // The toolkit is reset before the skin folder is set, so the reset cannot undo the folder.
        resetToolkitForTesting();
        setSkinFolder("Resources/");
        MainScreenState& s = mainScreen();
        // A default-built MainScreenState clears every screen pointer left over from an earlier
        // test before the new ones are filled in.
        s = MainScreenState();
        s.viewer = new Viewer;
        // The erase button is a member of this object, so tests can read its opacity directly; the
        // destructor resets the screen state before the member is destroyed.
        s.eraseButton = &eraseButton;
        s.messageDialog = new SDialog;
        // The screen pointers are all set before connecting, so the composition picks up this
        // viewer, button and dialog.
        connectFigureToScreen();
        // Reset, default parts, sample face, default face and body, then the scene, rebuilt last
        // so the viewer shows what the earlier steps loaded.
        avatarState() = AvatarState();
        loadDefaultParts();
        seedSampleFace();
        applyDefaultFace();
        applyDefaultBody();
        rebuildScene();
    }
    // The destructor body runs before the members are destroyed, so the screen stops pointing at
    // `eraseButton` while it still exists.
    ~Figure() {
        mainScreen() = MainScreenState();
        connectFigureToScreen();
        resetToolkitForTesting();
    }

    // Members are destroyed in reverse order, so the working folder is changed back before `dir`
    // goes.
    TempDir dir;
    ScopedChdir chdir;
    OffscreenGL gl;
    SWidget eraseButton;
};

// Linear search over the menu's tiles by their id property; it returns the first match, or nullptr
// when no tile carries that id, for example a part left out of the menu.
SCore* itemWithId(SMenu* menu, int id) {
    for (SCore* item : menu->items.children)
        if (getProperty(item, "id") == id)
            return item;
    return nullptr;
}

// The type property holds the address of a C string, so it is cast back to read the text.
const char* typeOf(SCore* item) { return reinterpret_cast<const char*>(getProperty(item, "type")); }

// The face menu's items after its leading "new face" tile.
std::vector<SCore*> faceItems(SMenu* menu) {
    // Empty children fail the test but still return an empty list, so callers do not index past
    // the end.
    const std::vector<SCore*>& all = menu->items.children;
    EXPECT_FALSE(all.empty());
    if (!all.empty()) {
        EXPECT_STREQ(typeOf(all[0]), "new_face");
    }
    // Either branch yields a new vector; the non-empty one drops only the leading new_face tile.
    return all.empty() ? all : std::vector<SCore*>(all.begin() + 1, all.end());
}

// The index of the viewer's selected object, or -1.
int selectedObject() { return mainScreen().viewer->selected; }

// Compares axis by axis, so tol bounds each coordinate rather than the distance; a tol of 0
// demands exact equality.
bool near(const Point& a, const Point& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

}  // namespace

// Each catalogue type's menu lists its parts with ids 0 to count−1 in order, each with its
// thumbnail path; none is removable before it is chosen.
TEST(Composition, CatalogueMenusListEveryPartWithItsProperties) {
    Figure figure;
    struct Case {
        const char* type;
        int count;
        bool multiSelect;
    };
    // Only the accessory and colour menus allow several selections at once.
    const Case cases[] = {{"body", 4, false},      {"hair", 3, false},       {"face_acc", 3, true}, {"basis", 2, false},
                          {"hair_color", 5, true}, {"basis_color", 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SMenu* menu = buildCatalogueMenu(c.type, true);
        EXPECT_EQ(menu->name, c.type);
        EXPECT_EQ(menu->multiSelect, c.multiSelect);
        ASSERT_EQ(int(menu->items.children.size()), c.count);
        for (int n = 0; n < c.count; ++n) {
            SCore* item = menu->items.children[size_t(n)];
            EXPECT_EQ(getProperty(item, "id"), n);
            EXPECT_STREQ(typeOf(item), c.type);
            EXPECT_EQ(item->name, cataloguePath(n, c.type, "_thumbnail.bmp"));
            EXPECT_FALSE(menu->isRemovable(item));
        }
    }
}

TEST(Composition, DamagedCatalogueFilesGiveEmptyPartsWithoutACrash) {
    // `true` copies Models, so the overwrites below change only the copy.
    Figure figure(true);
    // Hair 1: garbage thumbnail; hair 2: empty model and truncated texture.
    writeFileBytes("Models/1_hair_thumbnail.bmp", "BM garbage");
    writeFileBytes("Models/2_hair_model.obj", "");
    const std::string texture = readFileBytes("Models/2_hair_texture.bmp");
    writeFileBytes("Models/2_hair_texture.bmp", texture.substr(0, texture.size() / 2));
    // One vertex but a face that refers to vertex 9, followed by stray bytes; the body made from
    // it must have no triangles.
    writeFileBytes("Models/0_body_model.obj", "v 1 2 3\nf 1 2 9\n\x01\xff");
    SMenu* menu = buildCatalogueMenu("hair", true);
    // Hair 1's unreadable thumbnail drops it from the menu, while hair 2, whose thumbnail is
    // intact, stays listed.
    EXPECT_EQ(itemWithId(menu, 1), nullptr);
    ASSERT_NE(itemWithId(menu, 2), nullptr);

    // Choosing hair 2 still marks hair as present, with an empty mesh and a zero-width texture
    // instead of a failure.
    dispatch(DispatchAction::choose, "hair", 2);
    const AvatarState& a = avatarState();
    EXPECT_TRUE(a.hairPresent);
    EXPECT_TRUE(a.hairMesh.vertices.empty());
    EXPECT_EQ(a.hairTexture.getWidth(), 0);
    dispatch(DispatchAction::choose, "body", 0);
    EXPECT_TRUE(a.bodySourceMesh.triangles.empty());
    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    exportParts(meshes, textures);
    // Even with empty parts, export keeps one texture per mesh.
    EXPECT_EQ(meshes.size(), textures.size());
}

// The first click loads the hair and targets it; a later click on the same item must keep its
// current placement.
TEST(Composition, ChoosingHairTwiceChoosesThenSelects) {
    Figure figure;
    SMenu* menu = buildCatalogueMenu("hair", true);
    SCore* item = itemWithId(menu, 2);
    ASSERT_NE(item, nullptr);
    AvatarState& a = avatarState();

    // The item becomes removable once chosen, so the menu shows a remove control only for the part
    // in use.
    menu->onSelect(menu, item);
    EXPECT_TRUE(a.hairPresent);
    EXPECT_EQ(a.hairId, 2);
    EXPECT_TRUE(a.targetHair);
    EXPECT_TRUE(menu->isSelected(item));
    EXPECT_TRUE(menu->isRemovable(item));
    EXPECT_FALSE(a.hairMesh.vertices.empty());
    // The hair is in the view and selected for the manipulator.
    ASSERT_GE(selectedObject(), 0);
    EXPECT_EQ(mainScreen().viewer->meshes[size_t(selectedObject())], &a.hairMesh);

    // Moved, then the target taken elsewhere: a second click must only
    // select the hair again, not reload it.
    a.hairTranslation = Point(0.1, 0, 0);
    // Taking the body for manipulation clears the hair as target, so the second click below tests
    // re-targeting, not a first choice.
    dispatch(DispatchAction::selectForManipulation, "body", 0);
    EXPECT_FALSE(a.targetHair);
    menu->onSelect(menu, item);
    EXPECT_TRUE(a.targetHair);
    EXPECT_EQ(a.hairId, 2);
    // A tolerance of 0: the translation must survive exactly, which shows the hair was not
    // reloaded.
    EXPECT_TRUE(near(a.hairTranslation, Point(0.1, 0, 0), 0));
    EXPECT_TRUE(menu->isSelected(item));

    // The remove button takes the hair away.
    menu->onRemove(menu, item);
    EXPECT_FALSE(a.hairPresent);
    EXPECT_FALSE(a.targetHair);
    EXPECT_FALSE(menu->isSelected(item));
    EXPECT_FALSE(menu->isRemovable(item));
    EXPECT_EQ(selectedObject(), -1);
}

// The manipulator moves the hair by writing its placement; a hair chosen
// afterwards starts where the catalogue put it.
TEST(Composition, NewHairStartsWithNoMove) {
    // Both ways of choosing hair again must drop the earlier rotation, scale and move.
    struct Case {
        const char* what;
        int next;
        bool removeFirst;
    };
    const Case cases[] = {{"another hair", 1, false}, {"the same hair again after removing it", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Figure per case, so the first case's state cannot leak into the second.
        Figure figure;
        AvatarState& a = avatarState();
        dispatch(DispatchAction::choose, "hair", 0);
        // Angles are in degrees, as the quarter turn of 90 further down shows.
        a.hairRotation = Quaternion(30, Point(0, 1, 0));
        a.hairScale = 1.5;
        a.hairTranslation = Point(0.1f, -0.05f, 0.02f);
        if (c.removeFirst)
            dispatch(DispatchAction::remove, "hair", 0);
        dispatch(DispatchAction::choose, "hair", c.next);
        EXPECT_EQ(a.hairId, c.next);
        // An identity rotation has w 1 and x, y, z 0.
        EXPECT_EQ(a.hairRotation.w, 1);
        EXPECT_EQ(a.hairRotation.x, 0);
        EXPECT_EQ(a.hairRotation.y, 0);
        EXPECT_EQ(a.hairRotation.z, 0);
        EXPECT_EQ(a.hairScale, 1.0);
        EXPECT_TRUE(near(a.hairTranslation, Point(), 0)) << "the old move stayed";
    }
}

// Accessories with the same id make separate records; removing an id takes the earliest record and
// clears the target.
TEST(Composition, SameAccessoryTwiceGivesTwoRecordsAndRemoveTakesTheFirst) {
    Figure figure;
    AvatarState& a = avatarState();
    dispatch(DispatchAction::choose, "face_acc", 1);
    // Only the first record gets this translation, so whichever record survives the removal shows
    // which one went.
    a.accessories.front().translation = Point(0.25, 0, 0);  // marks the first record
    dispatch(DispatchAction::choose, "face_acc", 1);
    ASSERT_EQ(a.accessories.size(), 2u);
    // The new record, at index 1, becomes the target.
    EXPECT_EQ(a.targetAccessory, 1);
    EXPECT_EQ(a.accessories.back().translation, Point());
    dispatch(DispatchAction::remove, "face_acc", 1);
    ASSERT_EQ(a.accessories.size(), 1u);
    EXPECT_EQ(a.accessories.front().translation, Point());
    EXPECT_EQ(a.targetAccessory, -1);
    // Removing an id that is not there changes nothing but the target.
    dispatch(DispatchAction::choose, "face_acc", 0);
    dispatch(DispatchAction::remove, "face_acc", 2);
    EXPECT_EQ(a.accessories.size(), 2u);
    EXPECT_EQ(a.targetAccessory, -1);
}

TEST(Composition, RemovingTheFaceFallsBackToTheGreyDefault) {
    Figure figure;
    AvatarState& a = avatarState();
    // Face 0 is the seeded sample; choosing it shows the erase button and puts the face mesh under
    // the manipulator.
    dispatch(DispatchAction::choose, "face", 0);
    EXPECT_EQ(a.faceNumber, 0);
    EXPECT_TRUE(a.targetFace);
    EXPECT_EQ(figure.eraseButton.opacity, 1);
    EXPECT_GT(a.faceTexture1.getWidth(), 4);
    ASSERT_GE(selectedObject(), 0);
    EXPECT_EQ(mainScreen().viewer->meshes[size_t(selectedObject())], &a.faceMesh1);

    // Removing the face leaves `facePresent` true: the built-in mesh and 4×4 textures take its
    // place, and the erase button is hidden.
    dispatch(DispatchAction::remove, "face", 0);
    EXPECT_EQ(a.faceNumber, -1);
    EXPECT_TRUE(a.facePresent);
    EXPECT_EQ(figure.eraseButton.opacity, 0);
    for (const Bitmap* t : {&a.faceTexture1, &a.faceTexture2}) {
        ASSERT_EQ(t->getWidth(), 4);
        unsigned char r, g, b;
        t->getPixel(3, 3, r, g, b);
        // Checked by channel sum, so any grey whose channels add to 600 passes.
        EXPECT_EQ(r + g + b, 600);
    }
    EXPECT_EQ(a.faceMesh1.vertices, a.defaultFaceMesh1.vertices);
    // The built-in face cannot be taken for manipulation.
    dispatch(DispatchAction::selectForManipulation, "face", -1);
    EXPECT_FALSE(a.targetFace);
    EXPECT_EQ(selectedObject(), -1);
}

// Export order: both face halves, hair, accessories in the order chosen, body, then basis, each as
// its baked copy with its texture.
TEST(Composition, ExportListsBakedPartsInFigureSpaceInOrder) {
    Figure figure;
    AvatarState& a = avatarState();
    dispatch(DispatchAction::choose, "face", 0);
    dispatch(DispatchAction::choose, "hair", 0);
    dispatch(DispatchAction::choose, "face_acc", 0);
    dispatch(DispatchAction::choose, "face_acc", 2);
    dispatch(DispatchAction::choose, "body", 1);
    dispatch(DispatchAction::choose, "basis", 0);
    dispatch(DispatchAction::choose, "basis_color", 1);

    // Head: a quarter turn about y ((x, y, z) -> (z, y, -x)), scale 2,
    // moved by (1, 2, 3); the hair moved by (0.5, 0, 0) on the head.
    a.headRotation = Quaternion(90, Point(0, 1, 0));
    a.headScale = 2;
    a.headTranslation = Point(1, 2, 3);
    a.hairTranslation = Point(0.5, 0, 0);

    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    exportParts(meshes, textures);
    auto& acc = a.accessories;
    const std::vector<const Mesh*> expectedMeshes = {&a.bakedFaceMesh1, &a.bakedFaceMesh2, &a.bakedHairMesh,
                                                     &acc.front().bakedMesh, &acc.back().bakedMesh, &a.bakedBodyMesh,
                                                     &a.bakedBasisMesh};
    const std::vector<const Bitmap*> expectedTextures = {&a.faceTexture1, &a.faceTexture2, &a.hairTexture,
                                                         &acc.front().texture, &acc.back().texture, &a.bodyTexture,
                                                         &a.basisTexture};
    EXPECT_EQ(meshes, expectedMeshes);
    EXPECT_EQ(textures, expectedTextures);

    // The same mapping written out: 2·(z, y, −x) + (1, 2, 3).
    auto head = [](const Point& v) { return Point(2 * v.z + 1, 2 * v.y + 2, -2 * v.x + 3); };
    const double tol = 1e-5;
    ASSERT_EQ(a.bakedFaceMesh1.vertices.size(), a.faceMesh1.vertices.size());
    // Every 97th vertex is checked, sampling the whole mesh without testing each one.
    for (size_t i = 0; i < a.faceMesh1.vertices.size(); i += 97)
        EXPECT_TRUE(near(a.bakedFaceMesh1.vertices[i], head(a.faceMesh1.vertices[i]), tol)) << i;
    for (size_t i = 0; i < a.faceMesh2.vertices.size(); i += 97)
        EXPECT_TRUE(near(a.bakedFaceMesh2.vertices[i], head(a.faceMesh2.vertices[i]), tol)) << i;
    for (size_t i = 0; i < a.hairMesh.vertices.size(); i += 97)
        EXPECT_TRUE(near(a.bakedHairMesh.vertices[i], head(a.hairMesh.vertices[i] + Point(0.5, 0, 0)), tol)) << i;
    for (size_t i = 0; i < acc.back().mesh.vertices.size(); i += 31)
        EXPECT_TRUE(near(acc.back().bakedMesh.vertices[i], head(acc.back().mesh.vertices[i]), tol)) << i;
    // The body does not follow the head's placement; its baked copy equals its displayed mesh.
    EXPECT_EQ(a.bakedBodyMesh.vertices, a.bodyMesh.vertices);
    // The source parts stay as they were.
    EXPECT_NE(a.bakedFaceMesh1.vertices, a.faceMesh1.vertices);

    // The basis sits under the lowest point of the rest of the figure.
    Point lo, hi, basisLo, basisHi;
    // The basis is left out of the figure bounds, so it can be placed under the lowest point of
    // everything else.
    ASSERT_TRUE(figureBounds(lo, hi));
    Mesh::boundingBox(a.bakedBasisMesh.vertices, basisLo, basisHi);
    // The basis top sits 0.025 above that lowest point, and its footprint is 1.1 times the
    // figure's width in x and 1.2 times its depth in z.
    EXPECT_NEAR(basisHi.y, lo.y + 0.025, tol);
    EXPECT_NEAR(basisHi.x - basisLo.x, 1.1 * (hi.x - lo.x), tol);
    EXPECT_NEAR(basisHi.z - basisLo.z, 1.2 * (hi.z - lo.z), tol);
    // The basis colour picture is the basis texture.
    EXPECT_GT(a.basisTexture.getWidth(), 1);
}

TEST(Composition, BodyFollowsTheHeadSizeAndTheBasisFollowsTheBody) {
    Figure figure;
    AvatarState& a = avatarState();
    // Choosing body 2 also sets the head's start position to (0, 0, −0.15).
    dispatch(DispatchAction::choose, "body", 2);
    dispatch(DispatchAction::choose, "basis", 1);
    EXPECT_FALSE(a.zeroBody);
    EXPECT_EQ(a.headTranslation, Point(0, 0, -0.15));
    for (double size : {0.5, 1.0, 0.2}) {
        SCOPED_TRACE(size);
        // Each head size rescales the body from its source mesh, and the basis follows the new
        // lowest point.
        headSizeChanged(nullptr, 4, size);
        Point lo, hi, sourceLo, sourceHi, basisLo, basisHi;
        Mesh::boundingBox(a.bodyMesh.vertices, lo, hi);
        Mesh::boundingBox(a.bodySourceMesh.vertices, sourceLo, sourceHi);
        // The body scale is 0.25 + 0.75·size: 0.625 for 0.5, 1 for 1.0 and 0.4 for 0.2, so even a
        // tiny head keeps a quarter-size body.
        const double s = 0.25 + 0.75 * size;
        EXPECT_NEAR(hi.y - lo.y, s * (sourceHi.y - sourceLo.y), 1e-5);
        Mesh::boundingBox(a.basisMesh.vertices, basisLo, basisHi);
        Point figureLo, figureHi;
        figureBounds(figureLo, figureHi);
        EXPECT_NEAR(basisHi.y, figureLo.y + 0.025, 1e-5);
    }
    // Body 0 sets `zeroBody`; removing the body clears it again and sets `bodyId` to −1.
    dispatch(DispatchAction::choose, "body", 0);
    EXPECT_TRUE(a.zeroBody);
    dispatch(DispatchAction::remove, "body", 0);
    EXPECT_EQ(a.bodyId, -1);
    EXPECT_FALSE(a.zeroBody);
}

TEST(Composition, HairColourRecoloursTheDisplayedHairOnly) {
    Figure figure;
    AvatarState& a = avatarState();
    dispatch(DispatchAction::choose, "hair", 1);
    // The texture as loaded is kept apart from the displayed one, which is what the colour is
    // applied to.
    const Bitmap loaded = a.hairLoadedTexture;
    EXPECT_EQ(a.hairTexture.getWidth(), loaded.getWidth());
    dispatch(DispatchAction::choose, "hair_color", 3);
    EXPECT_TRUE(a.hairColorPresent);
    EXPECT_TRUE(a.targetHair);
    // The colour is the definition picture's centre pixel.
    Bitmap definition;
    // The chosen colour is read from the centre pixel of the colour's definition picture.
    definition.load(cataloguePath(3, "hair_color", "_definition.bmp").c_str());
    unsigned char r, g, b;
    definition.getPixel(definition.getWidth() / 2, definition.getHeight() / 2, r, g, b);
    EXPECT_EQ(a.hairColor[0], r);
    EXPECT_EQ(a.hairColor[1], g);
    EXPECT_EQ(a.hairColor[2], b);
    // Mean of the recoloured (neither near-black nor near-white) pixels.
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = 0; y < a.hairTexture.getHeight(); ++y)
        for (int x = 0; x < a.hairTexture.getWidth(); ++x) {
            unsigned char p[3];
            loaded.getPixel(x, y, p[0], p[1], p[2]);
            // Near-black and near-white are judged on the loaded texture, not the recoloured one,
            // so the mask does not depend on the new colour.
            const bool black = p[0] <= 4 && p[1] <= 4 && p[2] <= 4;
            const bool white = p[0] >= 251 && p[1] >= 251 && p[2] >= 251;
            if (black || white)
                continue;
            a.hairTexture.getPixel(x, y, p[0], p[1], p[2]);
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
            ++count;
        }
    ASSERT_GT(count, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sum[c] / count, a.hairColor[c], 3.0) << c;
    // Choosing another hair keeps the colour.
    dispatch(DispatchAction::choose, "hair", 0);
    EXPECT_TRUE(a.hairColorPresent);
}

TEST(FaceMenu, ListsCompleteFacesAndErasesOnlyOnYes) {
    Figure figure;
    MainScreenState& screen = mainScreen();
    // Faces 1 and 2 are copies of the sample face; face 3 misses a model.
    for (int n = 1; n <= 3; ++n)
        for (const char* suffix : {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                                   "_face_thumbnail.bmp"})
            fs::copy_file(std::string("Documents/0") + suffix, "Documents/" + std::to_string(n) + suffix);
    // Without its second model, face 3 is incomplete and stays out of the menu, which lists only
    // faces 0 to 2.
    fs::remove("Documents/3_face_model2");
    // face_list records 3; `nextFaceNumber()` is still 4 after face 2 is erased, so erased numbers
    // are not given out again.
    writeFileBytes("Documents/face_list", "3\n");
    screen.faceMenu = buildFaceMenu();
    SMenu* menu = screen.faceMenu;
    EXPECT_EQ(menu->name, "face");
    EXPECT_FALSE(menu->multiSelect);
    const std::vector<SCore*> faces = faceItems(menu);
    ASSERT_EQ(faces.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCore* item = faces[size_t(i)];
        EXPECT_EQ(getProperty(item, "id"), i);
        EXPECT_STREQ(typeOf(item), "face");
        EXPECT_EQ(item->name, thumbnailPath(i));
        EXPECT_FALSE(menu->isRemovable(item));
    }

    SCore* item = itemWithId(menu, 2);
    menu->onSelect(menu, item);
    AvatarState& a = avatarState();
    EXPECT_EQ(a.faceNumber, 2);
    EXPECT_TRUE(menu->isRemovable(item));

    const std::string before = readFileBytes("Documents/2_face_model1");
    // "no" and "close" both end the pending erase without touching files, the chosen face or the
    // tile's visibility.
    for (const char* answer : {"no", "close"}) {
        SCOPED_TRACE(answer);
        askEraseSelectedFace(nullptr, 2);
        EXPECT_EQ(faceAwaitingErase(), 2);
        SWidget button;
        button.name = answer;
        answerEraseFace(&button, 2);
        EXPECT_EQ(faceAwaitingErase(), -1);
        EXPECT_EQ(readFileBytes("Documents/2_face_model1"), before);
        EXPECT_TRUE(faceExists(2));
        EXPECT_EQ(a.faceNumber, 2);
        EXPECT_EQ(item->opacity, 1);
    }

    askEraseSelectedFace(nullptr, 2);
    SWidget yes;
    yes.name = "yes";
    answerEraseFace(&yes, 2);
    // "yes" deletes the face's files, unsets the current face and hides its tile.
    EXPECT_FALSE(faceExists(2));
    EXPECT_FALSE(fileExists("Documents/2_face_thumbnail.bmp"));
    EXPECT_EQ(a.faceNumber, -1);
    EXPECT_EQ(item->opacity, 0);
    EXPECT_EQ(nextFaceNumber(), 4);
}

// The picture is 200×200 on grey 242; a thumbnail pixel counts as background only when every
// channel is above 250.
TEST(FaceMenu, EraseConfirmationPicture) {
    Figure figure;
    Bitmap thumbnail(4, 3);
    // (251, 251, 251) has every channel above 250, so it reads back as the grey background.
    thumbnail.setPixel(0, 0, 251, 251, 251);  // white background
    thumbnail.setPixel(1, 0, 250, 255, 255);  // not all above 250
    thumbnail.setPixel(2, 0, 10, 20, 30);
    Bitmap picture;
    makeEraseConfirmation(thumbnail, picture);
    ASSERT_EQ(picture.getWidth(), 200);
    ASSERT_EQ(picture.getHeight(), 200);
    unsigned char r, g, b;
    picture.getPixel(199, 199, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 242);
    // Columns 52, 53 and 54 of row 104 read thumbnail columns 0, 1 and 2 unscaled: background, the
    // kept 250 pixel, and the dark pixel whose channels sum to 60.
    picture.getPixel(52, 104, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 242);
    picture.getPixel(53, 104, r, g, b);
    EXPECT_EQ(r, 250);
    picture.getPixel(54, 104, r, g, b);
    EXPECT_EQ(r + g + b, 60);
}

TEST(FaceMenu, CreatedFaceIsSavedListedAndApplied) {
    Figure figure;
    MainScreenState& screen = mainScreen();
    screen.faceMenu = buildFaceMenu();
    AvatarState& a = avatarState();
    Mesh m1, m2;
    Bitmap t1, t2, thumb;
    std::string path;
    // Face 0's saved parts and thumbnail stand in for a freshly created face.
    loadFace(0, m1, t1, m2, t2, path);
    thumb.load(path.c_str());
    // The new face gets number 1, written to face_list, listed after the sample face, selected and
    // targeted; the new_face tile is never removable.
    addCreatedFace({&m1, &t1, &m2, &t2, &thumb});
    EXPECT_EQ(a.faceNumber, 1);
    EXPECT_EQ(readFileBytes("Documents/face_list"), "1\n");
    const std::vector<SCore*> faces = faceItems(screen.faceMenu);
    ASSERT_EQ(faces.size(), 2u);
    SCore* item = faces[1];
    EXPECT_EQ(getProperty(item, "id"), 1);
    EXPECT_TRUE(screen.faceMenu->isSelected(item));
    EXPECT_TRUE(screen.faceMenu->isRemovable(item));
    EXPECT_FALSE(screen.faceMenu->isRemovable(faces[0]));
    EXPECT_TRUE(a.targetFace);
    EXPECT_EQ(figure.eraseButton.opacity, 1);

    // An abandoned creation (thumbnail 1 pixel wide) saves nothing.
    Bitmap thin(1, 5);
    // A thumbnail one pixel wide marks an abandoned creation: no number is used up and no tile is
    // added.
    addCreatedFace({&m1, &t1, &m2, &t2, &thin});
    EXPECT_EQ(nextFaceNumber(), 2);
    EXPECT_EQ(faceItems(screen.faceMenu).size(), 2u);
}

// The head moves only up-down and front-back: a diagonal drag of the
// manipulator's translation handle leaves the head's x alone, while the
// same drag on the hair moves the hair sideways.
TEST(Composition, HeadAsTargetNeverMovesSideways) {
    Figure figure;
    // The viewer fills the 240×240 screen and joins the top group, so the mouse calls below reach
    // it.
    setScreenSize(240, 240);
    Viewer* v = mainScreen().viewer;
    v->setX(0);
    v->setY(0);
    v->setWidth(240);
    v->setHeight(240);
    topGroup()->add(v);
    AvatarState& a = avatarState();
    dispatch(DispatchAction::choose, "face", 0);
    dispatch(DispatchAction::choose, "hair", 0);
    struct Case {
        const char* type;
        const Point* moved;
        bool sideways;
    };
    const Case cases[] = {{"face", &a.headTranslation, false}, {"hair", &a.hairTranslation, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dispatch(DispatchAction::selectForManipulation, c.type, 0);
        // Drawing places the handles, so their pixel positions are known only after this call.
        v->draw();  // places the manipulator's handles
        const Point before = *c.moved;
        int x = -1, y = -1;
        for (SCore* h : v->manipulator->children)
            if (h->name == "_manipulator_translation") {
                // The drag starts at the centre of the translation handle; x stays −1 if no handle
                // of that name exists.
                x = h->pixelX() + h->pixelWidth() / 2;
                y = h->pixelY() + h->pixelHeight() / 2;
            }
        ASSERT_GE(x, 0);
        ASSERT_TRUE(mouseDown(x, y));
        // Four steps of (+5, −4) pixels end at (+20, −16), right and up on screen, so the drag has
        // both a sideways and a vertical part.
        for (int k = 1; k <= 4; ++k)
            mouseMove(x + 5 * k, y - 4 * k);
        mouseUp(x + 20, y - 16);
        EXPECT_GT(std::fabs(c.moved->y - before.y), 1e-3) << "the drag moved the part up";
        if (c.sideways) {
            EXPECT_GT(std::fabs(c.moved->x - before.x), 1e-3);
        } else {
            // Exact equality: the head's x must not move at all, while the hair's x must change.
            EXPECT_EQ(c.moved->x, before.x);
        }
    }
    // The viewer is cleared before the Figure's destructor resets the screen.
    v->clear();
}
