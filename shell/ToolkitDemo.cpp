#include "shell/ToolkitDemo.h"

#include "images/Bitmap.h"
#include "shell/DesktopServices.h"
#include "widgets/Effects.h"
#include "widgets/SDialog.h"
#include "widgets/SMenu.h"
#include "widgets/SSlider.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <cstdio>
#include <string>

namespace {

// The demo's widgets live until the process ends, like every screen's.
struct Demo {
    STab tab;
    SWidget tabButtons[3];
    SGroup pages[3];
    SMenu menu;
    SWidget menuItems[4];
    SSlider horizontalSlider{true};
    SSlider verticalSlider{false};
    SWidget askButton;
    SWidget shakeButton;
    SWidget fadeButton;
    SWidget openButton;
    SWidget chooseButton;
    SWidget picture;
    SWidget note;
    SDialog dialog;
    SWidget watcher;  // invisible; carries the reporting animator

    int lastWidth = 0;
    int lastHeight = 0;
    int lastPage = -1;
    int lastModal = -1;
    double lastPictureOpacity = 1;
    // Reported effects go from requested (1) to seen running (2) and are
    // reported when they end; the watcher may run before they first step.
    int noteState = 0;
    int shakeState = 0;
};

Demo* demo = nullptr;

const char* const kMenuItemSkins[4] = {"button_1", "help", "upload_button", "alert_ok"};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A skin, or a grey tile when the skin is not installed, so that the demo
// still has something to click.
Bitmap* skin(const char* name, int w, int h) {
    Bitmap* image = loadNamedBitmap(name);
    if (image->getWidth() != 0 && image->getHeight() != 0)
        return image;
    Bitmap* tile = new Bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tile->setPixel(x, y, 90, 90, 90);
    return tile;
}

void makeButton(SWidget& button, const char* buttonName, const char* skinName, int x, int y) {
    button.name = buttonName;
    button.normalBitmap = skin(skinName, 96, 40);
    button.setX(x);
    button.setY(y);
    deriveStateBitmaps(&button);
}

std::string centreOf(const char* label, const SCore& w) {
    return std::string(label) + "=" + std::to_string(w.pixelX() + w.pixelWidth() / 2) + "," +
           std::to_string(w.pixelY() + w.pixelHeight() / 2);
}

// Lays the tree out as the next draw will and prints the click points.
void reportLayout() {
    Demo& d = *demo;
    d.tab.arrange();
    d.tab.tabs.arrange();
    d.menu.layout();
    d.dialog.buttonRow.arrange();
    std::string line = "Demo layout";
    for (int i = 0; i < 3; ++i)
        line += " " + centreOf(("tab" + std::to_string(i)).c_str(), d.tabButtons[i]);
    for (int i = 0; i < 4; ++i) {
        line += " " + centreOf(("item" + std::to_string(i)).c_str(), d.menuItems[i]);
        line += " " + centreOf(("remove" + std::to_string(i)).c_str(), *d.menu.removeButtons.children[size_t(i)]);
    }
    const SSlider& s = d.horizontalSlider;
    line += " sliderStart=" + std::to_string(s.pixelX()) + "," + std::to_string(s.pixelY() + s.pixelHeight() / 2);
    line += " sliderLength=" + std::to_string(s.pixelWidth()) + ",0";
    line += " " + centreOf("ask", d.askButton) + " " + centreOf("shake", d.shakeButton) + " " +
            centreOf("fade", d.fadeButton) + " " + centreOf("open", d.openButton) + " " +
            centreOf("choose", d.chooseButton) + " " + centreOf("picture", d.picture);
    // The dialog's buttons as they sit once it shows Yes and No.
    line += " " + centreOf("yes", d.dialog.yesButton) + " " + centreOf("no", d.dialog.noButton) + " " +
            centreOf("close", d.dialog.closeButton);
    say(line);
}

// Runs every animation step and reports what changed since the last one.
bool watch(SCore*) {
    Demo& d = *demo;
    if (screenWidth != d.lastWidth || screenHeight != d.lastHeight) {
        d.lastWidth = screenWidth;
        d.lastHeight = screenHeight;
        if (screenWidth > 0 && screenHeight > 0)
            reportLayout();
    }
    // A page counts as shown once the cross-fade has settled, so that a
    // click on it cannot land on the page fading out in front of it.
    const int page = d.tab.pages.getIndex();
    if (page != d.lastPage && page >= 0) {
        bool settled = true;
        for (int i = 0; i < 3; ++i)
            settled = settled && d.pages[i].opacity == (i == page ? 1 : 0);
        if (settled) {
            d.lastPage = page;
            say("Tab page " + std::to_string(page) + " shown");
        }
    }
    const int modal = isModalActive() ? 1 : 0;
    if (modal != d.lastModal) {
        d.lastModal = modal;
        say(modal ? "Modal active" : "Modal inactive");
    }
    if (d.picture.opacity != d.lastPictureOpacity && (d.picture.opacity == 0 || d.picture.opacity == 1)) {
        d.lastPictureOpacity = d.picture.opacity;
        say(d.picture.opacity == 0 ? "Picture opacity 0" : "Picture opacity 1");
    }
    const bool shaking = getProperty(&d.shakeButton, "shakeEffect") != 0;
    if (d.shakeState == 1 && shaking)
        d.shakeState = 2;
    if (d.shakeState == 2 && !shaking) {
        d.shakeState = 0;
        char text[64];
        std::snprintf(text, sizeof text, "Shake finished scale %.1f", d.shakeButton.scale);
        say(text);
    }
    if (d.noteState == 1 && d.note.opacity > 0)
        d.noteState = 2;
    if (d.noteState == 2 && d.note.opacity == 0) {
        d.noteState = 0;
        say("Note hidden");
    }
    return true;
}

void menuItemSelected(SMenu* menu, SCore* item) {
    toggleMenuItem(menu, item);
    say("Menu item '" + item->name + "' " + (menu->isSelected(item) ? "selected" : "deselected"));
}

void menuItemRemoved(SMenu* menu, SCore* item) {
    fadeOutMenuItem(menu, item);
    say("Menu item '" + item->name + "' removed");
}

void sliderMoved(SSlider* slider, int code, double value) {
    char text[96];
    std::snprintf(text, sizeof text, "Slider '%s' code %d value %.2f", slider->name.c_str(), code, value);
    say(text);
}

void dialogAnswered(SWidget* button, int code) {
    say("Dialog answered " + button->name);
    closeDialog(button, code);
    // A note that shows briefly and goes by itself.
    Demo& d = *demo;
    d.note.opacity = 0;
    d.noteState = 1;
    addAnimator(&d.note, fadeIn, false);
    addAnimator(&d.note, timedFadeOut3, false);
}

void askPressed(SWidget*, int) {
    demo->dialog.show();
    say("Dialog opened");
}

void shakePressed(SWidget* button, int) {
    demo->shakeState = 1;
    addAnimator(button, shake, false);
}

void fadePressed(SWidget*, int) {
    SWidget& picture = demo->picture;
    removeAnimator(&picture, fadeIn);
    removeAnimator(&picture, fadeOut);
    addAnimator(&picture, picture.opacity > 0.5 ? fadeOut : fadeIn, false);
}

// Hands a document that does not exist to the desktop opener, which fails:
// the user is told in a message box, and the result is reported afterwards.
void openPressed(SWidget*, int) {
    const bool opened = openWithSystem("Documents/no such document.html");
    say(std::string("Open with system returned ") + (opened ? "true" : "false"));
}

void fileChosen(const char* path) { say(std::string("File chosen '") + path + "'"); }

void choosePressed(SWidget*, int) { chooseFileToOpen("*", "", fileChosen); }

}  // namespace

