/*
 * Checks the OBJ reader and writer on Mesh: parseObj builds a mesh from a text buffer, loadObj
 * does the same from a plain or FileMgr-scrambled file, formatObj renders text and saveObj writes
 * that text scrambled. The reader keeps only v, vt and f statements, turns 1-based indices into
 * 0-based ones and fans polygons into triangles. Its ObjReadReport counts triangles dropped for
 * references past what was read apart from those cut for needing more than 16 bits. The writer
 * takes texture coordinates already reduced to one per vertex, so a save followed by a load turns
 * them back into per-corner entries.
 */
#include "geometry/Mesh.h"
#include "images/FileMgr.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the length explicitly, so the text need not end in a NUL and may contain one.
ObjReadReport parse(Mesh& mesh, const std::string& text) {
    return mesh.parseObj(text.data(), text.size());
}

// Builds an expected triangle list from 0-based index triples.
std::vector<Triangle> tris(std::initializer_list<std::initializer_list<int>> list) {
    std::vector<Triangle> out;
    for (const auto& t : list) {
        Triangle tri;
        int j = 0;
        for (int i : t)
            tri.v[j++] = static_cast<std::uint16_t>(i);
        out.push_back(tri);
    }
    return out;
}

// Four vertices of a unit square and two texture entries.
const std::string kSquare =
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "vt 0.25 0.75\n"
    "vt 0.5 1 0.5\n";

}  // namespace

