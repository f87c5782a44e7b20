#include "avatar/FaceMenu.h"

#include "avatar/Composition.h"
#include "avatar/FaceLibrary.h"
#include "avatar/PartFiles.h"
#include "face/wizard/FaceCreator.h"
#include "face/wizard/FaceSteps.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "widgets/SDialog.h"
#include "widgets/SMenu.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <string>

namespace {

SMenu* faceMenu = nullptr;
SDialog* messageDialog = nullptr;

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
    for (int n : listedFaceNumbers()) {
        SWidget* item = makeFaceMenuItem(n);
        menu->addItem(item);
        menu->setRemovable(item, false);
    }
    menu->onSelect = catalogueItemChosen;
    menu->onRemove = catalogueItemRemoved;
    menu->multiSelect = false;
    menu->name = "face";
    faceMenu = menu;
    return menu;
}

void setFaceMenuDialog(SDialog* dialog) { messageDialog = dialog; }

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

void addCreatedFace(const CreatedFace& result) {
    if (!result.thumbnail || result.thumbnail->getWidth() <= 1) {
        closeFaceCreator();
        return;
    }
    takeCreatedFace(*result.mesh1, *result.texture1, *result.mesh2, *result.texture2);

    const int n = saveFace(*result.mesh1, *result.texture1, *result.mesh2, *result.texture2, *result.thumbnail);
    if (n < 0) {
        // Nothing was added to the library; the head is shown as made.
        rebuildScene();
        requestRedraw();
        closeFaceCreator();
        return;
    }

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
