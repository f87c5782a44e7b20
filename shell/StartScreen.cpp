#include "shell/StartScreen.h"

#include "face/FaceCreator.h"
#include "face/FaceState.h"
#include "face/FaceSteps.h"
#include "face/ImageAreaSelector.h"
#include "face/PhotoPrep.h"
#include "images/Bitmap.h"
#include "widgets/Effects.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdio>
#include <string>

const char* const kStartScreenButtonNames[kStartScreenButtonCount] = {"help", "launchFaceCreator", "upload_button"};

namespace {

const char* const kButtonSkins[kStartScreenButtonCount] = {"help", "button_1", "upload_button"};

// What the face creator last showed, reported on standard output whenever
// it changes.
std::string lastCreatorReport;
std::string lastSelectorReport;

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

bool isEmpty(const Bitmap* b) { return b->getWidth() == 0 || b->getHeight() == 0; }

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

std::string centreOf(const char* label, const SCore& w) {
    return std::string(" ") + label + "=" + std::to_string(w.pixelX() + w.pixelWidth() / 2) + "," +
           std::to_string(w.pixelY() + w.pixelHeight() / 2);
}

// The creator's step, its photo view and the click points of its offered
// buttons; the selector's picture rectangle and OK button while it is open.
void reportFaceCreator() {
    FaceCreator* creator = faceCreator();
    std::string line;
    if (creator && creator->opacity == 1.0) {
        const FaceState& st = faceState();
        if (!st.slide.active) {
            line = "Face creator step " + std::to_string(st.step) + " view=" + std::to_string(st.view.left) + "," +
                   std::to_string(st.view.top) + "," + std::to_string(st.view.width);
            const SWidget* buttons[] = {&creator->loadButton, &creator->mirrorButton, &creator->previousButton,
                                        &creator->nextButton, &creator->cancelButton};
            for (const SWidget* b : buttons)
                if (b->opacity == 1.0)
                    line += centreOf(b->name.c_str(), *b);
        }
    } else if (creator && creator->opacity == 0) {
        line = "Face creator hidden";
    }
    if (!line.empty() && line != lastCreatorReport) {
        lastCreatorReport = line;
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    ImageAreaSelector* selector = imageAreaSelector();
    line.clear();
    if (selector && selector->opacity == 1.0 && selector->image) {
        const SWidget& picture = selector->content;
        line = "Area selector picture=" + std::to_string(picture.pixelX()) + "," + std::to_string(picture.pixelY()) +
               "," + std::to_string(picture.pixelWidth()) + "," + std::to_string(picture.pixelHeight()) +
               centreOf("ok", selector->okButton);
    } else if (selector && selector->opacity == 0) {
        line = "Area selector closed";
    }
    if (!line.empty() && line != lastSelectorReport) {
        lastSelectorReport = line;
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
}

} // namespace

void buildStartScreen() {
    setSkinFolder("Resources/");

    // The face creator covers the right half in front of everything else
    // under "top"; it stays invisible until launched.
    FaceCreator* creator = new FaceCreator();
    creator->fillScreen();
    creator->setX(0);
    creator->xScreenWidthFactor = 0.5;
    creator->setY(0);
    creator->setWidth(0);
    creator->widthScreenWidthFactor = 0.5;
    creator->opacity = 0;
    topGroup()->add(creator);
    ImageAreaSelector* selector = new ImageAreaSelector();
    selector->opacity = 0;
    setImageAreaSelector(selector);

    for (int i = 0; i < kStartScreenButtonCount; ++i) {
        SWidget* button = new SWidget();
        button->name = kStartScreenButtonNames[i];
        button->normalBitmap = loadNamedBitmap(kButtonSkins[i]);
        if (isEmpty(button->normalBitmap))
            button->normalBitmap = makeStandInSkin(128, 48, 40, 110, 220);
        centreAt(button, (i + 1) / 4.0, 0.75);
        button->callbacks.push_back(reportPress);
        if (button->name == "launchFaceCreator")
            button->callbacks.push_back(wizardButtonHandler);
        deriveStateBitmaps(button);
        topGroup()->add(button);
    }

    SWidget* logo = showModalMessage("logo", makeVeil(1));
    if (isEmpty(logo->normalBitmap))
        logo->normalBitmap = makeStandInSkin(256, 128, 250, 140, 30);
}

void startScreenAnimationStep() {
    runAnimators();
    FaceCreator* creator = faceCreator();
    if (creator && creator->opacity == 1.0) {
        faceCreatorTick();
        if (faceState().redrawRequest)
            requestRedraw();
    }
    reportFaceCreator();
}

void startScreenKeyPressed(int) {}

void startScreenFileOffered(const char* path) { offerDroppedFile(path); }
