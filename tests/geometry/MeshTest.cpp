/*
 * Checks the Mesh container: its validity predicates, how per-corner texture coordinates reduce to
 * one entry per vertex, how append merges two meshes and offsets their indices, and the static
 * point helpers. Texture coordinates are stored per triangle corner, three entries per triangle in
 * triangle order. Vertex normals run parallel to vertices and face normals to triangles. The
 * helpers tri and triangleMesh build the one-triangle meshes most tests start from.
 */
#include "geometry/Mesh.h"

#include <gtest/gtest.h>

namespace {

// Narrows each index to the 16-bit width Triangle stores; every caller here passes values that
// fit.
Triangle tri(int a, int b, int c) {
    Triangle t;
    t.v[0] = static_cast<std::uint16_t>(a);
    t.v[1] = static_cast<std::uint16_t>(b);
    t.v[2] = static_cast<std::uint16_t>(c);
    return t;
}

// A single triangle; textured with three distinct corners, normals on demand.
Mesh triangleMesh(bool textured, bool normals, float z = 0) {
    Mesh m;
    // The z offset lets append tests tell the appended copy apart, since its last vertex reads (0,
    // 1, z).
    m.vertices = {Point(0, 0, z), Point(1, 0, z), Point(0, 1, z)};
    m.triangles = {tri(0, 1, 2)};
    if (textured)
        m.textureCoordinates = {Point(0.1, 0.2, 0), Point(0.3, 0.4, 0), Point(0.5, 0.6, 0)};
    if (normals) {
        m.vertexNormals.assign(3, Point(0, 0, 1));
        m.faceNormals.assign(1, Point(0, 0, 1));
    }
    return m;
}

}  // namespace

TEST(Mesh, ValidityPredicates) {
    Mesh m;
    EXPECT_FALSE(m.hasTextureCoordinates());
    EXPECT_FALSE(m.hasNormals());
    m = triangleMesh(true, true);
    EXPECT_TRUE(m.hasTextureCoordinates());
    EXPECT_TRUE(m.hasNormals());
    // Once the face-normal count no longer matches the single triangle, hasNormals turns false, so
    // it checks counts and not just presence.
    m.faceNormals.push_back(Point());
    EXPECT_FALSE(m.hasNormals());
    m.clear();
    EXPECT_TRUE(m.vertices.empty() && m.triangles.empty() && m.textureCoordinates.empty() &&
                m.vertexNormals.empty() && m.faceNormals.empty());
}

TEST(Mesh, PerVertexTextureTakesFirstCornerOfEachVertex) {
    Mesh m;
    m.vertices.assign(5, Point());
    // Corners run 0,1,2,2,1,3, so vertices 0 to 3 take entries 0, 1, 2 and 5; the repeated corners
    // at entries 3 and 4 are ignored because the first corner seen for a vertex wins.
    m.triangles = {tri(0, 1, 2), tri(2, 1, 3)};
    m.textureCoordinates = {Point(0.1, 0.1, 7), Point(0.2, 0.2, 7), Point(0.3, 0.3, 7),
                            Point(0.9, 0.9, 7), Point(0.8, 0.8, 7), Point(0.4, 0.4, 7)};
    const std::vector<Point> perVertex = m.perVertexTextureCoordinates();
    // Every input z of 7 comes back as 0.
    const std::vector<Point> expected = {Point(0.1, 0.1, 0), Point(0.2, 0.2, 0), Point(0.3, 0.3, 0),
                                         Point(0.4, 0.4, 0), Point(0, 0, 0)};  // vertex 4 is unused
    EXPECT_EQ(perVertex, expected);
    // With no corner entries the result is empty, not a list of zero points.
    m.textureCoordinates.clear();
    EXPECT_TRUE(m.perVertexTextureCoordinates().empty());
}

TEST(Mesh, PerVertexTextureSurvivesShortCornerList) {
    Mesh m = triangleMesh(true, false);
    m.triangles.push_back(tri(2, 1, 0));
    // Two triangles need six corner entries but only two remain, so vertex 2, whose first corner
    // is entry 2, falls back to a zero point while the result still has one entry per vertex.
    m.textureCoordinates.resize(2);
    const std::vector<Point> perVertex = m.perVertexTextureCoordinates();
    ASSERT_EQ(perVertex.size(), 3u);
    EXPECT_EQ(perVertex[2], Point(0, 0, 0));
}

