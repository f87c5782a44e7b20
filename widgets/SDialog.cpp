/*
 * Builds a modal box from a background picture, an optional content picture, a close button and a
 * packed row of OK or Yes and No. The constructor wires and places the children. setup picks the
 * buttons and the callback and sizes the background around the content. centre then copies the
 * background's size onto the dialog and pins it to the screen's middle. show and hide only start
 * fades.
 */
#include "widgets/SDialog.h"

#include "images/Bitmap.h"
#include "widgets/Buttons.h"
#include "widgets/Effects.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

namespace {

// Shrinking stops once either side is at most this: 500 x 400 becomes 400 x 320 after one step.
constexpr int kContentLimit = 320;
constexpr double kContentShrink = 0.8;

}  // namespace

// OK, Yes and No sit inside buttonRow, so for them the dialog is the grandparent; the close button
// is a direct child.
void closeDialog(SWidget* button, int) {
    SCore* dialog = button->name == "close" ? static_cast<SCore*>(button->parent)
                                            : (button->parent ? static_cast<SCore*>(button->parent->parent) : nullptr);
    if (dialog)
        addAnimator(dialog, fadeOut, true);
}

SDialog::SDialog() {
    background.normalBitmap = loadNamedBitmap("upload_dialog_3");
    background.isSensible = false;
    content.isSensible = false;
    makeButton(closeButton, "close", "close");
    makeButton(okButton, "ok", "alert_ok");
    makeButton(yesButton, "yes", "alert_yes");
    makeButton(noButton, "no", "alert_no");
    buttonRow.horizontal = true;
    buttonRow.hAlign = 0;
    buttonRow.vAlign = 0;
    buttonRow.spacing = 8;
    buttonRow.add(&okButton);
    buttonRow.add(&yesButton);
    buttonRow.add(&noButton);
    add(&closeButton);
    add(&buttonRow);
    add(&content);
    add(&background);

    centre();

    // Offset -8, plus one parent width, minus one bitmap width, keeps the button's right edge 8
    // pixels inside the dialog's right edge.
    closeButton.y = 8;
    closeButton.x = -8;
    closeButton.xParentWidthFactor = 1;
    closeButton.xBitmapWidthFactor = -1;

    buttonRow.x = 0;
    buttonRow.xParentWidthFactor = 0;
    buttonRow.width = 0;
    buttonRow.widthParentWidthFactor = 1;
    buttonRow.height = 64;
    buttonRow.heightParentHeightFactor = 0;
    buttonRow.y = -80;
    buttonRow.yParentHeightFactor = 1;

    // setup makes the background content plus 64 wide and plus 128 tall. For 300 x 200 content the
    // dialog is 364 x 328, and the button row starts at 248, below the content's bottom at 232.
    content.setX(32);
    content.setY(32);

    // Yes and No get no key: a question is answered by choice, and Escape
    // closes it as the close button does.
    setKeyButton(this, &closeButton, kKeyEscape);
    setKeyButton(this, &okButton, kKeyEnter);

    setup(nullptr, false, nullptr);
}

void SDialog::centre() {
    const int w = background.pixelWidth();
    const int h = background.pixelHeight();
    x = -w / 2;
    y = -h / 2;
    xParentWidthFactor = 0;
    yParentHeightFactor = 0;
    xScreenWidthFactor = 0.5;
    yScreenHeightFactor = 0.5;
    width = w;
    height = h;
    widthParentWidthFactor = 0;
    heightParentHeightFactor = 0;
    widthScreenWidthFactor = 0;
    heightScreenHeightFactor = 0;
}

void SDialog::setup(Bitmap* contentBitmap, bool yesNo, SCallback callback) {
    if (!callback)
        callback = closeDialog;
    // assign replaces earlier callbacks, so repeated setup calls do not stack them.
    for (SWidget* button : {&closeButton, &okButton, &yesButton, &noButton})
        button->callbacks.assign(1, callback);
    // Hidden buttons take no room in the packer, so the visible ones are centred in the row.
    okButton.opacity = yesNo ? 0 : 1;
    yesButton.opacity = yesNo ? 1 : 0;
    noButton.opacity = yesNo ? 1 : 0;

    content.normalBitmap = contentBitmap;
    content.fitBitmap();
    while (content.pixelWidth() > kContentLimit && content.pixelHeight() > kContentLimit) {
        const int w = int(kContentShrink * content.pixelWidth());
        const int h = int(kContentShrink * content.pixelHeight());
        content.setWidth(w);
        content.setHeight(h);
    }

    background.fitBitmap();
    if (contentBitmap) {
        background.setWidth(content.pixelWidth() + 64);
        background.setHeight(content.pixelHeight() + 128);
    }
    centre();
}

void SDialog::show() {
    if (!parent)
        modalGroup()->add(this);
    addAnimator(this, fadeIn, true);
}

void SDialog::hide() {
    if (!parent)
        modalGroup()->add(this);
    addAnimator(this, fadeOut, true);
}
