// Starts the real shell under a private X server with the toolkit demo's
// screen, clicks a button of its start screen and checks the picture and the
// standard output.
#include "GuiSession.h"
#include "TempDir.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int kPatchRadius = 2;
constexpr int kTolerance = 24;

struct Colour {
    int r, g, b;
};

// The mean of the centre patch of a skin drawn on white, with an optional
// brightness shift as the pressed look applies it. A missing skin gives
// the program's stand-in tile colour.
Colour expectedSkinColour(const std::string& path, double shift) {
    Bitmap skin;
    skin.load(path.c_str());
    if (skin.getWidth() == 0) {
        auto shifted = [&](int c) { return std::max(0, std::min(255, int(c + shift))); };
        return {shifted(40), shifted(110), shifted(220)};
    }
    long sum[3] = {0, 0, 0};
    int n = 0;
    const int cx = skin.getWidth() / 2, cy = skin.getHeight() / 2;
    for (int y = cy - kPatchRadius; y <= cy + kPatchRadius; ++y)
        for (int x = cx - kPatchRadius; x <= cx + kPatchRadius; ++x) {
            unsigned char c[4];
            skin.getPixel(x, y, c[0], c[1], c[2], c[3]);
            for (int k = 0; k < 3; ++k) {
                double v = c[k] + shift;
                v = v >= 255 ? 255 : (v < 0 ? 0 : v);
                sum[k] += long(int(v) * c[3] / 255.0 + 255 * (1 - c[3] / 255.0) + 0.5);
            }
            ++n;
        }
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

bool near(Screenshot::Pixel p, Colour c) {
    return std::abs(p.r - c.r) <= kTolerance && std::abs(p.g - c.g) <= kTolerance && std::abs(p.b - c.b) <= kTolerance;
}

bool isWhite(Screenshot::Pixel p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }

std::string describe(Screenshot::Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

TEST(QuibliGui, ClickingAButtonShowsItPressedAndFiresItsCallback) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    QuibliSession session("quibli_toolkit_demo");
    std::string why;
    ASSERT_TRUE(session.start(&why)) << why;
    const XvfbDisplay& x = session.x;
    ChildProgram& app = session.app;
    const ScreenRect& canvas = session.canvas;
    EXPECT_EQ(canvas.width, 704);
    EXPECT_EQ(canvas.height, 576);
    ASSERT_TRUE(moveTo(x.name(), canvas.x + 2, canvas.y + 2));  // away from every widget

    // The first button ("help") is centred at (W / 4, 3 H / 4).
    const int bx = canvas.x + canvas.width / 4;
    const int by = canvas.y + canvas.height * 3 / 4;
    const std::string skin = std::string(QUIBLI_SOURCE_DIR) + "/Resources/help.png";
    const Colour normal = expectedSkinColour(skin, 0);
    const Colour pressed = expectedSkinColour(skin, -51.2);

    // At start the logo sits on an opaque white sheet; clicking it (or
    // waiting a few seconds) fades both away and shows the buttons.
    Screenshot shot;
    Screenshot::Pixel button{};
    bool logoSeen = false;
    ASSERT_TRUE(pollUntil([&] {
        if (!shot.capture(x.name()))
            return false;
        button = shot.meanAround(bx, by, kPatchRadius);
        const Screenshot::Pixel logo = shot.meanAround(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2, 2);
        logoSeen = logoSeen || (isWhite(button) && !isWhite(logo));
        return logoSeen || near(button, normal);
    })) << "the canvas never showed the start screen; button area " << describe(button);
    if (logoSeen) {
        ASSERT_TRUE(clickAt(x.name(), canvas.x + canvas.width / 2, canvas.y + canvas.height / 2));
    }
    ASSERT_TRUE(moveTo(x.name(), canvas.x + 2, canvas.y + 2));
    EXPECT_TRUE(pollUntil([&] {
        button = shot.capture(x.name()) ? shot.meanAround(bx, by, kPatchRadius) : Screenshot::Pixel{};
        return near(button, normal);
    })) << "button shows " << describe(button) << ", skin says " << normal.r << "," << normal.g << "," << normal.b;

    ASSERT_TRUE(pressAt(x.name(), bx, by));
    EXPECT_TRUE(pollUntil([&] {
        button = shot.capture(x.name()) ? shot.meanAround(bx, by, kPatchRadius) : Screenshot::Pixel{};
        return near(button, pressed);
    })) << "pressed button shows " << describe(button) << ", expected " << pressed.r << "," << pressed.g << ","
        << pressed.b;
    EXPECT_EQ(app.output().find("pressed"), std::string::npos) << "the default mode fires on release only";

    ASSERT_TRUE(releaseButton(x.name()));
    EXPECT_TRUE(app.waitForOutput("Button 'help' pressed\n")) << "output:\n" << app.output();
    const std::string out = app.output();
    EXPECT_EQ(out.find("Button 'help' pressed"), out.rfind("Button 'help' pressed")) << "fired once";
    EXPECT_TRUE(app.isRunning());
}

} // namespace
