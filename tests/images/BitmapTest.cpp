/*
 * Tests Bitmap, an image with three bytes per pixel, or four once the transparency flag is set.
 * The tests cover allocation and storage reuse, pixel access outside the image, extract and add
 * windows, mirroring and transposing (including calls on the image itself), storage moves,
 * per-construction serial numbers, and both resamplers. The resamplers are checked on hand-worked
 * single rows and against reference versions here that use only pixelAt and setPixel. Any
 * difference in byte layout, rounding or edge handling therefore shows up as differing bytes.
 */
#include "images/Bitmap.h"

#include "TinyImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies exactly width × height × channels bytes from getData, so comparisons see the packed
// pixels and nothing beyond them.
std::vector<uint8_t> bytesOf(const Bitmap& b) {
    const uint8_t* d = b.getData();
    return std::vector<uint8_t>(d, d + size_t(b.getWidth()) * b.getHeight() * b.channels());
}

// Literal, accessor-by-accessor transcriptions of the resampling rules. The
// library uses direct loops; these keep it honest.
Bitmap referenceResize(const Bitmap& src, int w, int h) {
    // Nearest neighbour: output column j samples source column int(j · W / w + 0.5), and rows
    // likewise. For 4 → 2 columns, j = 0 and 1 pick columns 0 and 2, giving {10, 30} as in
    // ResizePicksNearestColumns.
    const int W = src.getWidth(), H = src.getHeight();
    Bitmap out;
    out.setTransparencyFlag(src.getTransparencyFlag());
    out.reallocate(w, h);
    for (int i = 0; i < h; ++i) {
        int sy = int(double(i) * H / h + 0.5);
        // Rounding can reach H. For example, 2 → 4 at index 3 gives int(1.5 + 0.5) = 2, and
        // clamping keeps it on the last pixel, hence {10, 20, 20, 20}.
        if (sy >= H)
            sy = H - 1;
        for (int j = 0; j < w; ++j) {
            int sx = int(double(j) * W / w + 0.5);
            if (sx >= W)
                sx = W - 1;
            Rgba p = pixelAt(src, sx, sy);
            out.setPixel(j, i, p.r, p.g, p.b, p.a);
        }
    }
    return out;
}

void referenceRsWidth(const Bitmap& src, Bitmap& dst) {
    // Box filter along x: output column i covers the source span from i · W / N to (i + 1) · W /
    // N. The weighted sum is divided by the total weight and truncated.
    const int W = src.getWidth(), N = dst.getWidth();
    for (int i = 0; i < N; ++i) {
        const double left = double(i) * W / N, right = double(i + 1) * W / N;
        const int first = left == std::floor(left) ? int(left) : int(std::floor(left)) + 1;
        const int last = int(std::floor(right));
        for (int y = 0; y < dst.getHeight(); ++y) {
            // The span lies inside one source pixel without reaching a whole number, as in 1 → 5
            // where column 1 spans 0.2 to 0.4 (first = 1, last = 0). The pixel under the span is
            // copied.
            if (first > last) {
                Rgba p = pixelAt(src, last, y);
                dst.setPixel(i, y, p.r, p.g, p.b, p.a);
                continue;
            }
            double sum[4] = {0, 0, 0, 0}, total = 0;
            auto accumulate = [&](int x, double weight) {
                Rgba p = pixelAt(src, x, y);
                const uint8_t c[4] = {p.r, p.g, p.b, p.a};
                for (int k = 0; k < 4; ++k)
                    sum[k] += weight * c[k];
                total += weight;
            };
            // Whole pixels inside the span get weight 1, and the partly covered pixels at each end
            // get their covered fraction. An end whose edge is a whole number gets weight 0 and
            // adds nothing. For 3 → 2, column 0 spans 0 to 1.5: pixel 0 has weight 1 and pixel 1
            // has weight 0.5, so (100 + 25) / 1.5 = 83.
            accumulate(int(std::floor(left)), first - left);
            accumulate(last, right - last);
            for (int x = first; x < last; ++x)
                accumulate(x, 1);
            uint8_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = uint8_t(long(std::floor(sum[k] / total)) % 256);
            dst.setPixel(i, y, c[0], c[1], c[2], c[3]);
        }
    }
}

