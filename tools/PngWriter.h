#pragma once

#include <cstdint>
#include <vector>

class Bitmap;

// Encodes a Bitmap as PNG (8-bit RGB or RGBA, no interlace, filter 0 on every
// row, maximum zlib compression), so the same pixels always give the same
// bytes. The desktop image library's writer drops alpha, which skins need.
std::vector<uint8_t> encodePng(const Bitmap& image);
// False when the image is empty or the file cannot be written.
bool writePng(const char* path, const Bitmap& image);
