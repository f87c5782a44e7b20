#pragma once

#include "geometry/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

// glTF 2.0 binary (.glb) from meshes in metres, y up. Written here rather
// than through a glTF library: the layout is a 12-byte header and two
// chunks, and owning it keeps every accessor bound, alignment and material
// setting that the reference validator checks in one place.

struct GlbPart {
    std::string name;
    const Mesh* mesh = nullptr;
    // The part's texture as a JPEG file's bytes; empty for an untextured
    // part, which gets a plain grey material.
    std::vector<std::uint8_t> jpeg;
};

// One node per part, translated to the centre of the part's box, with one
// mesh whose vertices are relative to it; one indexed triangle primitive
// with positions, smooth normals and (when textured) texture coordinates;
// a double-sided material with the embedded JPEG as base colour. Corners
// sharing a vertex and texture coordinate share one glTF vertex. Parts
// without triangles are skipped. Empty when no part has triangles.
std::vector<std::uint8_t> encodeGlb(const std::vector<GlbPart>& parts);
