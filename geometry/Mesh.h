#pragma once

#include "geometry/Point.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Three 0-based vertex indices. Indices are 16 bits wide, so a triangle can
// address the first 65536 vertices of a mesh only.
struct Triangle {
    std::uint16_t v[3] = {0, 0, 0};
};

inline bool operator==(const Triangle& a, const Triangle& b) {
    return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2];
}

constexpr std::size_t kMaxIndexedVertices = 65536;

// What the OBJ reader had to leave out of a file.
struct ObjReadReport {
    // Triangles with a corner naming no vertex (or texture entry) read so far.
    int droppedTriangles = 0;
    // Triangles with a corner past the first 65536 vertices, which 16-bit
    // indices cannot address.
    int cutTriangles = 0;
    bool wasCut() const { return cutTriangles > 0; }
};

// The triangle mesh: vertices, triangles, three texture coordinates per
// triangle corner (v measured downwards), and optional vertex and face
// normals. A plain value; assignment copies every list.
class Mesh {
public:
    std::vector<Point> vertices;
    std::vector<Triangle> triangles;
    // (u, v, w) for corner j of triangle t at 3t + j; v = 1 - the file's v.
    std::vector<Point> textureCoordinates;
    std::vector<Point> vertexNormals;  // one per vertex, or empty
    std::vector<Point> faceNormals;    // one per triangle, or empty

    void clear();

    bool hasTextureCoordinates() const { return !vertices.empty() && !textureCoordinates.empty(); }
    bool hasNormals() const {
        return !vertices.empty() && !triangles.empty() && vertexNormals.size() == vertices.size() &&
               faceNormals.size() == triangles.size();
    }

    // Replaces the content with the OBJ file at path, scrambled or plain. An
    // unreadable file gives an empty mesh. The report tells what was dropped.
    ObjReadReport loadObj(const char* path);
    // Replaces the content with the OBJ text in bytes[0, size).
    ObjReadReport parseObj(const char* bytes, std::size_t size);

    // Writes the mesh as a scrambled OBJ file, with one "vt" line per vertex
    // taken from perVertexTexture. False for a mesh without vertices or
    // triangles, or when the file does not open.
    bool saveObj(const char* path, const std::vector<Point>& perVertexTexture) const;
    // The OBJ text saveObj writes (before scrambling), with objectName on the
    // "o" line. Empty for a mesh without vertices or triangles.
    std::string formatObj(const char* objectName, const std::vector<Point>& perVertexTexture) const;

    // One texture coordinate per vertex from the corner coordinates: the
    // first corner naming a vertex wins, unnamed vertices get (0, 0, 0).
    // Empty when the mesh has no texture coordinates.
    std::vector<Point> perVertexTextureCoordinates() const;

    // Adds other's geometry to this mesh. Normals and texture coordinates
    // stay only when both meshes have them. Returns false when triangles of
    // other were dropped because their shifted indices pass 16 bits.
    bool append(const Mesh& other);

    // Minimum and maximum corners of points; both (0, 0, 0) when empty.
    static void boundingBox(const std::vector<Point>& points, Point& minimum, Point& maximum);
    // Multiplies each point component-wise by (sx, sy, sz).
    static void scale(std::vector<Point>& points, double sx, double sy, double sz);
    static void translate(std::vector<Point>& points, const Point& offset);
};
