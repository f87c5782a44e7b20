#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Bitmap;
class FileMgr;

// The program's own BMP layout: a 54-byte header (40-byte info header), 24
// bits per pixel, rows bottom-up, each pixel B, G, R, rows padded to a
// multiple of 4 bytes.

constexpr int kOwnBmpHeaderSize = 54;

// Bytes per stored row for a given width.
inline int ownBmpRowSize(int width) { return (3 * width + 3) & ~3; }

// Decodes the own layout. Width and height come from the low 16 bits of their
// fields and pixels always start at byte 54. Missing bytes of a truncated
// file read as 255. An input too short for the header, or one whose header
// claims far more pixel data than it holds, gives an empty image. The
// result has three channels.
void decodeOwnBmp(const uint8_t* bytes, size_t size, Bitmap& out);
// Encodes R, G, B of every pixel (alpha is not stored).
std::vector<uint8_t> encodeOwnBmp(const Bitmap& image);

// Reads a file (scrambled or plain) with the decoder above; a file that does
// not open gives an empty image.
void readOwnBmp(const char* path, Bitmap& out);
// Writes the own layout, scrambled or plain. False when the file does not open.
bool writeOwnBmp(const char* path, const Bitmap& image, bool scrambled);
// True when the file starts with "BM", byte 28 is 24 and bytes 29..32 are 0.
bool isOwnBmpCompatible(const char* path);

// Little-endian byte writers of the BMP header.
void write1(FileMgr& f, int v);
void write2(FileMgr& f, int v);
void write4(FileMgr& f, int v);