void buildToolkitDemo() {
    if (demo)
        return;
    setSkinFolder("Resources/");
    demo = new Demo;
    Demo& d = *demo;

    // The tab covers the upper part of the drawing area, clear of the start
    // screen's buttons around three quarters of its height.
    d.tab.x = 16;
    d.tab.y = 8;
    d.tab.width = -32;
    d.tab.height = 0;
    d.tab.heightParentHeightFactor = 0.62;
    const char* const tabSkins[3] = {"tab_1", "tab_2", "tab_3"};
    for (int i = 0; i < 3; ++i) {
        d.tabButtons[i].name = tabSkins[i];
        d.tabButtons[i].normalBitmap = skin(tabSkins[i], 70, 62);
        d.tabButtons[i].unsensibleBitmap = skin((std::string("tab_current_") + std::to_string(i + 1)).c_str(), 70, 62);
        deriveStateBitmaps(&d.tabButtons[i]);
        d.tab.tabs.add(&d.tabButtons[i]);
        d.tab.pages.add(&d.pages[i]);
    }

    // Page 0: a menu of four items.
    d.menu.fillParent();
    for (int i = 0; i < 4; ++i) {
        d.menuItems[i].name = kMenuItemSkins[i];
        d.menuItems[i].normalBitmap = skin(kMenuItemSkins[i], 80, 60);
        d.menu.addItem(&d.menuItems[i]);
    }
    d.menu.onSelect = menuItemSelected;
    d.menu.onRemove = menuItemRemoved;
    d.pages[0].add(&d.menu);

    // Page 1: two sliders.
    d.horizontalSlider.name = "horizontal";
    d.horizontalSlider.setX(40);
    d.horizontalSlider.setY(60);
    d.horizontalSlider.setWidth(321);
    d.horizontalSlider.setRange(0, 100);
    d.horizontalSlider.setCallback(sliderMoved);
    d.verticalSlider.name = "vertical";
    d.verticalSlider.setX(440);
    d.verticalSlider.setY(20);
    d.verticalSlider.setHeight(200);
    d.verticalSlider.setCallback(sliderMoved);
    d.pages[1].add(&d.horizontalSlider);
    d.pages[1].add(&d.verticalSlider);

    // Page 2: a yes/no dialog, a shake and a fade.
    makeButton(d.askButton, "ask", "help", 40, 40);
    makeButton(d.shakeButton, "shake", "button_1", 140, 20);
    makeButton(d.fadeButton, "fade", "upload_button", 280, 40);
    d.askButton.callbacks.push_back(askPressed);
    d.shakeButton.callbacks.push_back(shakePressed);
    d.fadeButton.callbacks.push_back(fadePressed);
    makeButton(d.openButton, "open", "faceCreator_loadImage", 470, 130);
    d.openButton.callbacks.push_back(openPressed);
    makeButton(d.chooseButton, "choose", "faceCreator_loadImage", 470, 190);
    d.chooseButton.callbacks.push_back(choosePressed);
    d.picture.name = "picture";
    d.picture.normalBitmap = skin("upload_mess_bots", 140, 64);
    d.picture.isSensible = false;
    d.picture.setX(470);
    d.picture.setY(30);
    d.note.name = "note";
    d.note.normalBitmap = skin("erase_face_mess", 180, 88);
    d.note.isSensible = false;
    d.note.opacity = 0;
    d.note.setX(40);
    d.note.setY(140);
    for (SWidget* w : {&d.askButton, &d.shakeButton, &d.fadeButton, &d.openButton, &d.chooseButton, &d.picture,
                       &d.note})
        d.pages[2].add(w);

    topGroup()->add(&d.tab);

    d.dialog.setup(nullptr, true, dialogAnswered);
    d.dialog.opacity = 0;

    d.watcher.opacity = 0;
    d.watcher.isSensible = false;
    addAnimator(&d.watcher, watch, false);
}
