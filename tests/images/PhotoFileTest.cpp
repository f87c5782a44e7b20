// Photos as phones and messengers make them: every fixture is written by the
// real encoders (cjpeg, jpegtran, exiftool, heif-enc, cwebp), then loaded
// through loadPhoto, on the direct path and on the converter path.
#include "images/PhotoFile.h"

#include "images/Bitmap.h"
#include "images/ImageFile.h"

#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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

}  // namespace
