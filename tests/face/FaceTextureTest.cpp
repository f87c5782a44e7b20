#include "face/texture/FaceTexture.h"

#include "face/texture/Atlas.h"
#include "geometry/Angles.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/ImageStore.h"
#include "face/photos/PhotoTexture.h"

#include "FaceTestSupport.h"
#include "OffscreenGL.h"
#include "TinyImages.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

Triangle tri(int a, int b, int c) {
    Triangle t;
    t.v[0] = std::uint16_t(a);
    t.v[1] = std::uint16_t(b);
    t.v[2] = std::uint16_t(c);
    return t;
}

// A 512 x 512 photo: red on its left half, blue on its right.
Bitmap redBluePhoto() {
    Bitmap photo(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            photo.setPixel(x, y, x < 256 ? 255 : 0, 0, x < 256 ? 0 : 255);
    return photo;
}

Bitmap filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

// Every test starts from a launched creator's texture data on an empty
// store, with the photo view in the canvas' bottom-left 512 x 512 square.
class FaceTextureTest : public testing::Test {
protected:
    void SetUp() override {
        FaceState& st = faceState();
        imageStore().clear();
        st.texture.reset();
        st.adjust = PhotoAdjustments();
        st.result = FaceResult();
        st.slide = PageSlide();
        st.canvasWidth = 600;
        st.canvasHeight = 560;
        st.view = ViewRect();
        st.view.top = 560 - 512;
        st.sidePhotoPresent = true;
    }
    void TearDown() override { imageStore().clear(); }
};

struct Band {
    int column;
    Rgba colour;
};

// Rows 64..447 of each column hold the band's colour.
void expectColumns(const Bitmap& atlas, const std::vector<Band>& bands) {
    for (const Band& b : bands)
        for (int y = 64; y < 448; y += 32) {
            SCOPED_TRACE(testing::Message() << "column " << b.column << ", row " << y);
            const Rgba p = pixelAt(atlas, b.column, y);
            EXPECT_NEAR(p.r, b.colour.r, 24) << p;
            EXPECT_NEAR(p.g, b.colour.g, 24) << p;
            EXPECT_NEAR(p.b, b.colour.b, 24) << p;
        }
}

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

}  // namespace

