/*
 * Builds the start screen in the toolkit's groups: one skinned button per entry of
 * kStartScreenButtonNames along three quarters of the height, and a modal logo over a veil. A skin
 * that loads with zero size is replaced by a flat framed tile of fixed size and colour, so the
 * widget still has an area to draw and be clicked. Of the three other screen functions, only the
 * animation step does any work.
 */
#include "shell/StartScreen.h"

#include "images/Bitmap.h"
#include "widgets/Effects.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdio>

const char* const kStartScreenButtonNames[kStartScreenButtonCount] = {"help", "button_1", "upload_button"};

namespace {

// Stand-in image for a skin that is not installed: a framed tile, so the
// screen still shows what is there and can be clicked.
Bitmap* makeStandInSkin(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap* image = new Bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A 3-pixel border in half the fill colour; for a 128 x 48 tile the fill covers x
            // 3..124 and y 3..44.
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            if (frame)
                image->setPixel(x, y, r / 2, g / 2, b / 2);
            else
                image->setPixel(x, y, r, g, b);
        }
    return image;
}

// A zero width or height counts as a failed skin load.
bool isEmpty(const Bitmap* b) { return b->getWidth() == 0 || b->getHeight() == 0; }

// Centred on the drawing area at (fx W, fy H), at the image's own size.
void centreAt(SWidget* w, double fx, double fy) {
    w->setX(0);
    w->setY(0);
    w->xScreenWidthFactor = fx;
    w->yScreenHeightFactor = fy;
    // Minus half the bitmap's own size moves the top-left corner up and left, so the screen point
    // given becomes the image centre.
    w->xBitmapWidthFactor = -0.5;
    w->yBitmapHeightFactor = -0.5;
    w->fitBitmap();
}

void reportPress(SWidget* button, int) {
    std::printf("Button '%s' pressed\n", button->name.c_str());
    // Flushed so each press line reaches a pipe at once.
    std::fflush(stdout);
}

} // namespace

void buildStartScreen() {
    setSkinFolder("Resources/");

    for (int i = 0; i < kStartScreenButtonCount; ++i) {
        SWidget* button = new SWidget();
        button->name = kStartScreenButtonNames[i];
        button->normalBitmap = loadNamedBitmap(button->name.c_str());
        if (isEmpty(button->normalBitmap))
            button->normalBitmap = makeStandInSkin(128, 48, 40, 110, 220);
        // (i + 1) / 4 gives 0.25, 0.5 and 0.75 of the width for i = 0, 1, 2; at 704 wide, x = 176,
        // 352 and 528.
        centreAt(button, (i + 1) / 4.0, 0.75);
        button->callbacks.push_back(reportPress);
        // Runs after the replacement above, so it sees the final normal bitmap.
        deriveStateBitmaps(button);
        topGroup()->add(button);
    }

    SWidget* logo = showModalMessage("logo", makeVeil(1));
    // The logo widget is checked the same way as the buttons, after showModalMessage has returned
    // it.
    if (isEmpty(logo->normalBitmap))
        logo->normalBitmap = makeStandInSkin(256, 128, 250, 140, 30);
}

void startScreenAnimationStep() { runAnimators(); }

void startScreenKeyPressed(int) {}

void startScreenFileOffered(const char*) {}
