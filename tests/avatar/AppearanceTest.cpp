// The appearance rules: skin colour with brightness and contrast, the skin
// mask, body texture composition with the t-shirt print, hair recolouring,
// body scaling and basis fitting.

#include "avatar/Appearance.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "TinyImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a w x h image of one colour, the base that most cases paint a few pixels onto.
Bitmap filled(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

// Channels are held as int so that expected values can be written as plain numbers and compared
// with what is read back from a bitmap.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Lets a failed EXPECT_EQ on Rgb print the three channels as numbers rather than as raw
// characters.
std::ostream& operator<<(std::ostream& os, const Rgb& p) { return os << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

Rgb at(const Bitmap& image, int x, int y) {
    unsigned char r, g, b;
    image.getPixel(x, y, r, g, b);
    return {r, g, b};
}

// An 80 x 80 face texture: dark everywhere except the 6 x 6 block that the
// skin colour is sampled from, around (40, 76).
Bitmap faceWithSkin(unsigned char r, unsigned char g, unsigned char b) {
    // The dark 9 background is unlike every expected colour, so a sample taken even partly outside
    // rows 73 to 78 and columns 37 to 42 would change the result.
    Bitmap face = filled(80, 80, 9, 9, 9);
    for (int y = 73; y < 79; ++y)
        for (int x = 37; x < 43; ++x)
            face.setPixel(x, y, r, g, b);
    return face;
}

// A box from lo to hi: 8 corners, 12 triangles.
Mesh box(const Point& lo, const Point& hi) {
    Mesh m;
    // Bit 0 of i picks the x bound, bit 1 the y bound and bit 2 the z bound: for example, i = 5
    // (binary 101) gives (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(Point(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
    // Each face is split into two triangles along the diagonal q0 to q2. The face {4, 6, 7, 5} is
    // the one at hi.z, and its two triangles give the six corners the basis tests count as front.
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            Triangle tri;
            for (int j = 0; j < 3; ++j)
                tri.v[j] = uint16_t(t[j]);
            m.triangles.push_back(tri);
        }
    }
    return m;
}

}  // namespace

TEST(Appearance, SkinColourFollowsBrightnessAndContrast) {
    // Base skin 102 = 0.4 of 255 in every channel.
    struct Case {
        double brightness, contrast;
        int expected;
    };
    // The expected values follow this rule. Brightness is applied first: a positive value moves
    // the 0.4 towards 1, and a negative value scales it towards 0. Contrast then scales the
    // distance from 0.5 by tan((contrast + 1) pi / 4), so -1 flattens it and 1 pushes it past the
    // range. The result is truncated, so 0.2586 * 255 = 65.9 becomes 65. The case {1, -1} gives
    // 127 only because contrast comes after brightness.
    const Case cases[] = {
        {0, 0, 102},
        {0, -1, 127},   // flat grey: 0.5 * 255 truncated
        {1, 0, 255},    // full brightness
        {-1, 0, 0},     // no brightness
        {1, -1, 127},   // contrast after brightness
        {0.5, 0, 178},  // 0.4 + 0.5 * 0.6 = 0.7
        {-0.5, 0, 51},  // 0.4 * 0.5 = 0.2
        {0, 0.5, 65},   // 0.5 + tan(3 pi / 8) * (0.4 - 0.5) = 0.2586
        {0, 1, 0},      // extreme contrast clamps
    };
    const Bitmap face = faceWithSkin(102, 102, 102);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " contrast " << c.contrast);
        unsigned char rgb[3];
        skinColour(face, c.brightness, c.contrast, rgb);
        // The unsigned char channels become int, so they compare with the int expectations.
        EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), (Rgb{c.expected, c.expected, c.expected}));
    }
}