// Output pixel (x, y) is source pixel (y, x), so width and height swap.
Bitmap referenceTranspose(const Bitmap& src) {
    Bitmap out;
    out.setTransparencyFlag(src.getTransparencyFlag());
    out.reallocate(src.getHeight(), src.getWidth());
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x) {
            Rgba p = pixelAt(src, y, x);
            out.setPixel(x, y, p.r, p.g, p.b, p.a);
        }
    return out;
}

// Width pass, transpose, width pass on what were columns, transpose back. The height is thus
// resampled with the same box filter, and the intermediate out is h × w before the final transpose
// makes it w × h.
Bitmap referenceResizeHQ(const Bitmap& src, int w, int h) {
    Bitmap tmp;
    tmp.setTransparencyFlag(src.getTransparencyFlag());
    tmp.reallocate(w, src.getHeight());
    referenceRsWidth(src, tmp);
    tmp = referenceTranspose(tmp);
    Bitmap out;
    out.setTransparencyFlag(src.getTransparencyFlag());
    out.reallocate(h, w);
    referenceRsWidth(tmp, out);
    return referenceTranspose(out);
}

// One row of single-channel values, as a three-channel image.
Bitmap makeRow(const std::vector<int>& values) {
    Bitmap b(int(values.size()), 1);
    for (size_t x = 0; x < values.size(); ++x)
        b.setPixel(int(x), 0, uint8_t(values[x]), 0, 0);
    return b;
}

std::vector<int> redRow(const Bitmap& b) {
    std::vector<int> out;
    for (int x = 0; x < b.getWidth(); ++x)
        out.push_back(pixelAt(b, x, 0).r);
    return out;
}

}  // namespace

// A new 3 × 2 image holds 18 zero bytes. Turning transparency on widens it to 24 bytes with every
// alpha byte 255. Once the flag is off, reads report alpha 255 again whatever was stored.
TEST(Bitmap, NewImageIsBlackAndGainsOpaqueAlpha) {
    Bitmap b(3, 2);
    EXPECT_EQ(bytesOf(b), std::vector<uint8_t>(18, 0));
    b.setTransparencyFlag(true);
    std::vector<uint8_t> bytes = bytesOf(b);
    ASSERT_EQ(bytes.size(), 24u);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], i % 4 == 3 ? 255 : 0) << "byte " << i;
    b.setPixel(1, 1, 1, 2, 3, 4);
    b.setTransparencyFlag(false);
    EXPECT_EQ(pixelAt(b, 1, 1), (Rgba{1, 2, 3, 255}));
}

// A zero width or height empties the image in both dimensions. Shrinking 10 × 10 to 2 × 3 keeps
// the 300-byte block (100 pixels × 3) at the same address and clears the pixels to black.
TEST(Bitmap, ReallocateEmptiesOnZeroSideAndKeepsStorage) {
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}}) {
        Bitmap b(4, 4);
        b.reallocate(size.first, size.second);
        EXPECT_EQ(b.getWidth(), 0);
        EXPECT_EQ(b.getHeight(), 0);
    }
    Bitmap b(10, 10);
    const unsigned char* block = b.getData();
    b.setPixel(0, 0, 9, 9, 9);
    b.reallocate(2, 3);
    EXPECT_EQ(b.getCapacity(), 300);
    EXPECT_EQ(b.getData(), block);
    EXPECT_EQ(pixelAt(b, 0, 0), (Rgba{0, 0, 0, 255}));
}

// Setters ignore, and getters report black for, any coordinate outside 6 × 5, including INT32_MIN
// and INT32_MAX. getPixel also overwrites the 7s with 0, and the image bytes stay unchanged.
TEST(Bitmap, AccessOutsideIsHarmless) {
    Bitmap b = makeLetterF(true);
    const std::vector<uint8_t> before = bytesOf(b);
    const int outside[][2] = {{-1, 0}, {0, -1}, {6, 0}, {0, 5}, {INT32_MIN, INT32_MAX}};
    for (auto& p : outside) {
        b.setPixel(p[0], p[1], 1, 2, 3, 4);
        b.setPixel(p[0], p[1], 1, 2, 3);
        EXPECT_EQ(pixelAt(b, p[0], p[1]), (Rgba{0, 0, 0, 255}));
        uint8_t r = 7, g = 7, bl = 7;
        b.getPixel(p[0], p[1], r, g, bl);
        EXPECT_EQ(r + g + bl, 0);
    }
    EXPECT_EQ(bytesOf(b), before);
}

