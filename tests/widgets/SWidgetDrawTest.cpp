/*
 * Draws widgets into an offscreen GL buffer and reads pixels back to check SWidget::draw and
 * drawAll. It covers image orientation, rotation, zoom, unroll, opacity and alpha blending, the
 * order of the top and modal groups, and how a pixel scale maps layout units to device pixels and
 * selects a dense skin. Before each test, Draw's SetUp resets the toolkit, sizes the drawing area
 * to the 64 x 48 buffer and clears it to white, so any pixel no widget covers reads white. Colours
 * are compared within kTolerance per channel.
 */
#include "widgets/SWidgets.h"

#include "OffscreenGL.h"
#include "TempDir.h"
#include "images/Bitmap.h"
#include "images/ImageFile.h"
#include "widgets/Skins.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
// This per-channel slack lets a blend of half of 255 read as either 127 or 128.
constexpr int kTolerance = 3;

// Top row red, bottom row blue: shows which way up the image lands.
Bitmap redOverBlue() {
    Bitmap b(2, 2);
    b.setPixel(0, 0, 255, 0, 0);
    b.setPixel(1, 0, 255, 0, 0);
    b.setPixel(0, 1, 0, 0, 255);
    b.setPixel(1, 1, 0, 0, 255);
    return b;
}

// A negative alpha leaves the transparency flag off and stores each pixel with alpha 255.
// Otherwise the flag is set and each pixel gets that alpha.
Bitmap solid(unsigned char r, unsigned char g, unsigned char b, int alpha = -1) {
    Bitmap image(2, 2);
    image.setTransparencyFlag(alpha >= 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image.setPixel(x, y, r, g, b, static_cast<unsigned char>(alpha < 0 ? 255 : alpha));
    return image;
}

class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.isOk()) << "no offscreen GL context";
        // Resetting first drops the widgets and state left by the previous test, before the area
        // is sized to match the buffer.
        resetToolkitForTesting();
        setScreenSize(kW, kH);
        gl.clear(1, 1, 1);
    }
    void TearDown() override { resetToolkitForTesting(); }

    // A 20 x 20 widget at (10, 10) showing image.
    void place(SWidget& w, Bitmap& image) {
        w.normalBitmap = &image;
        w.setX(10);
        w.setY(10);
        w.setWidth(20);
        w.setHeight(20);
    }

    void expectColour(int x, int y, int r, int g, int b) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        const OffscreenGL::Pixel p = gl.pixel(x, y);
        EXPECT_TRUE(nearColour(p, r, g, b, kTolerance))
            << "got " << int(p.r) << "," << int(p.g) << "," << int(p.b) << " want " << r << "," << g << "," << b;
    }

    OffscreenGL gl{kW, kH};
};

TEST_F(Draw, BitmapFillsItsRectangleFirstRowOnTop) {
    Bitmap image = redOverBlue();
    SWidget w;
    place(w, image);
    w.draw();
    // Each image row stretches to 10 of the 20 pixels, so probes at y 12 to 13 see row 0 and
    // probes at y 26 to 27 see row 1.
    expectColour(15, 12, 255, 0, 0);
    expectColour(24, 13, 255, 0, 0);
    expectColour(15, 27, 0, 0, 255);
    expectColour(24, 26, 0, 0, 255);
    // Just outside each edge stays white.
    expectColour(8, 20, 255, 255, 255);
    expectColour(32, 20, 255, 255, 255);
    expectColour(20, 8, 255, 255, 255);
    expectColour(20, 32, 255, 255, 255);
}

TEST_F(Draw, RotationTurnsAboutTheCentre) {
    Bitmap image = redOverBlue();
    SWidget w;
    place(w, image);
    // A 180-degree turn about the centre (20, 20) swaps the rows and keeps the rectangle in place.
    w.angle = 180;
    w.draw();
    expectColour(15, 12, 0, 0, 255);
    expectColour(15, 27, 255, 0, 0);
    expectColour(8, 20, 255, 255, 255);
    expectColour(32, 20, 255, 255, 255);
}

TEST_F(Draw, QuarterTurnIsCounterClockwiseOnScreen) {
    Bitmap image = redOverBlue();
    SWidget w;
    place(w, image);
    // A quarter turn brings the red top row to the left half and the blue row to the right half.
    w.angle = 90;
    w.draw();
    expectColour(13, 20, 255, 0, 0);
    expectColour(27, 20, 0, 0, 255);
}

