#include "avatar/FaceMenu.h"

#include "avatar/Composition.h"
#include "avatar/FaceLibrary.h"
#include "avatar/PartFiles.h"
#include "face/wizard/FaceCreator.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "widgets/SDialog.h"
#include "widgets/SMenu.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstring>
#include <string>

namespace {

SMenu* faceMenu = nullptr;
SDialog* messageDialog = nullptr;
void (*launchNewFace)() = nullptr;

// The tile is told apart by its type; it has id -1, which no face has.
const char* const kNewFaceType = "new_face";

bool isNewFaceTile(SCore* item) {
    const char* type = reinterpret_cast<const char*>(getProperty(item, "type"));
    return type && std::strcmp(type, kNewFaceType) == 0;
}

SWidget* makeNewFaceTile() {
    SWidget* tile = new SWidget;
    tile->name = "face_new_tile";
    tile->normalBitmap = loadNamedBitmap("face_new_tile");
    deriveStateBitmaps(tile);
    setProperty(tile, "id", -1);
    setProperty(tile, "type", reinterpret_cast<intptr_t>(kNewFaceType));
    return tile;
}

// A click on the tile launches the creator and leaves the selection alone;
// the faces behave as every catalogue item does.
void faceItemChosen(SMenu* menu, SCore* item) {
    if (!isNewFaceTile(item)) {
        catalogueItemChosen(menu, item);
        return;
    }
    if (launchNewFace)
        launchNewFace();
}

}  // namespace

// [SECTION] The menu

SWidget* makeFaceMenuItem(int n) {
    const std::string thumb = thumbnailPath(n);
    Bitmap* picture = new Bitmap;
    readPartTexture(thumb.c_str(), *picture);
    SWidget* item = new SWidget;
    item->normalBitmap = picture;
    item->name = thumb;
    setProperty(item, "id", n);
    setProperty(item, "type", reinterpret_cast<intptr_t>("face"));
    return item;
}

SMenu* buildFaceMenu() {
    SMenu* menu = new SMenu;
    SWidget* tile = makeNewFaceTile();
    menu->addItem(tile);
    menu->setRemovable(tile, false);
    for (int n : listedFaceNumbers()) {
        SWidget* item = makeFaceMenuItem(n);
        menu->addItem(item);
        menu->setRemovable(item, false);
    }
    menu->onSelect = faceItemChosen;
    menu->onRemove = catalogueItemRemoved;
    menu->multiSelect = false;
    menu->name = "face";
    faceMenu = menu;
    return menu;
}

void setFaceMenuDialog(SDialog* dialog) { messageDialog = dialog; }

void setNewFaceLaunch(void (*launch)()) { launchNewFace = launch; }

// [SECTION] The creator's finished head

namespace {

// The photo sliders back to 0 (running their callbacks), then the creator
// fades away.
void closeFaceCreator() {
    FaceCreator* creator = faceCreator();
    if (!creator)
        return;
    for (SSlider* s : {creator->brightnessSlider, creator->contrastSlider, creator->flashSlider})
        if (s)
            s->setValue(0);
    faceCreatorCancelHandler(nullptr, 0);
}

}  // namespace

void takeFinishedFace() {
    FaceCreator* creator = faceCreator();
    // The finished state lasts until the next launch; the head is taken
    // once, while the creator is shown.
    if (!creator || creator->opacity != 1 || !resultReady())
        return;
    Mesh mesh1, mesh2;
    Bitmap texture1, texture2, thumbnail;
    collectResult(mesh1, texture1, mesh2, texture2, thumbnail);
    addCreatedFace({&mesh1, &texture1, &mesh2, &texture2, &thumbnail});
}

namespace {

// The head could not be written: the user is told, and the creator goes back
// to its final view with the head, its texture and its sliders as they were,
// so that Finish hands the same head over again once writing works.
void keepHeadInCreator() {
    if (messageDialog) {
        messageDialog->setup(loadNamedBitmap("face_not_saved_mess"), false, nullptr);
        messageDialog->show();
    }
    if (faceCreator()) {
        faceState().done = false;
        enterStep(kStepFinalView);
    }
    requestRedraw();
}

}  // namespace

void addCreatedFace(const CreatedFace& result) {
    if (!result.thumbnail || result.thumbnail->getWidth() <= 1) {
        closeFaceCreator();
        return;
    }
    const int n = saveFace(*result.mesh1, *result.texture1, *result.mesh2, *result.texture2, *result.thumbnail);
    if (n < 0) {
        // Neither the figure nor the library has changed.
        keepHeadInCreator();
        return;
    }
    takeCreatedFace(*result.mesh1, *result.texture1, *result.mesh2, *result.texture2);

    SWidget* item = makeFaceMenuItem(n);
    if (faceMenu) {
        faceMenu->addItem(item);
        faceMenu->setRemovable(item, true);
    }
    requestRedraw();

    // Reloads the face from its files, shows the erase button and rebuilds.
    dispatch(DispatchAction::choose, "face", n);

    if (faceMenu) {
        for (SCore* other : faceMenu->items.children)
            faceMenu->setRemovable(other, false);
        faceMenu->select(item);
        faceMenu->setRemovable(item, true);
    }
    closeFaceCreator();
}

// [SECTION] The erase question

namespace {

int faceToErase = -1;
SCore* itemToErase = nullptr;

}  // namespace

int faceAwaitingErase() { return faceToErase; }

void makeEraseConfirmation(const Bitmap& thumbnail, Bitmap& picture) {
    picture.setTransparencyFlag(false);
    picture.reallocate(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, 242, 242, 242);
    picture.add(*loadNamedBitmap("erase_face_mess"), 10, 10);
    // The thumbnail's white background melts into the dialog's grey.
    Bitmap face = thumbnail;
    for (int y = 0; y < face.getHeight(); ++y)
        for (int x = 0; x < face.getWidth(); ++x) {
            unsigned char r, g, b;
            face.getPixel(x, y, r, g, b);
            if (r > 250 && g > 250 && b > 250)
                face.setPixel(x, y, 242, 242, 242);
        }
    picture.add(face, 52, 104);
}

void askEraseSelectedFace(SWidget*, int) {
    SCore* selected = nullptr;
    if (faceMenu)
        for (SCore* item : faceMenu->items.children)
            if (faceMenu->isSelected(item)) {
                selected = item;
                break;
            }
    if (!selected || !messageDialog) {
        requestRedraw();
        return;
    }
    faceToErase = int(getProperty(selected, "id"));
    itemToErase = selected;
    // The dialog shows the picture for as long as it is open.
    static Bitmap confirmation;
    SWidget* widget = static_cast<SWidget*>(selected);
    makeEraseConfirmation(widget->normalBitmap ? *widget->normalBitmap : Bitmap(), confirmation);
    messageDialog->setup(&confirmation, true, answerEraseFace);
    messageDialog->show();
    requestRedraw();
}

void answerEraseFace(SWidget* button, int) {
    const int n = faceToErase;
    faceToErase = -1;
    if (button && button->name == "yes" && n >= 0) {
        dispatch(DispatchAction::remove, "face", n);
        eraseFaceFiles(n);
        if (itemToErase)
            itemToErase->opacity = 0;
        itemToErase = nullptr;
    }
    if (messageDialog)
        messageDialog->hide();
}
