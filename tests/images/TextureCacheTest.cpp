#include "images/TextureCache.h"

#include "OffscreenGL.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <new>
#include <string>

namespace {

class TextureCacheGL : public ::testing::Test {
protected:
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

    OffscreenGL gl{8, 8};
};

TEST_F(TextureCacheGL, UploadsPowerOfTwoSides) {
    struct Case {
        int w, h, texW, texH;
    };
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

TEST_F(TextureCacheGL, SameBitmapBindsOneTextureACopyAnother) {
    Bitmap image(4, 4);
    const int entriesBefore = TextureCache::entryCount();
    TextureCache::bindTexture(&image);
    const int first = TextureCache::textureOf(&image);
    glBindTexture(GL_TEXTURE_2D, 0);
    TextureCache::bindTexture(&image);
    EXPECT_EQ(TextureCache::textureOf(&image), first);
    EXPECT_EQ(boundTexture(), first);
    EXPECT_EQ(TextureCache::entryCount(), entriesBefore + 1);

    Bitmap copy(image);
    TextureCache::bindTexture(&copy);
    EXPECT_NE(TextureCache::textureOf(&copy), first);
    EXPECT_EQ(boundTexture(), TextureCache::textureOf(&copy));
}

TEST_F(TextureCacheGL, NewBitmapAtAReusedAddressGetsItsOwnTexture) {
    alignas(Bitmap) unsigned char storage[sizeof(Bitmap)];
    Bitmap* first = new (storage) Bitmap(2, 2);
    TextureCache::bindTexture(first);
    const int firstTexture = TextureCache::textureOf(first);
    first->~Bitmap();
    Bitmap* second = new (storage) Bitmap(2, 2);
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    EXPECT_EQ(TextureCache::textureOf(second), -1);
    TextureCache::bindTexture(second);
    EXPECT_NE(TextureCache::textureOf(second), firstTexture);
    second->~Bitmap();
}

TEST_F(TextureCacheGL, FourChannelImagesTurnBlendingOn) {
    Bitmap image(2, 2);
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
    TextureCache::registerBitmap("cache_test_once", nullptr);
    EXPECT_FALSE(TextureCache::isRegistered("cache_test_once"));
    TextureCache::registerBitmap("cache_test_once", &a);
    TextureCache::registerBitmap("cache_test_once", &b);
    EXPECT_EQ(TextureCache::findBitmap("cache_test_once"), &a);
    EXPECT_FALSE(TextureCache::isRegistered("cache_test_onc"));
}

} // namespace
