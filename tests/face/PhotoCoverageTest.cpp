#include "face/texture/PhotoCoverage.h"

#include "face/photos/PhotoPrep.h"

#include "TinyImages.h"

#include <gtest/gtest.h>

namespace {

bool covered(const Bitmap& coverage, int x, int y) { return pixelAt(coverage, x, y).r == 255; }

// A sheet of the sheet grey with a photo of (0, 0, 0) (pure black, as a
// transparent picture becomes) in columns left..right and rows top..bottom.
Bitmap sheetWithPhoto(int size, int left, int right, int top, int bottom) {
    Bitmap sheet(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x < left || x > right || y < top || y > bottom)
                sheet.setPixel(x, y, kPhotoBackground, kPhotoBackground, kPhotoBackground);
    return sheet;
}

}  // namespace

TEST(PhotoCoverage, CoversThePhotoNotTheGreyAroundItNorTheOuterRing) {
    struct Case {
        const char* what;
        int left, right, top, bottom;  // the photo on a 16 x 16 sheet
    };
    const Case cases[] = {{"portrait", 4, 11, 0, 15}, {"landscape", 0, 15, 5, 10}, {"square", 0, 15, 0, 15}};
    const Bitmap noMarks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap coverage = photoCoverage(sheetWithPhoto(16, c.left, c.right, c.top, c.bottom), noMarks);
        ASSERT_EQ(coverage.getWidth(), 16);
        ASSERT_EQ(coverage.getHeight(), 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inPhoto = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                const bool onRing = x == 0 || y == 0 || x == 15 || y == 15;
                EXPECT_EQ(covered(coverage, x, y), inPhoto && !onRing) << x << ", " << y;
            }
    }
}

TEST(PhotoCoverage, MarksWrittenOverThePhotoAreNotCovered) {
    // An 8 x 8 mark image with one white dot at (2, 2), laid over a photo
    // of 8 x 16 in the middle of a 16 x 16 sheet: the dot scales to the
    // photo's 2 x 2 ... 2 x 4 pixels at columns 4 + 2 and rows 4..5.
    Bitmap marks(8, 8);
    marks.setPixel(2, 2, 255, 255, 255);
    Bitmap sheet = sheetWithPhoto(16, 4, 11, 0, 15);
    Bitmap sized(marks);
    sized.resizeHQ(8, 16);
    int written = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char r, g, b;
            sized.getPixel(x, y, r, g, b);
            if (r | g | b) {
                sheet.setPixel(4 + x, y, r, g, b);
                ++written;
            }
        }
    ASSERT_GT(written, 0);
    const Bitmap coverage = photoCoverage(sheet, marks);
    for (int y = 1; y < 15; ++y)
        for (int x = 4; x < 12; ++x) {
            unsigned char r, g, b;
            sized.getPixel(x - 4, y, r, g, b);
            EXPECT_EQ(covered(coverage, x, y), (r | g | b) == 0) << x << ", " << y;
        }
    // The same marks over a sheet that does not carry them take nothing.
    const Bitmap plain = photoCoverage(sheetWithPhoto(16, 4, 11, 0, 15), marks);
    for (int y = 1; y < 15; ++y)
        for (int x = 4; x < 12; ++x)
            EXPECT_TRUE(covered(plain, x, y)) << x << ", " << y;
}

TEST(PhotoCoverage, AllGreySheetCoversNothing) {
    const Bitmap coverage = photoCoverage(sheetWithPhoto(8, 8, -1, 8, -1), Bitmap());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_FALSE(covered(coverage, x, y));
}
