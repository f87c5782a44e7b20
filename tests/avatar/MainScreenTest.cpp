// The main screen built once in a working folder that links the committed
// resources; animationStep is then run over avatar states and tab pages.
#include "avatar/MainScreen.h"

#include "OffscreenGL.h"
#include "TempDir.h"
#include "avatar/AvatarState.h"
#include "avatar/FaceLibrary.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/ImageStore.h"
#include "widgets/Skins.h"
#include "face/wizard/FaceCreator.h"
#include "face/alignment/FaceManipulator.h"
#include "manipulators/Manipulator.h"
#include "shell/DesktopServices.h"
#include "avatar/Composition.h"
#include "upload/OrderUpload.h"
#include "upload/UploadDialog1.h"
#include "widgets/SDialog.h"
#include "upload/UploadDialog2.h"
#include "viewer/Viewer.h"
#include "widgets/SMenu.h"
#include "widgets/SSlider.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class MainScreenTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test shares one built screen and one avatar state.
    // The links and the folder are made first and the process then changes into that folder, so
    // the relative paths such as "Documents/..." used below land inside the temporary folder. The
    // GL context exists before the screen is built, and the single animationStep afterwards gives
    // later tests a default figure to start from.
    static void SetUpTestSuite() {
        work = new TempDir();
        std::error_code ec;
        std::filesystem::create_directory_symlink(QUIBLI_SOURCE_DIR "/Resources", work->file("Resources"), ec);
        std::filesystem::create_directory_symlink(QUIBLI_SOURCE_DIR "/Models", work->file("Models"), ec);
        std::filesystem::create_directory(work->file("Documents"), ec);
        chdir = new ScopedChdir(work->path());
        gl = new OffscreenGL(704, 576);
        buildMainScreen(704, 576);
        animationStep();  // the first tick puts the default figure in
    }
    // Undoes the set-up in reverse order: the GL context goes first, then the working directory is
    // changed back, and only then is the temporary folder removed.
    static void TearDownTestSuite() {
        delete gl;
        delete chdir;
        delete work;
    }
    // Held through pointers so they are made in SetUpTestSuite and live across all the tests of
    // the suite.
    static TempDir* work;
    static ScopedChdir* chdir;
    static OffscreenGL* gl;
};
TempDir* MainScreenTest::work = nullptr;
ScopedChdir* MainScreenTest::chdir = nullptr;
OffscreenGL* MainScreenTest::gl = nullptr;

// Advances the screen's animation by n ticks. The tests pass 12, 24 or 60 so that every fade they
// start has time to reach its end value.
void runTicks(int n) {
    for (int i = 0; i < n; ++i)
        animationStep();
}

