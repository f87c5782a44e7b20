#include "images/PhotoFile.h"

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/FileMgr.h"
#include "images/ImageFile.h"

#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <vector>

const char* const kPhotoKindsText = "JPEG, PNG, HEIC/HEIF, WebP, BMP, GIF or TIFF";

namespace {

constexpr int kMaxDirectWidth = 1368;
constexpr int kMaxDirectHeight = 1024;
const char* const kTmpOut = "Documents/tmp_out.bmp";

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return le16(p + 2) << 16 | le16(p); }

void say(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

// Opens a regular file for reading. Anything else is refused before it is
// opened for real: a FIFO would wait for a writer for ever, a device never
// ends. The non-blocking open cannot hang; the check is then made on what
// was opened, so a file swapped in meanwhile is seen too.
File openRegularFile(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return File(f);
}

bool readAt(FILE* f, long offset, uint8_t* buffer, size_t size) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(buffer, 1, size, f) == size;
}

// The orientation in a block of EXIF data, with or without its "Exif\0\0"
// preamble; 1 when there is none or it is out of range.
int exifOrientation(const uint8_t* bytes, size_t size) {
    static const uint8_t kPreamble[6] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<uint8_t> data;
    if (size < 6 || std::memcmp(bytes, kPreamble, 6) != 0)
        data.assign(kPreamble, kPreamble + 6);
    data.insert(data.end(), bytes, bytes + size);
    ExifData* exif = exif_data_new_from_data(data.data(), static_cast<unsigned>(data.size()));
    if (!exif)
        return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION))
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data)
            orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// JPEG: walks the marker segments up to the first frame header, picking up
// an APP1 "Exif" segment on the way.
bool probeJpeg(FILE* f, PhotoHeader& out) {
    long at = 2;
    int orientation = 1;
    for (;;) {
        uint8_t marker[4];
        if (!readAt(f, at, marker, 2))
            return false;
        if (marker[0] != 0xFF)
            return false;
        if (marker[1] == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const uint8_t code = marker[1];
        if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (code == 0xD9 || code == 0xDA)  // end of image, or scan data before any frame
            return false;
        if (!readAt(f, at + 2, marker + 2, 2))
            return false;
        const uint32_t length = be16(marker + 2);
        if (length < 2)
            return false;
        const bool isFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (isFrame) {
            uint8_t frame[5];
            if (length < 7 || !readAt(f, at + 4, frame, 5))
                return false;
            out.kind = PhotoKind::Jpeg;
            out.height = int(be16(frame + 1));
            out.width = int(be16(frame + 3));
            out.orientation = orientation;
            return true;
        }
        if (code == 0xE1 && length > 8) {
            std::vector<uint8_t> segment(length - 2);
            if (!readAt(f, at + 4, segment.data(), segment.size()))
                return false;
            if (std::memcmp(segment.data(), "Exif\0\0", 6) == 0)
                orientation = exifOrientation(segment.data(), segment.size());
        }
        at += 2 + long(length);
    }
}

// PNG: the size from IHDR; the orientation from an eXIf chunk before the
// image data, if any.
bool probePng(FILE* f, PhotoHeader& out) {
    uint8_t ihdr[16];
    if (!readAt(f, 8, ihdr, 16) || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return false;
    out.kind = PhotoKind::Png;
    out.width = int(be32(ihdr + 8) & 0x7FFFFFFF);
    out.height = int(be32(ihdr + 12) & 0x7FFFFFFF);
    long at = 8;
    for (int chunks = 0; chunks < 4096; ++chunks) {
        uint8_t head[8];
        if (!readAt(f, at, head, 8))
            break;
        const uint32_t length = be32(head);
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || length > (1u << 24))
            break;
        if (std::memcmp(head + 4, "eXIf", 4) == 0) {
            std::vector<uint8_t> exif(length);
            if (readAt(f, at + 8, exif.data(), length))
                out.orientation = exifOrientation(exif.data(), exif.size());
            break;
        }
        at += 12 + long(length);
    }
    return true;
}

// TIFF: width, height and orientation from the first directory. A tag given
// twice counts by its first entry, as the decoder takes it, so that the size
// guard sees the size that will be decoded.
bool probeTiff(FILE* f, PhotoHeader& out) {
    uint8_t head[8];
    if (!readAt(f, 0, head, 8))
        return false;
    const bool little = head[0] == 'I';
    auto u16 = [&](const uint8_t* p) { return little ? le16(p) : be16(p); };
    auto u32 = [&](const uint8_t* p) { return little ? le32(p) : be32(p); };
    const long directory = long(u32(head + 4));
    uint8_t count[2];
    if (!readAt(f, directory, count, 2))
        return false;
    const uint32_t entries = u16(count);
    bool seenWidth = false, seenHeight = false, seenOrientation = false;
    for (uint32_t i = 0; i < entries && i < 1024; ++i) {
        uint8_t e[12];
        if (!readAt(f, directory + 2 + long(i) * 12, e, 12))
            return false;
        const uint32_t tag = u16(e), type = u16(e + 2);
        const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256 && !seenWidth) {
            out.width = int(value & 0x7FFFFFFF);
            seenWidth = true;
        } else if (tag == 257 && !seenHeight) {
            out.height = int(value & 0x7FFFFFFF);
            seenHeight = true;
        } else if (tag == 274 && !seenOrientation) {
            out.orientation = value >= 1 && value <= 8 ? int(value) : 1;
            seenOrientation = true;
        }
    }
    out.kind = PhotoKind::Tiff;
    return out.width > 0 && out.height > 0;
}

