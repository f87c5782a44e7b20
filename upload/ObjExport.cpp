/*
 * Turns a list of order parts into Wavefront OBJ and MTL text in memory, writing no files. Both
 * formatters walk the parts in the same order, skip parts lacking vertices or triangles, and label
 * each object and its material with materialName. For the same part list, the usemtl lines of the
 * OBJ therefore match the newmtl lines of the library.
 */
#include "upload/ObjExport.h"

#include "upload/FigureExport.h"

#include <cstdio>

namespace {

// Material names are single words in MTL files.
std::string materialName(const OrderPart& part, std::size_t i) {
    // The index prefix keeps names distinct when two parts share a label: part 2 labelled "left
    // arm" becomes "part2_left_arm".
    std::string name = "part" + std::to_string(i) + "_";
    for (char c : part.name)
        name += (c == ' ' || c == '\t' || c == '#') ? '_' : c;
    return name;
}

bool hasGeometry(const OrderPart& part) {
    return !part.mesh.vertices.empty() && !part.mesh.triangles.empty();
}

// Formats up to three numbers; a format may use fewer.
void appendf(std::string& out, const char* format, double a, double b, double c) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, format, a, b, c);
    out.append(line, std::size_t(n));
}

}  // namespace

std::string formatFigureObj(const std::vector<OrderPart>& parts, const std::string& mtlName) {
    std::string out = "# Quibli figure: metres, y up, standing on y = 0\nmtllib " + mtlName + "\n";
    // OBJ indices start at 1 and run over the whole file, so each part's faces are offset by the
    // vertices and texture corners of the parts before it: after a first part with 4 vertices,
    // vertex 0 of the next part is written as 5.
    std::size_t vertexBase = 1, textureBase = 1;
    bool any = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const OrderPart& part = parts[i];
        if (!hasGeometry(part))
            continue;
        any = true;
        const Mesh& mesh = part.mesh;
        const bool textured = isTexturedPart(part);
        out += "o " + materialName(part, i) + "\nusemtl " + materialName(part, i) + "\n";
        for (const Point& p : mesh.vertices)
            appendf(out, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        // Three corners per triangle, in triangle order, so corner c of triangle t is entry
        // textureBase + 3t + c in the face lines below.
        if (textured)
            for (std::size_t k = 0; k < 3 * mesh.triangles.size(); ++k)
                appendf(out, "vt %.5f %.5f\n", mesh.textureCoordinates[k].x, 1.0 - mesh.textureCoordinates[k].y, 0);
        char face[128];
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            const Triangle& tri = mesh.triangles[t];
            int n;
            if (textured)
                n = std::snprintf(face, sizeof face, "f %zu/%zu %zu/%zu %zu/%zu\n", vertexBase + tri.v[0],
                                  textureBase + 3 * t, vertexBase + tri.v[1], textureBase + 3 * t + 1,
                                  vertexBase + tri.v[2], textureBase + 3 * t + 2);
            else
                n = std::snprintf(face, sizeof face, "f %zu %zu %zu\n", vertexBase + tri.v[0], vertexBase + tri.v[1],
                                  vertexBase + tri.v[2]);
            out.append(face, std::size_t(n));
        }
        vertexBase += mesh.vertices.size();
        if (textured)
            textureBase += 3 * mesh.triangles.size();
    }
    return any ? out : std::string();
}

std::string formatFigureMtl(const std::vector<OrderPart>& parts, const std::vector<std::string>& textureNames) {
    std::string out = "# Quibli figure materials\n";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!hasGeometry(parts[i]))
            continue;
        const bool textured = i < textureNames.size() && !textureNames[i].empty();
        out += "\nnewmtl " + materialName(parts[i], i) + "\n";
        // A white diffuse colour lets the texture show in its own colours; Ks 0 with illum 1 gives
        // no highlights.
        out += textured ? "Ka 1 1 1\nKd 1 1 1\n" : "Ka 0.8 0.8 0.8\nKd 0.8 0.8 0.8\n";
        out += "Ks 0 0 0\nd 1\nillum 1\n";
        if (textured)
            out += "map_Kd " + textureNames[i] + "\n";
    }
    return out;
}
