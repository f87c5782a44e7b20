#pragma once

#include "geometry/Mesh.h"

#include <cstdint>
#include <vector>

// Binary STL: an 80-byte header, the triangle count, then per triangle its
// unit normal (from the corners' winding), three corners and a zero
// attribute word, all little-endian. Coordinates are written as given; the
// caller puts them in the printer's millimetres with z up. Empty when the
// meshes hold no triangle.
std::vector<std::uint8_t> encodeStl(const std::vector<const Mesh*>& meshes);