// WebP: the canvas size from the bitstream header; the orientation from an
// EXIF chunk.
bool probeWebP(FILE* f, PhotoHeader& out) {
    uint8_t head[64];
    if (std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(head, got, &features) != VP8_STATUS_OK)
        return false;
    out.kind = PhotoKind::WebP;
    out.width = features.width;
    out.height = features.height;
    const uint32_t riffEnd = 8 + le32(head + 4);
    long at = 12;
    for (int chunks = 0; chunks < 4096 && uint32_t(at) + 8 <= riffEnd; ++chunks) {
        uint8_t chunk[8];
        if (!readAt(f, at, chunk, 8))
            break;
        const uint32_t length = le32(chunk + 4);
        if (std::memcmp(chunk, "EXIF", 4) == 0 && length < (1u << 24)) {
            std::vector<uint8_t> exif(length);
            if (readAt(f, at + 8, exif.data(), length))
                out.orientation = exifOrientation(exif.data(), exif.size());
            break;
        }
        at += 8 + long(length) + long(length & 1);
    }
    return true;
}

// GIF: the logical screen and every frame in it. A frame may be far larger
// than the screen, and the decoder makes the picture as large as the frame,
// so the size is the largest of them all. A file cut short counts with the
// frames read so far.
bool probeGif(FILE* f, PhotoHeader& out) {
    uint8_t screen[7];
    if (!readAt(f, 6, screen, 7))
        return false;
    int width = int(le16(screen)), height = int(le16(screen + 2));
    long at = 13;
    if (screen[4] & 0x80)
        at += 3L << ((screen[4] & 7) + 1);
    // Sub-blocks: a length byte, then that many bytes, up to a zero length.
    auto skipSubBlocks = [&](long from) -> long {
        uint8_t length;
        while (readAt(f, from, &length, 1)) {
            from += 1 + length;
            if (length == 0)
                return from;
        }
        return -1;
    };
    for (int blocks = 0; blocks < 1 << 16 && at >= 0; ++blocks) {
        uint8_t kind;
        if (!readAt(f, at, &kind, 1) || kind == 0x3B)
            break;
        if (kind == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C) {
            uint8_t frame[9];
            if (!readAt(f, at + 1, frame, 9))
                break;
            width = std::max(width, int(le16(frame + 4)));
            height = std::max(height, int(le16(frame + 6)));
            at += 10;
            if (frame[8] & 0x80)
                at += 3L << ((frame[8] & 7) + 1);
            at = skipSubBlocks(at + 1);  // after the LZW code size
        } else {
            break;
        }
    }
    out.kind = PhotoKind::Gif;
    out.width = width;
    out.height = height;
    return true;
}

