/*
 * Converts between Bitmap and the program's own 24-bit BMP layout, both in memory (decodeOwnBmp,
 * encodeOwnBmp) and through FileMgr files that may be scrambled. Reading pulls the whole payload
 * into a byte vector before decoding, and writing encodes the whole image before one write call.
 * Both directions flip the stored bottom-up B, G, R rows into top-down R, G, B rows.
 * isOwnBmpCompatible and the write1/2/4 helpers go through FileMgr's byte calls, so they handle
 * scrambled and plain files the same way.
 */
#include "images/BmpFile.h"

#include "images/Bitmap.h"
#include "images/FileMgr.h"

#include <cstring>

namespace {

// A truncated file is read with its missing bytes as 255, but a header may
// not make us allocate far beyond what the file could ever have held: a
// claim of more than twice the stored pixel bytes (plus 1 MiB of slack)
// counts as garbage.
bool isPlausibleClaim(int64_t needed, int64_t available) {
    // Example: a 100 x 100 claim needs ownBmpRowSize(100) * 100 = 300 * 100 = 30000 bytes; with
    // only 100 bytes stored it still passes, since 30000 <= 200 + 1048576.
    return needed <= 2 * available + (int64_t(1) << 20);
}

// Appends the low `bytes` bytes of v, lowest first; v = 54 with 4 bytes gives 54, 0, 0, 0.
void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void decodeOwnBmp(const uint8_t* bytes, size_t size, Bitmap& out) {
    // The flag is cleared before reallocating, so every early return below leaves an empty
    // three-channel image.
    out.setTransparencyFlag(false);
    out.reallocate(0, 0);
    if (size < size_t(kOwnBmpHeaderSize))
        return;
    // Only the two low bytes of each field are read, so any higher bytes are ignored.
    const int width = bytes[18] + 256 * bytes[19];
    const int height = bytes[22] + 256 * bytes[23];
    if (width == 0 || height == 0)
        return;
    const int rowSize = ownBmpRowSize(width);
    // Computed in 64 bits: up to 65535 rows of 196608 bytes would overflow an int.
    const int64_t needed = int64_t(rowSize) * height;
    const int64_t available = int64_t(size) - kOwnBmpHeaderSize;
    if (!isPlausibleClaim(needed, available))
        return;

    out.reallocate(width, height);
    uint8_t* pixels = out.getData();
    const uint8_t* src = bytes + kOwnBmpHeaderSize;
    // Stored row 0 is the image's bottom row, so target row y comes from stored row height - 1 -
    // y.
    for (int y = height - 1; y >= 0; --y) {
        const int64_t rowStart = int64_t(height - 1 - y) * rowSize;
        uint8_t* dst = pixels + size_t(y) * width * 3;
        // The fast path needs only the row's pixel bytes to be present, not its padding.
        if (rowStart + 3 * width <= available) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = bytes + kOwnBmpHeaderSize + rowStart + 3 * x;
                dst[3 * x] = p[2];
                dst[3 * x + 1] = p[1];
                dst[3 * x + 2] = p[0];
            }
            continue;
        }
        // The row crosses the end of the file.
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int64_t at = rowStart + 3 * x + c;
                // c = 0 is the stored B byte, which lands in dst[2].
                dst[3 * x + 2 - c] = at < available ? src[at] : 255;
            }
        }
    }
}

std::vector<uint8_t> encodeOwnBmp(const Bitmap& image) {
    const int width = image.getWidth(), height = image.getHeight();
    const int rowSize = ownBmpRowSize(width);
    const uint32_t imageSize = uint32_t(rowSize) * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(kOwnBmpHeaderSize + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLE(out, kOwnBmpHeaderSize + imageSize, 4);
    putLE(out, 0, 2);
    putLE(out, 0, 2);
    putLE(out, kOwnBmpHeaderSize, 4);
    putLE(out, 40, 4);
    putLE(out, uint32_t(width), 4);
    putLE(out, uint32_t(height), 4);
    putLE(out, 1, 2);
    putLE(out, 24, 2);
    putLE(out, 0, 4);
    putLE(out, imageSize, 4);
    putLE(out, 2833, 4);
    putLE(out, 2833, 4);
    putLE(out, 0, 4);
    putLE(out, 0, 4);

    const int n = image.channels();
    const uint8_t* pixels = image.getData();
    // Zero-filled, so row padding bytes are written as 0.
    out.resize(kOwnBmpHeaderSize + imageSize, 0);
    for (int y = height - 1; y >= 0; --y) {
        uint8_t* dst = out.data() + kOwnBmpHeaderSize + size_t(height - 1 - y) * rowSize;
        const uint8_t* src = pixels + size_t(y) * width * n;
        // src steps by the image's channel count, so a four-channel image drops its A byte.
        for (int x = 0; x < width; ++x, src += n) {
            dst[3 * x] = src[2];
            dst[3 * x + 1] = src[1];
            dst[3 * x + 2] = src[0];
        }
    }
    return out;
}

void readOwnBmp(const char* path, Bitmap& out) {
    out.setTransparencyFlag(false);
    out.reallocate(0, 0);
    FileMgr f(path, "rb");
    if (!f.isOpen())
        return;
    std::vector<uint8_t> bytes(size_t(FileMgr::getFileSize(path)));
    // The vector shrinks to the bytes actually read when a read comes up short.
    bytes.resize(f.read(bytes.data(), bytes.size()));
    f.close();
    decodeOwnBmp(bytes.data(), bytes.size(), out);
}

bool writeOwnBmp(const char* path, const Bitmap& image, bool scrambled) {
    // The 'c' letter makes FileMgr write its marker and scramble the payload.
    FileMgr f(path, scrambled ? "wbc" : "wb");
    if (!f.isOpen())
        return false;
    const std::vector<uint8_t> bytes = encodeOwnBmp(image);
    f.write(bytes.data(), bytes.size());
    f.close();
    return true;
}

bool isOwnBmpCompatible(const char* path) {
    FileMgr f(path, "r");
    if (!f.isOpen())
        return false;
    // getc returns -1 past the end, so a file shorter than 33 bytes fails the comparison. Byte 28
    // is the low byte of the bit-count field, and bytes 30..32 are the low bytes of the
    // compression field.
    int head[33];
    for (int& b : head)
        b = f.getc();
    return head[0] == 'B' && head[1] == 'M' && head[28] == 24 && head[29] == 0 && head[30] == 0 &&
           head[31] == 0 && head[32] == 0;
}

void write1(FileMgr& f, int v) { f.putc(char(v & 255)); }

void write2(FileMgr& f, int v) {
    write1(f, v);
    write1(f, v >> 8);
}

// Low half first, so 54 becomes 54, 0, 0, 0.
void write4(FileMgr& f, int v) {
    write2(f, v);
    write2(f, v >> 16);
}
