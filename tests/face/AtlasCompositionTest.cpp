/*
 * Tests the texture-atlas stages: blurring of weight images, hole filling, the neck fade, the
 * weighted blend of front and side projections with skin-based colour gains, the skin test, and
 * the brightness, contrast and flash adjustments. Blur and hole filling are compared pixel for
 * pixel with slow reference versions kept in this file, run on seeded noise whose black holes
 * reach the image edges. The other stages are checked on small hand-built images whose expected
 * bytes are worked out in the cases. A pixel of exactly (0, 0, 0) means "no data" throughout, so
 * the references and the noise generator all treat it as a hole.
 */
#include "face/texture/AtlasComposition.h"

#include "TinyImages.h"

#include <gtest/gtest.h>

namespace {

// Alpha is ignored, so a transparent pixel with colour is not a hole, and a dark pixel such as (0,
// 0, 1) is not one either.
bool isBlackAt(const Bitmap& image, int x, int y) {
    unsigned char r, g, b;
    image.getPixel(x, y, r, g, b);
    return r == 0 && g == 0 && b == 0;
}

// The blur as stated: the truncated mean of all 121 samples of the square,
// samples outside the image read as black.
Bitmap blurByRule(const Bitmap& image) {
    // Starting from a copy leaves every black pixel black, and sampling from the unchanged input
    // means no pixel's result depends on pixels blurred before it.
    Bitmap out(image);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            // Black pixels are skipped as targets but still count as zeros when a neighbour's
            // square covers them, which darkens pixels next to holes.
            if (isBlackAt(image, x, y))
                continue;
            // Largest possible sum is 121 * 255 = 30855, well inside an int.
            int sum[3] = {0, 0, 0};
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    unsigned char c[3];
                    image.getPixel(x + dx, y + dy, c[0], c[1], c[2]);
                    for (int k = 0; k < 3; ++k)
                        sum[k] += c[k];
                }
            // Integer division truncates: a sum of 12220 gives 100, since 101 would need 12221.
            out.setPixel(x, y, uint8_t(sum[0] / 121), uint8_t(sum[1] / 121), uint8_t(sum[2] / 121));
        }
    return out;
}

// The ten hole-filling passes as stated, one pixel at a time.
Bitmap fillHolesByRule(const Bitmap& image) {
    Bitmap out(image);
    // Integer halving: a width of 9 gives mc = 4; a width of 1 gives mc = 0, so the pass from 0 to
    // mc - 1 = -1 visits nothing.
    const int w = image.getWidth(), h = image.getHeight(), mc = w / 2, mr = h / 2;
    struct Pass {
        bool alongRows;
        int from, to, direction;
    };
    // In order: rows from the middle column to the left edge and to the right edge, rows from each
    // edge in towards the middle, columns from the top and from the bottom in towards the middle
    // row, rows from the middle again, and columns from the middle row out to both edges. Each
    // pass reads the result of the ones before it, so reordering changes the output.
    const Pass passes[10] = {{true, mc, 0, -1},      {true, mc, w - 1, +1},  {true, 0, mc - 1, +1},
                             {true, w - 1, mc, -1},  {false, 0, mr - 1, +1}, {false, h - 1, mr, -1},
                             {true, mc, 0, -1},      {true, mc, w - 1, +1},  {false, mr, 0, -1},
                             {false, mr, h - 1, +1}};
    for (const Pass& pass : passes) {
        const int lines = pass.alongRows ? h : w;
        for (int line = 0; line < lines; ++line) {
            // Reset per line: pixels before the first coloured one in a traversal stay black until
            // a later pass reaches them from the other side.
            bool seen = false;
            unsigned char last[3] = {0, 0, 0};
            for (int i = pass.from; pass.direction > 0 ? i <= pass.to : i >= pass.to; i += pass.direction) {
                const int x = pass.alongRows ? i : line, y = pass.alongRows ? line : i;
                // Reading from out, not image, lets colour written earlier in this pass count as
                // coloured. The copied colour is never black, so it cannot itself be taken for a
                // hole.
                if (!isBlackAt(out, x, y)) {
                    out.getPixel(x, y, last[0], last[1], last[2]);
                    seen = true;
                } else if (seen) {
                    out.setPixel(x, y, last[0], last[1], last[2]);
                }
            }
        }
    }
    return out;
}

