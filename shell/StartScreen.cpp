#include "shell/StartScreen.h"

#include "images/Bitmap.h"
#include "widgets/Clock.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdio>

const char* const kStartScreenButtonNames[kStartScreenButtonCount] = {"help", "button_1", "upload_button"};

namespace {

// How long the logo stays before it fades on its own, in whole seconds.
constexpr long kLogoSeconds = 3;

SWidget* logo = nullptr;
SWidget* veil = nullptr;
long logoShownAt = 0;

// Stand-in image for a skin that is not installed: a framed tile, so the
// screen still shows what is there and can be clicked.
Bitmap* makeStandInSkin(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap* image = new Bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            if (frame)
                image->setPixel(x, y, r / 2, g / 2, b / 2);
            else
                image->setPixel(x, y, r, g, b);
        }
    return image;
}

Bitmap* skinOrStandIn(const char* name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap* skin = loadNamedBitmap(name);
    if (skin->getWidth() == 0 || skin->getHeight() == 0)
        return makeStandInSkin(w, h, r, g, b);
    return skin;
}

// Centred on the drawing area at (fx W, fy H), at the image's own size.
void centreAt(SWidget* w, double fx, double fy) {
    w->setX(0);
    w->setY(0);
    w->xScreenWidthFactor = fx;
    w->yScreenHeightFactor = fy;
    w->xBitmapWidthFactor = -0.5;
    w->yBitmapHeightFactor = -0.5;
    w->fitBitmap();
}

void reportPress(SWidget* button, int) {
    std::printf("Button '%s' pressed\n", button->name.c_str());
    std::fflush(stdout);
}

bool fadeAway(SCore* widget) {
    if (widget->opacity <= 0)
        return false;
    widget->opacity = widget->opacity - 0.1 <= 0 ? 0 : widget->opacity - 0.1;
    requestRedraw();
    return widget->opacity > 0;
}

bool waitThenFade(SCore* widget) {
    if (clockSeconds() - logoShownAt <= kLogoSeconds)
        return true;
    addAnimator(widget, fadeAway, true);
    requestRedraw();
    return true;
}

void dismissLogo(SWidget*, int) {
    addAnimator(logo, fadeAway, true);
    addAnimator(veil, fadeAway, true);
}

} // namespace

void buildStartScreen() {
    setSkinFolder("Resources/");

    for (int i = 0; i < kStartScreenButtonCount; ++i) {
        SWidget* button = new SWidget();
        button->name = kStartScreenButtonNames[i];
        button->normalBitmap = skinOrStandIn(button->name.c_str(), 128, 48, 40, 110, 220);
        centreAt(button, (i + 1) / 4.0, 0.75);
        button->callbacks.push_back(reportPress);
        deriveStateBitmaps(button);
        topGroup()->add(button);
    }

    logo = new SWidget();
    logo->normalBitmap = skinOrStandIn("logo", 256, 128, 250, 140, 30);
    centreAt(logo, 0.5, 0.5);
    logo->callbacks.push_back(dismissLogo);
    veil = makeVeil(1);
    modalGroup()->add(logo);
    modalGroup()->add(veil);
    logoShownAt = clockSeconds();
    addAnimator(logo, waitThenFade, false);
    addAnimator(veil, waitThenFade, false);
}

void startScreenAnimationStep() { runAnimators(); }

void startScreenKeyPressed(int) {}

void startScreenFileOffered(const char*) {}