// The screen is 704 by 576, so each half is 352 pixels wide; every expected position below follows
// from those two numbers.
TEST_F(MainScreenTest, BuildsEveryChildInItsPlace) {
    MainScreenState& s = mainScreen();
    ASSERT_NE(s.viewer, nullptr);
    EXPECT_EQ(mainViewer, s.viewer);
    EXPECT_EQ(screenWidth, 704);
    EXPECT_EQ(screenHeight, 576);
    // Front to back under "top".
    const SGroup* top = topGroup();
    // Index 0 is the frontmost child. The viewer is last and therefore drawn behind everything,
    // with the left column just in front of it.
    ASSERT_GE(top->children.size(), 4u);
    EXPECT_EQ(top->children[0], s.alignmentBox);
    EXPECT_EQ(top->children[1], s.faceCreator);
    EXPECT_EQ(top->children.back(), s.viewer);
    EXPECT_EQ(top->children[top->children.size() - 2], s.leftColumn);

    struct Case {
        const char* what;
        const SCore* widget;
        int x, y, w, h;
    };
    // Each row gives a widget's expected x, y, width and height in screen pixels. Both colour
    // menus share one place at the bottom of the left half.
    const Case cases[] = {
        {"viewer: the left half", s.viewer, 0, 0, 352, 576},
        {"face creator: the right half", s.faceCreator, 352, 0, 352, 576},
        {"tab control: right half less 32 at the bottom", s.tabControl, 352, 0, 352, 544},
        {"hair colour menu", s.hairColorMenu, 16, 544, 320, 32},
        {"basis colour menu", s.basisColorMenu, 16, 544, 320, 32},
        {"grey band", s.greyBand, 352, 0, 352, 62},
        {"left column", s.leftColumn, 10, 0, 110, 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.widget->pixelX(), c.x);
        EXPECT_EQ(c.widget->pixelY(), c.y);
        EXPECT_EQ(c.widget->pixelWidth(), c.w);
        EXPECT_EQ(c.widget->pixelHeight(), c.h);
    }
    // Centred on W/4 with their tops 64 and 24 above the bottom.
    EXPECT_EQ(s.skinBrightnessSlider->pixelX() + s.skinBrightnessSlider->pixelWidth() / 2, 176);
    EXPECT_EQ(s.skinBrightnessSlider->pixelY(), 576 - 64);
    EXPECT_EQ(s.skinContrastSlider->pixelY(), 576 - 24);
    // Right edge 10 pixels left of the middle; help and side view at the top.
    EXPECT_EQ(s.uploadButton->pixelX() + s.uploadButton->pixelWidth(), 352 - 10);
    EXPECT_EQ(s.helpButton->pixelX(), 10);
    EXPECT_EQ(s.sideViewButton->pixelX(), 70);
    // The erase and t-shirt buttons share the bottom of the right half.
    for (const SWidget* w : {s.eraseButton, s.tshirtButton}) {
        // 528 is 352 + 176, the middle of the right half, and 572 is 4 pixels above the bottom.
        EXPECT_EQ(w->pixelX() + w->pixelWidth() / 2, 528);
        EXPECT_EQ(w->pixelY() + w->pixelHeight(), 576 - 4);
    }
    // Five tabs over the face page and the four part pages.
    EXPECT_EQ(s.tabControl->tabs.children.size(), 5u);
    ASSERT_EQ(s.tabControl->pages.children.size(), 5u);
    const char* pageNames[] = {"face", "body", "hair", "face_acc", "basis"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.tabControl->pages.children[size_t(i)]->name, pageNames[i]);
    // Exact starting values of the sliders: zoom 0.75 and head size 0.5.
    EXPECT_EQ(s.zoomSlider->getValue(), 0.75);
    EXPECT_EQ(s.headSizeSlider->getValue(), 0.5);
}

// A single tick must copy the creator's opacity exactly, with no fade, and this holds for a value
// in between as well as for both ends.
TEST_F(MainScreenTest, AlignmentBoxTakesTheFaceCreatorsOpacity) {
    MainScreenState& s = mainScreen();
    ASSERT_NE(s.alignmentBox, nullptr);
    for (double opacity : {0.3, 1.0, 0.0}) {
        SCOPED_TRACE(opacity);
        s.faceCreator->opacity = opacity;
        animationStep();
        EXPECT_EQ(s.alignmentBox->opacity, opacity);
    }
}

