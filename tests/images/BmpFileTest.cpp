/*
 * Tests the program's own 24-bit BMP codec. encodeOwnBmp builds the file bytes, decodeOwnBmp and
 * Bitmap::load read them back, and Bitmap::save with true writes them in FileMgr's scrambled form.
 * The cases check header fields at fixed offsets, bottom-up rows padded to four bytes, and round
 * trips that drop alpha. They also check that empty, cut or junk input leaves an empty image, and
 * they cover the format sniffer and the little-endian byte writers.
 */
#include "images/BmpFile.h"

#include "images/Bitmap.h"
#include "images/FileMgr.h"

#include "TempDir.h"
#include "TinyImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Assembles four bytes little-endian, so bytes 36 00 00 00 give 54. The top byte is widened to
// uint32_t before the shift by 24, so a byte of 0x80 or more does not shift into the sign bit of
// int.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

std::string asString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

}  // namespace

TEST(OwnBmp, HeaderFields) {
    struct Case { int side; uint32_t fileSize, imageSize; };
    // fileSize is the 54 header bytes plus imageSize. A 100-pixel row is 300 bytes, already a
    // multiple of 4, so 100 rows give 30000 and the file is 30054.
    const Case cases[] = {{100, 30054, 30000}, {200, 120054, 120000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::vector<uint8_t> b = encodeOwnBmp(Bitmap(c.side, c.side));
        ASSERT_EQ(b.size(), c.fileSize);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        // Pairs of byte offset and expected value. Offset 2 is the file size and 10 is the pixel
        // offset 54. Offset 14 is the info header size 40, and 18 and 22 are width and height.
        // Offset 26 packs planes = 1 in its low half and bits = 24 in its high half. Offset 30 is
        // compression 0, 34 is the image size, and 38 and 42 are the resolutions.
        const std::pair<size_t, uint32_t> fields[] = {
            {2, c.fileSize}, {6, 0}, {10, 54}, {14, 40}, {18, uint32_t(c.side)}, {22, uint32_t(c.side)},
            {26, 1 | 24 << 16}, {30, 0}, {34, c.imageSize}, {38, 2833}, {42, 2833}, {46, 0}, {50, 0}};
        for (auto& f : fields)
            EXPECT_EQ(le32(b, f.first), f.second) << "offset " << f.first;
    }
}

TEST(OwnBmp, RowsBottomUpWithPadding) {
    struct Case { int width; int padding; };
    // Padding brings each row of 3 * width bytes up to a multiple of 4. Width 1 gives 3 + 1, width
    // 3 gives 9 + 3 = 12, and width 4 gives 12 with no padding.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Bitmap image(c.width, 2);
        image.setPixel(0, 0, 1, 2, 3);  // top row
        image.setPixel(c.width - 1, 1, 4, 5, 6);  // bottom row
        const std::vector<uint8_t> b = encodeOwnBmp(image);
        const size_t row = size_t(3 * c.width + c.padding);
        ASSERT_EQ(b.size(), 54 + 2 * row);
        EXPECT_EQ(ownBmpRowSize(c.width), int(row));
        // The bottom row comes first, each pixel as B, G, R.
        EXPECT_EQ(b[54 + 3 * (c.width - 1)], 6);
        // The stored first row is image row y = 1. Its last pixel starts at 54 + 3 * (width - 1),
        // with B = 6 there and R = 4 two bytes on. The second stored row starts at 54 + row, with
        // the top-left pixel's B = 3 and R = 1.
        EXPECT_EQ(b[54 + 3 * (c.width - 1) + 2], 4);
        EXPECT_EQ(b[54 + row], 3);
        EXPECT_EQ(b[54 + row + 2], 1);
        for (int p = 0; p < c.padding; ++p) {
            // The padding bytes of both rows must be zero.
            EXPECT_EQ(b[54 + 3 * c.width + p], 0);
            EXPECT_EQ(b[54 + row + 3 * c.width + p], 0);
        }
    }
}

TEST(OwnBmp, SaveLoadRoundTrip) {
    TempDir dir;
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const Bitmap f = makeLetterF(alpha);
        Bitmap copy = f;
        const std::string path = dir.file(alpha ? "a.bmp" : "b.bmp");
        // save with true writes the scrambled own format, as isCrypted confirms, and load has to
        // recognise and unscramble it.
        ASSERT_TRUE(copy.save(path.c_str(), true));
        EXPECT_TRUE(FileMgr::isCrypted(path.c_str()));
        Bitmap back;
        back.load(path.c_str());
        ASSERT_EQ(back.getWidth(), 6);
        ASSERT_EQ(back.getHeight(), 5);
        // The format stores no alpha: the flag reads back false and each alpha comes back as 255,
        // while R, G and B survive.
        EXPECT_FALSE(back.getTransparencyFlag());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                Rgba a = pixelAt(f, x, y), b = pixelAt(back, x, y);
                EXPECT_EQ((Rgba{a.r, a.g, a.b, 255}), b);
            }
    }
    // The plain form of pixdown reads back the same way.
    const std::string plain = dir.file("plain.bmp");
    // With false, writeOwnBmp writes no marker, so the file is a plain BMP that the sniffer
    // accepts.
    ASSERT_TRUE(writeOwnBmp(plain.c_str(), makeLetterF(), false));
    EXPECT_TRUE(Bitmap::is24BitUncompressedBMP(plain.c_str()));
    Bitmap back;
    back.load(plain.c_str());
    EXPECT_EQ(pixelAt(back, 4, 2), pixelAt(makeLetterF(), 4, 2));
}