// Noise with black holes: every pixel whose hash falls under holeShare,
// plus whole black border lines and corners so that holes touch every edge.
Bitmap noiseWithHoles(int w, int h, int holePercent, uint32_t seed) {
    Bitmap image = makeNoise(w, h, false, seed);
    uint32_t s = seed ^ 0x9e3779b9u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Linear congruential step; only the upper 16 bits are used because the low bits of
            // such a generator repeat with short periods.
            s = s * 1664525u + 1013904223u;
            // Left column above the middle, the whole bottom row and the right column below the
            // upper third. With h = 3 that is (0, 0), all of row 2 and (w - 1, 2).
            const bool border = (x == 0 && y < h / 2) || (y == h - 1) || (x == w - 1 && y > h / 3);
            // A holePercent of 100 blackens every pixel; 0 leaves only the border lines black.
            if (border || int((s >> 16) % 100) < holePercent)
                image.setPixel(x, y, 0, 0, 0);
        }
    return image;
}

void expectSameImage(const Bitmap& actual, const Bitmap& expected) {
    // Sizes are checked first so the loop below never reads past either image; ASSERT inside a
    // helper returns only from the helper, and the first differing pixel ends the comparison.
    ASSERT_EQ(actual.getWidth(), expected.getWidth());
    ASSERT_EQ(actual.getHeight(), expected.getHeight());
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ(pixelAt(actual, x, y), pixelAt(expected, x, y)) << "at " << x << ", " << y;
}

Bitmap filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

struct SizeCase {
    int w, h, holes;
};
// Odd and even sizes test the integer halving in the passes. For 1 x 1 the bottom row is the whole
// image, so it is one black pixel, and 16 x 16 at 100 % is entirely black: blurring and filling
// must both leave such images unchanged.
const SizeCase kSizes[] = {{1, 1, 0}, {2, 3, 50}, {4, 3, 30}, {9, 7, 40}, {8, 6, 60}, {13, 17, 20}, {31, 24, 35},
                           {24, 31, 90}, {16, 16, 100}};

}  // namespace

TEST(AtlasComposition, BlurMatchesTheFullSquareOnSmallImagesWithEdgeHoles) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.holes << " % holes");
        // The seed is derived from the size so each case gets different noise that is still
        // reproducible; 1 x 1 gets 1 * 131 + 1 = 132.
        const Bitmap image = noiseWithHoles(c.w, c.h, c.holes, uint32_t(c.w * 131 + c.h));
        Bitmap blurred(image);
        blurWeights(blurred);
        expectSameImage(blurred, blurByRule(image));
    }
}

TEST(AtlasComposition, BlurOfAFullAtlasMatchesTheFullSquare) {
    // The full 512 x 512 size used for atlases elsewhere in these tests, so every interior pixel
    // uses the whole 11 x 11 square.
    const Bitmap image = noiseWithHoles(512, 512, 25, 7);
    Bitmap blurred(image);
    blurWeights(blurred);
    expectSameImage(blurred, blurByRule(image));
}

TEST(AtlasComposition, HoleFillingMatchesTheTenPasses) {
    for (const SizeCase& c : kSizes) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.holes << " % holes");
        const Bitmap image = noiseWithHoles(c.w, c.h, c.holes, uint32_t(c.w * 7 + c.h * 3));
        Bitmap result(image);
        fillHoles(result);
        expectSameImage(result, fillHolesByRule(image));
    }
}

// Traced through the ten passes: passes 4 and 7 spread the colour along row 4 from column 6 down
// to 0, then pass 6 fills rows 3 and 2 of every column and pass 10 fills rows 1 and 0.
TEST(AtlasComposition, HoleFillingLeavesNoHoleWhereAnyColourExists) {
    // One coloured pixel in a corner is enough to fill the whole image.
    Bitmap image(7, 5);
    image.setPixel(6, 4, 10, 20, 30);
    fillHoles(image);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(pixelAt(image, x, y), (Rgba{10, 20, 30, 255})) << x << ", " << y;
}