// Relies on the tick run in SetUpTestSuite. The -1 in faceNumber and bodyId marks the built-in
// default figure. Its face texture is 4 pixels wide with red 200 at (3, 3).
TEST_F(MainScreenTest, FirstTickShowsTheDefaultFigure) {
    const AvatarState& a = avatarState();
    EXPECT_TRUE(a.facePresent);
    EXPECT_EQ(a.faceNumber, -1);
    EXPECT_EQ(a.bodyId, -1);
    EXPECT_FALSE(a.defaultFaceMesh1.vertices.empty());
    EXPECT_FALSE(a.defaultBodyMesh.vertices.empty());
    // Two face meshes and the body; nothing selectable.
    EXPECT_EQ(mainScreen().viewer->objectCount(), 3);
    EXPECT_EQ(mainScreen().viewer->selected, -1);
    unsigned char r, g, b;
    a.faceTexture1.getPixel(3, 3, r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(a.faceTexture1.getWidth(), 4);
}

// Each field is the opacity, 0 or 1, that one context control must end at.
struct Expect {
    double upload, launch, erase, tshirt, hairColour, basisColour, skin;
};

// Every case sets a face, a body, optional hair and basis, a tab page and the creator's opacity,
// then checks which controls end up shown. For example, a saved face on body 0 offers upload, but
// the same figure with the creator at opacity 0.3 takes upload away.
TEST_F(MainScreenTest, ContextControlsFollowTheFigureAndThePage) {
    struct Case {
        const char* what;
        int faceNumber;
        int bodyId;
        bool hair;
        bool basis;
        int page;
        double creator;
        Expect expect;
    };
    const Case cases[] = {
        {"default figure", -1, -1, false, false, 0, 0, {0, 1, 0, 0, 0, 0, 0}},
        {"saved face on the faces page", 2, -1, false, false, 0, 0, {0, 0, 1, 0, 0, 0, 0}},
        {"saved face on the hair page", 2, -1, false, false, 2, 0, {0, 0, 0, 0, 0, 0, 0}},
        {"saved face on body 0: upload offered", 2, 0, false, false, 0, 0, {1, 0, 1, 0, 0, 0, 0}},
        {"creator fading in takes the upload away", 2, 0, false, false, 0, 0.3, {0, 0, 1, 0, 0, 0, 0}},
        {"catalogue body with the default face", -1, 2, false, false, 1, 0, {0, 1, 0, 0, 0, 0, 0}},
        {"body 1 on the bodies page: t-shirt and skin", 2, 1, false, false, 1, 0, {1, 0, 0, 1, 0, 0, 1}},
        {"body 3 on the bodies page", 2, 3, false, false, 1, 0, {1, 0, 0, 1, 0, 0, 1}},
        {"body 2 has no print", 2, 2, false, false, 1, 0, {1, 0, 0, 0, 0, 0, 1}},
        {"body 1 on the faces page", 2, 1, false, false, 0, 0, {1, 0, 1, 0, 0, 0, 0}},
        {"hair chosen: its colours instead of the skin", 2, 1, true, false, 2, 0, {1, 0, 0, 0, 1, 0, 0}},
        {"basis chosen", 2, 1, false, true, 4, 0, {1, 0, 0, 0, 0, 1, 0}},
        {"default face keeps the skin sliders away", -1, 1, false, false, 1, 0, {0, 1, 0, 1, 0, 0, 0}},
    };
    MainScreenState& s = mainScreen();
    AvatarState& a = avatarState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.facePresent = true;
        a.faceNumber = c.faceNumber;
        a.bodyPresent = true;
        a.bodyId = c.bodyId;
        a.hairPresent = c.hair;
        a.hairId = c.hair ? 1 : -1;
        a.basisPresent = c.basis;
        a.basisId = c.basis ? 0 : -1;
        clearManipulationTarget();
        s.tabControl->pages.setIndex(c.page);
        s.faceCreator->opacity = c.creator;
        // Start every control at the far end from where it should arrive.
        const struct {
            SCore* w;
            double want;
        } controls[] = {{s.uploadButton, c.expect.upload},        {s.launchButton, c.expect.launch},
                        {s.eraseButton, c.expect.erase},          {s.tshirtButton, c.expect.tshirt},
                        {s.hairColorMenu, c.expect.hairColour},   {s.basisColorMenu, c.expect.basisColour},
                        {s.skinBrightnessSlider, c.expect.skin}, {s.brightnessLabel, c.expect.skin},
                        {s.skinContrastSlider, c.expect.skin},   {s.contrastLabel, c.expect.skin}};
        // Each control starts at 1 - want, so it has to travel the whole way within 24 ticks; this
        // shows fades in both directions, not just one end state.
        for (const auto& k : controls)
            k.w->opacity = 1 - k.want;
        // The erase button is left alone with the default face; switching
        // to it hides the button directly.
        if (c.faceNumber == -1)
            s.eraseButton->opacity = 0;
        runTicks(24);
        EXPECT_EQ(s.uploadButton->opacity, c.expect.upload);
        EXPECT_EQ(s.launchButton->opacity, c.expect.launch);
        EXPECT_EQ(s.eraseButton->opacity, c.expect.erase);
        EXPECT_EQ(s.tshirtButton->opacity, c.expect.tshirt);
        EXPECT_EQ(s.hairColorMenu->opacity, c.expect.hairColour);
        EXPECT_EQ(s.basisColorMenu->opacity, c.expect.basisColour);
        EXPECT_EQ(s.skinBrightnessSlider->opacity, c.expect.skin);
        EXPECT_EQ(s.brightnessLabel->opacity, c.expect.skin);
        EXPECT_EQ(s.skinContrastSlider->opacity, c.expect.skin);
        EXPECT_EQ(s.contrastLabel->opacity, c.expect.skin);
    }
    // Puts the shared screen back to the faces page with the creator hidden, which later tests
    // expect.
    s.faceCreator->opacity = 0;
    s.tabControl->pages.setIndex(0);
}

