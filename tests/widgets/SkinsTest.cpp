/*
 * Tests how named skins are loaded, cached and turned into state images. loadNamedBitmap joins the
 * skin folder and the name, tries the PNG and then the BMP file, applies any ".alpha" companion,
 * and registers the result in TextureCache under that joined path; failures are registered too.
 * deriveStateBitmaps fills the unsensible, pressed and highlighted images from the normal one.
 * denseSkin returns a matching "@2x" picture, and makeVeil builds a screen-sized translucent
 * sheet. Each fixture test uses its own temporary folder, so cached entries from one test never
 * satisfy another.
 */
#include "widgets/Skins.h"

#include "TempDir.h"
#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/ImageFile.h"
#include "images/TextureCache.h"
#include "widgets/SWidgets.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <memory>

namespace {

struct Rgba {
    int r, g, b, a;
};

// Copies the four channels into ints, so EXPECT_EQ prints failures as numbers rather than
// characters.
Rgba pixelOf(const Bitmap& b, int x, int y) {
    unsigned char r, g, bl, a;
    b.getPixel(x, y, r, g, bl, a);
    return {r, g, bl, a};
}

// Fills every pixel with one colour and sets no alpha, so the result has no alpha channel of its
// own.
Bitmap solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

// A PNG through the desktop image library, optionally with its own alpha.
void writePng(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b, int alpha) {
    initImageHandlers();
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    // A negative alpha leaves the PNG without an alpha channel; for example, 200 gives every pixel
    // alpha 200.
    if (alpha >= 0) {
        image.InitAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
}

// Every test uses its own skin folder, so registry entries never collide.
class Skins : public ::testing::Test {
protected:
    // The trailing slash is needed because names are appended directly, giving "<dir>/button";
    // TearDown clears the folder so later tests start without one.
    void SetUp() override { setSkinFolder((dir.path() + "/").c_str()); }
    void TearDown() override { setSkinFolder(""); }
    TempDir dir;
};

TEST_F(Skins, SameNameGivesTheSameImageLoadedOnce) {
    ASSERT_TRUE(writeOwnBmp(dir.file("button.bmp").c_str(), solid(3, 2, 10, 20, 30), false));
    Bitmap* first = loadNamedBitmap("button");
    ASSERT_EQ(first->getWidth(), 3);
    // The file is deleted before the second load, so an equal pointer proves the cached bitmap is
    // returned without the disk being read again.
    std::remove(dir.file("button.bmp").c_str());
    EXPECT_EQ(loadNamedBitmap("button"), first);
    EXPECT_TRUE(TextureCache::isRegistered((dir.path() + "/button").c_str()));
}

TEST_F(Skins, MissingImageIsReportedOnceAndStaysEmpty) {
    testing::internal::CaptureStdout();
    Bitmap* first = loadNamedBitmap("nothing");
    Bitmap* second = loadNamedBitmap("nothing");
    const std::string out = testing::internal::GetCapturedStdout();
    // Only one message appears for two calls, because the failed load is cached as a shared empty
    // bitmap.
    EXPECT_EQ(out, "Bitmap not found '" + dir.path() + "/nothing'.*\n");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getWidth(), 0);
    EXPECT_EQ(first->getHeight(), 0);
}

TEST_F(Skins, AlphaCompanions) {
    // Image files present -> channels and alpha at (0, 0).
    struct Case {
        const char* name;
        bool png, pngAlpha, pngCompanion, bmp, bmpCompanion;
        int channels, red, alpha;
    };
    // In the table, a companion's red channel becomes alpha: 77 from the BMP companion and 33 from
    // the PNG one. A PNG with its own alpha of 200 keeps it, and a PNG present makes the loader
    // skip the BMP and its companion, leaving 3 channels.
    const Case cases[] = {
        {"bmp_with_companion", false, false, false, true, true, 4, 50, 77},
        {"bmp_alone", false, false, false, true, false, 3, 50, 255},
        {"png_with_companion", true, false, true, false, false, 4, 90, 33},
        {"png_own_alpha_ignores_companion", true, true, true, false, false, 4, 90, 200},
        {"png_wins_over_bmp", true, false, false, true, true, 3, 90, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a distinct base name, so files written for earlier cases cannot be picked
        // up.
        const std::string base = dir.file(c.name);
        if (c.png)
            writePng(base + ".png", 4, 3, 90, 91, 92, c.pngAlpha ? 200 : -1);
        if (c.pngCompanion)
            writePng(base + ".alpha.png", 4, 3, 33, 0, 0, -1);
        if (c.bmp) {
            ASSERT_TRUE(writeOwnBmp((base + ".bmp").c_str(), solid(4, 3, 50, 51, 52), false));
        }
        if (c.bmpCompanion) {
            ASSERT_TRUE(writeOwnBmp((base + ".alpha.bmp").c_str(), solid(4, 3, 77, 1, 2), false));
        }
        Bitmap* image = loadNamedBitmap(c.name);
        EXPECT_EQ(image->channels(), c.channels);
        const Rgba p = pixelOf(*image, 0, 0);
        EXPECT_EQ(p.r, c.red);
        EXPECT_EQ(p.a, c.alpha);
    }
}

TEST_F(Skins, GetBitmapRegistersTheImageUnderItsPathEvenWhenMissing) {
    const std::string path = dir.file("plain.bmp");
    ASSERT_TRUE(writeOwnBmp(path.c_str(), solid(2, 2, 1, 2, 3), false));
    // getBitmap takes a full path with its extension, and registers under that path rather than
    // under a skin name.
    Bitmap* b = getBitmap(path.c_str());
    EXPECT_EQ(b->getWidth(), 2);
    EXPECT_EQ(getBitmap(path.c_str()), b);
    const std::string missing = dir.file("gone.png");
    Bitmap* m = getBitmap(missing.c_str());
    EXPECT_EQ(m->getWidth(), 0);
    // The missing file still yields a registered empty bitmap, so repeated requests do not retry
    // the disk.
    EXPECT_TRUE(TextureCache::isRegistered(missing.c_str()));
}

TEST(ShiftBrightness, ClampsAndTruncatesEachChannel) {
    struct Case {
        int value;
        double delta;
        int expected;
    };
    // Channels are truncated toward zero, then clamped to 0..255: 100 - 76.8 = 23.2 gives 23, 230
    // + 25.6 gives 255, and 255 + 0.9 stays 255.
    const Case cases[] = {{230, 25.6, 255}, {40, -51.2, 0}, {100, -76.8, 23}, {100, 25.6, 125}, {0, 0, 0}, {255, 0.9, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.delta);
        Bitmap source(1, 1);
        // The flag gives the source an alpha channel, so alpha 99 can be checked for passing
        // through unchanged.
        source.setTransparencyFlag(true);
        source.setPixel(0, 0, c.value, c.value, c.value, 99);
        Bitmap target;
        shiftBrightness(source, c.delta, target);
        const Rgba p = pixelOf(target, 0, 0);
        EXPECT_EQ(p.r, c.expected);
        EXPECT_EQ(p.b, c.expected);
        EXPECT_EQ(p.a, 99) << "alpha is untouched";
    }
}

TEST(DeriveStateBitmaps, MakesDarkerAndGreyerImagesOnce) {
    Bitmap normal(2, 1);
    normal.setPixel(0, 0, 230, 100, 10);
    normal.setPixel(1, 0, 40, 80, 200);
    SWidget w;
    w.normalBitmap = &normal;
    deriveStateBitmaps(&w);
    // The unique_ptrs delete the three derived bitmaps when the test ends.
    std::unique_ptr<Bitmap> unsensible(w.unsensibleBitmap), pressed(w.pressedBitmap), highlighted(w.highlightedBitmap);
    ASSERT_TRUE(unsensible && pressed && highlighted);
    const Rgba u = pixelOf(*unsensible, 0, 0);
    EXPECT_EQ(u.r, 153);  // 230 - 76.8 = 153.2
    const Rgba p = pixelOf(*pressed, 1, 0);
    EXPECT_EQ(p.r, 0);  // 40 - 51.2 is below 0
    // 80 - 51.2 = 28.8 is truncated to 28.
    EXPECT_EQ(p.g, 28);
    const Rgba h = pixelOf(*highlighted, 0, 0);
    // Each channel is first lifted by 25.6 and truncated (255.6 clamps to 255, 125.6 to 125, 35.6
    // to 35), then averaged: 415 / 3 truncates to 138.
    EXPECT_EQ(h.r, 138);  // (255 + 125 + 35) / 3
    EXPECT_EQ(h.g, 138);
    EXPECT_EQ(h.b, 138);

    // A second call sees the state pointers already set and keeps them, so nothing is rebuilt or
    // leaked.
    deriveStateBitmaps(&w);
    EXPECT_EQ(w.unsensibleBitmap, unsensible.get());
    EXPECT_EQ(w.pressedBitmap, pressed.get());
    EXPECT_EQ(w.highlightedBitmap, highlighted.get());
}

TEST(DeriveStateBitmaps, KeepsSuppliedImagesAndFollowsAnEmptyNormal) {
    Bitmap normal;
    Bitmap ownPressed(3, 3);
    SWidget w;
    w.normalBitmap = &normal;
    w.pressedBitmap = &ownPressed;
    // The supplied pressed image is kept; the missing states are derived from the empty normal
    // image, so they are empty too.
    deriveStateBitmaps(&w);
    std::unique_ptr<Bitmap> unsensible(w.unsensibleBitmap), highlighted(w.highlightedBitmap);
    EXPECT_EQ(w.pressedBitmap, &ownPressed);
    EXPECT_EQ(unsensible->getWidth(), 0);
    EXPECT_EQ(highlighted->getHeight(), 0);
}

TEST(MakeVeil, CoversTheScreenWithTranslucentWhite) {
    resetToolkitForTesting();
    // The sheet stays 4 pixels wide while the widget spans 90 x 70. Opacity 0.5 gives alpha 127,
    // which is 127.5 truncated.
    setScreenSize(90, 70);
    std::unique_ptr<SWidget> veil(makeVeil(0.5));
    std::unique_ptr<Bitmap> sheet(veil->normalBitmap);
    ASSERT_EQ(sheet->getWidth(), 4);
    ASSERT_EQ(sheet->channels(), 4);
    const Rgba p = pixelOf(*sheet, 3, 3);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.a, 127);
    EXPECT_EQ(veil->pixelWidth(), 90);
    EXPECT_EQ(veil->pixelHeight(), 70);
    resetToolkitForTesting();
}

} // namespace