TEST(AtlasComposition, NeckFadeKeepsTheHeadAndEndsInSkin) {
    // 5 columns by 512 rows is enough, as the fade depends only on the row.
    Bitmap atlas = makeNoise(5, 512, false, 99);
    const Bitmap before(atlas);
    const unsigned char skin[3] = {201, 143, 120};
    fadeNeck(atlas, skin);
    // Rows 0..358 must stay byte-identical; the fade occupies only rows 359..511.
    for (int y = 0; y <= 358; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(pixelAt(atlas, x, y), pixelAt(before, x, y)) << x << ", " << y;
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixelAt(atlas, x, 511), (Rgba{201, 143, 120, 255}));
    // Halfway down the fade the pixel is about the mean of both.
    const int y = 358 + (511 - 358) / 2;
    const Rgba mid = pixelAt(atlas, 2, y), was = pixelAt(before, 2, y);
    // A tolerance of 1.5 allows both the rounding of the blend and the halfway row lying just
    // above the exact midpoint.
    EXPECT_NEAR(mid.r, (201 + was.r) / 2.0, 1.5);
    EXPECT_NEAR(mid.b, (120 + was.b) / 2.0, 1.5);
}

TEST(AtlasComposition, ComposedNeckRowIsTheSkinAverage) {
    // 512 x 512 with the front photo in the central half and both weights
    // equal across it, so the balanced zone is the whole inner square.
    Bitmap front(512, 512), frontWeight(512, 512), side = filled(512, 512, 90, 60, 40), sideWeight(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 128; x < 384; ++x) {
            // Red varies only with x and green only with y, so the mean over the square reduces to
            // a mean over one axis. Blue stays 80, and every colour is near the (150, 100, 80)
            // that the skin test accepts.
            front.setPixel(x, y, uint8_t(150 + x % 7), uint8_t(100 + y % 5), 80);
            frontWeight.setPixel(x, y, 120, 120, 120);
            sideWeight.setPixel(x, y, 120, 120, 120);
        }
    Bitmap out;
    const AtlasComposition c = composeAtlas(front, frontWeight, side, sideWeight, true, out);
    // The mean over columns 180..331 and rows 180..331 of the pattern.
    long sumR = 0, sumG = 0;
    for (int x = 180; x < 332; ++x)
        sumR += 150 + x % 7;
    for (int y = 180; y < 332; ++y)
        sumG += 100 + y % 5;
    EXPECT_EQ(c.skin[0], sumR / 152);
    EXPECT_EQ(c.skin[1], sumG / 152);
    EXPECT_EQ(c.skin[2], 80);
    // Every 37th column of the bottom row, 0 through 481, must hold the skin colour exactly.
    for (int x = 0; x < 512; x += 37)
        EXPECT_EQ(pixelAt(out, x, 511), (Rgba{c.skin[0], c.skin[1], c.skin[2], 255})) << x;
}