TEST(Mesh, AppendKeepsWhatBothMeshesHave) {
    struct Case {
        const char* name;
        bool thisTextured, thisNormals, otherTextured, otherNormals;
        bool thisEmpty;
        std::size_t textureEntries, vertexNormals, faceNormals;
    };
    // Texture and normals survive only when both meshes carry them, and an empty mesh counts as
    // having neither, so appending a fully equipped mesh to it keeps no attributes. Merged counts
    // are 3 + 3 texture entries, 3 + 3 vertex normals and 1 + 1 face normals.
    const Case cases[] = {
        {"textured onto textured", true, false, true, false, false, 6, 0, 0},
        {"textured onto untextured", false, false, true, false, false, 0, 0, 0},
        {"untextured onto textured", true, false, false, false, false, 0, 0, 0},
        {"textured onto empty", false, false, true, true, true, 0, 0, 0},
        {"normals onto normals", false, true, false, true, false, 0, 6, 2},
        {"normals onto none", true, false, true, true, false, 6, 0, 0},
        {"none onto normals", false, true, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.thisEmpty ? Mesh() : triangleMesh(c.thisTextured, c.thisNormals);
        const Mesh other = triangleMesh(c.otherTextured, c.otherNormals, 5);
        EXPECT_TRUE(m.append(other));
        EXPECT_EQ(m.textureCoordinates.size(), c.textureEntries);
        EXPECT_EQ(m.vertexNormals.size(), c.vertexNormals);
        EXPECT_EQ(m.faceNormals.size(), c.faceNormals);
        // Appended vertices follow the existing ones, so the other mesh's triangle (0,1,2) becomes
        // (3,4,5) when three vertices are already present.
        const std::size_t base = c.thisEmpty ? 0 : 3;
        ASSERT_EQ(m.vertices.size(), base + 3);
        EXPECT_EQ(m.vertices.back(), Point(0, 1, 5));
        EXPECT_EQ(m.triangles.back(), tri(int(base), int(base) + 1, int(base) + 2));
    }
}

TEST(Mesh, AppendToItselfDoubles) {
    Mesh m = triangleMesh(true, true);
    // The source is the mesh being grown, so append must read it as it was before adding to it.
    EXPECT_TRUE(m.append(m));
    EXPECT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.triangles.back(), tri(3, 4, 5));
    EXPECT_EQ(m.textureCoordinates.size(), 6u);
    EXPECT_TRUE(m.hasNormals());
}

TEST(Mesh, AppendDropsTrianglesThatWouldWrapSixteenBits) {
    Mesh m = triangleMesh(true, true);
    // With 65534 vertices the other mesh is offset by 65534: tri(0,1,1) becomes
    // (65534,65535,65535), the highest indices that fit, while tri(0,1,2) would need 65536.
    m.vertices.resize(65534);
    m.vertexNormals.resize(65534);
    Mesh other = triangleMesh(true, true);
    other.triangles = {tri(0, 1, 1), tri(0, 1, 2)};  // the second needs index 65536
    other.textureCoordinates = {Point(0.7, 0.7, 0), Point(0.7, 0.7, 0), Point(0.7, 0.7, 0),
                                Point(0.9, 0.9, 0), Point(0.9, 0.9, 0), Point(0.9, 0.9, 0)};
    other.faceNormals = {Point(1, 0, 0), Point(0, 1, 0)};
    // append returns false when it skips a triangle. The kept triangle brings its three 0.7
    // corners and its face normal (1,0,0), the skipped one brings neither, yet all three vertices
    // are still appended, giving 65537.
    EXPECT_FALSE(m.append(other));
    ASSERT_EQ(m.triangles.size(), 2u);
    EXPECT_EQ(m.triangles[1], tri(65534, 65535, 65535));
    ASSERT_EQ(m.textureCoordinates.size(), 6u);
    EXPECT_EQ(m.textureCoordinates[5], Point(0.7, 0.7, 0));
    ASSERT_EQ(m.faceNormals.size(), 2u);
    EXPECT_EQ(m.faceNormals[1], Point(1, 0, 0));
    EXPECT_EQ(m.vertices.size(), 65537u);
}

TEST(Mesh, BoundingBoxScaleAndTranslate) {
    std::vector<Point> points;
    Point lo(9, 9, 9), hi(9, 9, 9);
    // An empty point list sets both corners to the origin instead of leaving the caller's values.
    Mesh::boundingBox(points, lo, hi);
    EXPECT_EQ(lo, Point());
    EXPECT_EQ(hi, Point());

    points = {Point(1, -2, 3), Point(-4, 5, 0.5), Point(2, 0, -1)};
    Mesh::boundingBox(points, lo, hi);
    EXPECT_EQ(lo, Point(-4, -2, -1));
    EXPECT_EQ(hi, Point(2, 5, 3));

    // scale multiplies x, y and z by separate factors, so (1,-2,3) becomes (2,2,1.5); translate
    // then adds (1,1,1).
    Mesh::scale(points, 2, -1, 0.5);
    EXPECT_EQ(points[0], Point(2, 2, 1.5));
    Mesh::translate(points, Point(1, 1, 1));
    EXPECT_EQ(points[0], Point(3, 3, 2.5));
    // (2,0,-1) scales to (4,0,-0.5) and then shifts to (5,1,0.5).
    EXPECT_EQ(points[2], Point(5, 1, 0.5));
}

TEST(Mesh, CopyIsIndependent) {
    const Mesh a = triangleMesh(true, true);
    // Changing the copy's vertices and face normals leaves the source untouched, so a copy shares
    // no storage with it.
    Mesh b = a;
    b.vertices[0] = Point(7, 7, 7);
    b.faceNormals.clear();
    EXPECT_EQ(a.vertices[0], Point(0, 0, 0));
    EXPECT_TRUE(a.hasNormals());
}
