// The finished head as the face creator makes it from a pair of photos that
// are not studio shots: a side photo on pure black, a side photo framed too
// narrow for the back of the head, a front photo with a coloured band above
// the head, a side photo with another exposure or white balance. The person
// is the synthetic head; its renders are the photos.
#include "face/fitting/TexturedMeshDraw.h"
#include "face/photos/PhotoPrep.h"
#include "tools/FaceRun.h"
#include "tools/SyntheticHead.h"

#include "OffscreenGL.h"
#include "TinyImages.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kSize = 512;
const unsigned char kViewGrey[3] = {kPhotoBackground, kPhotoBackground, kPhotoBackground};

// Light and nearly colourless: the sheet grey, also after the side photo's
// colours are matched to the front's, or a white.
bool isLightGrey(const unsigned char* p) {
    const int hi = std::max(p[0], std::max(p[1], p[2])), lo = std::min(p[0], std::min(p[1], p[2]));
    return lo >= 200 && hi - lo <= 15;
}
// More pixels than the eye whites of the photos or of a view of the head.
constexpr int kEyeWhites = 400;

bool isPhotoBackground(const unsigned char* p) {
    return p[0] == synthetic::kBackground[0] && p[1] == synthetic::kBackground[1] &&
           p[2] == synthetic::kBackground[2];
}

// Every pixel of photo passed through change.
Bitmap recoloured(const Bitmap& photo, const std::function<void(unsigned char*)>& change) {
    Bitmap out(photo);
    unsigned char* p = out.getData();
    for (int i = 0; i < photo.getWidth() * photo.getHeight(); ++i, p += 3)
        change(p);
    return out;
}

// The photo framed as a narrow portrait: only columns left..right of it on
// the sheet grey, as the photo step stores a photo of that shape.
Bitmap narrowSheet(const Bitmap& photo, int left, int right) {
    Bitmap sheet(photo);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (x < left || x > right)
                sheet.setPixel(x, y, kViewGrey[0], kViewGrey[1], kViewGrey[2]);
    return sheet;
}

struct Photos {
    Bitmap front, side;
};

const Photos& personPhotos() {
    static const Photos photos = [] {
        Photos p;
        const synthetic::Head person = synthetic::buildHead();
        synthetic::renderPhoto(person, false, kSize, p.front);
        synthetic::renderPhoto(person, true, kSize, p.side);
        return p;
    }();
    return photos;
}

void upload(const Bitmap& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.getWidth(), image.getHeight(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.getData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

Bitmap readBack() {
    std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Bitmap out(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const unsigned char* p = rgba.data() + (size_t(kSize - 1 - y) * kSize + x) * 4;
            out.setPixel(x, y, p[0], p[1], p[2]);
        }
    return out;
}

// The finished head turned by degrees about the vertical axis, drawn as the
// program draws it on the view grey; silhouette: the same untextured, white
// on black.
void renderTurn(const synthetic::FaceRun& run, double degrees, Bitmap& view, Bitmap& silhouette) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool textured = pass == 0;
        glViewport(0, 0, kSize, kSize);
        if (textured)
            glClearColor(kViewGrey[0] / 255.0f, kViewGrey[1] / 255.0f, kViewGrey[2] / 255.0f, 1);
        else
            glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.8, 0.8, -0.8, 0.8, -4, 4);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(degrees, 0, 1, 0);
        GLuint names[2];
        glGenTextures(2, names);
        for (int part = 0; part < 2; ++part) {
            glBindTexture(GL_TEXTURE_2D, names[part]);
            upload(part == 0 ? run.headTexture : run.seamTexture);
            if (!textured) {
                glDisable(GL_TEXTURE_2D);
                glDisable(GL_DEPTH_TEST);
                glColor3f(1, 1, 1);
                const Mesh& m = part == 0 ? run.head : run.seam;
                glBegin(GL_TRIANGLES);
                for (const Triangle& t : m.triangles)
                    for (int k = 0; k < 3; ++k) {
                        const Point& p = m.vertices[t.v[k]];
                        glVertex3f(p.x, p.y, p.z);
                    }
                glEnd();
            } else {
                drawTexturedMesh(part == 0 ? run.head : run.seam);
            }
        }
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(2, names);
        (textured ? view : silhouette) = readBack();
    }
}

// Inside the silhouette, at least one pixel away from its rim, where the
// drawn edge can mix with the background.
bool isInside(const Bitmap& silhouette, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= kSize || v >= kSize || silhouette.getData()[(size_t(v) * kSize + u) * 3] < 128)
                return false;
        }
    return true;
}

// The atlas texels the finished head's triangles use: each mesh's triangles
// drawn white in its texture's layout.
Bitmap usedTexels(const Mesh& mesh) {
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const Point& uv = mesh.textureCoordinates[3 * i + size_t(k)];
            glVertex2f(uv.x, 1 - uv.y);  // row 0 of the texture at the top
        }
    glEnd();
    return readBack();
}

synthetic::FaceRun finish(const Bitmap& front, const Bitmap& side) {
    synthetic::FaceRun run;
    EXPECT_TRUE(synthetic::runFaceCreator(QUIBLI_SOURCE_DIR, front, side, true, run));
    return run;
}

class FinishedHead : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.isOk()); }
    OffscreenGL gl{kSize, kSize};
};

}  // namespace

