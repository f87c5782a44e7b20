#pragma once

#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <string>
#include <vector>

// 3MF through lib3mf: one mesh object and one build item per part, in
// millimetres, with the colour of the part's texture at each triangle
// corner (the colour extension printers with several filaments read).
// Coordinates are written as given; the caller puts them in the printer's
// millimetres with z up.

struct ThreeMfPart {
    std::string name;
    const Mesh* mesh = nullptr;
    // Sampled at each corner's texture coordinate; null or empty gives the
    // part one plain grey.
    const Bitmap* texture = nullptr;
};

// The colour of picture at texture coordinate (u, v), v counted downwards,
// coordinates clamped to the picture.
void sampleTexture(const Bitmap& picture, double u, double v, unsigned char& r, unsigned char& g, unsigned char& b);

// Writes the parts to path (overwriting it). False, with reason set, when
// no part has triangles or lib3mf fails.
bool write3mf(const std::vector<ThreeMfPart>& parts, const std::string& path, std::string& reason);
