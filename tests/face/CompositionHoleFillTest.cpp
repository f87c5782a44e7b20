// The composition fills the side projection's holes before it blends the
// side with the front, so a hole takes the colour around it both where the
// front photo is missing and where it is there but counts for little.
#include "face/texture/AtlasComposition.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

Bitmap solid(int size, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

}  // namespace

TEST(CompositionHoleFill, SideHolesAreFilledBeforeTheBlend) {
    constexpr int kSize = 64;
    // The hole in the side projection, well above the neck's fade (the
    // bottom 30 %) and away from the edges, where the weights' blur thins.
    constexpr int kHoleLeft = 20, kHoleTop = 12, kHoleSide = 16;
    struct Case {
        const char* what;
        unsigned char front;        // grey of the front weight, 0: no front photo
    };
    const Case cases[] = {
        {"no front photo over the hole", 0},
        // The front counts for little: blended with the unfilled hole it
        // would leave the pixel nearly black, and no longer a hole to fill.
        {"the front photo over the hole, weighing little", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap front = c.front ? solid(kSize, 100, 150, 200) : solid(kSize, 0, 0, 0);
        Bitmap frontWeight = solid(kSize, c.front, c.front, c.front);
        Bitmap side = solid(kSize, 100, 150, 200);
        for (int y = kHoleTop; y < kHoleTop + kHoleSide; ++y)
            for (int x = kHoleLeft; x < kHoleLeft + kHoleSide; ++x)
                side.setPixel(x, y, 0, 0, 0);
        Bitmap sideWeight = solid(kSize, 240, 240, 240);
        Bitmap out;
        const AtlasComposition result = composeAtlas(front, frontWeight, side, sideWeight, true, out);
        ASSERT_EQ(out.getWidth(), kSize);
        // No zone where both photos count equally: the side keeps its colours.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(result.gains[k], 1.0);
        for (int y = kHoleTop; y < kHoleTop + kHoleSide; ++y)
            for (int x = kHoleLeft; x < kHoleLeft + kHoleSide; ++x) {
                unsigned char r, g, b;
                out.getPixel(x, y, r, g, b);
                ASSERT_LE(std::abs(r - 100) + std::abs(g - 150) + std::abs(b - 200), 3)
                    << x << "," << y << ": " << int(r) << "," << int(g) << "," << int(b);
            }
    }
}