TEST_F(FinishedHead, SidePhotoOnPureBlackGivesTheSameAtlasAsOnNearBlack) {
    const Photos& photos = personPhotos();
    const synthetic::FaceRun run[2] = {
        finish(photos.front, recoloured(photos.side, [](unsigned char* p) {
                   if (isPhotoBackground(p))
                       p[0] = p[1] = p[2] = 0;
               })),
        finish(photos.front, recoloured(photos.side, [](unsigned char* p) {
                   if (isPhotoBackground(p))
                       p[0] = p[1] = p[2] = 1;
               })),
    };
    struct Part {
        const char* what;
        const Mesh& mesh;
        const Bitmap* texture[2];
    };
    const Part parts[] = {{"head", run[0].head, {&run[0].headTexture, &run[1].headTexture}},
                          {"seam patch", run[0].seam, {&run[0].seamTexture, &run[1].seamTexture}}};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.what);
        const Bitmap used = usedTexels(part.mesh);
        int count = 0, equal = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            if (used.getData()[3 * i] < 128)
                continue;
            ++count;
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(part.texture[0]->getData()[3 * i + c] - part.texture[1]->getData()[3 * i + c]) <= 2;
            equal += same;
        }
        ASSERT_GT(count, 1000);
        EXPECT_GE(equal, 0.995 * count) << equal << " of " << count << " used texels within 2 levels";
        std::printf("%s: %d of %d used texels (%.2f %%) within 2 levels\n", part.what, equal, count,
                    100.0 * equal / count);
    }
}

TEST_F(FinishedHead, EightTurnsShowNoHoleNoSheetGreyAndNoBandFromAbove) {
    const Photos& photos = personPhotos();
    // A magenta band across the top of the front photo, above the head; the
    // side photo framed so narrow that the back of the head reaches past it.
    Bitmap front(photos.front);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < kSize; ++x) {
            unsigned char r, g, b;
            front.getPixel(x, y, r, g, b);
            const unsigned char was[3] = {r, g, b};
            ASSERT_TRUE(isPhotoBackground(was)) << "the band must lie above the head";
            front.setPixel(x, y, 255, 0, 255);
        }
    const Bitmap side = narrowSheet(photos.side, 128, 383);
    // Neither photo shows pure black, and only the eye whites are as light
    // and colourless as the sheet grey, whatever the side's colour match
    // makes of it.
    for (const Bitmap* photo : {static_cast<const Bitmap*>(&front), &photos.side}) {
        int light = 0;
        for (int i = 0; i < kSize * kSize; ++i) {
            const unsigned char* p = photo->getData() + 3 * i;
            ASSERT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0);
            light += isLightGrey(p);
        }
        ASSERT_LT(light, kEyeWhites);
    }

    const synthetic::FaceRun run = finish(front, side);
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE(testing::Message() << turn * 45 << " degrees");
        Bitmap view, silhouette;
        renderTurn(run, turn * 45.0, view, silhouette);
        int inside = 0, black = 0, grey = 0, magenta = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!isInside(silhouette, x, y))
                    continue;
                ++inside;
                const unsigned char* p = view.getData() + (size_t(y) * kSize + x) * 3;
                black += p[0] == 0 && p[1] == 0 && p[2] == 0;
                grey += isLightGrey(p);
                magenta += p[0] - p[1] > 100 && p[2] - p[1] > 100;
            }
        EXPECT_GT(inside, 20000);
        EXPECT_EQ(black, 0);
        EXPECT_LT(grey, kEyeWhites);
        EXPECT_EQ(magenta, 0);
    }
}

TEST_F(FinishedHead, SideExposureAndWhiteBalanceLeaveTheFrontFaceAlone) {
    const Photos& photos = personPhotos();
    struct Case {
        double scale[3];
    };
    const Case cases[] = {{{1.0, 1.0, 1.0}}, {{0.7, 0.7, 0.7}}, {{1.4, 1.4, 1.4}}, {{0.7, 1.0, 1.4}}};
    double reference[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale[0] << " / " << c.scale[1] << " / " << c.scale[2]);
        const synthetic::FaceRun run = finish(photos.front, recoloured(photos.side, [&](unsigned char* p) {
                                                  for (int k = 0; k < 3; ++k)
                                                      p[k] = (unsigned char)std::min(255.0, p[k] * c.scale[k] + 0.5);
                                              }));
        // The front face, from the front: inside the head's silhouette,
        // between the temples and from the brows to the chin.
        Bitmap view, silhouette;
        renderTurn(run, 0, view, silhouette);
        double sum[3] = {0, 0, 0};
        int count = 0;
        for (int y = 220; y < 350; ++y)
            for (int x = 190; x < 322; ++x) {
                if (!isInside(silhouette, x, y))
                    continue;
                ++count;
                for (int k = 0; k < 3; ++k)
                    sum[k] += view.getData()[(size_t(y) * kSize + x) * 3 + k];
            }
        ASSERT_GT(count, 10000);
        for (int k = 0; k < 3; ++k) {
            const double mean = sum[k] / count;
            if (&c == cases)
                reference[k] = mean;
            EXPECT_NEAR(mean, reference[k], 3.0) << "channel " << k;
        }
        std::printf("side photo scaled %.1f / %.1f / %.1f: front face mean %.1f %.1f %.1f (%+.2f %+.2f %+.2f)\n",
                    c.scale[0], c.scale[1], c.scale[2], sum[0] / count, sum[1] / count, sum[2] / count,
                    sum[0] / count - reference[0], sum[1] / count - reference[1], sum[2] / count - reference[2]);
    }
}