TEST_F(Draw, ZoomKeepsTheCentre) {
    Bitmap image = solid(0, 200, 0);
    SWidget w;
    place(w, image);
    // At half scale about the centre (20, 20), a 10 x 10 square from 15 to 24 is left, so (16, 16)
    // is green while (12, 12) and (27, 27) stay white.
    w.scale = 0.5;
    w.draw();
    expectColour(20, 20, 0, 200, 0);
    expectColour(16, 16, 0, 200, 0);
    expectColour(12, 12, 255, 255, 255);
    expectColour(27, 27, 255, 255, 255);
}

TEST_F(Draw, UnrollRightKeepsTheLeftEdge) {
    Bitmap image = solid(0, 0, 200);
    SWidget w;
    place(w, image);
    // An unrollRight of 0.5 keeps the left half, x 10 to 19: (12, 20) is blue and (27, 20) is
    // white.
    w.unrollRight = 0.5;
    w.draw();
    expectColour(12, 20, 0, 0, 200);
    expectColour(27, 20, 255, 255, 255);
}

TEST_F(Draw, OpacityAndAlphaBlendOverWhatIsBehind) {
    struct Case {
        const char* what;
        double opacity;
        int alpha;
        int g;  // expected green and blue of red over white
    };
    // Green and blue over white come out as 255 x (1 - coverage). Opacity 0.5 gives about 128,
    // alpha 128 gives 255 - 128 = 127, and both together give 255 x (1 - 0.5 x 128 / 255), about
    // 191.
    const Case cases[] = {{"half opacity", 0.5, -1, 128}, {"half alpha", 1, 128, 127}, {"both", 0.5, 128, 191},
                          {"opaque", 1, -1, 0}, {"invisible", 0, -1, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is cleared per case, since each case blends over whatever is already there.
        gl.clear(1, 1, 1);
        Bitmap image = solid(255, 0, 0, c.alpha);
        SWidget w;
        place(w, image);
        w.opacity = c.opacity;
        w.draw();
        expectColour(20, 20, 255, c.g, c.g);
    }
}

TEST_F(Draw, DrawAllPutsTheFirstChildInFrontAndModalOverTop) {
    Bitmap red = solid(255, 0, 0), green = solid(0, 255, 0), blue = solid(0, 0, 255);
    SWidget front, back, modal;
    place(front, red);
    place(back, green);
    // front covers x 10 to 29 and back covers 20 to 39, so x 30 to 39 shows back alone.
    back.setX(20);  // sticks out to the right of front
    place(modal, blue);
    modal.setY(25);
    topGroup()->add(&front);
    topGroup()->add(&back);
    modalGroup()->add(&modal);
    glViewport(0, 0, 5, 5);  // drawAll restores the drawing area's viewport
    needsRedraw = true;
    drawAll();
    EXPECT_FALSE(needsRedraw);
    // Probes: (15, 15) falls in front only, (35, 15) in back only, (15, 40) in modal only, and
    // (22, 27) where all three overlap, where the modal widget wins.
    expectColour(15, 15, 255, 0, 0);
    expectColour(35, 15, 0, 255, 0);
    expectColour(15, 40, 0, 0, 255);
    expectColour(22, 27, 0, 0, 255);
}

TEST_F(Draw, DrawAllDoesNothingWithoutADrawingArea) {
    Bitmap red = solid(255, 0, 0);
    SWidget w;
    place(w, red);
    topGroup()->add(&w);
    // A 0 x 0 drawing area makes drawAll leave the buffer untouched.
    setScreenSize(0, 0);
    drawAll();
    expectColour(20, 20, 255, 255, 255);
    EXPECT_TRUE(rootGroup()->children.empty());
}

} // namespace