TEST_F(FaceTextureTest, FourProjectionsGoIntoTheStore) {
    OffscreenGL gl(600, 560);
    ASSERT_TRUE(gl.isOk());
    FaceState& st = faceState();
    imageStore().put("image_side.bmp", redBluePhoto());
    imageStore().put("image_front.bmp", redBluePhoto());
    glViewport(st.view.left, 0, st.view.width, st.view.height);

    struct Case {
        int step;
        bool sideCoordinates;
        const char* photo;
        const char* stored;
        std::vector<Band> bands;
    };
    const Case cases[] = {
        // The side photo: face (blue) towards the centre, back (red) at the
        // edges, from the side axis both ways on each half.
        {26, true, "image_side.bmp", "step26.bmp",
         {{20, kRed}, {100, kRed}, {150, kBlue}, {240, kBlue}, {272, kBlue}, {362, kBlue}, {412, kRed}, {492, kRed}}},
        // The front photo fills the central half only.
        {30, false, "image_front.bmp", "step30.bmp",
         {{4, kBlack}, {100, kBlack}, {150, kRed}, {250, kRed}, {262, kBlue}, {362, kBlue}, {412, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        st.headFit.workingHead = photoSphere(c.sideCoordinates);
        bindPhotoTexture(c.photo);
        renderProjection(c.step);
        const Bitmap* atlas = imageStore().find(c.stored);
        ASSERT_NE(atlas, nullptr);
        ASSERT_EQ(atlas->getWidth(), 512);
        ASSERT_EQ(atlas->getHeight(), 512);
        expectColumns(*atlas, c.bands);
        // The photo view's viewport is back.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], st.view.width);
    }

    // The weights along the equator: the cosine of the angle to the front
    // axis (column 256), or to the side axes (columns 128 and 384).
    for (int step : {28, 32}) {
        SCOPED_TRACE(step);
        const bool side = step == 28;
        st.headFit.workingHead = photoSphere(side);
        renderProjection(step);
        const Bitmap* atlas = imageStore().find(side ? "step28.bmp" : "step32.bmp");
        ASSERT_NE(atlas, nullptr);
        for (int column : {40, 100, 128, 180, 230, 282, 330, 384, 420, 470}) {
            const double x = (column + 0.5) / 256 - 1;
            const double angle = kPi * (side ? std::fabs(0.5 - std::fabs(x)) : std::fabs(x));
            if (angle > kPi / 2 - 0.15)
                continue;  // at the rim, where faces across it are left out
            SCOPED_TRACE(column);
            const Rgba p = pixelAt(*atlas, column, 256);
            EXPECT_NEAR(p.r, 255 * std::cos(angle), 8);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.g, p.b);
        }
        // Outside the hemisphere it faces, the front weight is black.
        if (!side) {
            EXPECT_EQ(pixelAt(*atlas, 60, 256), kBlack);
        }
    }
}

TEST_F(FaceTextureTest, SideProjectionWithoutSidePhotoIsWhite) {
    OffscreenGL gl(512, 512);
    ASSERT_TRUE(gl.isOk());
    FaceState& st = faceState();
    st.sidePhotoPresent = false;
    st.headFit.workingHead = photoSphere(true);
    bindPhotoTexture("image_side.bmp");
    renderProjection(26);
    expectColumns(*imageStore().find("step26.bmp"), {{20, kWhite}, {200, kWhite}, {300, kWhite}, {492, kWhite}});
}

TEST_F(FaceTextureTest, CompositionSetsTheFlashReferenceAndEmptiesTheCache) {
    FaceState& st = faceState();
    st.sidePhotoPresent = false;
    // Front photo and weights over the whole 64 x 64 atlas, both weights
    // equal: the skin colour is the front colour.
    imageStore().put("step30.bmp", filled(64, 64, 190, 140, 120));
    imageStore().put("step32.bmp", filled(64, 64, 100, 100, 100));
    imageStore().put("step28.bmp", filled(64, 64, 100, 100, 100));
    st.texture.tone.flashClamped = filled(64, 64, 1, 2, 3);
    st.texture.tone.flashMadeFor = 0.5;
    composeAtlas();
    EXPECT_EQ(st.texture.tone.flashReference[0], 190);
    EXPECT_EQ(st.texture.tone.flashReference[1], 140);
    EXPECT_EQ(st.texture.tone.flashReference[2], 120);
    EXPECT_EQ(st.texture.tone.flashMadeFor, -1.0);
    EXPECT_EQ(st.texture.tone.flashClamped.getWidth(), 0);
    const Bitmap* atlas = imageStore().find("step40.bmp");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getWidth(), 64);
    EXPECT_EQ(pixelAt(*atlas, 32, 10), (Rgba{190, 140, 120, 255}));
}

TEST_F(FaceTextureTest, AdjustmentFollowsTheSliders) {
    FaceState& st = faceState();
    imageStore().put("step40.bmp", makeNoise(16, 8, false));
    struct Case {
        double brightness, contrast;
        uint8_t expected;
    };
    const Case cases[] = {{-1, 0, 0}, {1, 0, 255}, {0.5, -1, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.brightness << " " << c.contrast);
        st.adjust.brightness = c.brightness;
        st.adjust.contrast = c.contrast;
        adjustAtlas();
        const Bitmap* adjusted = imageStore().find("step50.bmp");
        ASSERT_NE(adjusted, nullptr);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(pixelAt(*adjusted, x, y), (Rgba{c.expected, c.expected, c.expected, 255}));
    }
}

TEST_F(FaceTextureTest, FinishSplitsTheHeadAndAdjustsTheThumbnail) {
    FaceState& st = faceState();
    // A ring around the head: one quad of it lies across the back seam.
    Mesh ring;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * (i + 0.5) / n;
        ring.vertices.emplace_back(0.4 * std::sin(a), -0.3, 0.4 * std::cos(a));
        ring.vertices.emplace_back(0.4 * std::sin(a), 0.3, 0.4 * std::cos(a));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        ring.triangles.push_back(tri(2 * i, 2 * j, 2 * i + 1));
        ring.triangles.push_back(tri(2 * j, 2 * j + 1, 2 * i + 1));
    }
    atlasTextureCoordinates(ring);
    st.headFit.workingHead = ring;
    const Bitmap atlas = makeLetterF();
    imageStore().put("step50.bmp", atlas);
    Bitmap thumbnail(96, 96);
    thumbnail.setTransparencyFlag(true);
    thumbnail.setPixel(0, 0, 242, 242, 242, 0);
    thumbnail.setPixel(1, 0, 100, 100, 100, 255);
    st.texture.thumbnail = thumbnail;
    st.adjust.brightness = 1;

    finishFace();
    const FaceResult& r = st.result;
    EXPECT_EQ(r.head.vertices.size(), ring.vertices.size());
    EXPECT_EQ(r.head.triangles.size(), ring.triangles.size() - 2);
    EXPECT_EQ(r.seam.triangles.size(), 2u);
    EXPECT_EQ(r.seam.vertices.size(), 6u);
    EXPECT_EQ(pixelAt(r.headTexture, 2, 3), pixelAt(atlas, 2, 3));
    EXPECT_EQ(pixelAt(r.seamTexture, 5, 3), pixelAt(atlas, 2, 3));
    ASSERT_EQ(r.thumbnail.getWidth(), 96);
    EXPECT_EQ(pixelAt(r.thumbnail, 0, 0), (Rgba{242, 242, 242, 0}));
    EXPECT_EQ(pixelAt(r.thumbnail, 1, 0), (Rgba{255, 255, 255, 255}));
    // The captured thumbnail itself is kept for the next pass.
    EXPECT_EQ(pixelAt(st.texture.thumbnail, 1, 0), (Rgba{100, 100, 100, 255}));
}