// The three-channel setPixel on an image with alpha leaves the stored alpha of 40 alone.
TEST(Bitmap, ThreeChannelSetKeepsAlpha) {
    Bitmap b(1, 1);
    b.setTransparencyFlag(true);
    b.setPixel(0, 0, 1, 2, 3, 40);
    b.setPixel(0, 0, 5, 6, 7);
    EXPECT_EQ(pixelAt(b, 0, 0), (Rgba{5, 6, 7, 40}));
}

// extract fills dest with the window of dest's size starting at (x, y) in the source. Wherever the
// window leaves the source, dest must hold what pixelAt reports there: opaque black.
TEST(Bitmap, ExtractFillsOutsideWithOpaqueBlack) {
    const Bitmap f = makeLetterF(true);
    struct Case { int x, y; };
    const Case cases[] = {{-3, 0}, {3, 2}, {-2, -2}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Bitmap dest(4, 4);
        dest.setTransparencyFlag(true);
        f.extract(dest, c.x, c.y);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u)
                EXPECT_EQ(pixelAt(dest, u, v), pixelAt(f, c.x + u, c.y + v));
    }
    Bitmap rgb(2, 2);
    f.extract(rgb, 1, 1);
    // Extracting into an image without alpha copies colour but leaves the flag off.
    EXPECT_FALSE(rgb.getTransparencyFlag());
    EXPECT_EQ(pixelAt(rgb, 0, 0).g, pixelAt(f, 1, 1).g);
}

TEST(Bitmap, AddWritesOnlyTheOverlap) {
    const Bitmap f = makeLetterF(true);
    struct Case { int x, y; };
    const Case cases[] = {{-2, -1}, {5, 4}, {0, 0}, {-10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Bitmap target(7, 6);
        target.setTransparencyFlag(true);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x)
                target.setPixel(x, y, 1, 1, 1, 1);
        target.add(f, c.x, c.y);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                // covered is the overlap of the 6 × 5 letter placed at (c.x, c.y) with the 7 × 6
                // target. Every other pixel must keep its (1, 1, 1, 1).
                const bool covered = x - c.x >= 0 && x - c.x < 6 && y - c.y >= 0 && y - c.y < 5;
                EXPECT_EQ(pixelAt(target, x, y), covered ? pixelAt(f, x - c.x, y - c.y) : (Rgba{1, 1, 1, 1}));
            }
    }
    Bitmap rgbTarget(6, 5);
    rgbTarget.add(f, 0, 0);
    // A target without alpha takes the colour of an image with alpha and still reports alpha 255.
    EXPECT_EQ(pixelAt(rgbTarget, 0, 0), (Rgba{220, 0, 30, 255}));
}

// generateTransparency turns alpha on and takes each pixel's alpha from the mask's red value.
// Pixels beyond the 4 × 3 mask get alpha 0 and keep their colour.
TEST(Bitmap, GenerateTransparencyTakesMaskRed) {
    Bitmap image = makeLetterF();
    Bitmap mask(4, 3);
    mask.setPixel(1, 1, 77, 5, 5);
    image.generateTransparency(mask);
    ASSERT_TRUE(image.getTransparencyFlag());
    EXPECT_EQ(pixelAt(image, 1, 1).a, 77);
    EXPECT_EQ(pixelAt(image, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(image, 5, 4).a, 0);  // outside the mask
    EXPECT_EQ(pixelAt(image, 5, 4).r, pixelAt(makeLetterF(), 5, 4).r);
}

// splitX maps x to 5 - x for width 6, and splitY maps y to 4 - y for height 5. transpose turns the
// 6 × 5 letter into 5 × 6. Each is checked with and without alpha.
TEST(Bitmap, MirrorsAndTranspose) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const Bitmap f = makeLetterF(alpha);
        Bitmap mx, my;
        f.splitX(mx);
        f.splitY(my);
        Bitmap t = f;
        t.transpose();
        ASSERT_EQ(t.getWidth(), 5);
        ASSERT_EQ(t.getHeight(), 6);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(pixelAt(mx, x, y), pixelAt(f, 5 - x, y));
                EXPECT_EQ(pixelAt(my, x, y), pixelAt(f, x, 4 - y));
                EXPECT_EQ(pixelAt(t, y, x), pixelAt(f, x, y));
            }
    }
}

