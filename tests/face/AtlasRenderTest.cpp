#include "face/texture/AtlasRender.h"
#include "face/texture/PhotoCoverage.h"

#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "FaceTestSupport.h"
#include "OffscreenGL.h"
#include "TinyImages.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 2 x 1 photo: red on its left half, blue on its right.
void bindRedBluePhoto() {
    static const unsigned char texels[6] = {255, 0, 0, 0, 0, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

enum class Seen { black, red, blue, white, grey };

Seen classify(const Rgba& p) {
    if (p.r == 0 && p.g == 0 && p.b == 0)
        return Seen::black;
    if (p.r > 200 && p.g < 30 && p.b < 30)
        return Seen::red;
    if (p.b > 200 && p.r < 30 && p.g < 30)
        return Seen::blue;
    if (p.r == 255 && p.g == 255 && p.b == 255)
        return Seen::white;
    return Seen::grey;
}

// Columns of the atlas and what every row from 64 to 447 holds there.
struct Band {
    int column;
    Seen seen;
};

void expectBands(const Bitmap& atlas, const std::vector<Band>& bands) {
    for (const Band& b : bands)
        for (int y = 64; y < 448; y += 16) {
            SCOPED_TRACE(testing::Message() << "column " << b.column << ", row " << y);
            EXPECT_EQ(int(classify(pixelAt(atlas, b.column, y))), int(b.seen)) << pixelAt(atlas, b.column, y);
        }
}

int greyAt(const Bitmap& atlas, int x, int y) { return pixelAt(atlas, x, y).r; }

}  // namespace

TEST(AtlasRender, FrontPassFillsTheCentralHalf) {
    OffscreenGL gl(600, 560);
    ASSERT_TRUE(gl.isOk());
    gl.clear(0.2f, 0.3f, 0.4f);
    bindRedBluePhoto();
    Bitmap atlas;
    projectIntoAtlas(photoSphere(false), false, false, true, atlas);
    ASSERT_EQ(atlas.getWidth(), 512);
    ASSERT_EQ(atlas.getHeight(), 512);
    ASSERT_EQ(atlas.channels(), 3);
    // Image left of the photo (x < 0) lands left of the centre column.
    expectBands(atlas, {{4, Seen::black}, {100, Seen::black}, {150, Seen::red}, {250, Seen::red},
                        {262, Seen::blue}, {362, Seen::blue}, {412, Seen::black}, {508, Seen::black}});
}

TEST(AtlasRender, CoveragePassKeepsHolesApartFromThePhotosOwnBlack) {
    // The sphere's front coordinates stretched 1.5 times about the photo's
    // centre: along the equator they leave the photo beyond 42 degrees
    // either side of the front (columns 256 -+ 59).
    Mesh sphere = photoSphere(false);
    for (Point& t : sphere.textureCoordinates) {
        t.x = 0.5f + 1.5f * (t.x - 0.5f);
        t.y = 0.5f + 1.5f * (t.y - 0.5f);
    }
    struct Case {
        const char* what;
        uint8_t photo;   // grey level of the whole photo
        Rgba onPhoto;    // at the centre column
    };
    // A pure black photo comes out (1, 1, 1); off the photo, black marks the
    // hole whatever colour the photo's clamped edge has.
    const Case cases[] = {{"pure black photo", 0, {1, 1, 1, 255}}, {"white photo", 255, {255, 255, 255, 255}}};
    const Bitmap coverage = photoCoverage(Bitmap(64, 64), Bitmap());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OffscreenGL gl(512, 512);
        ASSERT_TRUE(gl.isOk());
        const unsigned char texels[12] = {c.photo, c.photo, c.photo, c.photo, c.photo, c.photo,
                                          c.photo, c.photo, c.photo, c.photo, c.photo, c.photo};
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        Bitmap atlas;
        projectIntoAtlas(sphere, false, false, true, atlas, &coverage);
        for (int column : {230, 256, 282})
            EXPECT_EQ(pixelAt(atlas, column, 256), c.onPhoto) << column;
        for (int column : {150, 180, 332, 362})
            EXPECT_EQ(pixelAt(atlas, column, 256), (Rgba{0, 0, 0, 255})) << column;
        // The photo texture is bound again, with its wrapping as it was.
        GLint bound = 0, wrap = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(GLuint(bound), name);
        EXPECT_EQ(wrap, GL_REPEAT);
    }
}

