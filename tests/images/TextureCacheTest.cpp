/*
 * Tests how TextureCache turns a Bitmap into a GL texture. The upload is checked for power-of-two
 * sizes, GL state, area-averaged pixels, one texture per bitmap object, blending for transparent
 * images, names that must never be bound, and name registration. Most tests use a fixture that
 * owns a small offscreen GL context. The drawing test creates its own context at the exact size it
 * reads back. The cache is static, so entries left by earlier tests stay, and counts are compared
 * against a value taken first.
 */
#include "images/TextureCache.h"

#include "OffscreenGL.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

namespace {

class TextureCacheGL : public ::testing::Test {
protected:
    // Every fixture test needs a current context; the check fails the test at once when
    // OffscreenGL could not create one.
    void SetUp() override { ASSERT_TRUE(gl.isOk()) << "no offscreen GL context"; }

    static GLint boundTexture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }
    static void boundSize(GLint& w, GLint& h) {
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    }

    // A member, so the 8 x 8 context exists before SetUp checks it and lives until the test ends.
    OffscreenGL gl{8, 8};
};

TEST_F(TextureCacheGL, UploadsPowerOfTwoSides) {
    struct Case {
        int w, h, texW, texH;
    };
    // Each side is rounded up to the next power of two: 300 becomes 512, 100 becomes 128, 5
    // becomes 8 and 3 becomes 4. An empty 0 x 0 bitmap still gets a 1 x 1 texture.
    const Case cases[] = {{300, 100, 512, 128}, {256, 256, 256, 256}, {1, 1, 1, 1}, {0, 0, 1, 1}, {5, 3, 8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Bitmap image(c.w, c.h);
        TextureCache::bindTexture(&image);
        EXPECT_GT(TextureCache::textureOf(&image), 0);
        EXPECT_EQ(boundTexture(), TextureCache::textureOf(&image));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLint w = 0, h = 0;
        boundSize(w, h);
        EXPECT_EQ(w, c.texW);
        EXPECT_EQ(h, c.texH);
    }
}

// Area averaging written out on its own: each target column is the mean of
// the source interval it covers, every source pixel weighted by its overlap,
// truncated.
int areaAverage(const int* row, int sourceWidth, int targetWidth, int column) {
    // For 3 source columns into 4 targets, column 1 spans 0.75 to 1.5. Pixel 0 overlaps by 0.25
    // and pixel 1 by 0.5, so a row 10, 100, 250 gives (2.5 + 50) / 0.75 = 70.
    const double left = double(column) * sourceWidth / targetWidth;
    const double right = double(column + 1) * sourceWidth / targetWidth;
    double sum = 0;
    for (int k = 0; k < sourceWidth; ++k) {
        const double overlap = std::min(right, double(k + 1)) - std::max(left, double(k));
        if (overlap > 0)
            sum += overlap * row[k];
    }
    // The interval width is sourceWidth / targetWidth (0.75 above); the cast truncates toward
    // zero.
    return int(sum / (right - left));
}

TEST(TextureCacheDrawing, DrawsTheWholeImageAreaAveragedToItsTexture) {
    // 3 x 2 becomes a 4 x 2 texture. Drawn over a 4 x 2 viewport, every
    // pixel centre falls on a texel centre, so linear filtering returns the
    // texels themselves: the corners are the image's corners (orientation,
    // and no black upload), the two middle columns are area averages of
    // neighbours that nearest sampling would copy instead.
    const int source[2][3][3] = {
        {{10, 240, 60}, {100, 150, 121}, {250, 31, 200}},
        {{200, 20, 241}, {122, 110, 130}, {30, 220, 10}},
    };
    Bitmap image(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, uint8_t(source[y][x][0]), uint8_t(source[y][x][1]), uint8_t(source[y][x][2]));

    OffscreenGL view(4, 2);
    ASSERT_TRUE(view.isOk());
    view.clear(0.5f, 0.5f, 0.5f);
    glViewport(0, 0, 4, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 4, 2, 0, -1, 1);  // y down, as the image rows go
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The quad's texture coordinates 0..1 cover the whole 4 x 2 texture, so each of the 4 x 2
    // pixels samples one texel centre.
    TextureCache::bindTexture(&image);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(4, 0);
    glTexCoord2f(1, 1);
    glVertex2f(4, 2);
    glTexCoord2f(0, 1);
    glVertex2f(0, 2);
    glEnd();

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            int expected[3];
            for (int c = 0; c < 3; ++c) {
                // One channel of image row y, because the resampling runs along x only; the rows
                // keep their count of 2.
                const int row[3] = {source[y][0][c], source[y][1][c], source[y][2][c]};
                expected[c] = areaAverage(row, 3, 4, x);
            }
            const OffscreenGL::Pixel p = view.pixel(x, y);
            // A tolerance of 1 allows for rounding in the upload and in the framebuffer.
            EXPECT_TRUE(nearColour(p, expected[0], expected[1], expected[2], 1))
                << "got " << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << "; expected " << expected[0]
                << ", " << expected[1] << ", " << expected[2];
        }
}