TEST(AtlasComposition, BlendFollowsSquaredWeightsAndColourGains) {
    struct Case {
        const char* what;
        uint8_t frontWeight, sideWeight;
        Rgba front, side;
        bool hasSidePhoto;
        double gains[3];
        Rgba expected;  // at the centre, (7, 7) of 16 x 16
    };
    const Case cases[] = {
        // Equal weights: the zone covers the centre, and the side is matched
        // to the skin of the front (200 / 220, 150 / 150, 120 / 100) but for
        // the 4 % that shading alone gives: it becomes (208, 150, 115).
        {"equal weights", 100, 100, {200, 150, 120, 255}, {220, 150, 100, 255}, true,
         {200.0 / 220 * kSideGainTolerance, 1.0, 1.2 / kSideGainTolerance}, {204, 150, 118, 255}},
        // Within 4 % the side keeps its colours.
        {"nearly equal", 100, 100, {200, 150, 120, 255}, {206, 147, 124, 255}, true, {1, 1, 1},
         {203, 149, 122, 255}},
        // Weight 3 : 1 gives 9 : 1 after squaring; no balanced zone, gains 1.
        {"front weighs more", 150, 50, {100, 100, 100, 255}, {140, 60, 130, 255}, true, {1, 1, 1},
         {104, 96, 103, 255}},
        // A side 150 levels off the front shows something else: the front
        // alone.
        {"side far off the front", 150, 50, {100, 100, 100, 255}, {250, 250, 250, 255}, true, {1, 1, 1},
         {100, 100, 100, 255}},
        // Gains are limited to 0.6..1 / 0.6 (after the 4 %): the side
        // becomes (120, 83, 100).
        {"gains limited", 100, 100, {100, 100, 100, 255}, {200, 50, 100, 255}, true, {0.6, 1 / 0.6, 1.0},
         {110, 92, 100, 255}},
        // Neither weight: the side colour stays, as outside the front photo.
        {"no weight", 0, 0, {100, 150, 200, 255}, {30, 40, 50, 255}, true, {1, 1, 1}, {30, 40, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every image is uniform, so the single pixel read below stands for the whole interior.
        const Bitmap front = filled(16, 16, c.front.r, c.front.g, c.front.b);
        Bitmap frontWeight = filled(16, 16, c.frontWeight, c.frontWeight, c.frontWeight);
        Bitmap side = filled(16, 16, c.side.r, c.side.g, c.side.b);
        Bitmap sideWeight = filled(16, 16, c.sideWeight, c.sideWeight, c.sideWeight);
        Bitmap out;
        const AtlasComposition result = composeAtlas(front, frontWeight, side, sideWeight, c.hasSidePhoto, out);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(result.gains[k], c.gains[k], 1e-9) << "channel " << k;
        EXPECT_EQ(pixelAt(out, 7, 7), c.expected);
    }
}

TEST(AtlasComposition, SideIsMatchedToTheFrontOnSkinOnly) {
    // In the balanced zone the front shows skin on its upper half and a
    // green backdrop on its lower half; the side photo has another white
    // balance on the skin (0.8, 1, 1.25) and something else entirely where
    // the front has the backdrop. Only the skin decides the gains (less the
    // 4 % that shading alone gives), and the front keeps its own colours.
    const int size = 64;
    Bitmap front(size, size), frontWeight = filled(size, size, 100, 100, 100), side(size, size);
    Bitmap sideWeight = filled(size, size, 100, 100, 100);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool skin = y < size / 2;
            // Upper half is skin (200, 150, 120) on the front; the lower half is a green that the
            // skin test rejects, so it must not enter the gains.
            front.setPixel(x, y, skin ? 200 : 40, skin ? 150 : 160, skin ? 120 : 50);
            // Side skin is (160, 150, 150): the raw ratios are 200 / 160 = 1.25, 150 / 150 = 1 and
            // 120 / 150 = 0.8, which the tolerance then moves towards 1.
            side.setPixel(x, y, skin ? 160 : 250, skin ? 150 : 20, skin ? 150 : 240);
        }
    Bitmap out;
    const AtlasComposition c = composeAtlas(front, frontWeight, side, sideWeight, true, out);
    EXPECT_NEAR(c.gains[0], 1.25 / kSideGainTolerance, 1e-9);
    EXPECT_NEAR(c.gains[1], 1.0, 1e-9);
    EXPECT_NEAR(c.gains[2], 0.8 * kSideGainTolerance, 1e-9);
    EXPECT_EQ(c.skin[0], 200);
    EXPECT_EQ(c.skin[1], 150);
    EXPECT_EQ(c.skin[2], 120);
    // Blended half and half, skin stays within half the 4 % of the front's.
    const Rgba blended = pixelAt(out, 30, 20);
    EXPECT_NEAR(blended.r, 200, 5);
    EXPECT_EQ(blended.g, 150);
    EXPECT_NEAR(blended.b, 120, 3);
}

TEST(AtlasComposition, SkinRuleTellsSkinFromHairBackdropAndGrey) {
    struct Case {
        unsigned char rgb[3];
        bool skin;
    };
    // Accepted: three light-to-mid skin tones. Rejected: dark brown hair, green backdrop, two
    // greys, a blue and magenta.
    const Case cases[] = {{{228, 192, 172}, true}, {{200, 150, 120}, true},  {{150, 100, 80}, true},
                          {{60, 40, 30}, false},   {{40, 160, 50}, false},   {{180, 180, 180}, false},
                          {{242, 242, 242}, false}, {{100, 150, 200}, false}, {{255, 0, 255}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rgb[0]) << ", " << int(c.rgb[1]) << ", " << int(c.rgb[2]));
        EXPECT_EQ(looksLikeSkin(c.rgb), c.skin);
    }
}