TEST(Appearance, SkinColourIsTheAverageOfTheSampledBlock) {
    // Rows 73 to 75 are darkened and rows 76 to 78 keep their colour. The averages are (200 + 100)
    // / 2 = 150, (100 + 50) / 2 = 75 and (50 + 24) / 2 = 37, with the last one truncated.
    Bitmap face = faceWithSkin(200, 100, 50);
    // Half of the block darker: the average sits in between.
    for (int y = 73; y < 76; ++y)
        for (int x = 37; x < 43; ++x)
            face.setPixel(x, y, 100, 50, 24);
    unsigned char rgb[3];
    skinColour(face, 0, 0, rgb);
    EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), (Rgb{150, 75, 37}));
}

TEST(Appearance, SkinMaskPixels) {
    struct Case {
        unsigned char r, g, b;
        bool skin;
    };
    // A pixel is skin unless all three channels are at most 1 (near black) or at least 254 (near
    // white). So (2, 1, 1) is skin because one channel reaches 2, and (255, 254, 253) is skin
    // because 253 is below 254.
    const Case cases[] = {{1, 1, 1, false},       {254, 254, 254, false}, {2, 1, 1, true},    {254, 254, 253, true},
                          {0, 0, 0, false},       {255, 255, 255, false}, {1, 1, 2, true},    {255, 254, 253, true},
                          {128, 100, 90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_EQ(isSkinMaskPixel(c.r, c.g, c.b), c.skin);
    }
}

TEST(Appearance, BodyTexturePaintsSkinPositions) {
    // Clothes 4 x 2 of blue; the mask marks (1, 0) and (2, 1) as skin and
    // is one column narrower than the clothes.
    const Bitmap clothes = filled(4, 2, 0, 0, 255);
    Bitmap mask = filled(3, 2, 0, 0, 0);
    mask.setPixel(1, 0, 128, 90, 80);
    mask.setPixel(2, 1, 254, 254, 253);
    // (0, 1) is pure white, so it is not skin and must stay blue. Column 3 has no mask pixel at
    // all and must stay blue too.
    mask.setPixel(0, 1, 255, 255, 255);
    const unsigned char skin[3] = {210, 160, 140};
    const unsigned char grey[3] = {200, 200, 200};
    const Rgb blue{0, 0, 255}, skinRgb{210, 160, 140}, greyRgb{200, 200, 200};
    struct Case {
        const char* name;
        int faceNumber, bodyId;
        Rgb painted;
    };
    // The default face (-1) paints grey on any body. A saved face paints its skin colour on a
    // catalogue body, but it leaves the clothes untouched on the default body (-1).
    const Case cases[] = {
        {"default face", -1, 2, greyRgb},
        {"default face on the default body", -1, -1, greyRgb},
        {"saved face on a catalogue body", 4, 2, skinRgb},
        {"saved face on the default body", 4, -1, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap composed;
        // An empty Bitmap as the print means no t-shirt picture is drawn.
        composeBodyTexture(clothes, mask, skin, grey, c.faceNumber, c.bodyId, Bitmap(), composed);
        // The result takes the clothes' size, not the narrower mask's size.
        ASSERT_EQ(composed.getWidth(), 4);
        ASSERT_EQ(composed.getHeight(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool isSkin = (x == 1 && y == 0) || (x == 2 && y == 1);
                EXPECT_EQ(at(composed, x, y), isSkin ? c.painted : blue) << x << "," << y;
            }
    }
}

TEST(Appearance, TshirtPictureShrinksToSixtyFourKeepingItsAspect) {
    struct Case {
        int w, h;
        bool accepted;
        int expectedW, expectedH;
    };
    // The longer side becomes 64 and the other side is scaled by the same factor and truncated:
    // 300 x 7 becomes 64 x 1 because 7 * 64 / 300 = 1.49. Pictures with a side of 1 or 0 are
    // refused and keep their size.
    const Case cases[] = {
        {200, 100, true, 64, 32}, {100, 200, true, 32, 64}, {64, 64, true, 64, 64}, {300, 7, true, 64, 1},
        {1, 50, false, 1, 50},    {50, 1, false, 50, 1},    {0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Bitmap picture = makeNoise(c.w, c.h, true);
        EXPECT_EQ(makeTshirtPicture(picture), c.accepted);
        EXPECT_EQ(picture.getWidth(), c.expectedW);
        EXPECT_EQ(picture.getHeight(), c.expectedH);
        if (c.accepted) {
            EXPECT_FALSE(picture.getTransparencyFlag());
        }
    }
}

TEST(Appearance, TshirtPrintSitsOnBodiesOneAndThreeOnly) {
    Bitmap picture = filled(200, 100, 250, 10, 10);
    // A green corner shows which way the print lands; a flipped or rotated print would put red
    // there.
    picture.setPixel(0, 0, 10, 250, 10);  // marks the top-left corner
    ASSERT_TRUE(makeTshirtPicture(picture));
    const Bitmap clothes = filled(512, 512, 0, 0, 255);
    const Bitmap noSkin = filled(512, 512, 0, 0, 0);
    const unsigned char skin[3] = {1, 2, 3}, grey[3] = {200, 200, 200};
    struct Case {
        int bodyId;
        bool printed;
        int cy;
    };
    // Only bodies 1 and 3 take the print, centred at y 80 and y 406. Body -1 and the other bodies
    // stay plain. The black mask means no pixel is painted as skin.
    const Case cases[] = {{1, true, 80}, {3, true, 406}, {0, false, 80}, {2, false, 80}, {-1, false, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyId);
        Bitmap composed;
        composeBodyTexture(clothes, noSkin, skin, grey, 5, c.bodyId, picture, composed);
        const Rgb blue{0, 0, 255};
        // 64 x 32 with its centre at (384, cy): from (352, cy - 16) to (415, cy + 15).
        EXPECT_EQ(at(composed, 352, c.cy - 16), c.printed ? (Rgb{10, 250, 10}) : blue);
        EXPECT_EQ(at(composed, 415, c.cy + 15), c.printed ? (Rgb{250, 10, 10}) : blue);
        // The four pixels just outside each edge stay blue, which pins the print to exactly 64 x
        // 32.
        EXPECT_EQ(at(composed, 351, c.cy), blue);
        EXPECT_EQ(at(composed, 416, c.cy), blue);
        EXPECT_EQ(at(composed, 384, c.cy - 17), blue);
        EXPECT_EQ(at(composed, 384, c.cy + 16), blue);
    }
}

TEST(Appearance, HairRecolouring) {
    const unsigned char chestnut[3] = {150, 90, 30};
    struct Case {
        const char* name;
        std::vector<Rgb> pixels;
        std::vector<Rgb> expected;
    };
    // Worked case: the non-white average is (75, 45, 15) and chestnut is twice that, so every
    // channel doubles. The expectations keep (4, 0, 3) out of the average and leave it unchanged.
    // Pixels with every channel at 251 or more are never touched. A channel averaging 0 leaves the
    // whole texture as loaded. In the last case the average is (100, 45, 15), so the factors are
    // 1.5, 2 and 2, and 180 * 1.5 = 270 clamps to 255.
    const Case cases[] = {
        {"average becomes the colour",
         {{100, 60, 20}, {50, 30, 10}, {255, 251, 252}, {4, 0, 3}},
         {{200, 120, 40}, {100, 60, 20}, {255, 251, 252}, {4, 0, 3}}},
        {"all near-white never changes", {{251, 251, 251}, {255, 255, 255}, {252, 253, 251}}, {{251, 251, 251}, {255, 255, 255}, {252, 253, 251}}},
        {"a channel averaging 0 disables", {{100, 0, 0}, {50, 0, 9}}, {{100, 0, 0}, {50, 0, 9}}},
        {"results clamp to 255", {{20, 60, 20}, {180, 30, 10}}, {{30, 120, 40}, {255, 60, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap loaded(int(c.pixels.size()), 1);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            loaded.setPixel(int(i), 0, uint8_t(c.pixels[i].r), uint8_t(c.pixels[i].g), uint8_t(c.pixels[i].b));
        Bitmap displayed;
        recolourHairTexture(loaded, chestnut, displayed);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(at(displayed, int(i), 0), c.expected[i]) << i;
        // The loaded texture is never touched.
        for (size_t i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(at(loaded, int(i), 0), c.pixels[i]) << i;
    }
}

TEST(Appearance, BodyScalesAboutTheNeckByTheHeadSize) {
    Mesh source;
    source.vertices = {Point(0, 0.8, -0.25), Point(1, -0.2, 0.75), Point(0, -0.2, -0.25)};
    struct Case {
        double headSize;
        Point expected[3];
    };
    // Every expectation fits one uniform factor, 0.25 + 0.75 * headSize, about (0, -0.2, -0.25).
    // For head size 0.5 the factor is 0.625, so y 0.8 becomes -0.2 + 0.625 = 0.425. Head size 0
    // still leaves a quarter-size body.
    const Case cases[] = {
        {0.5, {Point(0, 0.425, -0.25), Point(0.625, -0.2, 0.375), Point(0, -0.2, -0.25)}},
        {1.0, {Point(0, 0.8, -0.25), Point(1, -0.2, 0.75), Point(0, -0.2, -0.25)}},
        {0.0, {Point(0, 0.05, -0.25), Point(0.25, -0.2, 0), Point(0, -0.2, -0.25)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headSize);
        Mesh displayed;
        scaleBodyMesh(source, c.headSize, displayed);
        ASSERT_EQ(displayed.vertices.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(displayed.vertices[i].x, c.expected[i].x, 1e-6);
            EXPECT_NEAR(displayed.vertices[i].y, c.expected[i].y, 1e-6);
            EXPECT_NEAR(displayed.vertices[i].z, c.expected[i].z, 1e-6);
        }
    }
}

TEST(Appearance, BasisFitsUnderTheFigure) {
    // A figure 1 wide, 2 high and 0.5 deep, centred on the origin; a basis
    // with the same footprint and some height.
    const Point figureLo(-0.5, -1, -0.25), figureHi(0.5, 1, 0.25);
    Mesh basis = box(Point(-0.5, 0, -0.25), Point(0.5, 0.3, 0.25));
    fitBasisMesh(basis, figureLo, figureHi);
    Point lo, hi;
    Mesh::boundingBox(basis.vertices, lo, hi);
    const double tol = 1e-5;
    // The fitted basis is 0.1 wider and 0.1 deeper than the figure (1.1 and 0.6). It is 0.12 high,
    // its top sits 0.025 above the figure's lowest point, and it is centred under the figure in x
    // and z.
    EXPECT_NEAR(hi.x - lo.x, 1.1, tol);
    EXPECT_NEAR(hi.z - lo.z, 0.6, tol);
    EXPECT_NEAR(hi.y - lo.y, 0.12, tol);
    EXPECT_NEAR(hi.y, -1 + 0.025, tol);
    EXPECT_NEAR(0.5 * (lo.x + hi.x), 0, tol);
    EXPECT_NEAR(0.5 * (lo.z + hi.z), 0, tol);

    // Texture coordinates: one per corner; the front face (z > 0 at every
    // corner) shows the picture with its aspect, every other face (0, 0).
    ASSERT_EQ(basis.textureCoordinates.size(), basis.triangles.size() * 3);
    // t is the slab's width over its height, about 9.17. So on the front face u spans the whole
    // picture while v only spans 0 to 1 / t, which keeps the picture's aspect.
    const double t = 1.1 / 0.12;
    int frontCorners = 0;
    for (size_t i = 0; i < basis.triangles.size(); ++i) {
        bool front = true;
        for (int j = 0; j < 3; ++j)
            front = front && basis.vertices[basis.triangles[i].v[j]].z > 0;
        for (int j = 0; j < 3; ++j) {
            const Point& p = basis.vertices[basis.triangles[i].v[j]];
            const Point& uv = basis.textureCoordinates[3 * i + j];
            // The coordinates are two-dimensional, so the third component must always be 0.
            EXPECT_EQ(uv.z, 0.f);
            if (!front) {
                EXPECT_EQ(uv, Point(0, 0, 0));
                continue;
            }
            ++frontCorners;
            const double xn = (p.x - lo.x) / (hi.x - lo.x), yn = (p.y - lo.y) / (hi.y - lo.y);
            EXPECT_NEAR(uv.x, xn, tol);
            EXPECT_NEAR(uv.y, (1 - yn) / t, tol);
        }
    }
    // The two front triangles give six corners; any other count means the front was found wrongly.
    EXPECT_EQ(frontCorners, 6);

    // Fitting again to the same figure changes nothing.
    const Mesh once = basis;
    fitBasisMesh(basis, figureLo, figureHi);
    for (size_t i = 0; i < basis.vertices.size(); ++i) {
        EXPECT_NEAR(basis.vertices[i].x, once.vertices[i].x, tol);
        EXPECT_NEAR(basis.vertices[i].y, once.vertices[i].y, tol);
        EXPECT_NEAR(basis.vertices[i].z, once.vertices[i].z, tol);
    }
}

TEST(Appearance, BasisTextureOfATallNarrowBasisKeepsItsAspect) {
    // A figure footprint so narrow that the fitted basis is higher than
    // wide (t < 1): u = 1 - t (1 - xn), v = 1 - yn.
    const Point figureLo(-0.01, 0, -0.05), figureHi(0.01, 1, 0.05);
    Mesh basis = box(Point(-1, 0, -1), Point(1, 1, 1));
    fitBasisMesh(basis, figureLo, figureHi);
    Point lo, hi;
    Mesh::boundingBox(basis.vertices, lo, hi);
    // Here the basis is higher than wide, so it is u that is compressed, to the range from 1 - t
    // to 1, while v runs over the full range from 0 to 1.
    const double t = (hi.x - lo.x) / (hi.y - lo.y);
    ASSERT_LT(t, 1);
    for (size_t i = 0; i < basis.triangles.size(); ++i) {
        bool front = true;
        for (int j = 0; j < 3; ++j)
            front = front && basis.vertices[basis.triangles[i].v[j]].z > 0;
        if (!front)
            continue;
        for (int j = 0; j < 3; ++j) {
            const Point& p = basis.vertices[basis.triangles[i].v[j]];
            const Point& uv = basis.textureCoordinates[3 * i + j];
            EXPECT_NEAR(uv.x, 1 - t * (1 - (p.x - lo.x) / (hi.x - lo.x)), 1e-5);
            EXPECT_NEAR(uv.y, 1 - (p.y - lo.y) / (hi.y - lo.y), 1e-5);
        }
    }
}

TEST(Appearance, FlatOrPointBasisFallsBackToUnitFactors) {
    // No height, width or depth: every y becomes the slab bottom, the
    // zero extents count as 1, and nothing divides by zero.
    Mesh basis;
    // All three vertices sit at the origin, so width, height and depth are all zero.
    basis.vertices = {Point(0, 0, 0), Point(0, 0, 0), Point(0, 0, 0)};
    Triangle tri;
    tri.v[0] = 0;
    tri.v[1] = 1;
    tri.v[2] = 2;
    basis.triangles = {tri};
    fitBasisMesh(basis, Point(-1, -2, -1), Point(1, 2, 1));
    for (const Point& v : basis.vertices) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Every vertex lands 0.025 above the figure's lowest y, at -2 + 0.025.
        EXPECT_NEAR(v.y, -2 + 0.025, 1e-6);
    }
    // One triangle gives three texture coordinates, one per corner, even when the basis is
    // degenerate.
    ASSERT_EQ(basis.textureCoordinates.size(), 3u);
}