struct HeifContext {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    ~HeifContext() {
        if (handle)
            heif_image_handle_release(handle);
        heif_context_free(context);
    }
    // Parses the boxes (no pixel is decoded) and finds the primary image.
    bool open(const char* path) {
        return context && heif_context_read_from_file(context, path, nullptr).code == heif_error_Ok &&
               heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok;
    }
};

bool isHeifBrand(const uint8_t* brand) {
    static const char* const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    for (const char* b : kBrands)
        if (std::memcmp(brand, b, 4) == 0)
            return true;
    return false;
}

// HEIF: the size of the primary image as shown, its rotation and mirror
// included (the decoder applies them).
bool probeHeif(const char* path, PhotoHeader& out) {
    HeifContext heif;
    if (!heif.open(path))
        return false;
    out.kind = PhotoKind::Heif;
    out.width = heif_image_handle_get_width(heif.handle);
    out.height = heif_image_handle_get_height(heif.handle);
    out.orientation = 1;
    return true;
}

// The stored pixel that lands on upright pixel (x, y), for a stored image of
// w x h. Orientations follow the EXIF definitions: 2 and 4 mirror, 3 turns
// half way, 5 and 7 mirror across a diagonal, 6 and 8 turn a quarter.
inline void storedPixelFor(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
    switch (orientation) {
    case 2: sx = w - 1 - x; sy = y; break;
    case 3: sx = w - 1 - x; sy = h - 1 - y; break;
    case 4: sx = x; sy = h - 1 - y; break;
    case 5: sx = y; sy = x; break;
    case 6: sx = y; sy = h - 1 - x; break;
    case 7: sx = w - 1 - y; sy = h - 1 - x; break;
    case 8: sx = w - 1 - y; sy = x; break;
    default: sx = x; sy = y; break;
    }
}

// Turns image upright in place of itself (a new buffer; the old one is freed
// before returning).
void turnUpright(Bitmap& image, int orientation) {
    if (orientation <= 1 || orientation > 8)
        return;
    const int w = image.getWidth(), h = image.getHeight(), c = image.channels();
    const bool swap = orientation >= 5;
    Bitmap upright;
    upright.setTransparencyFlag(image.getTransparencyFlag());
    upright.reallocate(swap ? h : w, swap ? w : h);
    const int uw = upright.getWidth(), uh = upright.getHeight();
    const unsigned char* src = image.getData();
    unsigned char* dst = upright.getData();
    // In tiles, so that the quarter turns of a large photo read the source
    // from cache rather than a whole row apart per pixel.
    constexpr int kTile = 64;
    for (int ty = 0; ty < uh; ty += kTile)
        for (int tx = 0; tx < uw; tx += kTile)
            for (int y = ty; y < std::min(ty + kTile, uh); ++y)
                for (int x = tx; x < std::min(tx + kTile, uw); ++x) {
                    int sx, sy;
                    storedPixelFor(orientation, x, y, w, h, sx, sy);
                    std::memcpy(dst + (size_t(y) * uw + x) * c, src + (size_t(sy) * w + sx) * c, size_t(c));
                }
    image.takePlace(upright);
}