TEST(AtlasComposition, WithoutSidePhotoGainsAreOneAndTheBackIsSkin) {
    // Front photo in the central half only; the side projection is white,
    // as the projection draws it without a side photo.
    Bitmap front(64, 64), frontWeight(64, 64), side = filled(64, 64, 255, 255, 255), sideWeight(64, 64);
    // Front colour and weight only in columns 16..47; the side weight is 100 everywhere.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= 16 && x < 48)
                front.setPixel(x, y, 180, 130, 110);
            const uint8_t wf = x >= 16 && x < 48 ? 100 : 0;
            frontWeight.setPixel(x, y, wf, wf, wf);
            sideWeight.setPixel(x, y, 100, 100, 100);
        }
    Bitmap out;
    const AtlasComposition c = composeAtlas(front, frontWeight, side, sideWeight, false, out);
    // Gains are compared exactly, so without a side photo they must be set to 1.0 and not
    // computed.
    EXPECT_EQ(c.gains[0], 1.0);
    EXPECT_EQ(c.gains[1], 1.0);
    EXPECT_EQ(c.gains[2], 1.0);
    EXPECT_EQ(c.skin[0], 180);
    EXPECT_EQ(c.skin[1], 130);
    EXPECT_EQ(c.skin[2], 110);
    for (int y = 0; y < 40; y += 3)
        for (int x : {0, 5, 10, 50, 63}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_EQ(pixelAt(out, x, y), (Rgba{180, 130, 110, 255}));
            // composeAtlas also rewrites the side image it is given: outside the front columns the
            // white projection is replaced by the skin colour.
            EXPECT_EQ(pixelAt(side, x, y), (Rgba{180, 130, 110, 255}));
        }
}

TEST(AtlasComposition, BlendWritesNoNaNBytesWhereWeightsVanish) {
    // Weights black except a frame, so most front pixels have Fw = Sw = 0.
    Bitmap front = filled(32, 32, 200, 200, 200), frontWeight(32, 32), sideWeight(32, 32);
    Bitmap side = filled(32, 32, 17, 33, 65);
    // Only (0, 0) carries any weight; the region checked below lies well away from it.
    frontWeight.setPixel(0, 0, 50, 50, 50);
    Bitmap out;
    // Where both weights are zero a weighted mean would be 0 / 0; these pixels must come out as
    // the side colour exactly, as in the "no weight" blend case.
    composeAtlas(front, frontWeight, side, sideWeight, true, out);
    for (int y = 0; y < 22; ++y)
        for (int x = 12; x < 32; ++x)
            ASSERT_EQ(pixelAt(out, x, y), (Rgba{17, 33, 65, 255})) << x << ", " << y;
}

TEST(AtlasAdjustment, ExtremeSlidersGiveFlatImages) {
    struct Case {
        double brightness, contrast;
        uint8_t expected;
    };
    // Brightness -1 or +1 at neutral contrast gives all 0 or all 255; contrast -1 gives 127
    // whatever the brightness.
    const Case cases[] = {{-1, 0, 0}, {1, 0, 255}, {0, -1, 127}, {-1, -1, 127}, {1, -1, 127}, {0.4, -1, 127}};
    for (bool alpha : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "b " << c.brightness << " k " << c.contrast << " alpha " << alpha);
            const Bitmap source = makeNoise(9, 7, alpha);
            AtlasAdjustment settings;
            settings.brightness = c.brightness;
            settings.contrast = c.contrast;
            Bitmap out;
            adjust(source, out, settings);
            ASSERT_EQ(out.getWidth(), 9);
            // The channel count of the source is kept, and the check below compares alpha with the
            // source's.
            ASSERT_EQ(out.channels(), alpha ? 4 : 3);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x) {
                    const Rgba p = pixelAt(out, x, y);
                    ASSERT_EQ(p, (Rgba{c.expected, c.expected, c.expected, pixelAt(source, x, y).a}));
                }
        }
}