// Mirroring a photo in place and flipping a read-back upside down are
// self-calls; they must give the same result as into another image, and
// extract and add with the image itself must behave as from a copy.
TEST(Bitmap, SelfCallsActAsOnAnUntouchedCopy) {
    struct Case {
        const char* what;
        int w, h;
        bool alpha;
    };
    const Case cases[] = {{"letter", 6, 5, false}, {"letter with alpha", 6, 5, true}, {"noise", 37, 23, false},
                          {"noise with alpha", 37, 23, true}, {"one column", 1, 9, false}, {"empty", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Width 6 selects the letter. Other sizes use noise, including the one-column and 0 × 0
        // images.
        const Bitmap original = c.w == 6 ? makeLetterF(c.alpha) : makeNoise(c.w, c.h, c.alpha);

        Bitmap mirrorX = original, expectX;
        original.splitX(expectX);
        mirrorX.splitX(mirrorX);
        EXPECT_EQ(bytesOf(mirrorX), bytesOf(expectX));
        EXPECT_EQ(mirrorX.getTransparencyFlag(), c.alpha);
        // A second in-place mirror must give back the original bytes.
        mirrorX.splitX(mirrorX);
        EXPECT_EQ(bytesOf(mirrorX), bytesOf(original));

        Bitmap mirrorY = original, expectY;
        original.splitY(expectY);
        mirrorY.splitY(mirrorY);
        EXPECT_EQ(bytesOf(mirrorY), bytesOf(expectY));
        mirrorY.splitY(mirrorY);
        EXPECT_EQ(bytesOf(mirrorY), bytesOf(original));

        // Windows that overlap the image itself, shifted either way and
        // partly outside.
        for (int dx : {-2, 0, 1, 3})
            for (int dy : {-1, 0, 2}) {
                SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
                // expectE starts as a copy so that both destinations have the same size and flag
                // before extract.
                Bitmap extracted = original, expectE = original;
                original.extract(expectE, dx, dy);
                extracted.extract(extracted, dx, dy);
                EXPECT_EQ(bytesOf(extracted), bytesOf(expectE));

                Bitmap added = original, expectA = original;
                // The expected result adds from a separate copy, since adding expectA into itself
                // would be the very self-call under test.
                const Bitmap copy = original;
                expectA.add(copy, dx, dy);
                added.add(added, dx, dy);
                EXPECT_EQ(bytesOf(added), bytesOf(expectA));
            }
    }
}

// takePlace moves a's block into b without copying. a is left 0 wide with no data, but keeps its
// transparency flag.
TEST(Bitmap, TakePlaceMovesStorage) {
    Bitmap a = makeLetterF(true);
    Bitmap b(100, 100);
    const unsigned char* block = a.getData();
    b.takePlace(a);
    EXPECT_EQ(b.getData(), block);
    EXPECT_EQ(b.getWidth(), 6);
    EXPECT_TRUE(b.getTransparencyFlag());
    EXPECT_EQ(a.getWidth(), 0);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_TRUE(a.getTransparencyFlag());
}

// Assignment copies into the target's existing larger block; copy construction allocates a block
// of its own.
TEST(Bitmap, AssignmentCopiesAndKeepsLargerBlock) {
    Bitmap big(20, 20);
    const unsigned char* block = big.getData();
    const Bitmap f = makeLetterF(true);
    big = f;
    EXPECT_EQ(big.getData(), block);
    EXPECT_EQ(bytesOf(big), bytesOf(f));
    Bitmap copy(f);
    EXPECT_EQ(bytesOf(copy), bytesOf(f));
    EXPECT_NE(copy.getData(), f.getData());
}

// Every construction, copy construction included, takes the next serial. Assignment and takePlace
// leave serials untouched, and peekNextSerial lies beyond the last serial handed out.
TEST(Bitmap, SerialsAreFreshPerConstruction) {
    Bitmap a;
    Bitmap b(2, 2);
    Bitmap c(b);
    EXPECT_EQ(b.getSerial(), a.getSerial() + 1);
    EXPECT_EQ(c.getSerial(), b.getSerial() + 1);
    const int32_t sa = a.getSerial(), sb = b.getSerial();
    a = b;
    a.takePlace(c);
    EXPECT_EQ(a.getSerial(), sa);
    EXPECT_EQ(b.getSerial(), sb);
    EXPECT_GT(Bitmap::peekNextSerial(), c.getSerial());
}

TEST(Bitmap, ResizePicksNearestColumns) {
    struct Case { std::vector<int> in; int w; std::vector<int> out; };
    const Case cases[] = {
        {{10, 20, 30, 40}, 2, {10, 30}},
        {{10, 20}, 4, {10, 20, 20, 20}},
        {{10, 20, 30}, 3, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        Bitmap b = makeRow(c.in);
        b.resize(c.w, 1);
        EXPECT_EQ(redRow(b), c.out);
    }
}

// Growing 2 → 4 gives each output a half-pixel span inside one source pixel, so values repeat.
// Shrinking 4 → 1 averages all four to 127.5, truncated to 127.
TEST(Bitmap, ResizeHQAveragesCoveredArea) {
    struct Case { std::vector<int> in; int w; std::vector<int> out; };
    const Case cases[] = {
        // (p0 + 0.5 p1) / 1.5 and (0.5 p1 + p2) / 1.5, truncated
        {{100, 50, 201}, 2, {83, 150}},
        {{7, 200}, 4, {7, 7, 200, 200}},
        {{0, 255, 255, 0}, 1, {127}},
        {{9, 8, 7}, 3, {9, 8, 7}},
    };
    for (const Case& c : cases) {
        Bitmap b = makeRow(c.in);
        b.resizeHQ(c.w, 1);
        EXPECT_EQ(redRow(b), c.out);
    }
}

// Asking for width 0 and height 3 leaves 0 × 0. An empty image still grows to the requested 3 × 2
// and keeps its alpha flag.
TEST(Bitmap, ResizingToOrFromNothing) {
    for (bool hq : {false, true}) {
        SCOPED_TRACE(hq);
        Bitmap b = makeLetterF();
        hq ? b.resizeHQ(0, 3) : b.resize(0, 3);
        EXPECT_EQ(b.getWidth(), 0);
        EXPECT_EQ(b.getHeight(), 0);

        Bitmap empty;
        empty.setTransparencyFlag(true);
        hq ? empty.resizeHQ(3, 2) : empty.resize(3, 2);
        ASSERT_EQ(empty.getWidth(), 3);
        ASSERT_EQ(empty.getHeight(), 2);
        // resize gives opaque black; resizeHQ averages nothing and gives 0s.
        EXPECT_EQ(pixelAt(empty, 2, 1), (Rgba{0, 0, 0, uint8_t(hq ? 0 : 255)}));
    }
}

// Both resamplers must match the reference versions byte for byte, whether shrinking, growing,
// mixing both, starting from a single pixel or from 640 × 480, with and without alpha.
TEST(Bitmap, ResamplingMatchesPixelByPixelRules) {
    struct Case { int w, h, tw, th; bool alpha; };
    const Case cases[] = {
        {6, 5, 3, 2, false}, {6, 5, 13, 11, true}, {37, 23, 10, 7, false}, {37, 23, 36, 24, true},
        {1, 1, 5, 3, false}, {101, 3, 7, 9, true}, {640, 480, 123, 97, false}, {16, 16, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.tw << "x" << c.th);
        const Bitmap src = makeNoise(c.w, c.h, c.alpha);
        Bitmap hq = src;
        hq.resizeHQ(c.tw, c.th);
        EXPECT_EQ(bytesOf(hq), bytesOf(referenceResizeHQ(src, c.tw, c.th)));
        Bitmap nearest = src;
        nearest.resize(c.tw, c.th);
        EXPECT_EQ(bytesOf(nearest), bytesOf(referenceResize(src, c.tw, c.th)));
    }
}
