/*
 * Sets up a skinned button. Its name, skin image, size and callback are set first, then the
 * pressed, highlighted and disabled looks are derived from that image.
 */
#include "widgets/Buttons.h"

#include "widgets/Skins.h"

void makeButton(SWidget& button, const char* name, const char* skin, SCallback callback) {
    button.name = name;
    button.normalBitmap = loadNamedBitmap(skin);
    button.fitBitmap();
    if (callback)
        button.callbacks.push_back(callback);
    deriveStateBitmaps(&button);
}
