/*
 * Tests the spherical atlas mapping and the seam handling built on it. atlasPosition turns a point
 * into X, its angle around the vertical axis over 180 degrees, and Y, its height rescaled from the
 * given range to -1..1, plus its length l. fixSeam moves a triangle's u values across the wrap,
 * and atlasTextureCoordinates gives each triangle corner a texture coordinate from the mapping.
 * splitAtSeam then moves triangles whose u leaves 0..1 into a patch mesh whose texture is rolled
 * by half its width.
 */
#include "face/texture/Atlas.h"

#include "images/Bitmap.h"

#include "TinyImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a Triangle from three vertex indices, narrowed to the uint16_t the triangle stores.
Triangle tri(int a, int b, int c) {
    Triangle t;
    t.v[0] = static_cast<std::uint16_t>(a);
    t.v[1] = static_cast<std::uint16_t>(b);
    t.v[2] = static_cast<std::uint16_t>(c);
    return t;
}

}  // namespace

TEST(Atlas, PositionsAroundTheHead) {
    struct Case {
        const char* where;
        Point p;
        double x, y;  // expected X, Y with ymin -1, ymax 1
    };
    const Case cases[] = {
        {"straight ahead", Point(0, 0, 1), 0.0, 0.0},    {"image right", Point(1, 0, 0), 0.5, 0.0},
        {"image left", Point(-1, 0, 0), -0.5, 0.0},      {"behind", Point(0, 0, -1), 1.0, 0.0},
        {"front, top", Point(0, 1, 1), 0.0, 1.0},        {"left, bottom", Point(-0.7, -1, 0.7), -0.25, -1.0},
        {"back left", Point(-0.5, 0.5, -0.5), -0.75, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // With the range -1..1, Y is the point's own y. For "back left", the angle of (-0.5, -0.5)
        // in x and z is -135 degrees, so X is -135 / 180 = -0.75.
        const AtlasPosition a = atlasPosition(c.p, -1, 1);
        EXPECT_NEAR(a.x, c.x, 2e-3);
        EXPECT_NEAR(a.y, c.y, 2e-3);
        // l is the plain Euclidean length, computed in double so float rounding stays well inside
        // the tolerance.
        EXPECT_NEAR(a.l, std::sqrt(double(c.p.x) * c.p.x + double(c.p.y) * c.p.y + double(c.p.z) * c.p.z), 2e-3);
    }
}

TEST(Atlas, FlatMeshMapsToTheBottomRow) {
    // A range with ymin equal to ymax must give exactly -1, not a division by zero, so flat meshes
    // land on the bottom row.
    const AtlasPosition a = atlasPosition(Point(0.3, 0.2, 0.5), 0.2, 0.2);
    EXPECT_EQ(a.y, -1.0);
}

// Points on the plane the shift moves onto x = 0: rounding makes the cosine
// of the latitude slightly too small and z / (l cos) passes 1 in magnitude.
TEST(Atlas, RoundingPastOneGivesNoNaN) {
    const Point points[] = {Point(-0.0010000000474974513, -0.9491083025932312, 0.0828249454498291),
                            Point(-0.0010000000474974513, 0.8782983422279358, -0.23759151995182037),
                            Point(-0.0010000000474974513, -0.5624379515647888, -0.08079306781291962),
                            Point(-0.001, 3, -0.001)};
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
        // The last point lies far above the height range, so only X is bounded here; Y is only
        // required to be a number.
        const AtlasPosition a = atlasPosition(p, -1, 1);
        EXPECT_FALSE(std::isnan(a.x));
        EXPECT_FALSE(std::isnan(a.y));
        EXPECT_LE(std::fabs(a.x), 1.0);
    }
}

