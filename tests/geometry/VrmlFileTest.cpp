/*
 * Tests the VRML 2.0 writer on small hand-built meshes. formatVrml must produce exact text for a
 * plain and a textured shape. writeVrml must add the .wrl suffix, write the header only when not
 * appending, and add one further Shape per append. Meshes without triangles and unopenable paths
 * must be refused. Finally, an external VRML97 reader must accept a two-part textured file; that
 * check is skipped when the tool is missing.
 */
#include "geometry/VrmlFile.h"

#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

// Three vertices and one triangle 0-1-2 in the z = 0 plane, the base mesh the other tests extend.
Mesh singleTriangle() {
    Mesh m;
    m.vertices = {Point(0, 0, 0), Point(1, 0, 0), Point(0, 1, 0)};
    Triangle t;
    t.v[0] = 0;
    t.v[1] = 1;
    t.v[2] = 2;
    m.triangles = {t};
    return m;
}

// Searching again one character after each match also counts overlapping occurrences.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(VrmlWriter, WritesSingleTriangleExactly) {
    const std::string expected =
        "#VRML V2.0 utf8\n"
        "\n"
        "Shape\n"
        "{\n"
        "  geometry IndexedFaceSet\n"
        "  {\n"
        "    solid FALSE\n"
        "\n"
        "    coord Coordinate\n"
        "    {\n"
        "      point [\n"
        "0.00000 0.00000 0.00000,1.00000 0.00000 0.00000,0.00000 1.00000 0.00000,"
        "      ]\n"
        "    }\n"
        "\n"
        "    coordIndex [\n"
        "0 1 2 -1 "
        "    ]\n"
        "  }\n"
        "}\n";
    // formatVrml with true includes the #VRML header line. writeVrml with append false must write
    // these same bytes into the base name plus .wrl.
    EXPECT_EQ(formatVrml(singleTriangle(), "", true), expected);

    TempDir dir;
    ASSERT_TRUE(writeVrml(singleTriangle(), dir.file("scene").c_str(), "", false));
    EXPECT_EQ(readFileBytes(dir.file("scene.wrl")), expected);
}

// With texture coordinates, each triangle corner gets its own coordinate entry, so the points
// repeat vertices 0 and 3 and coordIndex simply counts 0 to 5. Coordinates are printed with five
// decimals (0.123456 gives 0.12346). Texture entries are printed with three decimals and v = 1 -
// v, so 0.25 becomes 0.750 and 0.9996 becomes 0.000.
TEST(VrmlWriter, WritesTexturedShapeUnindexed) {
    Mesh m = singleTriangle();
    m.vertices.push_back(Point(0.123456, -2, 1e6));
    Triangle second;
    second.v[0] = 3;
    second.v[1] = 0;
    second.v[2] = 3;
    m.triangles.push_back(second);
    // Stored v counts downwards; the file's upwards.
    m.textureCoordinates = {Point(0, 0, 0), Point(1, 0.25, 0), Point(0.5, 1, 0),
                            Point(0.0004, 0.9996, 0), Point(0.1, 0.2, 0), Point(0.3, 0.4, 0)};
    // The URL is written inside quotes exactly as given, space included.
    const std::string text = formatVrml(m, "tex/face 1.jpg", false);
    const std::string expected =
        "\n"
        "Shape\n"
        "{\n"
        "  appearance Appearance\n"
        "  {\n"
        "    texture ImageTexture\n"
        "    {\n"
        "      url \"tex/face 1.jpg\"\n"
        "    }\n"
        "  }\n"
        "\n"
        "  geometry IndexedFaceSet\n"
        "  {\n"
        "    solid FALSE\n"
        "\n"
        "    texCoord TextureCoordinate\n"
        "    {\n"
        "      point [\n"
        "0.000 1.000,1.000 0.750,0.500 0.000,0.000 0.000,0.100 0.800,0.300 0.600,"
        "      ]\n"
        "    }\n"
        "\n"
        "    coord Coordinate\n"
        "    {\n"
        "      point [\n"
        "0.00000 0.00000 0.00000,1.00000 0.00000 0.00000,0.00000 1.00000 0.00000,"
        "0.12346 -2.00000 1000000.00000,0.00000 0.00000 0.00000,0.12346 -2.00000 1000000.00000,"
        "      ]\n"
        "    }\n"
        "\n"
        "    coordIndex [\n"
        "0 1 2 -1 3 4 5 -1 "
        "    ]\n"
        "  }\n"
        "}\n";
    EXPECT_EQ(text, expected);
    // Without a URL, or without texture coordinates, no texture is written.
    EXPECT_EQ(count(formatVrml(m, "", false), "texCoord"), 0u);
    m.textureCoordinates.clear();
    EXPECT_EQ(count(formatVrml(m, "a.jpg", false), "texture"), 0u);
}

