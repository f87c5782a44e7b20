/*
 * Edits a Mesh in place: clearing it, deriving one texture coordinate per vertex from the
 * per-corner list, merging another mesh, and static helpers that bound, scale or shift a point
 * list. Corner textures (three per triangle) and face normals (one per triangle) run parallel to
 * triangles, and append keeps them in step when it drops triangles.
 */
#include "geometry/Mesh.h"

void Mesh::clear() {
    vertices.clear();
    triangles.clear();
    textureCoordinates.clear();
    vertexNormals.clear();
    faceNormals.clear();
}

std::vector<Point> Mesh::perVertexTextureCoordinates() const {
    std::vector<Point> result;
    if (!hasTextureCoordinates())
        return result;
    // -1 in both x and y marks a vertex that no corner has claimed yet; the test below lets only
    // the first corner fill it.
    result.assign(vertices.size(), Point(-1, -1, 0));
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (int j = 0; j < 3; ++j) {
            const std::size_t corner = 3 * t + j;
            const std::size_t v = triangles[t].v[j];
            // A corner list shorter than the triangles, or an index past the
            // vertices, has nothing to give.
            if (corner >= textureCoordinates.size() || v >= result.size())
                continue;
            Point& entry = result[v];
            if (entry.x == -1 && entry.y == -1)
                entry = Point(textureCoordinates[corner].x, textureCoordinates[corner].y, 0);
        }
    }
    for (Point& entry : result)
        if (entry.x == -1)
            entry = Point();
    for (Point& entry : result)
        if (entry.y == -1)
            entry = Point();
    return result;
}

bool Mesh::append(const Mesh& other) {
    if (&other == this) {
        // Appending to itself goes through a copy, since inserting a vector's own range into
        // itself while reading it is not allowed.
        const Mesh copy = other;
        return append(copy);
    }
    // Every index of other is shifted by the old vertex count n: with n = 65530, index 10 becomes
    // 65540, and that triangle cannot be stored.
    const std::size_t n = vertices.size();
    // Both tests run before any list changes, because hasNormals compares list sizes.
    const bool keepNormals = hasNormals() && other.hasNormals();
    const bool keepTexture = hasTextureCoordinates() && other.hasTextureCoordinates();
    if (keepNormals) {
        vertexNormals.insert(vertexNormals.end(), other.vertexNormals.begin(), other.vertexNormals.end());
    } else {
        vertexNormals.clear();
        faceNormals.clear();
    }
    if (!keepTexture)
        textureCoordinates.clear();

    // Shifted indices must still fit 16 bits; a triangle that would wrap
    // round is left out together with its texture and normal entries.
    bool fits = true;
    for (const Triangle& t : other.triangles)
        for (std::uint16_t i : t.v)
            if (n + i >= kMaxIndexedVertices)
                fits = false;

    // When every triangle fits, the parallel lists are copied whole; otherwise the loop below
    // copies only the entries of the triangles it keeps.
    if (fits) {
        if (keepNormals)
            faceNormals.insert(faceNormals.end(), other.faceNormals.begin(), other.faceNormals.end());
        if (keepTexture)
            textureCoordinates.insert(textureCoordinates.end(), other.textureCoordinates.begin(),
                                      other.textureCoordinates.end());
    }
    for (std::size_t t = 0; t < other.triangles.size(); ++t) {
        const Triangle& source = other.triangles[t];
        if (!fits) {
            if (n + source.v[0] >= kMaxIndexedVertices || n + source.v[1] >= kMaxIndexedVertices ||
                n + source.v[2] >= kMaxIndexedVertices)
                continue;
            if (keepNormals)
                faceNormals.push_back(other.faceNormals[t]);
            if (keepTexture)
                for (std::size_t corner = 3 * t; corner < 3 * t + 3; ++corner)
                    if (corner < other.textureCoordinates.size())
                        textureCoordinates.push_back(other.textureCoordinates[corner]);
        }
        Triangle shifted;
        for (int j = 0; j < 3; ++j)
            shifted.v[j] = static_cast<std::uint16_t>(n + source.v[j]);
        triangles.push_back(shifted);
    }
    // All of other's vertices are added, even those used only by dropped triangles, so the
    // whole-list vertexNormals insert above stays one per vertex.
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    return fits;
}

void Mesh::boundingBox(const std::vector<Point>& points, Point& minimum, Point& maximum) {
    if (points.empty()) {
        minimum = maximum = Point();
        return;
    }
    // Seeding with the first point rather than (0, 0, 0) keeps a cloud away from the origin from
    // being stretched to include it.
    minimum = maximum = points[0];
    for (const Point& p : points) {
        minimum = min(minimum, p);
        maximum = max(maximum, p);
    }
}

void Mesh::scale(std::vector<Point>& points, double sx, double sy, double sz) {
    for (Point& p : points)
        p = Point(p.x * sx, p.y * sy, p.z * sz);
}

void Mesh::translate(std::vector<Point>& points, const Point& offset) {
    for (Point& p : points)
        p = p + offset;
}