TEST(OwnBmp, EmptyImageIsHeaderOnly) {
    TempDir dir;
    const std::string path = dir.file("empty.bmp");
    Bitmap empty;
    ASSERT_TRUE(empty.save(path.c_str(), true));
    // 56 bytes are the two-byte scrambling marker plus a 54-byte header with no pixel data.
    EXPECT_EQ(readFileBytes(path).size(), 56u);
    Bitmap back(3, 3);
    // Loading replaces the earlier 3 x 3 content, so an empty file yields a 0 x 0 image.
    back.load(path.c_str());
    EXPECT_EQ(back.getWidth(), 0);
    EXPECT_EQ(back.getHeight(), 0);
}

TEST(OwnBmp, TruncatedPixelsReadAs255) {
    std::vector<uint8_t> b = encodeOwnBmp(makeLetterF());
    // Rows are stored bottom-up, so the file ends with the top row: 6 * 3 pixel bytes plus 2
    // padding bytes. Cutting 10 bytes removes the padding, pixels 5 and 4, and part of pixel 3.
    // Pixel (5, 0) must read as white, while the bottom row, stored first, is intact.
    b.resize(b.size() - 10);  // the top row loses its last bytes
    Bitmap image;
    decodeOwnBmp(b.data(), b.size(), image);
    ASSERT_EQ(image.getWidth(), 6);
    EXPECT_EQ(pixelAt(image, 5, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 0, 4), pixelAt(makeLetterF(), 0, 4));
}

TEST(OwnBmp, BadInputGivesEmptyImage) {
    std::vector<uint8_t> giant(60, 0);
    giant[0] = 'B';
    giant[1] = 'M';
    // Bytes 18-19 and 22-23 are the low halves of width and height. The 60-byte buffer holds no
    // pixels for a claim that large, and byte 28 sets 24 bits per pixel.
    giant[18] = giant[19] = giant[22] = giant[23] = 0xff;  // 65535 x 65535
    giant[28] = 24;
    std::vector<uint8_t> shortHeader = encodeOwnBmp(makeLetterF());
    // One byte short of the 54-byte header.
    shortHeader.resize(53);
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"zero bytes", ""},
        {"short header", asString(shortHeader)},
        {"giant claim", asString(giant)},
        {"text", std::string(200, 'x')},
        {"binary junk", std::string(4096, '\xff')},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap image(2, 2);
        decodeOwnBmp(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), image);
        // The product is zero whenever either dimension is zero, which covers any form of empty
        // result.
        EXPECT_EQ(image.getWidth() * image.getHeight(), 0);
        const std::string path = dir.file("bad");
        writeFileBytes(path, c.bytes);
        Bitmap loaded(2, 2);
        loaded.load(path.c_str());
        EXPECT_EQ(loaded.getWidth() * loaded.getHeight(), 0);
    }
    Bitmap folder(2, 2);
    // Loading a directory path must also leave an empty image.
    folder.load(dir.path().c_str());
    EXPECT_EQ(folder.getWidth(), 0);
}

TEST(OwnBmp, RecognisesOnlyUncompressed24Bit) {
    TempDir dir;
    const std::vector<uint8_t> good = encodeOwnBmp(makeLetterF());
    struct Case { const char* name; size_t offset; uint8_t value; bool expected; };
    // Offset 28 is bits per pixel and offsets 30-33 are the compression field, so byte 32 lies
    // inside it. Offset 1 is the second signature byte. Offset 34, the image size, is not checked.
    // The first case rewrites byte 0 with its own value 'B'.
    const Case cases[] = {
        {"as written", 0, 'B', true},
        {"8 bits", 28, 8, false},
        {"compressed", 30, 1, false},
        {"compression high byte", 32, 1, false},
        {"not BM", 1, 'A', false},
        {"ignored size", 34, 0x55, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = good;
        b[c.offset] = c.value;
        const std::string path = dir.file("x.bmp");
        writeFileBytes(path, asString(b));
        EXPECT_EQ(Bitmap::is24BitUncompressedBMP(path.c_str()), c.expected);
    }
    // A two-byte file cannot hold the header.
    writeFileBytes(dir.file("short"), "BM");
    EXPECT_FALSE(Bitmap::is24BitUncompressedBMP(dir.file("short").c_str()));
    EXPECT_FALSE(Bitmap::is24BitUncompressedBMP(dir.file("missing").c_str()));
}

TEST(OwnBmp, HeaderByteWriters) {
    TempDir dir;
    const std::string path = dir.file("w");
    {
        FileMgr f(path.c_str(), "w");
        // write1 keeps only the low byte (0x34), and write2 and write4 write two and four bytes
        // little-endian. The -1 becomes four 0xff bytes.
        write1(f, 0x1234);
        write2(f, 0xabcd);
        write4(f, 0x01020304);
        write4(f, -1);
    }
    EXPECT_EQ(readFileBytes(path), std::string("\x34\xcd\xab\x04\x03\x02\x01\xff\xff\xff\xff", 11));
}

TEST(OwnBmp, UnwritablePathFails) {
    TempDir dir;
    Bitmap image = makeLetterF();
    // Saving fails when the parent folder is missing or the path is itself a directory.
    EXPECT_FALSE(image.save(dir.file("missing/x.bmp").c_str(), true));
    EXPECT_FALSE(image.save(dir.path().c_str(), true));
}