// Writes the own BMP layout, plain, row by row, so that a huge image needs
// no second copy in memory.
bool writePlainBmpStreaming(const char* path, const Bitmap& image) {
    File f(std::fopen(path, "wb"));
    if (!f)
        return false;
    const int w = image.getWidth(), h = image.getHeight(), c = image.channels();
    const int rowSize = ownBmpRowSize(w);
    uint8_t header[kOwnBmpHeaderSize] = {'B', 'M'};
    auto put4 = [&](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            header[at + k] = uint8_t(v >> (8 * k));
    };
    put4(2, uint32_t(kOwnBmpHeaderSize + size_t(rowSize) * h));
    put4(10, kOwnBmpHeaderSize);
    put4(14, 40);
    put4(18, uint32_t(w));
    put4(22, uint32_t(h));
    header[26] = 1;
    header[28] = 24;
    put4(34, uint32_t(size_t(rowSize) * h));
    put4(38, 2833);
    put4(42, 2833);
    if (std::fwrite(header, 1, sizeof header, f.get()) != sizeof header)
        return false;
    std::vector<uint8_t> row(size_t(rowSize), 0);
    const unsigned char* data = image.getData();
    for (int y = h - 1; y >= 0; --y) {
        const unsigned char* p = data + size_t(y) * w * c;
        for (int x = 0; x < w; ++x, p += c) {
            row[3 * x] = p[2];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[0];
        }
        if (std::fwrite(row.data(), 1, row.size(), f.get()) != row.size())
            return false;
    }
    return std::fclose(f.release()) == 0;
}

// Halves Documents/tmp_out.bmp with the reduction tool and reads the result,
// which must then fit the direct limits like any import.
bool reduceConverterOutput(Bitmap& out) {
    const char* pixdownArgs[] = {"pixdown", kTmpOut, nullptr};
    runProgramAndWait(pixdownProgram(), pixdownArgs);
    Bitmap reduced;
    readOwnBmp(kTmpOut, reduced);
    FileMgr::remove(kTmpOut);
    const int w = reduced.getWidth(), h = reduced.getHeight();
    if (w <= 1 || h <= 1 || w > kMaxDirectWidth || h > kMaxDirectHeight)
        return false;
    out.takePlace(reduced);
    return true;
}

// A decoded photo: small ones are taken as they are, large ones are reduced
// like a converted JPEG.
bool finishDecoded(Bitmap& image, Bitmap& out) {
    const int w = image.getWidth(), h = image.getHeight();
    if (w <= kMaxDirectWidth && h <= kMaxDirectHeight) {
        out.takePlace(image);
        return true;
    }
    FileMgr::remove(kTmpOut);
    const bool written = writePlainBmpStreaming(kTmpOut, image);
    image.reallocate(0, 0);
    if (!written) {
        FileMgr::remove(kTmpOut);
        return false;
    }
    return reduceConverterOutput(out);
}

// Whether a lossy WebP's bytes can hold the picture its header claims. Each
// macroblock's modes take bits of the first partition: at the very least
// about 1.7 (the cheapest choices of the fixed key-frame mode trees), so
// fewer than one bit per macroblock means the data stops short, and the
// decoder would find that out only after the whole picture was allocated.
// Lossless data has no such floor (one colour codes in no bits at all).
bool webpCanHoldPicture(const uint8_t* bytes, size_t size, const WebPBitstreamFeatures& features) {
    if (features.format != 1)
        return true;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t length = le32(bytes + at + 4);
        if (std::memcmp(bytes + at, "VP8 ", 4) == 0) {
            const size_t payload = std::min<size_t>(length, size - at - 8);
            if (payload < 10)
                return false;
            const uint8_t* frame = bytes + at + 8;
            const uint32_t firstPartition = (le32(frame) & 0xFFFFFF) >> 5;
            const uint64_t macroblocks = uint64_t((features.width + 15) / 16) * uint64_t((features.height + 15) / 16);
            return payload >= 10 + size_t(firstPartition) && uint64_t(firstPartition) * 8 >= macroblocks;
        }
        at += 8 + size_t(length) + (length & 1);
    }
    return false;
}