// A dense picture is used only at exactly twice the width and height: 8 x 6 for a 4 x 3 skin,
// while 8 x 5 is rejected.
TEST_F(Skins, DenseSkinsComeFromTwiceAsLargeFilesAndFollowTheStateImages) {
    struct Case {
        const char* name;
        int denseW, denseH;  // 0: no name@2x.png
        bool used;
    };
    const Case cases[] = {
        {"with_dense", 8, 6, true},
        {"without_dense", 0, 0, false},
        {"dense_of_wrong_size", 8, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(dir.file(c.name) + ".png", 4, 3, 200, 100, 50, 255);
        if (c.denseW)
            writePng(dir.file(c.name) + "@2x.png", c.denseW, c.denseH, 100, 150, 200, 255);
        SWidget button;
        button.normalBitmap = loadNamedBitmap(c.name);
        deriveStateBitmaps(&button);
        for (Bitmap* state : {button.normalBitmap, button.pressedBitmap, button.highlightedBitmap}) {
            // Pressed and highlighted images derived from the normal skin also get dense versions,
            // built from the "@2x" picture.
            Bitmap* dense = denseSkin(state);
            ASSERT_EQ(dense != nullptr, c.used);
            if (!dense)
                continue;
            EXPECT_EQ(denseSkin(state), dense) << "made once";
            EXPECT_EQ(dense->getWidth(), 8);
            EXPECT_EQ(dense->getHeight(), 6);
        }
        if (c.used) {
            // The states look as they do at density 1, from the dense picture.
            EXPECT_EQ(pixelOf(*denseSkin(button.normalBitmap), 7, 5).b, 200);
            // The pressed state darkens the dense blue of 200 by 51.2, giving 148.
            EXPECT_EQ(pixelOf(*denseSkin(button.pressedBitmap), 7, 5).b, int(200 - 51.2));
            const Rgba highlight = pixelOf(*denseSkin(button.highlightedBitmap), 0, 0);
            EXPECT_EQ(highlight.r, highlight.b) << "grey";
        }
    }
    // Bitmaps that are no skins have none.
    Bitmap plain = solid(4, 3, 1, 2, 3);
    // A bitmap never loaded as a skin has no dense version, and a null pointer gives null.
    EXPECT_EQ(denseSkin(&plain), nullptr);
    EXPECT_EQ(denseSkin(nullptr), nullptr);
}