// fixSeam shifts corners by a whole turn when that narrows the triangle's u span. In {0.95, 0.02,
// 0.9} the span is 0.93; moving 0.02 to 1.02 cuts it to 0.12.
TEST(Atlas, SeamFixShortensTrianglesAcrossTheWrap) {
    struct Case {
        double in[3], out[3];
    };
    const Case cases[] = {
        {{0.4, 0.5, 0.45}, {0.4, 0.5, 0.45}},
        {{0.95, 0.02, 0.9}, {0.95, 1.02, 0.9}},
        {{0.02, 0.97, 0.05}, {0.02, -0.03, 0.05}},
        {{0.98, 0.99, 0.01}, {0.98, 0.99, 1.01}},
        {{0.5, 0.0, 1.0}, {0.5, 1.0, 1.0}},
        {{0.3, 0.7, 0.5}, {0.3, 0.7, 0.5}},  // wide, but no move makes it narrower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in[0] << " " << c.in[1] << " " << c.in[2]);
        double a = c.in[0], b = c.in[1], d = c.in[2];
        // fixSeam edits its three arguments in place through references, so copies are passed.
        fixSeam(a, b, d);
        EXPECT_NEAR(a, c.out[0], 1e-12);
        EXPECT_NEAR(b, c.out[1], 1e-12);
        EXPECT_NEAR(d, c.out[2], 1e-12);
    }
}

TEST(Atlas, TextureCoordinatesFollowTheMappingAndCrossTheBackSeam) {
    Mesh mesh;
    // The third triangle, at the side, only sets the height range -1..1.
    mesh.vertices = {Point(0, -0.2, 1),  Point(0.3, -0.2, 0.9), Point(0, 0.3, 1), Point(-0.1, 0, -1),
                     Point(0.1, 0, -1),  Point(0, 0.3, -1),     Point(1, -1, 0),  Point(1, 1, 0),
                     Point(1, 0, 0.1)};
    mesh.triangles = {tri(0, 1, 2), tri(3, 4, 5), tri(6, 7, 8)};
    // Fills one texture coordinate per triangle corner, nine here, with the height range taken
    // from the mesh.
    atlasTextureCoordinates(mesh);
    ASSERT_EQ(mesh.textureCoordinates.size(), 9u);
    // The front triangle: u = (X + 1) / 2, v = (1 - Y) / 2 of the mapping.
    for (int j = 0; j < 3; ++j) {
        // The test passes -1..1 because that is the y span the side triangle gives the mesh.
        const AtlasPosition a = atlasPosition(mesh.vertices[size_t(j)], -1, 1);
        EXPECT_NEAR(mesh.textureCoordinates[size_t(j)].x, (a.x + 1) / 2, 1e-6);
        EXPECT_NEAR(mesh.textureCoordinates[size_t(j)].y, (1 - a.y) / 2, 1e-6);
        EXPECT_EQ(mesh.textureCoordinates[size_t(j)].z, 0.0f);
    }
    // The back triangle keeps a narrow u span, one corner past the wrap.
    float lo = 10, hi = -10;
    for (int j = 3; j < 6; ++j) {
        lo = std::min(lo, mesh.textureCoordinates[size_t(j)].x);
        hi = std::max(hi, mesh.textureCoordinates[size_t(j)].x);
    }
    // Both back corners map near u 0 or u 1, so a span under 0.1 shows that fixSeam moved the
    // stray corner across the wrap.
    EXPECT_LT(hi - lo, 0.1f);
    EXPECT_TRUE(lo < 0 || hi >= 1);
}

