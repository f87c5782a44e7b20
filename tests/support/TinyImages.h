#pragma once

#include "images/Bitmap.h"

#include <cstdint>

// A 6 x 5 "F" in red on blue: no symmetry, an odd width that needs row
// padding, and an R/B swap changes every pixel.
inline Bitmap makeLetterF(bool withAlpha = false) {
    static const char* const rows[5] = {"#####.", "#.....", "####..", "#.....", "#....."};
    Bitmap image(6, 5);
    image.setTransparencyFlag(withAlpha);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool ink = rows[y][x] == '#';
            image.setPixel(x, y, ink ? 220 : 10, uint8_t(20 * y + x), ink ? 30 : 200, uint8_t(40 * x + y));
        }
    return image;
}

// Deterministic noise, so that every channel of every pixel differs.
inline Bitmap makeNoise(int w, int h, bool withAlpha, uint32_t seed = 12345) {
    Bitmap image(w, h);
    image.setTransparencyFlag(withAlpha);
    uint32_t s = seed;
    auto next = [&s]() {
        s = s * 1664525u + 1013904223u;
        return uint8_t(s >> 24);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t r = next(), g = next(), b = next(), a = next();
            image.setPixel(x, y, r, g, b, a);
        }
    return image;
}

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline Rgba pixelAt(const Bitmap& image, int x, int y) {
    Rgba p;
    image.getPixel(x, y, p.r, p.g, p.b, p.a);
    return p;
}

#include <ostream>
inline std::ostream& operator<<(std::ostream& os, const Rgba& p) {
    return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