TEST_F(TextureCacheGL, SameBitmapBindsOneTextureACopyAnother) {
    Bitmap image(4, 4);
    const int entriesBefore = TextureCache::entryCount();
    TextureCache::bindTexture(&image);
    const int first = TextureCache::textureOf(&image);
    // The unbind makes the next check show that bindTexture binds a cached texture again, rather
    // than the first binding simply being left in place.
    glBindTexture(GL_TEXTURE_2D, 0);
    TextureCache::bindTexture(&image);
    EXPECT_EQ(TextureCache::textureOf(&image), first);
    EXPECT_EQ(boundTexture(), first);
    // Binding the same bitmap twice adds one cache entry, not two.
    EXPECT_EQ(TextureCache::entryCount(), entriesBefore + 1);

    // A copy shares the pixels but gets a texture of its own, so the cache does not key on
    // content.
    Bitmap copy(image);
    TextureCache::bindTexture(&copy);
    EXPECT_NE(TextureCache::textureOf(&copy), first);
    EXPECT_EQ(boundTexture(), TextureCache::textureOf(&copy));
}

TEST_F(TextureCacheGL, NewBitmapAtAReusedAddressGetsItsOwnTexture) {
    // Placement new in one buffer builds the second bitmap at the first one's address. This shows
    // the cache does not mistake it for the first.
    alignas(Bitmap) unsigned char storage[sizeof(Bitmap)];
    Bitmap* first = new (storage) Bitmap(2, 2);
    TextureCache::bindTexture(first);
    const int firstTexture = TextureCache::textureOf(first);
    first->~Bitmap();
    Bitmap* second = new (storage) Bitmap(2, 2);
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    // textureOf returns -1 for a bitmap that has not been bound yet.
    EXPECT_EQ(TextureCache::textureOf(second), -1);
    TextureCache::bindTexture(second);
    EXPECT_NE(TextureCache::textureOf(second), firstTexture);
    second->~Bitmap();
}

TEST_F(TextureCacheGL, FourChannelImagesTurnBlendingOn) {
    Bitmap image(2, 2);
    // A bitmap flagged as transparent enables GL_BLEND on its first bind and on each later bind.
    image.setTransparencyFlag(true);
    glDisable(GL_BLEND);
    TextureCache::bindTexture(&image);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
    TextureCache::bindTexture(&image);
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "also on later binds";
}

TEST_F(TextureCacheGL, RemovedNamesAreNeverBound) {
    Bitmap image(3, 2);
    // This name makes bindTexture refuse the bitmap. It disables texturing, creates no texture and
    // prints two lines with the name, the bitmap's address, its size and its serial.
    TextureCache::registerBitmap("skin_removed", &image);
    glEnable(GL_TEXTURE_2D);
    testing::internal::CaptureStdout();
    TextureCache::bindTexture(&image);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(TextureCache::textureOf(&image), -1);
    char expected[256];
    std::snprintf(expected, sizeof expected, "using name = <skin_removed> %p\n     name = <skin_removed> 3x2 %p %d\n",
                  static_cast<void*>(&image), static_cast<void*>(&image), int(image.getSerial()));
    EXPECT_EQ(out, expected);
}

TEST(TextureCache, RegistersANameOnceAndIgnoresNull) {
    Bitmap a, b;
    EXPECT_FALSE(TextureCache::isRegistered("cache_test_once"));
    // A null bitmap registers nothing.
    TextureCache::registerBitmap("cache_test_once", nullptr);
    EXPECT_FALSE(TextureCache::isRegistered("cache_test_once"));
    TextureCache::registerBitmap("cache_test_once", &a);
    // A second registration under a taken name is ignored, so the first bitmap stays.
    TextureCache::registerBitmap("cache_test_once", &b);
    EXPECT_EQ(TextureCache::findBitmap("cache_test_once"), &a);
    // Lookup needs the whole name; a prefix of it is not registered.
    EXPECT_FALSE(TextureCache::isRegistered("cache_test_onc"));
}

} // namespace
