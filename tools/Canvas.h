#pragma once

#include <functional>
#include <string>
#include <vector>

class Bitmap;

// A small anti-aliased 2D painter for the asset generators. Shapes are drawn
// into coverage masks (0..1 per pixel, pixel centres at x + 0.5), masks are
// combined and blurred, and a canvas composites colours through them with
// straight (non-premultiplied) alpha.
//
// Drawing density: masks and canvases made while it is d hold d x d device
// pixels per unit, and every coordinate, size, radius and offset given to
// them is in units. So the same drawing code makes a picture for a screen
// scaled by d, sharper than the density-1 picture blown up. width() and
// height() count units; at() and ref() of a mask address device pixels.
void setDrawingDensity(int density);
int drawingDensity();

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB with an alpha of 0..1.
Rgba hexColour(unsigned rgb, float alpha = 1.0f);
Rgba mixColour(const Rgba& a, const Rgba& b, float t);
Rgba lighter(const Rgba& c, float amount);  // towards white
Rgba darker(const Rgba& c, float amount);   // towards black

struct Vec2 {
    float x, y;
};

class Mask {
public:
    Mask(int width, int height);
    int width() const { return w / d; }
    int height() const { return h / d; }
    int density() const { return d; }
    int deviceWidth() const { return w; }
    int deviceHeight() const { return h; }
    float at(int x, int y) const;
    float& ref(int x, int y) { return v[size_t(y) * w + x]; }

    // Union (max) of the shape's coverage into the mask.
    void roundRect(float x0, float y0, float x1, float y1, float radius);
    void circle(float cx, float cy, float radius);
    void ellipse(float cx, float cy, float rx, float ry);
    void ring(float cx, float cy, float radius, float thickness);
    void roundRectOutline(float x0, float y0, float x1, float y1, float radius, float thickness);
    // A line with round caps.
    void capsule(float ax, float ay, float bx, float by, float halfWidth);
    void polyline(const std::vector<Vec2>& points, float halfWidth);
    // Even-odd filled polygon, 4 x 4 samples per pixel.
    void polygon(const std::vector<Vec2>& unitPoints);

    void unite(const Mask& other);
    void subtract(const Mask& other);
    void intersect(const Mask& other);
    void scale(float factor);
    // Three box-blur passes of the given radius approximate a Gaussian.
    void blur(int radius);
    Mask shifted(int dx, int dy) const;

private:
    template <class Coverage>
    void unionWith(int x0, int y0, int x1, int y1, Coverage coverage);
    int d, w, h;
    std::vector<float> v;
};

class Canvas {
public:
    using Paint = std::function<Rgba(float x, float y)>;

    Canvas(int width, int height, Rgba background = Rgba{});
    int width() const { return w / d; }
    int height() const { return h / d; }
    int density() const { return d; }
    // The colour at unit (x, y) (its top-left device pixel); set fills the
    // whole unit.
    Rgba at(int x, int y) const { return px[size_t(y) * d * w + size_t(x) * d]; }
    void set(int x, int y, const Rgba& c);

    // Source-over composite of colour through the mask.
    void fill(const Mask& mask, const Rgba& colour);
    void fill(const Mask& mask, const Paint& paint);
    // A soft shadow of the mask, offset and blurred, under what comes next.
    void shadow(const Mask& mask, int dx, int dy, int blurRadius, float opacity);
    // Composites another canvas with its top-left corner at (x, y).
    void draw(const Canvas& other, int x, int y, float opacity = 1.0f);

    // Converts to a Bitmap of the device pixels; without alpha the canvas is
    // flattened on `matte`.
    void toBitmap(Bitmap& out, bool withAlpha, const Rgba& matte = Rgba{1, 1, 1, 1}) const;
    static Canvas fromBitmap(const Bitmap& image);
    // Area-averaged resampling (alpha-weighted), for shrinking previews.
    Canvas resampled(int unitsWide, int unitsHigh) const;
    // The canvas turned a quarter turn counter-clockwise.
    Canvas rotatedLeft() const;

private:
    Rgba pixel(int x, int y) const { return px[size_t(y) * w + x]; }
    int d, w, h;
    std::vector<Rgba> px;
};

Canvas::Paint verticalGradient(const Rgba& top, const Rgba& bottom, float y0, float y1);