// The loop stops after 50 ticks even if the button never fades, so a fade that hangs fails the
// checks instead of hanging the test.
TEST_F(MainScreenTest, UploadButtonFadesOutAboutTenTicksAfterTheDefaultFigure) {
    MainScreenState& s = mainScreen();
    AvatarState& a = avatarState();
    a.faceNumber = -1;
    a.bodyId = -1;
    s.uploadButton->opacity = 1;
    int ticks = 0;
    while (s.uploadButton->opacity != 0 && ticks < 50) {
        animationStep();
        ++ticks;
    }
    // One tick registers the fade, ten take a tenth each; the rounding of
    // ten tenths leaves a rest that one more step clears.
    EXPECT_LE(ticks, 12);
    EXPECT_EQ(s.uploadButton->opacity, 0);
}

// The help button appears under a pointer that stays still. The hovered widget has to follow it
// from the ticks alone, within 64 of them.
TEST_F(MainScreenTest, HoverFollowsAButtonAppearingUnderAStillPointer) {
    MainScreenState& s = mainScreen();
    AvatarState& a = avatarState();
    a.faceNumber = -1;
    a.bodyId = -1;
    s.faceCreator->opacity = 0;
    // The start-up logo would hold the pointer in "modal".
    for (SCore* c : modalGroup()->children)
        c->opacity = 0;
    // The pointer rests on the help button while nothing else moves.
    SWidget* help = s.helpButton;
    // While it is invisible the help button must not take the hover, so the later change of hover
    // proves that appearing is what causes it.
    help->opacity = 0;
    const int hx = help->pixelX() + help->pixelWidth() / 2, hy = help->pixelY() + help->pixelHeight() / 2;
    mouseMove(hx, hy);
    EXPECT_NE(hoveredWidget, help);
    help->opacity = 1;
    int ticks = 0;
    while (hoveredWidget != help && ticks < 200) {
        animationStep();
        ++ticks;
    }
    EXPECT_EQ(hoveredWidget, help);
    EXPECT_LE(ticks, 64);
    // Moves the pointer off the screen so no later test starts with a widget under it.
    mouseMove(-1, -1);
}

// applyDefaultFace puts both the slider and the avatar's brightness back to 0 from 0.5, and hides
// the erase button. The scene is then rebuilt after this change of face.
TEST_F(MainScreenTest, SkinSlidersResetWithTheDefaultFaceWithoutRunningTheirCallbacksAtBuild) {
    MainScreenState& s = mainScreen();
    EXPECT_EQ(s.skinBrightnessSlider->min, -1);
    EXPECT_EQ(s.skinBrightnessSlider->max, 1);
    s.skinBrightnessSlider->setValue(0.5);
    avatarState().skinBrightness = 0.5;
    applyDefaultFace();
    EXPECT_EQ(s.skinBrightnessSlider->getValue(), 0);
    EXPECT_EQ(avatarState().skinBrightness, 0);
    EXPECT_EQ(s.eraseButton->opacity, 0);
    rebuildScene();
}

// The modal group lists the message dialog, then dialog 2, then dialog 1.
TEST_F(MainScreenTest, UploadButtonOffersTheSizesOfTheBodyAndTicksTheProgressDialog) {
    MainScreenState& s = mainScreen();
    const SGroup* modal = modalGroup();
    ASSERT_GE(modal->children.size(), 3u);
    EXPECT_EQ(modal->children[0], static_cast<SCore*>(s.messageDialog));
    EXPECT_EQ(modal->children[1], static_cast<SCore*>(s.uploadDialog2));
    EXPECT_EQ(modal->children[2], static_cast<SCore*>(s.uploadDialog1));

    AvatarState& a = avatarState();
    const bool oldZeroBody = a.zeroBody;
    struct Case { bool zeroBody; const char* shown; const char* hidden; double inches; };
    // With zeroBody the dialog offers size "3" and chooses 2 inches; without it, it offers "6" and
    // chooses 4 inches.
    const Case cases[] = {{true, "3", "6", 2}, {false, "6", "3", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeroBody);
        a.zeroBody = c.zeroBody;
        s.uploadButton->fireCallbacks(kCallbackReleaseInside);
        runTicks(12);
        EXPECT_EQ(s.uploadDialog1->opacity, 1);
        EXPECT_EQ(s.uploadDialog1->sizeItem(c.shown)->opacity, 1);
        EXPECT_EQ(s.uploadDialog1->sizeItem(c.hidden)->opacity, 0);
        EXPECT_EQ(s.uploadDialog1->chosenInches, c.inches);
        s.uploadDialog1->closeButton.fireCallbacks(kCallbackReleaseInside);
        runTicks(12);
        EXPECT_EQ(s.uploadDialog1->opacity, 0);
    }
    a.zeroBody = oldZeroBody;

    // Fully shown, dialog 2 is ticked by the screen.
    s.uploadDialog2->reset();
    s.uploadDialog2->opacity = 1;
    const int barX = s.uploadDialog2->progressBar.pixelX();
    runTicks(1);
    EXPECT_NE(s.uploadDialog2->progressBar.pixelX(), barX);
    s.uploadDialog2->opacity = 0;
    runTicks(1);
}

