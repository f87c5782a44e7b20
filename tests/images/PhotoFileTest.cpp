// Photos as phones and messengers make them: every fixture is written by the
// real encoders (cjpeg, jpegtran, exiftool, heif-enc, cwebp), then loaded
// through loadPhoto, on the direct path and on the converter path.
#include "images/PhotoFile.h"

#include "images/Bitmap.h"
#include "images/ImageFile.h"

#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "TinyImages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool haveTools(std::initializer_list<const char*> tools, std::string& missing) {
    for (const char* tool : tools)
        if (!onPath(tool))
            missing += std::string(tool) + " ";
    return missing.empty();
}

// Flat 16 x 16 blocks, each of its own colour: no symmetry, and a JPEG of it
// holds only DC coefficients, so that the lossless turns of jpegtran decode
// to exactly the turned pixels.
void writePatternPpm(const std::string& path, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = x / 16, by = y / 16;
            const unsigned char rgb[3] = {static_cast<unsigned char>(40 + (bx * 37) % 200),
                                          static_cast<unsigned char>(30 + (by * 53) % 200),
                                          static_cast<unsigned char>((bx * 11 + by * 29) % 250)};
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
}

// Four quadrants: red, green, blue, white (top-left, top-right,
// bottom-left, bottom-right).
void writeQuadrantsPpm(const std::string& path, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            unsigned char rgb[3] = {255, 255, 255};
            if (!right && !bottom)
                rgb[1] = rgb[2] = 0;
            else if (right && !bottom)
                rgb[0] = rgb[2] = 0;
            else if (!right && bottom)
                rgb[0] = rgb[1] = 0;
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
}

void writeBytes(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writePpm(const std::string& path, const Bitmap& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.getWidth() << " " << image.getHeight() << "\n255\n";
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            unsigned char rgb[3];
            image.getPixel(x, y, rgb[0], rgb[1], rgb[2]);
            out.write(reinterpret_cast<const char*>(rgb), 3);
        }
}

void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A 24-bit BMP of image; topDown stores the rows top first, as a negative
// height says.
std::string bmpBytes(const Bitmap& image, bool topDown) {
    const int w = image.getWidth(), h = image.getHeight(), rowSize = (3 * w + 3) & ~3;
    std::string s = "BM";
    put32(s, uint32_t(54 + rowSize * h));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, uint32_t(w));
    put32(s, uint32_t(topDown ? -h : h));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, uint32_t(rowSize * h));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        for (int x = 0; x < w; ++x) {
            unsigned char r, g, b;
            image.getPixel(x, y, r, g, b);
            s += char(b);
            s += char(g);
            s += char(r);
        }
        s.append(size_t(rowSize - 3 * w), '\0');
    }
    return s;
}

// The segments of a JPEG before its scan, in file order, and the rest from
// the start of scan on.
void splitJpeg(const std::string& bytes, std::vector<std::string>& segments, std::string& scan) {
    size_t at = 2;
    while (at + 4 <= bytes.size() && uint8_t(bytes[at + 1]) != 0xDA) {
        const size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        segments.push_back(bytes.substr(at, 2 + length));
        at += 2 + length;
    }
    scan = bytes.substr(at);
}

// A grey TIFF of one flat shade, its rows PackBits-coded, that gives its
// width and height twice: first the size of its rows, then another.
std::string tiffWithSizeTwice(int width, int height, int laterWidth, int laterHeight) {
    std::string row;
    for (int left = width; left > 0; left -= 128) {
        const int run = left < 128 ? left : 128;
        row += char(257 - run);  // -(run - 1)
        row += char(0x80);
    }
    std::string strip;
    for (int y = 0; y < height; ++y)
        strip += row;
    const uint32_t entries = 11;
    const uint32_t stripAt = 8 + 2 + 12 * entries + 4;
    std::string s = "II*";
    s += '\0';
    put32(s, 8);
    put16(s, entries);
    auto entry = [&s](uint32_t tag, uint32_t type, uint32_t value) {
        put16(s, tag);
        put16(s, type);
        put32(s, 1);
        put32(s, value);
    };
    entry(256, 4, uint32_t(width));
    entry(257, 4, uint32_t(height));
    entry(258, 3, 8);
    entry(259, 3, 32773);
    entry(262, 3, 1);
    entry(273, 4, stripAt);
    entry(277, 3, 1);
    entry(278, 4, uint32_t(height));
    entry(279, 4, uint32_t(strip.size()));
    entry(256, 4, uint32_t(laterWidth));
    entry(257, 4, uint32_t(laterHeight));
    put32(s, 0);
    return s + strip;
}

