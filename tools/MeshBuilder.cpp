/*
 * Collects vertices and 16-bit indexed triangles for the generators, then turns them into a Mesh
 * or OBJ text. tri and quad take the indices that add returns. append, mirroredX and the
 * transforms rewrite these arrays in place or on a copy. writeObj goes through toMesh, so the file
 * and the in-program mesh share one triangle list.
 */
#include "tools/MeshBuilder.h"

#include <cassert>
#include <cstdio>

// Returns the new vertex's index, which is what tri and quad expect.
int MeshBuilder::add(float x, float y, float z, float u, float v) {
    vertices.push_back({x, y, z, u, v});
    return int(vertices.size()) - 1;
}

void MeshBuilder::tri(int a, int b, int c) {
    // Indices must fit the 16-bit Triangle fields. Whether they name existing vertices is not
    // checked here.
    assert(a >= 0 && b >= 0 && c >= 0 && a < 65536 && b < 65536 && c < 65536);
    // Triangles with a repeated corner are dropped, so a quad that collapses at a pole adds only
    // one triangle.
    if (a == b || b == c || a == c)
        return;
    Triangle t;
    t.v[0] = std::uint16_t(a);
    t.v[1] = std::uint16_t(b);
    t.v[2] = std::uint16_t(c);
    triangles.push_back(t);
}

// Split along the a-c diagonal. Both halves keep the a-b-c-d orientation.
void MeshBuilder::quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(a, c, d);
}

// Shifts the other builder's indices by the current vertex count. Going through tri keeps the
// 16-bit limit on the combined mesh.
void MeshBuilder::append(const MeshBuilder& other) {
    int base = int(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const Triangle& t : other.triangles)
        tri(base + t.v[0], base + t.v[1], base + t.v[2]);
}

void MeshBuilder::flipWinding() {
    for (Triangle& t : triangles)
        std::swap(t.v[1], t.v[2]);
}

void MeshBuilder::translate(float dx, float dy, float dz) {
    for (V& v : vertices) {
        v.x += dx;
        v.y += dy;
        v.z += dz;
    }
}

void MeshBuilder::scale(float sx, float sy, float sz) {
    for (V& v : vertices) {
        v.x *= sx;
        v.y *= sy;
        v.z *= sz;
    }
}

// Negating x reverses every triangle's orientation, so the winding is flipped to keep faces
// pointing outward.
MeshBuilder MeshBuilder::mirroredX() const {
    MeshBuilder m = *this;
    for (V& v : m.vertices)
        v.x = -v.x;
    m.flipWinding();
    return m;
}

Mesh MeshBuilder::toMesh(bool withTexture) const {
    Mesh m;
    for (const V& v : vertices)
        m.vertices.push_back(Point(v.x, v.y, v.z));
    m.triangles = triangles;
    if (withTexture)
        for (const Triangle& t : triangles)
            for (int k = 0; k < 3; ++k)
                m.textureCoordinates.push_back(Point(vertices[t.v[k]].u, vertices[t.v[k]].v, 0));
    return m;
}

bool MeshBuilder::writeObj(const std::string& path, bool withTexture) const {
    Mesh m = toMesh(withTexture);
    std::vector<Point> perVertex;
    if (withTexture)
        for (const V& v : vertices)
            perVertex.push_back(Point(v.u, v.v, 0));
    // With no '/', find_last_of gives npos, npos + 1 wraps to 0, and the whole path becomes the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string text = m.formatObj(name.c_str(), perVertex);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}
