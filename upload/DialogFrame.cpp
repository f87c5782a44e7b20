/*
 * Sizes the order dialog to its background picture, centres it on screen, and pins the close
 * button to the top right.
 */
#include "upload/DialogFrame.h"

#include "widgets/SWidget.h"

void frameOrderDialog(SCore& dialog, const SWidget& background, SWidget& closeButton) {
    const int w = background.pixelWidth();
    const int h = background.pixelHeight();
    dialog.x = -w / 2;
    dialog.y = -h / 2;
    dialog.xScreenWidthFactor = 0.5;
    dialog.yScreenHeightFactor = 0.5;
    dialog.width = w;
    dialog.height = h;
    dialog.widthParentWidthFactor = 0;
    dialog.heightParentHeightFactor = 0;

    closeButton.y = 8;
    closeButton.x = -8;
    closeButton.xParentWidthFactor = 1;
    // Parent width factor 1 with bitmap width factor -1 puts the button's right edge on the
    // dialog's right edge, and x = -8 moves it 8 pixels in.
    closeButton.xBitmapWidthFactor = -1;
}
