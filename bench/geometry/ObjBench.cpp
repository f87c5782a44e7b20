// Loads a 32768-vertex textured OBJ with Mesh::loadObj and with tinyobjloader
// and prints both times and their ratio. The file is made here: a 128 x 256
// grid of vertices with one texture coordinate each, two triangles per cell,
// written plain so that both readers see the same bytes. Each side gets the
// best of several runs, reading the file from the page cache.
#include "geometry/Mesh.h"
#include "support/BestOf.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kColumns = 128;
constexpr int kRows = 256;
constexpr int kRuns = 15;

// A wavy sheet, so that the coordinates have the varied digits of a real
// model rather than short round numbers.
std::string makeObj() {
    std::string text = "# bench grid\no grid\n";
    char line[160];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const double x = c / double(kColumns - 1) - 0.5, y = r / double(kRows - 1) - 0.5;
            std::snprintf(line, sizeof line, "v %g %g %g\n", x, y, 0.05 * std::sin(x * 17.0) * std::cos(y * 11.0));
            text += line;
        }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            std::snprintf(line, sizeof line, "vt %g %g\n", c / double(kColumns - 1), r / double(kRows - 1));
            text += line;
        }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            const int a = r * kColumns + c + 1, b = a + 1, d = a + kColumns, e = d + 1;
            std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\nf %d/%d %d/%d %d/%d\n", a, a, b, b, e, e, a, a,
                          e, e, d, d);
            text += line;
        }
    return text;
}

}  // namespace

int main() {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench_obj_" + std::to_string(getpid()) + ".obj")).string();
    const std::string text = makeObj();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        std::printf("bench_obj: cannot write %s\n", path.c_str());
        return 1;
    }

    std::size_t ourTriangles = 0, ourVertices = 0;
    const double ours = bestOf(kRuns, [&] {
        Mesh mesh;
        mesh.loadObj(path.c_str());
        ourTriangles = mesh.triangles.size();
        ourVertices = mesh.vertices.size();
    });

    std::size_t theirTriangles = 0, theirVertices = 0;
    bool theirOk = true;
    const double theirs = bestOf(kRuns, [&] {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        theirOk = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true);
        theirVertices = attrib.vertices.size() / 3;
        theirTriangles = 0;
        for (const tinyobj::shape_t& s : shapes)
            theirTriangles += s.mesh.num_face_vertices.size();
    });
    std::remove(path.c_str());

    if (!theirOk || ourTriangles != theirTriangles || ourVertices != theirVertices) {
        std::printf("bench_obj: the readers disagree (Mesh %zu vertices %zu triangles, tinyobjloader %zu %zu)\n",
                    ourVertices, ourTriangles, theirVertices, theirTriangles);
        return 1;
    }
    std::printf("OBJ load, %zu vertices, %zu triangles, %.1f MB, best of %d\n", ourVertices, ourTriangles,
                text.size() / 1e6, kRuns);
    std::printf("%-24s %8.2f ms   %-24s %8.2f ms   ratio %.2f\n", "Mesh::loadObj", ours * 1e3, "tinyobj::LoadObj",
                theirs * 1e3, ours / theirs);
    return 0;
}
