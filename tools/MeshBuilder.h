#pragma once

#include "geometry/Mesh.h"

#include <string>
#include <vector>

// Builds meshes for the generators: vertices with one texture coordinate
// each (a seam is made by duplicating vertices), triangles, and helpers for
// grids over parametric surfaces. Converts to the program's Mesh, whose
// corner coordinates then match the per-vertex ones, and writes plain OBJ
// text through the Mesh formatter so the files stay readable in review.
struct MeshBuilder {
    struct V {
        float x, y, z, u, v;
    };
    std::vector<V> vertices;
    std::vector<Triangle> triangles;

    int add(float x, float y, float z, float u = 0, float v = 0);
    void tri(int a, int b, int c);
    void quad(int a, int b, int c, int d);  // a-b-c-d counter-clockwise seen from outside

    // A grid of (rows + 1) x (cols + 1) vertices from f(i, j) (which fills
    // x, y, z, u, v); quads between neighbours. With wrap the last column
    // joins the first (no seam); without it the columns stay open.
    template <class F>
    int grid(int rows, int cols, bool wrap, F f) {
        int base = int(vertices.size());
        int ncols = wrap ? cols : cols + 1;
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j < ncols; ++j) {
                V vtx{};
                f(i, j, vtx);
                vertices.push_back(vtx);
            }
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                int j1 = wrap ? (j + 1) % cols : j + 1;
                quad(base + i * ncols + j, base + (i + 1) * ncols + j, base + (i + 1) * ncols + j1,
                     base + i * ncols + j1);
            }
        return base;
    }

    void append(const MeshBuilder& other);
    void flipWinding();
    void translate(float dx, float dy, float dz);
    void scale(float sx, float sy, float sz);
    // Mirrors x and fixes the winding.
    MeshBuilder mirroredX() const;

    Mesh toMesh(bool withTexture) const;
    // Plain (unscrambled) OBJ text; false when the file cannot be written.
    bool writeObj(const std::string& path, bool withTexture) const;
};