// Body 0 sets zeroBody, and once the parts are removed again zeroBody is false. Each part the
// order receives is a mesh object of its own whose vertices and texture size equal the exported
// part's.
TEST_F(MainScreenTest, OrderTakesACopyOfTheExportedFigure) {
    dispatch(DispatchAction::choose, "body", 0);
    dispatch(DispatchAction::choose, "hair", 0);
    dispatch(DispatchAction::choose, "basis", 0);
    dispatch(DispatchAction::choose, "basis_color", 1);
    ASSERT_NE(orderFigureSource(), nullptr);
    OrderFigure figure;
    orderFigureSource()(figure);
    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    exportParts(meshes, textures);
    EXPECT_TRUE(figure.zeroBody);
    ASSERT_EQ(figure.parts.size(), meshes.size());
    EXPECT_EQ(figure.parts.size(), 5u);  // two face meshes, hair, body, basis
    for (size_t i = 0; i < meshes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(&figure.parts[i].mesh, meshes[i]);
        EXPECT_EQ(figure.parts[i].mesh.vertices, meshes[i]->vertices);
        EXPECT_EQ(figure.parts[i].texture.getWidth(), textures[i]->getWidth());
        EXPECT_EQ(figure.parts[i].texture.getHeight(), textures[i]->getHeight());
    }
    dispatch(DispatchAction::remove, "basis", 0);
    dispatch(DispatchAction::remove, "hair", 0);
    dispatch(DispatchAction::remove, "body", 0);
    figure = OrderFigure();
    orderFigureSource()(figure);
    EXPECT_FALSE(figure.zeroBody);
}