TEST(ObjReader, ReadsFacesAsTheFormatSays) {
    struct Case {
        const char* name;
        std::string faces;
        std::vector<Triangle> triangles;
        std::size_t textureEntries;
        int dropped;
    };
    // A face of n corners fans into n-2 triangles (first, i, i+1), so the pentagon 1 2 3 4 1
    // yields (0,3,0). Texture entries, three per triangle, are added only when every corner has a
    // vt index above 0. With two vt lines, 'f 1/1 2/3 3/2 4/1' drops the triangle using vt 3 and
    // keeps (0,2,3) with its corners. A relative, zero, malformed or over-slashed index stops the
    // face, keeping triangles from earlier corners.
    const Case cases[] = {
        {"triangle", "f 1 2 3\n", tris({{0, 1, 2}}), 0, 0},
        {"quad fans around first corner", "f 1 2 3 4\n", tris({{0, 1, 2}, {0, 2, 3}}), 0, 0},
        {"pentagon fans", "f 1 2 3 4 1\n", tris({{0, 1, 2}, {0, 2, 3}, {0, 3, 0}}), 0, 0},
        {"v/vt adds three entries", "f 1/1 2/2 3/1\n", tris({{0, 1, 2}}), 3, 0},
        {"v/vt/vn adds three entries", "f 1/1/7 2/2/8 3/1/9\n", tris({{0, 1, 2}}), 3, 0},
        {"v//vn adds none", "f 1//1 2//2 3//3\n", tris({{0, 1, 2}}), 0, 0},
        {"one corner without texture adds none", "f 1/1 2 3/1\n", tris({{0, 1, 2}}), 0, 0},
        {"texture index 0 counts as missing", "f 1/0 2/1 3/1\n", tris({{0, 1, 2}}), 0, 0},
        {"vertex past those read drops its triangles", "f 1 2 3 5\n", tris({{0, 1, 2}}), 0, 1},
        {"texture past those read drops its triangles", "f 1/1 2/3 3/2 4/1\n", tris({{0, 2, 3}}), 3, 1},
        {"CRLF reads as LF", "f 1 2 3\r\nf 1 3 4\r\n", tris({{0, 1, 2}, {0, 2, 3}}), 0, 0},
        {"relative index ends the face", "f 1 2 3 -1\n", tris({{0, 1, 2}}), 0, 0},
        {"relative first index gives nothing", "f -4 -3 -2\n", tris({}), 0, 0},
        {"zero index ends the face", "f 1 2 3 0 4\n", tris({{0, 1, 2}}), 0, 0},
        {"junk after an index ends the face", "f 1 2 3x 4\n", tris({{0, 1, 2}}), 0, 0},
        {"extra slash ends the face", "f 1/1/1/1 2 3\n", tris({}), 0, 0},
        {"fractional index truncates", "f 1.9 2.2 3e0\n", tris({{0, 1, 2}}), 0, 0},
        {"tabs separate", "f\t1\t2\t3\n", tris({{0, 1, 2}}), 0, 0},
        {"last line needs no newline", "f 1 2 3", tris({{0, 1, 2}}), 0, 0},
        {"short lines and comments skipped", "f1\n#f 1 2 3\nf \n", tris({}), 0, 0},
        {"indented statements ignored", " f 1 2 3\n", tris({}), 0, 0},
        {"other statements ignored", "vn 0 0 1\ng a\nusemtl m\ns 1\no x\nf 1 2 3\n", tris({{0, 1, 2}}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        const ObjReadReport report = parse(mesh, kSquare + c.faces);
        EXPECT_EQ(mesh.vertices.size(), 4u);
        EXPECT_EQ(mesh.triangles, c.triangles);
        EXPECT_EQ(mesh.textureCoordinates.size(), c.textureEntries);
        EXPECT_EQ(report.droppedTriangles, c.dropped);
        EXPECT_FALSE(report.wasCut());
        // vn lines are skipped, so both normal lists stay empty whatever the faces contain.
        EXPECT_TRUE(mesh.vertexNormals.empty());
        EXPECT_TRUE(mesh.faceNormals.empty());
    }
}

TEST(ObjReader, ReadsNumbersByLongestValidPrefix) {
    struct Case {
        const char* line;
        Point vertex;
    };
    // Each number is the longest prefix that parses: '1e' gives 1 and '3-4' gives 3, while
    // letters, doubled signs and values outside the range of double give 0. Components past the
    // third are ignored.
    const Case cases[] = {
        {"v 1 2 3", Point(1, 2, 3)},
        {"v -1.5 +2.25 1e2", Point(-1.5, 2.25, 100)},
        {"v 1,5 2 3", Point(1, 2, 3)},        // a comma ends the value
        {"v .5 -.25 5.", Point(0.5, -0.25, 5)},
        {"v 1e 2e+ 3-4", Point(1, 2, 3)},
        {"v 1 2", Point(1, 2, 0)},            // missing numbers read as 0
        {"v a b c", Point(0, 0, 0)},
        {"v +-1 -- 2", Point(0, 0, 2)},       // doubled signs read as 0
        {"v 1e999 1e-999 7", Point(0, 0, 7)}, // past the range of double
        {"v 1 2 3 4 5", Point(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Mesh mesh;
        parse(mesh, c.line);
        ASSERT_EQ(mesh.vertices.size(), 1u);
        EXPECT_EQ(mesh.vertices[0], c.vertex);
    }
}

TEST(ObjReader, FlipsTextureV) {
    Mesh mesh;
    // Texture v is stored as 1 - v, so 0.75 becomes 0.25 and 1 becomes 0; a third component is
    // kept and a missing one reads as 0.
    parse(mesh, kSquare + "f 1/1 2/2 3/1\n");
    ASSERT_EQ(mesh.textureCoordinates.size(), 3u);
    EXPECT_EQ(mesh.textureCoordinates[0], Point(0.25, 0.25, 0));
    EXPECT_EQ(mesh.textureCoordinates[1], Point(0.5, 0, 0.5));
    EXPECT_EQ(mesh.textureCoordinates[2], Point(0.25, 0.25, 0));
}

TEST(ObjReader, CutsTrianglesPastSixteenBitIndices) {
    std::string text;
    // Three vertices beyond 65536 make the 1-based indices 65537 and up the first that cannot be
    // stored in 16 bits.
    const int count = 65536 + 3;
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i)
        text += "v 0 0 0\n";
    text += "f 1 2 3\n";
    text += "f 65534 65535 65536\n";   // the last addressable vertices
    text += "f 65535 65536 65537\n";   // vertex 65537 needs a 17th bit
    text += "f 1 2 3 65538 4\n";       // fan: one triangle cut, neighbours kept
    Mesh mesh;
    const ObjReadReport report = parse(mesh, text);
    EXPECT_EQ(mesh.vertices.size(), static_cast<std::size_t>(count));
    // The second face maps to 65533 to 65535, the last indices that fit. The third face loses its
    // only triangle and the fan loses (0,2,65537) and (0,65537,3), giving three cut, none of them
    // counted as dropped.
    const std::vector<Triangle> expected = tris({{0, 1, 2}, {65533, 65534, 65535}, {0, 1, 2}});
    EXPECT_EQ(mesh.triangles, expected);
    EXPECT_EQ(report.cutTriangles, 3);
    EXPECT_TRUE(report.wasCut());
    EXPECT_EQ(report.droppedTriangles, 0);
}

TEST(ObjReader, SurvivesBinaryJunk) {
    // Every byte value, a NUL in the middle of a face, and statements cut
    // short at the very end of the buffer.
    std::string junk;
    for (int i = 0; i < 256; ++i)
        junk += static_cast<char>(i);
    junk += "\nv 1 2 3\n";
    // The explicit length keeps the NUL inside the face; the final statement then stops mid-corner
    // at the very end of the buffer.
    junk += std::string("f 1 1\0 1\n", 9);
    junk += std::string("f 1 1 1/", 8);
    Mesh mesh;
    parse(mesh, junk);
    EXPECT_EQ(mesh.vertices.size(), 1u);
    // Whatever the junk, the result is one vertex and one triangle, and every stored index stays
    // below the vertex count.
    EXPECT_EQ(mesh.triangles, tris({{0, 0, 0}}));
    for (const Triangle& t : mesh.triangles)
        for (std::uint16_t i : t.v)
            EXPECT_LT(i, mesh.vertices.size());
}

TEST(ObjReader, ParsingReplacesContent) {
    Mesh mesh;
    parse(mesh, kSquare + "f 1/1 2/2 3/1\n");
    // Normals set by hand are cleared as well, so each parse starts from an empty mesh rather than
    // adding to it.
    mesh.vertexNormals.resize(4);
    parse(mesh, "v 1 1 1\n");
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_TRUE(mesh.textureCoordinates.empty());
    EXPECT_TRUE(mesh.vertexNormals.empty());
}

TEST(ObjReader, LoadsPlainAndScrambledFiles) {
    TempDir dir;
    const std::string text = kSquare + "f 1/1 2/2 3/2 4/1\n";
    writeFileBytes(dir.file("plain.obj"), text);
    {
        FileMgr out(dir.file("scrambled.obj").c_str(), "wc");
        out.puts(text.c_str());
    }
    // The file written in mode "wc" is confirmed as crypted, so the loop reads one plain and one
    // scrambled copy of the same text.
    ASSERT_TRUE(FileMgr::isCrypted(dir.file("scrambled.obj").c_str()));
    for (const char* name : {"plain.obj", "scrambled.obj"}) {
        SCOPED_TRACE(name);
        Mesh mesh;
        mesh.loadObj(dir.file(name).c_str());
        EXPECT_EQ(mesh.vertices.size(), 4u);
        EXPECT_EQ(mesh.triangles, tris({{0, 1, 2}, {0, 2, 3}}));
        // The quad fans into two triangles whose corners all have vt indices, giving six entries.
        EXPECT_EQ(mesh.textureCoordinates.size(), 6u);
    }
}

TEST(ObjReader, MissingFileGivesEmptyMesh) {
    TempDir dir;
    Mesh mesh;
    parse(mesh, kSquare + "f 1 2 3\n");
    // A missing file, and then a directory, leave the mesh empty rather than keeping the earlier
    // parse.
    mesh.loadObj(dir.file("absent.obj").c_str());
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_TRUE(mesh.triangles.empty());
    mesh.loadObj(dir.path().c_str());  // a directory is no file
    EXPECT_TRUE(mesh.vertices.empty());
}

namespace {

Mesh texturedTriangle() {
    Mesh mesh;
    mesh.vertices = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
    mesh.triangles = tris({{0, 1, 2}});
    mesh.textureCoordinates = {Point(0.25, 0.25, 0), Point(1, 0, 0), Point(0, 1, 0)};
    return mesh;
}

}  // namespace

TEST(ObjWriter, WritesKnownText) {
    const Mesh mesh = texturedTriangle();
    // Each vt line writes u and 1 - v, and each face's texture index equals its vertex index
    // because the list passed has one entry per vertex.
    EXPECT_EQ(mesh.formatObj("head.obj", mesh.perVertexTextureCoordinates()),
              "# Obj file\n"
              "o head.obj\n"
              "v 0 0 0\n"
              "v 1 0 0\n"
              "v 0 1 0\n"
              "vt 0.25 0.75 0.0\n"
              "vt 1 1 0.0\n"
              "vt 0 0 0.0\n"
              "f 1/1 2/2 3/3\n");
}

TEST(ObjWriter, PicksFaceFormByTextureAndNormals) {
    struct Case {
        bool textured, normals;
        const char* face;
    };
    // The face form follows what is present: v/vt when textured, v//vn with normals and v/vt/vn
    // with both.
    const Case cases[] = {
        {false, false, "f 1 2 3\n"},
        {true, false, "f 1/1 2/2 3/3\n"},
        {false, true, "f 1//1 2//2 3//3\n"},
        {true, true, "f 1/1/1 2/2/2 3/3/3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        Mesh mesh = texturedTriangle();
        if (!c.textured)
            mesh.textureCoordinates.clear();
        if (c.normals) {
            mesh.vertexNormals.assign(3, Point(0, 0, 1));
            mesh.faceNormals.assign(1, Point(0, 0, 1));
        }
        const std::string text = mesh.formatObj("m", mesh.perVertexTextureCoordinates());
        EXPECT_NE(text.find(c.face), std::string::npos) << text;
        EXPECT_EQ(text.find("vt ") != std::string::npos, c.textured);
        EXPECT_EQ(text.find("vn 0 0 1\n") != std::string::npos, c.normals);
    }
}

TEST(ObjWriter, WritesIndicesPastSignedSixteenBitsUnsigned) {
    Mesh mesh;
    mesh.vertices.assign(65536, Point());
    Triangle t;
    t.v[0] = 40000;
    t.v[1] = 65534;
    t.v[2] = 65535;
    mesh.triangles.push_back(t);
    // Indices are printed as unsigned values plus 1, so 40000 gives 40001 and 65535 gives 65536
    // rather than negative numbers.
    const std::string text = mesh.formatObj("big", {});
    EXPECT_NE(text.find("\nf 40001 65535 65536\n"), std::string::npos);
}

TEST(ObjWriter, ShortTextureListStillGivesOneLinePerVertex) {
    const Mesh mesh = texturedTriangle();
    // One entry for three vertices still gives three vt lines; each missing entry prints as a zero
    // point with v flipped to 1.
    const std::string text = mesh.formatObj("m", {Point(0.5, 0.5, 0)});
    EXPECT_NE(text.find("vt 0.5 0.5 0.0\nvt 0 1 0.0\nvt 0 1 0.0\n"), std::string::npos) << text;
}

TEST(ObjWriter, SavesScrambledWithLastPathComponent) {
    TempDir dir;
    const Mesh mesh = texturedTriangle();
    const std::string path = dir.file("head.obj");
    ASSERT_TRUE(mesh.saveObj(path.c_str(), mesh.perVertexTextureCoordinates()));
    EXPECT_TRUE(FileMgr::isCrypted(path.c_str()));
    std::string payload;
    FileMgr in(path.c_str(), "r");
    for (int c; (c = in.getc()) != -1;)
        payload += static_cast<char>(c);
    // Reading through FileMgr returns the unscrambled text, whose object line names only the last
    // path component.
    EXPECT_EQ(payload.substr(0, 23), "# Obj file\no head.obj\nv");

    // Backslashes count as separators too, so the object name written is c.obj.
    const std::string windowsLike = dir.file("a\\b\\c.obj");
    ASSERT_TRUE(mesh.saveObj(windowsLike.c_str(), {}));
    FileMgr again(windowsLike.c_str(), "r");
    std::string second;
    for (int c; (c = again.getc()) != -1;)
        second += static_cast<char>(c);
    EXPECT_NE(second.find("o c.obj\n"), std::string::npos);
}

TEST(ObjWriter, RefusesEmptyMeshAndUnopenableFile) {
    TempDir dir;
    Mesh mesh;
    // With no vertices, or with vertices but no triangles, saveObj returns false without creating
    // the file; a path in a missing directory also gives false.
    EXPECT_FALSE(mesh.saveObj(dir.file("empty.obj").c_str(), {}));
    EXPECT_FALSE(fileExists(dir.file("empty.obj")));
    mesh.vertices.push_back(Point());
    EXPECT_FALSE(mesh.saveObj(dir.file("empty.obj").c_str(), {}));
    EXPECT_FALSE(fileExists(dir.file("empty.obj")));
    const Mesh triangle = texturedTriangle();
    EXPECT_FALSE(triangle.saveObj(dir.file("no/such/dir.obj").c_str(), {}));
}

TEST(ObjFile, RoundTripKeepsGeometryAndPerVertexTexture) {
    TempDir dir;
    Mesh mesh;
    mesh.vertices = {Point(0.1234567, -2, 3e-7), Point(1, 0, 0), Point(1, 1, 0), Point(0, 1, 0)};
    mesh.triangles = tris({{0, 1, 2}, {0, 2, 3}});
    // Vertex 0 has two corners with different coordinates: the first wins.
    mesh.textureCoordinates = {Point(0.1, 0.2, 0), Point(0.3, 0.4, 0), Point(0.5, 0.6, 0),
                               Point(0.9, 0.9, 0), Point(0.5, 0.6, 0), Point(0.7, 0.8, 0)};
    const std::string path = dir.file("round.obj");
    ASSERT_TRUE(mesh.saveObj(path.c_str(), mesh.perVertexTextureCoordinates()));
    Mesh back;
    const ObjReadReport report = back.loadObj(path.c_str());
    EXPECT_EQ(report.droppedTriangles, 0);
    ASSERT_EQ(back.vertices.size(), 4u);
    const float kPrecision = 1e-5f;  // %g keeps 6 significant digits
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(back.vertices[i].x, mesh.vertices[i].x, kPrecision);
        EXPECT_NEAR(back.vertices[i].y, mesh.vertices[i].y, kPrecision);
        EXPECT_NEAR(back.vertices[i].z, mesh.vertices[i].z, kPrecision);
    }
    EXPECT_EQ(back.triangles, mesh.triangles);
    // Vertex 0 keeps (0.1,0.2) from its first corner, so the reloaded fourth entry is (0.1,0.2)
    // instead of (0.9,0.9); the v flip on save and the one on load cancel out.
    const std::vector<Point> expected = {Point(0.1, 0.2, 0), Point(0.3, 0.4, 0), Point(0.5, 0.6, 0),
                                         Point(0.1, 0.2, 0), Point(0.5, 0.6, 0), Point(0.7, 0.8, 0)};
    ASSERT_EQ(back.textureCoordinates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(back.textureCoordinates[i].x, expected[i].x, kPrecision);
        EXPECT_NEAR(back.textureCoordinates[i].y, expected[i].y, kPrecision);
        EXPECT_EQ(back.textureCoordinates[i].z, 0);
    }
}