// Decodes into memory that is not touched beforehand, so that a file that
// fails half-way has cost only what it decoded.
bool decodeWebP(const char* path, Bitmap& image, std::string* why) {
    File f = openRegularFile(path);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(f.get());
    if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return false;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.width <= 0 ||
        features.height <= 0)
        return false;
    if (!webpCanHoldPicture(bytes.data(), bytes.size(), features)) {
        say(why, "incomplete: too little data for its size");
        return false;
    }
    const int channels = features.has_alpha ? 4 : 3;
    const size_t stride = size_t(features.width) * channels;
    const size_t total = stride * size_t(features.height);
    unsigned char* block = static_cast<unsigned char*>(std::malloc(total + 1));
    if (!block)
        return false;
    const uint8_t* ok = features.has_alpha
                            ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), block, total, int(stride))
                            : WebPDecodeRGBInto(bytes.data(), bytes.size(), block, total, int(stride));
    if (!ok) {
        std::free(block);
        return false;
    }
    adoptPixelBlock(image, block, features.width, features.height, features.has_alpha != 0);
    return true;
}

bool decodeHeif(const char* path, Bitmap& image) {
    HeifContext heif;
    if (!heif.open(path))
        return false;
    const bool alpha = heif_image_handle_has_alpha_channel(heif.handle) != 0;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(heif.handle, &decoded, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               nullptr);
    if (error.code != heif_error_Ok || !decoded)
        return false;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(decoded, heif_channel_interleaved);
    bool ok = plane && w > 0 && h > 0;
    if (ok) {
        image.setTransparencyFlag(alpha);
        image.reallocate(w, h);
        const size_t row = size_t(w) * image.channels();
        for (int y = 0; y < h; ++y)
            std::memcpy(image.getData() + row * y, plane + size_t(stride) * y, row);
    }
    heif_image_release(decoded);
    return ok;
}

// Large JPEG: the outside converter decodes it, the picture is turned
// upright in the converter's output, then halved like any large photo.
bool importLargeJpeg(const char* path, int orientation, Bitmap& out) {
    const std::string tmpIn = converterInputName(path);
    if (!copyFileContents(path, tmpIn.c_str())) {
        FileMgr::remove(tmpIn.c_str());
        return false;
    }
    FileMgr::remove(kTmpOut);
    const char* djpegArgs[] = {"djpeg", "-dct", "int", "-rgb", "-bmp", "-outfile", kTmpOut, tmpIn.c_str(), nullptr};
    runProgramAndWait(jpegConverterProgram(), djpegArgs);
    FileMgr::remove(tmpIn.c_str());
    if (orientation != 1) {
        Bitmap stored;
        readOwnBmp(kTmpOut, stored);
        if (stored.getWidth() == 0) {
            FileMgr::remove(kTmpOut);
            return false;
        }
        turnUpright(stored, orientation);
        const bool written = writePlainBmpStreaming(kTmpOut, stored);
        stored.reallocate(0, 0);
        if (!written) {
            FileMgr::remove(kTmpOut);
            return false;
        }
    }
    return reduceConverterOutput(out);
}

}  // namespace

bool probePhoto(const char* path, PhotoHeader& out) {
    File f = openRegularFile(path);
    if (!f)
        return false;
    uint8_t head[16] = {};
    const size_t got = std::fread(head, 1, sizeof head, f.get());
    PhotoHeader header;
    bool ok = false;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        ok = probeJpeg(f.get(), header);
    else if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0)
        ok = probePng(f.get(), header);
    else if (got >= 13 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        ok = probeGif(f.get(), header);
    else if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        uint8_t info[8];
        if (readAt(f.get(), 18, info, 8)) {
            header.kind = PhotoKind::Bmp;
            header.width = int(le32(info) & 0x7FFFFFFF);
            const int32_t h = int32_t(le32(info + 4));
            header.height = h == INT32_MIN ? 0 : (h < 0 ? -h : h);
            ok = true;
        }
    } else if (got >= 8 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0))
        ok = probeTiff(f.get(), header);
    else if (got >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        ok = probeWebP(f.get(), header);
    else if (got >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0 && isHeifBrand(head + 8)) {
        f.reset();
        ok = probeHeif(path, header);
    }
    if (ok)
        out = header;
    return ok;
}

