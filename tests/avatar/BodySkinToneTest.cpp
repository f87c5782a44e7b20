#include "avatar/Appearance.h"
#include "face/texture/AtlasComposition.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>

// The body's skin starts at the skin tone the face creator measured on the
// face, and the skin sliders move it from there.
TEST(BodySkinTone, StartsAtTheFacesMeasuredSkinTone) {
    // A composed atlas: a skin front in the central half with hair above
    // and a neck of another colour, both photos weighing the same.
    Bitmap front(512, 512), frontWeight(512, 512), side(512, 512), sideWeight(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            side.setPixel(x, y, 150, 110, 90);
            sideWeight.setPixel(x, y, 100, 100, 100);
            if (x < 128 || x >= 384)
                continue;
            const bool hair = y < 240, neck = y > 400;
            front.setPixel(x, y, hair ? 60 : neck ? 120 : uint8_t(205 + x % 5), hair ? 40 : neck ? 70 : 160,
                           hair ? 30 : neck ? 60 : 140);
            frontWeight.setPixel(x, y, 100, 100, 100);
        }
    Bitmap atlas;
    const AtlasComposition c = composeAtlas(front, frontWeight, side, sideWeight, true, atlas);
    // Measured on the skin only.
    EXPECT_NEAR(c.skin[0], 207, 1);
    EXPECT_EQ(c.skin[1], 160);
    EXPECT_EQ(c.skin[2], 140);

    struct Case {
        double brightness, contrast;
    };
    const Case cases[] = {{0, 0}, {0.5, 0}, {-0.5, 0}, {0, 0.5}, {0.3, -0.4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "brightness " << k.brightness << ", contrast " << k.contrast);
        unsigned char body[3];
        measuredSkinColour(atlas, k.brightness, k.contrast, body);
        const double factor = k.contrast == 0 ? 1.0 : std::tan(0.25 * 3.14159265358979323846 * (k.contrast + 1));
        for (int i = 0; i < 3; ++i) {
            double v = c.skin[i] / 255.0;
            v = k.brightness < 0 ? v * (k.brightness + 1) : v + k.brightness * (1 - v);
            v = std::min(1.0, std::max(0.0, 0.5 + factor * (v - 0.5)));
            EXPECT_EQ(int(body[i]), int(v * 255)) << "channel " << i;
        }
    }
}