TEST(Atlas, SplitPutsSeamTrianglesIntoThePatch) {
    Mesh joined;
    joined.vertices = {Point(0, 0, 1), Point(0.1, 0, 1), Point(0, 0.1, 1), Point(0, 0, -1), Point(0.1, 0, -1),
                       Point(0, 0.1, -1), Point(0.2, 0.2, 0)};
    joined.triangles = {tri(0, 1, 2), tri(3, 4, 5), tri(2, 1, 6), tri(5, 4, 6)};
    joined.textureCoordinates = {Point(0.4, 0.5, 0),  Point(0.6, -0.2, 0), Point(0.5, 1.3, 0),   // front
                                 Point(-0.1, 0.5, 0), Point(0.05, 0.6, 0), Point(0.02, 0.4, 0),  // across u = 0
                                 Point(0.3, 0.3, 0),  Point(0.2, 0.3, 0),  Point(0.25, 0.2, 0),  // front
                                 Point(0.97, 0.1, 0), Point(1.02, 0.1, 0), Point(0.99, 0.2, 0)}; // across u = 1
    const Bitmap texture = makeLetterF();
    Mesh head, patch;
    Bitmap seamTexture;
    // Triangles with any u outside 0..1 go to patch and the rest to head; the texture coordinates
    // are indexed per corner, three per triangle.
    splitAtSeam(joined, texture, head, patch, seamTexture);

    EXPECT_EQ(head.vertices.size(), joined.vertices.size());
    ASSERT_EQ(head.triangles.size(), 2u);
    EXPECT_EQ(head.triangles[0], joined.triangles[0]);
    EXPECT_EQ(head.triangles[1], joined.triangles[2]);
    ASSERT_EQ(head.textureCoordinates.size(), 6u);
    // The v of -0.2 becomes 0, and the v of 1.3 on the next line becomes 1.
    EXPECT_FLOAT_EQ(head.textureCoordinates[1].y, 0.0f);  // v clamped
    EXPECT_FLOAT_EQ(head.textureCoordinates[2].y, 1.0f);
    // Head corner 3 is the first corner of joined triangle 2, whose u of 0.3 is unchanged.
    EXPECT_FLOAT_EQ(head.textureCoordinates[3].x, 0.3f);

    // The patch gets its own copy of each corner's vertex, so its triangles are renumbered 0..5.
    ASSERT_EQ(patch.vertices.size(), 6u);
    ASSERT_EQ(patch.triangles.size(), 2u);
    EXPECT_EQ(patch.triangles[0], tri(0, 1, 2));
    EXPECT_EQ(patch.triangles[1], tri(3, 4, 5));
    EXPECT_EQ(patch.vertices[0], joined.vertices[3]);
    EXPECT_EQ(patch.vertices[5], joined.vertices[6]);
    ASSERT_EQ(patch.textureCoordinates.size(), 6u);
    // Patch u is shifted by half a turn into 0..1: -0.1 becomes 0.4, and 0.97 becomes 0.97 + 0.5 -
    // 1 = 0.47.
    const float patchU[6] = {0.4f, 0.55f, 0.52f, 0.47f, 0.52f, 0.49f};
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(patch.textureCoordinates[size_t(j)].x, patchU[j], 1e-6) << j;
    EXPECT_FLOAT_EQ(patch.textureCoordinates[1].y, 0.6f);

    // The seam texture is the head texture rolled by half its width.
    ASSERT_EQ(seamTexture.getWidth(), texture.getWidth());
    // The rolled texture makes the half-turn shift of patch u land on the same pixels. The modulus
    // assumes the letter image is six pixels wide.
    for (int y = 0; y < texture.getHeight(); ++y)
        for (int x = 0; x < texture.getWidth(); ++x)
            EXPECT_EQ(pixelAt(seamTexture, (x + 3) % 6, y), pixelAt(texture, x, y)) << x << ", " << y;
}

TEST(Atlas, SplitOfAMappedRingKeepsEveryTriangleOnce) {
    // A ring of quads around the vertical axis: after the mapping exactly the
    // quad behind the head crosses the seam.
    Mesh ring;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        // The half step puts vertices at 15, 45 … 345 degrees, so none sits on the seam; only
        // vertices 5 and 6, at 165 and 195 degrees, straddle it.
        const double a = 2 * 3.14159265358979 * (i + 0.5) / n;
        ring.vertices.emplace_back(std::sin(a), -0.5, std::cos(a));
        ring.vertices.emplace_back(std::sin(a), 0.5, std::cos(a));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Two triangles per quad: even indices are the bottom ring, odd ones the top.
        ring.triangles.push_back(tri(2 * i, 2 * j, 2 * i + 1));
        ring.triangles.push_back(tri(2 * j, 2 * j + 1, 2 * i + 1));
    }
    atlasTextureCoordinates(ring);
    Mesh head, patch;
    Bitmap seamTexture;
    splitAtSeam(ring, Bitmap(8, 4), head, patch, seamTexture);
    // Every ring triangle ends up in exactly one of the two meshes.
    EXPECT_EQ(head.triangles.size() + patch.triangles.size(), ring.triangles.size());
    EXPECT_EQ(patch.triangles.size(), 2u);
    for (const Point& t : patch.vertices)
        EXPECT_LT(t.z, 0.0f);  // the patch lies behind the head
    for (const Point& t : head.textureCoordinates) {
        EXPECT_GE(t.x, 0.0f);
        EXPECT_LT(t.x, 1.0f);
    }
    // After the half-turn shift, the seam quad's u values, near 0 or 1, move to about 0.5.
    for (const Point& t : patch.textureCoordinates) {
        EXPECT_GT(t.x, 0.25f);
        EXPECT_LT(t.x, 0.75f);
    }
}