// On a dense screen the GL buffer has pixelScale device pixels per unit each
// way; the same layout fills all of it, every unit scale pixels wide.
TEST(DrawScaled, LayoutInUnitsFillsTheDeviceBuffer) {
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        OffscreenGL gl(kW * scale, kH * scale);
        ASSERT_TRUE(gl.isOk()) << "no offscreen GL context";
        resetToolkitForTesting();
        setScreenSize(kW, kH);
        // The layout stays 64 x 48 units while the buffer grows to scale times that.
        setPixelScale(scale);
        gl.clear(1, 1, 1);
        Bitmap image = redOverBlue();
        SWidget w;
        w.normalBitmap = &image;
        w.setX(10);
        w.setY(10);
        w.setWidth(20);
        w.setHeight(20);
        topGroup()->add(&w);
        glViewport(0, 0, 1, 1);  // whatever a view drawn before left behind
        drawAll();

        int viewport[4];
        // getUnitViewport reports the drawing area in units, which is 64 x 48 at every scale.
        getUnitViewport(viewport);
        EXPECT_EQ(viewport[2], kW);
        EXPECT_EQ(viewport[3], kH);
        struct Probe { int x, y; int r, g, b; };  // in units
        const Probe probes[] = {{12, 12, 255, 0, 0},   {27, 12, 255, 0, 0},   {12, 27, 0, 0, 255},
                                {27, 27, 0, 0, 255},   {8, 20, 255, 255, 255}, {32, 20, 255, 255, 255},
                                {20, 8, 255, 255, 255}, {20, 32, 255, 255, 255}, {60, 44, 255, 255, 255}};
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "unit " << p.x << "," << p.y);
            // Each probe reads the middle device pixel of its unit: at scale 3, unit 12 spans 36
            // to 38, and 12 x 3 + 3 / 2 = 37.
            const OffscreenGL::Pixel got = gl.pixel(p.x * scale + scale / 2, p.y * scale + scale / 2);
            EXPECT_TRUE(nearColour(got, p.r, p.g, p.b, kTolerance))
                << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
        // Resetting inside the loop starts the next scale without this widget or this pixel scale.
        resetToolkitForTesting();
    }
}

// At scale 2 a skin with a dense picture is drawn from it, in the skin's
// own place and size; at scale 1 from the skin itself.
TEST(DrawScaled, DenseSkinReplacesTheSkinOnScaledScreens) {
    TempDir dir;
    setSkinFolder((dir.path() + "/").c_str());
    // A 2 x 2 RGB image takes 12 bytes, here all green 200.
    const std::vector<unsigned char> green = {0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200, 0};
    const std::vector<unsigned char> blue(16 * 3, 0);
    // A 4 x 4 RGB image takes 48 bytes; setting every third byte from index 2 makes it blue 200.
    std::vector<unsigned char> denseBlue = blue;
    for (size_t i = 2; i < denseBlue.size(); i += 3)
        denseBlue[i] = 200;
    ASSERT_TRUE(exportImage(dir.file("tile.png").c_str(), 2, 2, green.data()));
    // The @2x file is the dense picture for "tile", yet loadNamedBitmap still returns the 2 x 2
    // skin.
    ASSERT_TRUE(exportImage(dir.file("tile@2x.png").c_str(), 4, 4, denseBlue.data()));
    Bitmap* skin = loadNamedBitmap("tile");
    ASSERT_EQ(skin->getWidth(), 2);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        OffscreenGL gl(kW * scale, kH * scale);
        ASSERT_TRUE(gl.isOk());
        resetToolkitForTesting();
        setScreenSize(kW, kH);
        setPixelScale(scale);
        gl.clear(1, 1, 1);
        SWidget w;
        w.normalBitmap = skin;
        w.setX(10);
        w.setY(10);
        w.setWidth(20);
        w.setHeight(20);
        topGroup()->add(&w);
        drawAll();
        // At scale 2, unit 20 is device pixel 40, inside the rectangle from 10 to 29; unit 8 lies
        // outside at both scales.
        const OffscreenGL::Pixel p = gl.pixel(20 * scale, 20 * scale);
        EXPECT_TRUE(scale == 1 ? nearColour(p, 0, 200, 0, kTolerance) : nearColour(p, 0, 0, 200, kTolerance))
            << int(p.r) << "," << int(p.g) << "," << int(p.b);
        EXPECT_TRUE(nearColour(gl.pixel(8 * scale, 20 * scale), 255, 255, 255, kTolerance));
        resetToolkitForTesting();
    }
    // Clearing the folder keeps later tests from loading skins out of this test's temporary
    // directory.
    setSkinFolder("");
}