// At contrast 1 the curve becomes a step between 127 and 128: (0, 127, 128) becomes (0, 0, 255)
// and (255, 100, 200) becomes (255, 0, 255). Pixels 2 and 3 are not checked.
TEST(AtlasAdjustment, SteepestContrastThresholdsAtMidGrey) {
    AtlasAdjustment settings;
    settings.contrast = 1;
    Bitmap source(4, 1);
    source.setPixel(0, 0, 0, 127, 128);
    source.setPixel(1, 0, 255, 100, 200);
    Bitmap out;
    adjust(source, out, settings);
    EXPECT_EQ(pixelAt(out, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(out, 1, 0), (Rgba{255, 0, 255, 255}));
}

// At reduction 1 each channel becomes min(channel, its reference) and alpha passes through
// unchanged.
TEST(AtlasAdjustment, FullFlashReductionLowersChannelsAboveTheReference) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const Bitmap source = makeNoise(11, 6, alpha, 4242);
        AtlasAdjustment settings;
        settings.flashReference[0] = 120;
        settings.flashReference[1] = 90;
        settings.flashReference[2] = 60;
        settings.flashReduction = 1;
        Bitmap out;
        adjust(source, out, settings);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 11; ++x) {
                const Rgba s = pixelAt(source, x, y);
                ASSERT_EQ(pixelAt(out, x, y), (Rgba{std::min<uint8_t>(s.r, 120), std::min<uint8_t>(s.g, 90),
                                                    std::min<uint8_t>(s.b, 60), s.a}))
                    << x << ", " << y;
            }
    }
}

// Clamping by hand and then adjusting with flash off must give the same bytes as a single adjust
// with flash on, which shows the flash step comes first.
TEST(AtlasAdjustment, FlashReductionAppliesBeforeBrightnessAndContrast) {
    const Bitmap source = makeNoise(8, 8, false, 5);
    AtlasAdjustment reduced;
    reduced.flashReference[0] = reduced.flashReference[1] = reduced.flashReference[2] = 100;
    reduced.flashReduction = 1;
    reduced.brightness = 0.3;
    reduced.contrast = 0.2;
    Bitmap viaFlash;
    adjust(source, viaFlash, reduced);

    Bitmap clamped(source);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgba s = pixelAt(source, x, y);
            clamped.setPixel(x, y, std::min<uint8_t>(s.r, 100), std::min<uint8_t>(s.g, 100),
                             std::min<uint8_t>(s.b, 100));
        }
    AtlasAdjustment plain;
    plain.brightness = 0.3;
    plain.contrast = 0.2;
    Bitmap direct;
    adjust(clamped, direct, plain);
    expectSameImage(viaFlash, direct);
}

TEST(AtlasAdjustment, PartialFlashReductionBlendsAndCacheFollowsTheValue) {
    Bitmap source(2, 1);
    source.setPixel(0, 0, 200, 50, 101);
    source.setPixel(1, 0, 129, 128, 255);
    AtlasAdjustment settings;  // reference 128
    Bitmap out;
    struct Case {
        double flash;
        Rgba first, second;
    };
    // int((1 - f) s + f min(s, 128) + 0.5), then the curve at neutral
    // brightness and contrast, which keeps values below 196.
    const Case cases[] = {{0.5, {164, 50, 101, 255}, {129, 128, 192, 255}},
                          {0.25, {182, 50, 101, 255}, {129, 128, 223, 255}},
                          {0.5, {164, 50, 101, 255}, {129, 128, 192, 255}}};
    // The third case repeats 0.5 after 0.25, so values kept for 0.25 would show up as wrong bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flash);
        settings.flashReduction = c.flash;
        adjust(source, out, settings);
        // adjust writes into settings the reduction its stored values were made for.
        EXPECT_EQ(settings.flashMadeFor, c.flash);
        EXPECT_EQ(pixelAt(out, 0, 0), c.first);
        EXPECT_EQ(pixelAt(out, 1, 0), c.second);
    }
}

TEST(AtlasAdjustment, ThumbnailKeepsBackgroundAndWhite) {
    Bitmap thumbnail(3, 1);
    thumbnail.setTransparencyFlag(true);
    thumbnail.setPixel(0, 0, 242, 242, 242, 0);
    thumbnail.setPixel(1, 0, 255, 255, 255, 200);
    // (242, 242, 241) differs from the background grey by one level of blue, and being opaque it
    // is adjusted like any other pixel: brightness -1 makes it black.
    thumbnail.setPixel(2, 0, 242, 242, 241, 255);
    AtlasAdjustment settings;
    settings.brightness = -1;
    Bitmap out;
    adjustThumbnail(thumbnail, out, settings);
    // A fully transparent background pixel and a white pixel, even at alpha 200, come out
    // unchanged.
    EXPECT_EQ(pixelAt(out, 0, 0), (Rgba{242, 242, 242, 0}));
    EXPECT_EQ(pixelAt(out, 1, 0), (Rgba{255, 255, 255, 200}));
    EXPECT_EQ(pixelAt(out, 2, 0), (Rgba{0, 0, 0, 255}));
}