TEST_F(FaceTextureTest, FinalViewTakesTheThumbnailOnceTheSlideHasEnded) {
    OffscreenGL gl(704, 576);
    ASSERT_TRUE(gl.isOk());
    FaceState& st = faceState();
    st.canvasWidth = 704;
    st.canvasHeight = 576;
    st.view.left = 100;
    st.view.top = 40;
    st.view.width = 480;
    st.view.height = 480;
    st.step = kStepFinalView;
    st.finalView.reset();
    Mesh head = photoSphere(false);
    atlasTextureCoordinates(head);
    st.headFit.workingHead = head;
    imageStore().put("step50.bmp", filled(64, 64, 200, 120, 90));

    st.slide.active = true;
    st.slide.position = -0.2;
    gl.clear(0, 0, 0);
    drawPhotoView();
    EXPECT_LE(st.texture.thumbnail.getWidth(), 1);

    st.slide = PageSlide();
    gl.clear(0, 0, 0);
    drawPhotoView();
    const Bitmap& t = st.texture.thumbnail;
    ASSERT_EQ(t.getWidth(), 96);
    ASSERT_EQ(t.channels(), 4);
    // The head (radius 0.5 of the view's 1.2) in the middle, the grey
    // background made transparent white in the corners.
    const Rgba centre = pixelAt(t, 48, 48);
    EXPECT_NEAR(centre.r, 200, 3);
    EXPECT_NEAR(centre.g, 120, 3);
    EXPECT_NEAR(centre.b, 90, 3);
    EXPECT_EQ(pixelAt(t, 2, 2), (Rgba{255, 255, 255, 0}));
    EXPECT_EQ(pixelAt(t, 93, 93), (Rgba{255, 255, 255, 0}));
    // The head's radius is 0.5 of the 1.2 units across: 40 of 96 pixels.
    EXPECT_NEAR(pixelAt(t, 48, 48 - 34).r, 200, 3);
    EXPECT_EQ(pixelAt(t, 48, 48 - 46), (Rgba{255, 255, 255, 0}));
    EXPECT_NEAR(pixelAt(t, 48 + 34, 48).r, 200, 3);
    EXPECT_EQ(pixelAt(t, 48 + 46, 48), (Rgba{255, 255, 255, 0}));

    // Taken once: a second frame keeps it.
    st.texture.thumbnail.setPixel(0, 0, 1, 2, 3, 4);
    drawPhotoView();
    EXPECT_EQ(pixelAt(st.texture.thumbnail, 0, 0), (Rgba{1, 2, 3, 4}));
}
