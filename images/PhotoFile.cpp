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

// TIFF: width, height and orientation from the first directory.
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
    for (uint32_t i = 0; i < entries && i < 1024; ++i) {
        uint8_t e[12];
        if (!readAt(f, directory + 2 + long(i) * 12, e, 12))
            return false;
        const uint32_t tag = u16(e), type = u16(e + 2);
        const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
            out.width = int(value & 0x7FFFFFFF);
        else if (tag == 257)
            out.height = int(value & 0x7FFFFFFF);
        else if (tag == 274 && value >= 1 && value <= 8)
            out.orientation = int(value);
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

bool decodeWebP(const char* path, Bitmap& image) {
    File f(std::fopen(path, "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(f.get());
    if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return false;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return false;
    image.setTransparencyFlag(features.has_alpha != 0);
    image.reallocate(features.width, features.height);
    if (image.getWidth() != features.width || image.getHeight() != features.height)
        return false;
    const size_t stride = size_t(features.width) * image.channels();
    const size_t total = stride * features.height;
    const uint8_t* ok = features.has_alpha
                            ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.getData(), total, int(stride))
                            : WebPDecodeRGBInto(bytes.data(), bytes.size(), image.getData(), total, int(stride));
    return ok != nullptr;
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

void say(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

}  // namespace

bool probePhoto(const char* path, PhotoHeader& out) {
    File f(std::fopen(path, "rb"));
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
    else if (got >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        header.kind = PhotoKind::Gif;
        header.width = int(le16(head + 6));
        header.height = int(le16(head + 8));
        ok = true;
    } else if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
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

bool loadPhoto(const char* path, Bitmap& out, std::string* why) {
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
        ok = decodeWebP(path, image);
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
        if (ok) {
            turnUpright(image, header.orientation);
            out.takePlace(image);
        }
        break;
    }
    if (!ok)
        say(why, "damaged or incomplete");
    return ok;
}