// With hair, basis and two accessories the viewer holds 7 objects, and selected is the index of
// the targeted object in that list. Index 4 is accessory 7 because it was added second. axisX 0
// limits a saved face to up-down and front-back movement.
TEST_F(MainScreenTest, SceneListsThePartsInOrderAndSelectsTheTarget) {
    AvatarState& a = avatarState();
    Viewer* v = mainScreen().viewer;
    a.hairPresent = true;
    a.basisPresent = true;
    a.accessories.clear();
    for (int id : {4, 7}) {
        a.accessories.emplace_back();
        a.accessories.back().id = id;
    }
    struct Case {
        const char* what;
        int faceNumber;
        int target;  // 0 face, 1 hair, 2 accessory 7, 3 body, -1 none
        int selected;
        float axisX;
    };
    // Objects: face 1, face 2, hair, accessory 4, accessory 7, body, basis.
    const Case cases[] = {
        {"saved face: only up-down and front-back", 3, 0, 0, 0},
        {"the built-in face is never selected", -1, 0, -1, 1},
        {"hair", 3, 1, 2, 1},
        {"the second accessory", 3, 2, 4, 1},
        {"the body is not selectable", 3, 3, -1, 1},
        {"nothing", 3, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a.faceNumber = c.faceNumber;
        clearManipulationTarget();
        a.targetFace = c.target == 0;
        a.targetHair = c.target == 1;
        a.targetAccessory = c.target == 2 ? 7 : -1;
        a.targetBody = c.target == 3;
        rebuildScene();
        // Index 3 is accessory 4; only its position in the count is checked, not which mesh it is.
        ASSERT_EQ(v->objectCount(), 7);
        EXPECT_EQ(v->meshes[0], &a.faceMesh1);
        EXPECT_EQ(v->meshes[1], &a.faceMesh2);
        EXPECT_EQ(v->meshes[2], &a.hairMesh);
        EXPECT_EQ(v->meshes[4], &a.accessories.back().mesh);
        EXPECT_EQ(v->meshes[5], &a.bodyMesh);
        EXPECT_EQ(v->meshes[6], &a.basisMesh);
        // Hair and accessories ride on the head placement.
        EXPECT_EQ(v->baseTranslations[2], &a.headTranslation);
        EXPECT_EQ(v->baseTranslations[3], &a.headTranslation);
        EXPECT_EQ(v->translations[0], &a.headTranslation);
        EXPECT_EQ(v->translations[1], &a.headTranslation);
        EXPECT_EQ(v->selected, c.selected);
        EXPECT_EQ(v->manipulator->axisFactors[0], c.axisX);
        // Targeting the built-in face leaves targetFace false after rebuildScene; for a saved face
        // it stays true.
        EXPECT_EQ(a.targetFace, c.target == 0 && c.faceNumber != -1);
    }
    // Brings back the default figure's three objects for the tests that follow.
    a.hairPresent = false;
    a.basisPresent = false;
    a.accessories.clear();
    a.faceNumber = -1;
    clearManipulationTarget();
    rebuildScene();
    EXPECT_EQ(v->objectCount(), 3);
}

// Looks through the face menu for the item whose "id" property equals id, and returns nullptr if
// there is none.
SCore* faceItem(int id) {
    for (SCore* item : mainScreen().faceMenu->items.children)
        if (getProperty(item, "id") == id)
            return item;
    return nullptr;
}

TEST_F(MainScreenTest, NewFaceTileLaunchesTheCreatorAndKeepsTheChosenFace) {
    MainScreenState& s = mainScreen();
    drawAll();  // the first frame picks the faces page
    ASSERT_EQ(currentTabPage(), 0);
    // Face 0 is the sample face; selecting it makes it the worn face.
    SCore* face = faceItem(0);
    ASSERT_NE(face, nullptr);
    s.faceMenu->onSelect(s.faceMenu, face);
    runTicks(60);
    ASSERT_EQ(avatarState().faceNumber, 0);
    EXPECT_EQ(s.launchButton->opacity, 0) << "the button is away while a saved face is shown";

    // The first item is the new-face tile. It carries id -1, cannot be removed, and is what starts
    // the creator.
    SCore* tile = s.faceMenu->items.children.front();
    EXPECT_EQ(getProperty(tile, "id"), -1);
    EXPECT_FALSE(s.faceMenu->isRemovable(tile));
    // Clicked where the first frame draws it, the start-up logo gone.
    for (SCore* c : modalGroup()->children)
        c->opacity = 0;
    drawAll();
    const int x = tile->pixelX() + tile->pixelWidth() / 2, y = tile->pixelY() + tile->pixelHeight() / 2;
    // The tile's pixel position comes from the drawAll just before, which runs with the logo
    // hidden so the press reaches the tile.
    ASSERT_TRUE(mouseDown(x, y));
    mouseUp(x, y);
    runTicks(60);
    EXPECT_EQ(s.faceCreator->opacity, 1);
    EXPECT_EQ(faceState().step, kStepFrontPhoto);
    EXPECT_TRUE(s.faceMenu->isSelected(face));
    EXPECT_FALSE(s.faceMenu->isSelected(tile));
    EXPECT_EQ(avatarState().faceNumber, 0);

    // Closes the creator, takes face 0 off and clears its selection so later tests start from the
    // default figure.
    faceCreatorCancelHandler(nullptr, 0);
    runTicks(60);
    EXPECT_EQ(s.faceCreator->opacity, 0);
    dispatch(DispatchAction::remove, "face", 0);
    s.faceMenu->deselect(face);
}

// A disk that refuses the face (a directory in the way of its first file):
// the message, the creator still open at its final view and nothing written;
// once the way is clear, Finish saves the same head.
TEST_F(MainScreenTest, AFaceThatCannotBeSavedStaysInTheCreatorUntilItCanBe) {
    MainScreenState& s = mainScreen();
    FaceState& st = faceState();
    s.launchButton->fireCallbacks(kCallbackReleaseInside);
    runTicks(60);
    ASSERT_EQ(s.faceCreator->opacity, 1);
    // The final view's pictures and head as the creator leaves them, made
    // from the sample face.
    Mesh head, seam;
    Bitmap texture, seamTexture, thumbnail;
    std::string thumbnailFile;
    loadFace(0, head, texture, seam, seamTexture, thumbnailFile);
    thumbnail.load(thumbnailFile.c_str());
    imageStore().put("step40.bmp", texture);
    imageStore().put("step50.bmp", texture);
    // The head before its split at the seam: the seam patch's triangles go
    // back onto the head's own vertices, with coordinates past the wrap.
    Mesh joined = head;
    for (size_t i = 0; i < seam.triangles.size(); ++i) {
        Triangle t;
        for (int j = 0; j < 3; ++j) {
            const Point& p = seam.vertices[seam.triangles[i].v[j]];
            const auto at = std::find(head.vertices.begin(), head.vertices.end(), p);
            ASSERT_NE(at, head.vertices.end());
            t.v[j] = uint16_t(at - head.vertices.begin());
            Point uv = seam.textureCoordinates[3 * i + size_t(j)];
            uv.x += 1;
            joined.textureCoordinates.push_back(uv);
        }
        joined.triangles.push_back(t);
    }
    st.headFit.workingHead = joined;
    st.texture.thumbnail = thumbnail;
    // Enters the finished step and sets done by hand, since this test draws nothing.
    auto pressFinish = [&] {
        enterStep(kStepFinished);
        st.done = true;  // as drawing the finished step does
    };

    // The face number that the failed save would have used; the successful save later has to get
    // this same number.
    const int n = nextFaceNumber();
    const std::string inTheWay = "Documents/" + std::to_string(n) + "_face_texture1.tmp";
    // The directory, with a child inside it, stands where the first face file's temporary copy
    // would be written, so that write cannot succeed.
    std::filesystem::create_directories(inTheWay + "/x");
    // Lists every path under Documents together with its size (0 for directories), sorted, so any
    // file written or left behind shows up as a difference.
    auto listing = [] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator("Documents"))
            names.push_back(e.path().string() + " " +
                            std::to_string(e.is_regular_file() ? std::filesystem::file_size(e.path()) : 0));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    const size_t menuSize = s.faceMenu->items.children.size();
    pressFinish();
    runTicks(60);
    EXPECT_EQ(s.messageDialog->opacity, 1);
    EXPECT_EQ(s.messageDialog->content.normalBitmap, loadNamedBitmap("face_not_saved_mess"));
    EXPECT_EQ(s.faceCreator->opacity, 1);
    EXPECT_EQ(st.step, kStepFinalView);
    EXPECT_FALSE(resultReady());
    EXPECT_EQ(avatarState().faceNumber, -1);
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(s.faceMenu->items.children.size(), menuSize);

    // Clearing the directory and closing the message lets the second Finish succeed.
    std::filesystem::remove_all(inTheWay);
    s.messageDialog->closeButton.fireCallbacks(kCallbackReleaseInside);
    runTicks(60);
    EXPECT_EQ(s.messageDialog->opacity, 0);
    // The final view joined the head again from the fitting, which this test
    // did not run; the sample head stands in once more.
    st.headFit.workingHead = joined;
    pressFinish();
    runTicks(60);
    // A successful save makes face n the worn face, adds one tile with id n at the end of the menu
    // and closes the creator; the face is then removed again.
    EXPECT_EQ(avatarState().faceNumber, n);
    EXPECT_TRUE(faceExists(n));
    ASSERT_EQ(s.faceMenu->items.children.size(), menuSize + 1);
    EXPECT_EQ(getProperty(s.faceMenu->items.children.back(), "id"), n);
    EXPECT_EQ(s.faceCreator->opacity, 0);
    dispatch(DispatchAction::remove, "face", n);
}

TEST(MainScreenGuide, AddressIsTheShopsGuidePage) {
    const std::string address = guidePageAddress();
    EXPECT_EQ(address.rfind("http://", 0), 0u);
    // "/SW/guide.html" is 14 characters long, so the address has to end with exactly that path.
    EXPECT_EQ(address.substr(address.size() - 14), "/SW/guide.html");
}

}  // namespace
