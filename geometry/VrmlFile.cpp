// VRML 2.0 (VRML97) text: one Shape with an IndexedFaceSet. No texCoordIndex
// is written, so by the format's rules coordIndex also indexes the texture
// points; both lists hold three entries per triangle in the same order.

#include "geometry/VrmlFile.h"
#include "images/FileMgr.h"

#include <cassert>
#include <cstdio>
#include <string>

namespace {

void appendFormatted(std::string& out, const char* format, double a, double b, double c = 0) {
    char text[160];
    const int n = std::snprintf(text, sizeof text, format, a, b, c);
    if (n > 0)
        out.append(text, static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

}  // namespace

std::string formatVrml(const Mesh& mesh, const char* textureUrl, bool withHeader) {
    const bool textured = mesh.hasTextureCoordinates() && textureUrl && textureUrl[0] != 0;
    std::string out;
    if (withHeader)
        out += "#VRML V2.0 utf8\n";
    out += "\nShape\n{\n";
    if (textured) {
        out += "  appearance Appearance\n  {\n    texture ImageTexture\n    {\n";
        out += "      url \"";
        out += textureUrl;
        out += "\"\n    }\n  }\n\n";
    }
    out += "  geometry IndexedFaceSet\n  {\n    solid FALSE\n\n";
    if (textured) {
        out += "    texCoord TextureCoordinate\n    {\n      point [\n";
        // The mesh counts v downwards, the file upwards.
        for (const Point& t : mesh.textureCoordinates)
            appendFormatted(out, "%1.3f %1.3f,", t.x, 1 - double(t.y));
        out += "      ]\n    }\n\n";
    }
    out += "    coord Coordinate\n    {\n      point [\n";
    for (const Triangle& t : mesh.triangles) {
        for (std::uint16_t i : t.v) {
            assert(i < mesh.vertices.size());
            const Point& p = mesh.vertices[i];
            appendFormatted(out, "%1.5f %1.5f %1.5f,", p.x, p.y, p.z);
        }
    }
    out += "      ]\n    }\n\n";
    out += "    coordIndex [\n";
    char text[64];
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const int n = std::snprintf(text, sizeof text, "%zu %zu %zu -1 ", 3 * t, 3 * t + 1, 3 * t + 2);
        out.append(text, static_cast<std::size_t>(n));
    }
    out += "    ]\n";
    out += "  }\n}\n";
    return out;
}

bool writeVrml(const Mesh& mesh, const char* basePath, const char* textureUrl, bool append) {
    if (mesh.vertices.empty() || mesh.triangles.empty())
        return false;
    const std::string path = std::string(basePath) + ".wrl";
    FileMgr file(path.c_str(), append ? "a" : "w");
    if (!file.isOpen())
        return false;
    const std::string text = formatVrml(mesh, textureUrl, !append);
    file.write(text.data(), text.size());
    // A scene cut short by a full disk must not pass for a whole one.
    return file.close();
}