TEST(AtlasRender, SidePassFillsTheRightHalfAndItsMirrorTheLeft) {
    OffscreenGL gl(512, 512);
    ASSERT_TRUE(gl.isOk());
    bindRedBluePhoto();
    Bitmap atlas;
    projectIntoAtlas(photoSphere(true), true, false, true, atlas);
    // The face (blue in the side photo) meets at the centre column, the back
    // of the head (red) at the outer edges; the side axis is column 384 and
    // its mirror 128.
    // Faces across the side plane are left out, so a band a few columns
    // wide stays black around columns 0, 256 and 511.
    expectBands(atlas, {{20, Seen::red}, {100, Seen::red}, {150, Seen::blue}, {240, Seen::blue},
                        {256, Seen::black}, {272, Seen::blue}, {362, Seen::blue}, {412, Seen::red},
                        {492, Seen::red}});
}

TEST(AtlasRender, WeightsAreTheCosineToTheAxis) {
    struct Case {
        const char* what;
        bool mirror;
        int brightColumns[2];
        int darkColumns[3];
    };
    const Case cases[] = {{"front", false, {256, 256}, {128, 384, 384}}, {"side", true, {128, 384}, {0, 256, 511}}};
    OffscreenGL gl(512, 512);
    ASSERT_TRUE(gl.isOk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap atlas;
        projectIntoAtlas(photoSphere(false), c.mirror, true, true, atlas);
        for (int column : c.brightColumns)
            EXPECT_GE(greyAt(atlas, column, 256), 250) << column;
        for (int column : c.darkColumns)
            EXPECT_LE(greyAt(atlas, column, 256), 20) << column;
        // cos 45 degrees halfway between the axis and the edge, and the
        // grey does not depend on the texture.
        const int halfway = c.mirror ? 384 + 64 : 256 + 64;
        EXPECT_NEAR(greyAt(atlas, halfway, 256), 255 * std::cos(kPi / 4), 8);
        const Rgba p = pixelAt(atlas, halfway, 256);
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
    }
}

TEST(AtlasRender, UntexturedSidePassIsWhite) {
    OffscreenGL gl(512, 512);
    ASSERT_TRUE(gl.isOk());
    bindRedBluePhoto();
    Bitmap atlas;
    projectIntoAtlas(photoSphere(true), true, false, false, atlas);
    expectBands(atlas, {{20, Seen::white}, {200, Seen::white}, {300, Seen::white}, {492, Seen::white}});
}

TEST(AtlasRender, KeepsTheCallersViewportAndMatrices) {
    OffscreenGL gl(600, 600);
    ASSERT_TRUE(gl.isOk());
    glViewport(10, 20, 300, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 5, 0, 5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, 2);
    Bitmap atlas;
    projectIntoAtlas(photoSphere(false), false, true, false, atlas);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 200);
    double projection[16], modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_NEAR(projection[0], 2.0 / 5, 1e-6);  // stored as floats
    EXPECT_NEAR(modelView[14], 2.0, 1e-6);
}

TEST(AtlasRender, ThumbnailIsTheCentredSquareWithTheBackgroundClear) {
    OffscreenGL gl(300, 200);
    ASSERT_TRUE(gl.isOk());
    // The view: 120 x 80 at window pixels (40, 30) from the bottom left, grey
    // with a red square in its upper left quarter of the centred 80 x 80.
    gl.clear(0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 30, 120, 80);
    glClearColor(242 / 255.0f, 242 / 255.0f, 242 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(60, 70, 40, 40);  // centred square starts at x = 60; its top half is y 70..109
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Bitmap thumbnail;
    captureThumbnail(40, 30, 120, 80, thumbnail);
    ASSERT_EQ(thumbnail.getWidth(), 96);
    ASSERT_EQ(thumbnail.getHeight(), 96);
    ASSERT_EQ(thumbnail.channels(), 4);
    EXPECT_EQ(pixelAt(thumbnail, 10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(thumbnail, 40, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(thumbnail, 60, 10), (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(pixelAt(thumbnail, 10, 60), (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(pixelAt(thumbnail, 90, 90), (Rgba{255, 255, 255, 0}));
}
