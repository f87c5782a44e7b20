#pragma once

// Shared set-up of the container, control, dialog and effect tests: known
// skin sizes in the real texture registry, a fresh toolkit per test, and
// pointer helpers.

#include "images/Bitmap.h"
#include "images/TextureCache.h"
#include "widgets/Clock.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <gtest/gtest.h>

struct SkinSize {
    const char* name;
    int width;
    int height;
};

// Skin images of these sizes are registered once, under the names the
// widgets load (with an empty skin folder), so no files are needed.
inline const SkinSize kTestSkins[] = {
    {"slider_horizontal_cursor", 10, 20},
    {"slider_horizontal_background", 60, 20},
    {"slider_vertical_cursor", 20, 10},
    {"slider_vertical_background", 20, 60},
    {"menu_remove", 12, 12},
    {"menu_select", 16, 16},
    {"upload_dialog_3", 400, 300},
    {"close", 24, 24},
    {"alert_ok", 80, 40},
    {"alert_yes", 70, 40},
    {"alert_no", 60, 40},
    {"logo", 100, 50},
};

// A solid image owned by the caller.
inline Bitmap solidBitmap(int w, int h, unsigned char r = 255, unsigned char g = 255, unsigned char b = 255) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

inline void registerTestSkins() {
    static bool done = false;
    if (done)
        return;
    done = true;
    setSkinFolder("");
    for (const SkinSize& s : kTestSkins)
        TextureCache::registerBitmap(s.name, new Bitmap(solidBitmap(s.width, s.height, 200, 200, 200)));
}

// Every test starts from the toolkit's start-up state with a 400 x 300
// drawing area and the system clock.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestSkins();
        resetToolkitForTesting();
        setClockSource(nullptr);
        setScreenSize(400, 300);
    }
    void TearDown() override {
        resetToolkitForTesting();
        setClockSource(nullptr);
    }
};

// A press and release at one point.
inline void click(int x, int y) {
    mouseDown(x, y);
    mouseUp(x, y);
}

inline void runSteps(int n) {
    for (int i = 0; i < n; ++i)
        runAnimators();
}
