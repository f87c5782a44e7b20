/*
 * Encodes a Bitmap as PNG bytes and writes them to disk. encodePng lays out the signature, an IHDR
 * header, a single zlib-compressed IDAT holding unfiltered rows, and an empty IEND. putChunk
 * frames each chunk with its length and CRC.
 */
#include "tools/PngWriter.h"

#include "images/Bitmap.h"

#include <cstdio>
#include <zlib.h>

namespace {

// Writes big-endian, as PNG requires for chunk lengths, image sizes and CRCs.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // The CRC covers the type and data but not the length, so the start is marked after the length
    // is written.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    put32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const Bitmap& image) {
    std::vector<uint8_t> out;
    const int w = image.getWidth(), h = image.getHeight(), ch = image.channels();
    // The result stays empty only for a zero or negative size, and writePng reports that as false.
    if (w <= 0 || h <= 0)
        return out;
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.assign(signature, signature + 8);

    std::vector<uint8_t> header;
    put32(header, uint32_t(w));
    put32(header, uint32_t(h));
    header.push_back(8);
    // Four channels give colour type 6 (RGBA). Any other channel count is written as type 2 (RGB).
    header.push_back(ch == 4 ? 6 : 2);
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    putChunk(out, "IHDR", header);

    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * ch + 1));
    const unsigned char* px = image.getData();
    for (int y = 0; y < h; ++y) {
        // Each row starts with filter byte 0, so rows are stored unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), px + size_t(y) * w * ch, px + size_t(y + 1) * w * ch);
    }
    // compressBound sizes the buffer for any input. compress2 then lowers packedSize to the bytes
    // actually used.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const char* path, const Bitmap& image) {
    std::vector<uint8_t> bytes = encodePng(image);
    if (bytes.empty())
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
