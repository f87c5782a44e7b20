#pragma once

#include <cstdint>
#include <vector>

// An offscreen OpenGL context in main memory (software rendering), made
// current on construction, with a colour buffer of width x height and a
// depth buffer. Tests draw with plain GL calls and read pixels back. Only
// one may exist at a time.
class OffscreenGL {
public:
    struct Pixel {
        uint8_t r, g, b, a;
    };

    OffscreenGL(int width, int height);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool isOk() const { return context != nullptr; }
    int width() const { return w; }
    int height() const { return h; }

    // Fills the colour buffer with (r, g, b, 1) and clears depth.
    void clear(float r, float g, float b);
    // The pixel at (x, y) with y counted from the TOP row, as widget
    // rectangles are; waits for drawing to finish first.
    Pixel pixel(int x, int y);

private:
    void* context = nullptr;
    int w;
    int h;
    std::vector<uint8_t> buffer;
};

// Per-channel comparison of R, G and B within tolerance.
bool nearColour(OffscreenGL::Pixel p, int r, int g, int b, int tolerance);
