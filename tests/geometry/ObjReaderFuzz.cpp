/*
 * Parses arbitrary bytes as OBJ text into a Mesh and checks the structural promises of the result.
 * It then formats the mesh back to OBJ and parses that text again, checking that the round trip
 * keeps the vertex count and the triangles and drops or cuts nothing. Any broken check prints its
 * message and aborts. The libFuzzer entry point is compiled only when QUIBLI_LIBFUZZER is defined;
 * otherwise checkObjReader is called directly by the regression test.
 */
#include "ObjReaderFuzz.h"

#include "geometry/Mesh.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Aborting turns a failed check into a crash, which libFuzzer records together with the input that
// caused it.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "OBJ reader broke its promise: %s\n", what);
        std::abort();
    }
}

}  // namespace

void checkObjReader(const std::uint8_t* data, std::size_t size) {
    Mesh mesh;
    const ObjReadReport report = mesh.parseObj(reinterpret_cast<const char*>(data), size);
    require(report.droppedTriangles >= 0 && report.cutTriangles >= 0, "counts are not negative");
    for (const Triangle& t : mesh.triangles)
        for (std::uint16_t i : t.v)
            require(i < mesh.vertices.size(), "triangle index < vertex count");
    require(mesh.textureCoordinates.size() % 3 == 0, "texture entries come in threes");
    require(mesh.textureCoordinates.size() <= 3 * mesh.triangles.size(), "at most three entries per triangle");
    require(mesh.vertexNormals.empty() && mesh.faceNormals.empty(), "no normals");

    if (mesh.triangles.empty())
        return;  // the writer refuses a mesh without triangles
    // Only reached with at least one triangle, so formatObj always has something to write here.
    const std::string text = mesh.formatObj("fuzz", mesh.perVertexTextureCoordinates());
    Mesh back;
    const ObjReadReport again = back.parseObj(text.data(), text.size());
    require(back.vertices.size() == mesh.vertices.size(), "round trip keeps the vertex count");
    // Compares the whole triangle list, so the order and every index must survive writing and
    // reading.
    require(back.triangles == mesh.triangles, "round trip keeps the triangles");
    require(again.droppedTriangles == 0 && again.cutTriangles == 0, "written text reads back whole");
}

#ifdef QUIBLI_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkObjReader(data, size);
    return 0;
}
#endif
