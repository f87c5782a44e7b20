/*
 * Builds the save dialog from the order's first dialog with new pictures and a new button
 * callback, then drives the save. The button fades the dialog out, keeps its chosen size and opens
 * the desktop's save selector. The path the selector gives reaches saveFigureTo, which fetches the
 * figure from the order's figure source and hands it to saveFigure.
 */
#include "upload/FigureSave.h"

#include "shell/DesktopServices.h"
#include "upload/FigureExport.h"
#include "upload/OrderUpload.h"
#include "upload/UploadDialog1.h"
#include "widgets/Effects.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdio>
#include <string>

const char* const kFigureFileFilter =
    "glTF binary (*.glb)|*.glb|OBJ with textures (*.obj)|*.obj|OBJ with textures, zipped (*.zip)|*.zip|"
    "STL for printers (*.stl)|*.stl|3MF in colour (*.3mf)|*.3mf";

namespace {

// Null until buildSaveFigureDialog runs; the open and click paths do nothing while it is.
UploadDialog1* dialog = nullptr;

// The size chosen when the selector was opened; the selector's callback
// takes no context.
double pendingInches = 4;

// A new normal picture for a button, with its pressed, highlighted and
// unusable looks derived again from it.
void reskin(SWidget& button, const char* skin) {
    button.normalBitmap = loadNamedBitmap(skin);
    // The old state pictures are freed and nulled so that deriveStateBitmaps makes new ones from
    // the new normal picture instead of keeping the old looks.
    delete button.pressedBitmap;
    delete button.highlightedBitmap;
    delete button.unsensibleBitmap;
    button.pressedBitmap = button.highlightedBitmap = button.unsensibleBitmap = nullptr;
    deriveStateBitmaps(&button);
    button.fitBitmap();
}

void pathChosen(const char* path) {
    // A null or empty path saves nothing.
    if (path && *path)
        saveFigureTo(path, pendingInches);
}

void saveClicked(SWidget*, int) {
    if (!dialog)
        return;
    addAnimator(dialog, fadeOut, true);
    // Copied before the selector opens, because pathChosen receives only the path and reads the
    // size from here.
    pendingInches = dialog->chosenInches;
    chooseFileToSave(kFigureFileFilter, "figure.glb", pathChosen);
}

}  // namespace

UploadDialog1* buildSaveFigureDialog() {
    dialog = new UploadDialog1();
    dialog->background.normalBitmap = loadNamedBitmap("save_dialog");
    reskin(dialog->uploadButton, "save_button");
    dialog->uploadButton.name = "saveButton";
    dialog->uploadButton.callbacks.clear();
    dialog->uploadButton.callbacks.push_back(saveClicked);
    return dialog;
}

UploadDialog1* saveFigureDialog() {
    return dialog;
}

void openSaveFigureDialog(bool zeroBody) {
    if (!dialog)
        return;
    dialog->prepareSizeMenu(zeroBody);
    addAnimator(dialog, fadeIn, true);
}

bool saveFigureTo(const char* path, double inches) {
    OrderFigure figure;
    if (OrderFigureSource source = orderFigureSource())
        source(figure);
    std::string reason;
    if (saveFigure(figure.parts, inches, path, reason)) {
        std::printf("Figure saved: %s\n", path);
        std::fflush(stdout);
        return true;
    }
    std::printf("Figure not saved: %s\n", reason.c_str());
    std::fflush(stdout);
    const std::string message = "The figure could not be saved: " + reason + ".";
    showMessage("Quibli", message.c_str(), 0);
    return false;
}