// A 16 x 16 red lossy WebP (64 bytes as cwebp wrote it) whose header was
// made to claim 10000 x 9999 pixels.
std::string tinyWebPClaimingHugeSize() {
    static const unsigned char kBytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x38, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x20,
        0x2c, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x27, 0x0f, 0x27, 0x02, 0xc0,
        0x4c, 0x25, 0xa0, 0x02, 0x74, 0xba, 0x00, 0x03, 0x98, 0x00, 0xfe, 0xee, 0x43, 0x1f, 0xee, 0x6c,
        0x73, 0x8b, 0x70, 0x57, 0xff, 0x6d, 0x0f, 0xff, 0x5a, 0x1f, 0xfe, 0xb4, 0x3f, 0xe9, 0x40, 0x00};
    return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

bool sameImage(const Bitmap& a, const Bitmap& b) {
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.channels() == b.channels() &&
           std::memcmp(a.getData(), b.getData(), size_t(a.getWidth()) * a.getHeight() * a.channels()) == 0;
}

void expectNear(const Bitmap& image, int x, int y, int r, int g, int b, int tolerance) {
    unsigned char pr, pg, pb;
    image.getPixel(x, y, pr, pg, pb);
    EXPECT_NEAR(pr, r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(pg, g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(pb, b, tolerance) << "at " << x << "," << y;
}

// A working folder with Documents/, where the converter path keeps its
// temporary files.
struct PhotoFolder {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    PhotoFolder() {
        fs::create_directory("Documents");
        setPixdownProgram(QUIBLI_BIN_DIR "/pixdown");
        setJpegConverterProgram("djpeg");
    }
};

// The jpegtran operation that stores an upright picture so that the EXIF
// orientation turns it back.
const std::vector<std::string> kStoreFor[9] = {{},
                                               {},
                                               {"-flip", "horizontal"},
                                               {"-rotate", "180"},
                                               {"-flip", "vertical"},
                                               {"-transpose"},
                                               {"-rotate", "270"},
                                               {"-transverse"},
                                               {"-rotate", "90"}};

TEST(PhotoFile, EveryExifOrientationArrivesUprightOnBothPaths) {
    std::string missing;
    if (!haveTools({"cjpeg", "jpegtran", "exiftool", "djpeg"}, missing))
        SKIP_FOR_MISSING_TOOL("missing: " + missing);
    struct Case {
        const char* name;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // The large picture is 1376 x 1040 upright: halved twice to 344 x 260.
    const Case cases[] = {{"small", 96, 64, 96, 64}, {"large", 1376, 1040, 344, 260}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoFolder folder;
        writePatternPpm("upright.ppm", c.width, c.height);
        ASSERT_EQ(runProgram({"cjpeg", "-quality", "100", "-sample", "1x1", "-dct", "int", "-outfile", "upright.jpg",
                       "upright.ppm"}),
                  0);
        Bitmap reference;
        std::string why;
        ASSERT_TRUE(loadPhoto("upright.jpg", reference, &why)) << why;
        ASSERT_EQ(reference.getWidth(), c.expectedWidth);
        ASSERT_EQ(reference.getHeight(), c.expectedHeight);
        // Top-left block and the block right of it: the reference is the
        // pattern itself, not a turned copy.
        expectNear(reference, 2, 2, 40, 30, 0, 3);
        expectNear(reference, reference.getWidth() * 3 / 4, 2, 40 + ((c.width * 3 / 4 / 16) * 37) % 200, 30,
                   ((c.width * 3 / 4 / 16) * 11) % 250, 3);

        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(orientation);
            const std::string stored = "o" + std::to_string(orientation) + ".jpg";
            std::vector<std::string> args = {"jpegtran", "-perfect", "-copy", "none"};
            args.insert(args.end(), kStoreFor[orientation].begin(), kStoreFor[orientation].end());
            args.insert(args.end(), {"-outfile", stored, "upright.jpg"});
            ASSERT_EQ(runProgram(args), 0);
            ASSERT_EQ(runProgram({"exiftool", "-q", "-overwrite_original", "-n",
                           "-Orientation=" + std::to_string(orientation), stored}),
                      0);
            PhotoHeader header;
            ASSERT_TRUE(probePhoto(stored.c_str(), header));
            EXPECT_EQ(header.orientation, orientation);

            Bitmap turned;
            ASSERT_TRUE(loadPhoto(stored.c_str(), turned, &why)) << why;
            EXPECT_TRUE(sameImage(turned, reference));
        }
        EXPECT_TRUE(fs::is_empty("Documents"));
    }
}

TEST(PhotoFile, HeicAndWebPImportWithTheirSizesAndColours) {
    std::string missing;
    if (!haveTools({"heif-enc", "cwebp", "exiftool"}, missing))
        SKIP_FOR_MISSING_TOOL("missing: " + missing);
    PhotoFolder folder;
    writeQuadrantsPpm("small.ppm", 128, 96);
    writeQuadrantsPpm("large.ppm", 2000, 1500);
    ASSERT_EQ(runProgram({"convert", "small.ppm", "small.png"}), 0);
    ASSERT_EQ(runProgram({"convert", "large.ppm", "large.png"}), 0);
    ASSERT_EQ(runProgram({"heif-enc", "-q", "95", "-o", "small.heic", "small.png"}), 0);
    ASSERT_EQ(runProgram({"heif-enc", "-q", "90", "-o", "large.heic", "large.png"}), 0);
    ASSERT_EQ(runProgram({"cwebp", "-lossless", "small.png", "-o", "small.webp"}), 0);
    ASSERT_EQ(runProgram({"cwebp", "-lossless", "large.png", "-o", "large.webp"}), 0);
    // A WebP from a phone that lies on its side: orientation 6 turns it a
    // quarter clockwise, so the red top-left quadrant ends top-right.
    ASSERT_EQ(runProgram({"cp", "small.webp", "turned.webp"}), 0);
    ASSERT_EQ(runProgram({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", "turned.webp"}), 0);

    struct Case {
        const char* file;
        PhotoKind kind;
        int width, height;
        int tolerance;
        int topLeft[3];
        int bottomRight[3];
    };
    const Case cases[] = {
        {"small.heic", PhotoKind::Heif, 128, 96, 24, {255, 0, 0}, {255, 255, 255}},
        {"large.heic", PhotoKind::Heif, 500, 375, 24, {255, 0, 0}, {255, 255, 255}},
        {"small.webp", PhotoKind::WebP, 128, 96, 0, {255, 0, 0}, {255, 255, 255}},
        {"large.webp", PhotoKind::WebP, 500, 375, 0, {255, 0, 0}, {255, 255, 255}},
        // Turned a quarter clockwise: blue comes to the top left, green to
        // the bottom right.
        {"turned.webp", PhotoKind::WebP, 96, 128, 0, {0, 0, 255}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PhotoHeader header;
        ASSERT_TRUE(probePhoto(c.file, header));
        EXPECT_EQ(header.kind, c.kind);
        Bitmap photo;
        std::string why;
        ASSERT_TRUE(loadPhoto(c.file, photo, &why)) << why;
        ASSERT_EQ(photo.getWidth(), c.width);
        ASSERT_EQ(photo.getHeight(), c.height);
        const int w = c.width, h = c.height;
        expectNear(photo, w / 8, h / 8, c.topLeft[0], c.topLeft[1], c.topLeft[2], c.tolerance);
        expectNear(photo, w - 1 - w / 8, h - 1 - h / 8, c.bottomRight[0], c.bottomRight[1], c.bottomRight[2],
                   c.tolerance);
    }
    EXPECT_TRUE(fs::is_empty("Documents"));
}

TEST(PhotoFile, UnusableFilesAreRefusedAndLeaveThePhotoAlone) {
    PhotoFolder folder;
    auto write = [](const char* name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    // A PNG and a JPEG header that promise 60 000 x 60 000 pixels, and
    // nothing behind them.
    const std::string hugePng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0", 29);
    const std::string hugeJpeg("\xff\xd8\xff\xc0\0\x11\x08\xea\x60\xea\x60\x03\x01\x11\0\x02\x11\x01\x03\x11\x01", 21);
    write("huge.png", hugePng);
    write("huge.jpg", hugeJpeg);
    write("empty.jpg", "");
    write("notes.jpg", "These are not the pixels you are looking for.\n");
    write("tiny.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29));
    // A WebP whose header is sound and whose bitstream is garbage.
    write("garbage.webp", std::string("RIFF\x40\0\0\0WEBPVP8L\x20\0\0\0\x2f\x3f\xc0\x0f\0", 26) + std::string(40, 'x'));
    fs::create_directory("folder.jpg");
    // The decoder takes the first of two sizes: 2000 x 1500, too large for a
    // TIFF, though the later entries say 100 x 100.
    write("size_twice.tif", tiffWithSizeTwice(2000, 1500, 100, 100));
    write("huge_claim.webp", tinyWebPClaimingHugeSize());
    std::string missing;
    const bool haveHeif = haveTools({"heif-enc", "convert"}, missing);
    if (haveHeif) {
        writeQuadrantsPpm("q.ppm", 64, 64);
        ASSERT_EQ(runProgram({"convert", "q.ppm", "q.png"}), 0);
        ASSERT_EQ(runProgram({"heif-enc", "-o", "whole.heic", "q.png"}), 0);
        std::ifstream in("whole.heic", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write("truncated.heic", bytes.substr(0, bytes.size() / 2));
    }

    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"huge.png", "too large"},      {"huge.jpg", "too large"},         {"empty.jpg", "not an image"},
        {"notes.jpg", "not an image"},  {"tiny.png", "too small"},         {"garbage.webp", "damaged"},
        {"folder.jpg", "not an image"}, {"missing.jpg", "not an image"},   {"truncated.heic", ""},
        {"size_twice.tif", "too large for its kind"}, {"huge_claim.webp", "too little data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!haveHeif && std::strcmp(c.file, "truncated.heic") == 0)
            continue;
        Bitmap photo(3, 2);
        photo.setPixel(1, 1, 9, 8, 7);
        std::string why;
        EXPECT_FALSE(loadPhoto(c.file, photo, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_FALSE(why.empty());
        ASSERT_EQ(photo.getWidth(), 3);
        unsigned char r, g, b;
        photo.getPixel(1, 1, r, g, b);
        EXPECT_EQ(r + g + b, 9 + 8 + 7);
    }
    EXPECT_TRUE(fs::is_empty("Documents"));
}

// Every TIFF orientation, stored the way a camera would store it for that
// tag, arrives as the upright picture, whose decoder already mirrors some of
// them itself.
TEST(PhotoFile, EveryTiffOrientationArrivesUpright) {
    std::string missing;
    if (!haveTools({"convert", "exiftool"}, missing))
        SKIP_FOR_MISSING_TOOL("missing: " + missing);
    PhotoFolder folder;
    const Bitmap upright = makeLetterF();
    writePpm("upright.ppm", upright);
    // The operation that stores an upright picture for each orientation.
    const std::vector<std::string> kStore[9] = {{},           {},           {"-flop"},       {"-rotate", "180"},
                                                {"-flip"},    {"-transpose"}, {"-rotate", "270"}, {"-transverse"},
                                                {"-rotate", "90"}};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string stored = "o" + std::to_string(orientation) + ".tif";
        std::vector<std::string> args = {"convert", "upright.ppm"};
        args.insert(args.end(), kStore[orientation].begin(), kStore[orientation].end());
        args.insert(args.end(), {"-compress", "none", stored});
        ASSERT_EQ(runProgram(args), 0);
        ASSERT_EQ(runProgram({"exiftool", "-q", "-overwrite_original", "-n",
                              "-Orientation=" + std::to_string(orientation), stored}),
                  0);
        PhotoHeader header;
        ASSERT_TRUE(probePhoto(stored.c_str(), header));
        EXPECT_EQ(header.orientation, orientation);
        Bitmap photo;
        std::string why;
        ASSERT_TRUE(loadPhoto(stored.c_str(), photo, &why)) << why;
        EXPECT_TRUE(sameImage(photo, upright));
    }
}

// The order of a JPEG's tables is free: Huffman tables before the frame
// header are as good as after it.
TEST(PhotoFile, JpegWithHuffmanTablesBeforeItsFrameLoads) {
    std::string missing;
    if (!haveTools({"cjpeg"}, missing))
        SKIP_FOR_MISSING_TOOL("missing: " + missing);
    PhotoFolder folder;
    writePatternPpm("pattern.ppm", 48, 32);
    ASSERT_EQ(runProgram({"cjpeg", "-quality", "90", "-outfile", "usual.jpg", "pattern.ppm"}), 0);
    std::vector<std::string> segments;
    std::string scan;
    splitJpeg(readBytes("usual.jpg"), segments, scan);
    std::string tables, others;
    for (const std::string& segment : segments)
        (uint8_t(segment[1]) == 0xC4 ? tables : others) += segment;
    ASSERT_FALSE(tables.empty());
    writeBytes("tables_first.jpg", "\xff\xd8" + tables + others + scan);

    Bitmap usual, tablesFirst;
    std::string why;
    ASSERT_TRUE(loadPhoto("usual.jpg", usual, &why)) << why;
    ASSERT_TRUE(loadPhoto("tables_first.jpg", tablesFirst, &why)) << why;
    EXPECT_EQ(tablesFirst.getWidth(), 48);
    EXPECT_EQ(tablesFirst.getHeight(), 32);
    EXPECT_TRUE(sameImage(tablesFirst, usual));
}

// A negative height stores the rows top first; either way the picture
// arrives with its top row on top.
TEST(PhotoFile, BmpRowsArriveTopRowFirstInBothStorageOrders) {
    PhotoFolder folder;
    const Bitmap letter = makeLetterF();
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        writeBytes("letter.bmp", bmpBytes(letter, topDown));
        Bitmap photo;
        std::string why;
        ASSERT_TRUE(loadPhoto("letter.bmp", photo, &why)) << why;
        EXPECT_TRUE(sameImage(photo, letter));
    }
}

// A GIF's frames may be far larger than its logical screen, and the decoder
// makes the picture as large as the frame: the size guard goes by the frame.
TEST(PhotoFile, GifFrameLargerThanItsScreenMeetsTheSizeGuard) {
    std::string missing;
    if (!haveTools({"convert"}, missing))
        SKIP_FOR_MISSING_TOOL("missing: " + missing);
    PhotoFolder folder;
    ASSERT_EQ(runProgram({"convert", "-size", "1500x1100", "xc:red", "frame.gif"}), 0);
    std::string bytes = readBytes("frame.gif");
    ASSERT_GT(bytes.size(), 13u);
    bytes[6] = 100, bytes[7] = 0, bytes[8] = 100, bytes[9] = 0;  // the screen: 100 x 100
    writeBytes("small_screen.gif", bytes);

    PhotoHeader header;
    ASSERT_TRUE(probePhoto("small_screen.gif", header));
    EXPECT_EQ(header.width, 1500);
    EXPECT_EQ(header.height, 1100);
    Bitmap photo(3, 2);
    std::string why;
    EXPECT_FALSE(loadPhoto("small_screen.gif", photo, &why));
    EXPECT_NE(why.find("too large"), std::string::npos) << why;
    EXPECT_EQ(photo.getWidth(), 3);
}

// Opening a FIFO waits for a writer; a photo that is no regular file is
// refused without being opened.
TEST(PhotoFile, FifoIsRefusedWithoutWaitingForAWriter) {
    PhotoFolder folder;
    ASSERT_EQ(mkfifo("pipe.jpg", 0600), 0);
    auto loading = std::async(std::launch::async, [] {
        Bitmap photo;
        std::string why;
        const bool loaded = loadPhoto("pipe.jpg", photo, &why);
        return std::make_pair(loaded, why);
    });
    // Generous: the refusal takes microseconds; this only keeps a blocked
    // load from hanging the test, by being the writer it waits for.
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        const int fd = open("pipe.jpg", O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
        loading.wait();
        FAIL() << "loading a FIFO waited for a writer";
    }
    const auto result = loading.get();
    EXPECT_FALSE(result.first);
    EXPECT_NE(result.second.find("not an image"), std::string::npos) << result.second;
}

}  // namespace