// Appending to a missing file writes no header: two appends give two Shapes and no header. A
// second call without append starts the file over, leaving one header and one Shape. Only the
// first calls entries of appends are used.
TEST(VrmlWriter, HeaderOnlyWithoutAppend) {
    struct Case {
        const char* name;
        bool appends[3];
        int calls;
        std::size_t headers, shapes;
    };
    const Case cases[] = {
        {"new then two appends", {false, true, true}, 3, 1, 3},
        {"two appends to a missing file", {true, true, false}, 2, 0, 2},
        {"second non-append starts over", {false, false, false}, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (int i = 0; i < c.calls; ++i)
            ASSERT_TRUE(writeVrml(singleTriangle(), dir.file("out").c_str(), "", c.appends[i]));
        const std::string text = readFileBytes(dir.file("out.wrl"));
        EXPECT_EQ(count(text, "#VRML V2.0 utf8\n"), c.headers);
        EXPECT_EQ(count(text, "\nShape\n"), c.shapes);
    }
}

// Each refusal returns false. The empty mesh leaves no .wrl file behind, and a path inside a
// nonexistent directory cannot be opened.
TEST(VrmlWriter, RefusesEmptyMeshAndUnopenableFile) {
    TempDir dir;
    Mesh empty;
    EXPECT_FALSE(writeVrml(empty, dir.file("e").c_str(), "", false));
    EXPECT_FALSE(fileExists(dir.file("e.wrl")));
    Mesh noTriangles = singleTriangle();
    noTriangles.triangles.clear();
    EXPECT_FALSE(writeVrml(noTriangles, dir.file("e").c_str(), "", false));
    EXPECT_FALSE(writeVrml(singleTriangle(), dir.file("no/such/dir").c_str(), "", false));
}

namespace {

}  // namespace

// A textured two-part scene, as an order exports it, must read cleanly in a
// real VRML97 reader: the converter of Debian's view3dscene package reads
// the file and prints what it understood, warning on anything it rejects.
TEST(VrmlWriter, TexturedTwoPartSceneReadsInRealReader) {
    TempDir dir;
    Mesh head = singleTriangle();
    head.textureCoordinates = {Point(0, 1, 0), Point(1, 1, 0), Point(0, 0, 0)};
    Mesh body = singleTriangle();
    body.vertices.push_back(Point(1, 1, 0));
    Triangle second;
    second.v[0] = 1;
    second.v[1] = 3;
    second.v[2] = 2;
    body.triangles.push_back(second);
    body.textureCoordinates = {Point(0, 1, 0), Point(1, 1, 0), Point(0, 0, 0),
                               Point(1, 1, 0), Point(1, 0, 0), Point(0, 0, 0)};
    const std::string base = dir.file("order");
    ASSERT_TRUE(writeVrml(head, base.c_str(), "head.jpg", false));
    ASSERT_TRUE(writeVrml(body, base.c_str(), "body.jpg", true));

    std::string output;
    // A status of kNotRun means tovrmlx3d could not be started, and the test is skipped rather
    // than failed.
    const int status = runForOutput({"tovrmlx3d", base + ".wrl"}, output, true);
    if (status == kNotRun)
        SKIP_FOR_MISSING_TOOL("tovrmlx3d (Debian package view3dscene) is not installed; "
                              "this test checks the file in a real VRML97 reader only where it is");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("Warning"), std::string::npos) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    // One Shape and one ImageTexture per writeVrml call show that the appended part was read as a
    // second node.
    EXPECT_EQ(count(output, "Shape {"), 2u) << output;
    EXPECT_EQ(count(output, "ImageTexture"), 2u) << output;
    EXPECT_NE(output.find("\"head.jpg\""), std::string::npos) << output;
    EXPECT_NE(output.find("\"body.jpg\""), std::string::npos) << output;
    EXPECT_EQ(count(output, "TextureCoordinate"), 2u) << output;
    EXPECT_EQ(count(output, "-1"), 3u) << output;  // one face, then two
}