void uprightSize(const PhotoHeader& header, int& width, int& height) {
    const bool swap = header.orientation >= 5 && header.orientation <= 8;
    width = swap ? header.height : header.width;
    height = swap ? header.width : header.height;
}

namespace {

// The orientation still to apply after the desktop library has decoded a
// TIFF. Its TIFF reader already mirrors by the orientation tag, though never
// across the diagonal: it flips 2 and 6 left to right, 3 and 7 both ways,
// 4 and 8 top to bottom, and leaves 5 alone. What remains of each is a
// whole orientation of its own.
int orientationAfterTiffReader(int orientation) {
    static const int kRemaining[9] = {1, 1, 1, 1, 1, 5, 7, 5, 7};
    return orientation >= 1 && orientation <= 8 ? kRemaining[orientation] : 1;
}

bool loadPhotoUnguarded(const char* path, Bitmap& out, std::string* why) {
    PhotoHeader header;
    if (!probePhoto(path, header)) {
        say(why, "not an image of a known kind");
        return false;
    }
    const long long pixels = (long long)header.width * header.height;
    if (pixels > kMaxPhotoPixels) {
        say(why, "too large (" + std::to_string(pixels / 1000000) + " megapixels)");
        return false;
    }
    int width, height;
    uprightSize(header, width, height);
    if (width <= 1 || height <= 1) {
        say(why, "too small");
        return false;
    }
    const bool large = width > kMaxDirectWidth || height > kMaxDirectHeight;

    Bitmap image;
    bool ok = false;
    switch (header.kind) {
    case PhotoKind::WebP:
        ok = decodeWebP(path, image, why);
        if (!ok && why && !why->empty())
            return false;
        if (ok) {
            turnUpright(image, header.orientation);
            ok = finishDecoded(image, out);
        }
        break;
    case PhotoKind::Heif:
        ok = decodeHeif(path, image) && finishDecoded(image, out);
        break;
    case PhotoKind::Jpeg:
        // Decoders complete a cut JPEG with grey and call it a success.
        if (isTruncatedJpeg(path))
            break;
        if (large) {
            ok = importLargeJpeg(path, header.orientation, out);
            break;
        }
        [[fallthrough]];
    default:
        if (large) {
            // Only JPEG has a converter for large pictures.
            say(why, "too large for its kind");
            return false;
        }
        ok = decodeImageFile(path, image);
        if (ok && (image.getWidth() <= 1 || image.getHeight() <= 1))
            ok = false;
        // The size guard passed the header's size; a decoder that read the
        // file otherwise made something the guard never saw.
        if (ok && (image.getWidth() > header.width || image.getHeight() > header.height))
            ok = false;
        if (ok) {
            const int orientation = header.kind == PhotoKind::Tiff ? orientationAfterTiffReader(header.orientation)
                                                                   : header.orientation;
            turnUpright(image, orientation);
            out.takePlace(image);
        }
        break;
    }
    if (!ok)
        say(why, "damaged or incomplete");
    return ok;
}

}  // namespace

bool loadPhoto(const char* path, Bitmap& out, std::string* why) {
    if (why)
        why->clear();
    // A decoder that runs out of memory or trips over a file throws; a photo
    // that cannot be had is refused like any other, never the end of the
    // program.
    try {
        return loadPhotoUnguarded(path, out, why);
    } catch (...) {
        FileMgr::remove(kTmpOut);
        say(why, "damaged or incomplete");
        return false;
    }
}
