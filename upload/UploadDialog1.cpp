/*
 * Builds the first order dialog and keeps its size choice in chosenInches. The constructor loads
 * the skins, wires close (fade out) and upload (startOrder) to their buttons and to Escape and
 * Enter, and fills a single-select menu with the four sizes. prepareSizeMenu shows only the pair
 * of sizes that fits the body and selects its default, and sizeChosen keeps chosenInches in step
 * with the user's pick. The selected item is made not sensible, so it cannot be chosen a second
 * time.
 */
#include "upload/UploadDialog1.h"

#include "images/Bitmap.h"
#include "shell/DesktopServices.h"
#include "upload/DialogFrame.h"
#include "upload/OrderUpload.h"
#include "widgets/Buttons.h"
#include "widgets/Effects.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdlib>
#include <cstring>

namespace {

struct SizeChoice {
    const char* name;
    const char* skin;
    int inches;
};
// The name of each entry is both the key for sizeItem and the text that sizeChosen turns into
// chosenInches, so it must stay a plain decimal number.
constexpr SizeChoice kSizes[4] = {
    {"2", "upload_2_inches", 2},
    {"3", "upload_3_inches", 3},
    {"4", "upload_4_inches", 4},
    {"6", "upload_6_inches", 6},
};

constexpr int kArrowCursor = 1;

void closeClicked(SWidget* button, int) {
    addAnimator(button->parent, fadeOut, true);
    setCursorShape(kArrowCursor);
}

void sizeChosen(SMenu* menu, SCore* item) {
    // Every item is made sensible again before the newly chosen one is disabled, so only the
    // current choice is ever blocked.
    toggleMenuItem(menu, item);
    UploadDialog1* dialog = static_cast<UploadDialog1*>(menu->parent);
    for (SWidget& size : dialog->sizeItems)
        size.isSensible = true;
    // The chosen inches come from the item's name: the item named "6" gives 6.
    dialog->chosenInches = std::strtod(item->name.c_str(), nullptr);
    item->isSensible = false;
}

}  // namespace

UploadDialog1::UploadDialog1() {
    background.normalBitmap = loadNamedBitmap("upload_dialog_1");
    background.isSensible = false;
    background.fitBitmap();
    // The order button's derived disabled look shows that it cannot be used
    // while an earlier order still runs.
    makeButton(closeButton, "close", "close");
    makeButton(uploadButton, "uploadButton", "upload_button");
    closeButton.callbacks.push_back(closeClicked);
    uploadButton.callbacks.push_back(startOrder);
    setKeyButton(this, &closeButton, kKeyEscape);
    setKeyButton(this, &uploadButton, kKeyEnter);

    sizeMenu.multiSelect = false;
    sizeMenu.marginX = 16;
    sizeMenu.marginY = 16;
    sizeMenu.onSelect = sizeChosen;
    for (int i = 0; i < 4; ++i) {
        SWidget& item = sizeItems[i];
        item.name = kSizes[i].name;
        item.normalBitmap = loadNamedBitmap(kSizes[i].skin);
        item.fitBitmap();
        setProperty(&item, "inches", kSizes[i].inches);
        sizeMenu.addItem(&item);
        // Sizes are offered, never removed.
        sizeMenu.setRemovable(&item, false);
    }

    add(&closeButton);
    add(&uploadButton);
    add(&sizeMenu);
    add(&background);

    frameOrderDialog(*this, background, closeButton);
    sizeMenu.setX(88);
    sizeMenu.setY(92);
    sizeMenu.setWidth(256);
    sizeMenu.setHeight(80);
    uploadButton.setX(98);
    uploadButton.setY(168);

    // Starts with the sizes for a body other than 0: 4 and 6 shown, 4 chosen.
    prepareSizeMenu(false);
}

UploadDialog1::~UploadDialog1() = default;

void UploadDialog1::prepareSizeMenu(bool zeroBody) {
    for (SWidget& item : sizeItems)
        item.isSensible = true;
    const char* chosen = zeroBody ? "2" : "4";
    for (int i = 0; i < 4; ++i) {
        // Items 0 and 1 (2 and 3 inches) are shown for body 0 and items 2 and 3 (4 and 6) for any
        // other body. The pair not shown gets opacity 0.
        const bool small = i < 2;
        sizeItems[i].opacity = small == zeroBody ? 1 : 0;
        sizeMenu.deselect(&sizeItems[i]);
    }
    // Both defaults, "2" and "4", appear in kSizes, so item is never null here.
    SWidget* item = sizeItem(chosen);
    sizeMenu.select(item);
    item->isSensible = false;
    chosenInches = zeroBody ? 2 : 4;
}

SWidget* UploadDialog1::sizeItem(const char* itemName) {
    for (SWidget& item : sizeItems)
        if (item.name == itemName)
            return &item;
    return nullptr;
}
