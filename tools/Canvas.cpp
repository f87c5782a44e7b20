/*
 * Shapes are written into a Mask as coverage by evaluating, at each device-pixel centre inside the
 * shape's padded bounding box, a signed distance or a sample count, and keeping the larger of that
 * and what the pixel already holds. Masks are then combined, blurred or shifted, and a Canvas
 * composites a colour or a Paint through one with straight-alpha source-over before converting to
 * a Bitmap. The drawing density is one file-level value read only by the Mask and Canvas
 * constructors, so it must be set before the objects it should affect are made; each object keeps
 * the density it was made with.
 */
#include "tools/Canvas.h"

#include "images/Bitmap.h"

#include <algorithm>
#include <cmath>

// Each channel is one byte of rgb scaled to 0..1: 0xFF8000 gives r 1, g 128/255 ≈ 0.502 and b 0;
// bits above the low 24 are ignored.
Rgba hexColour(unsigned rgb, float alpha) {
    return Rgba{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// Linear interpolation of all four channels; t is not clamped, so values outside 0..1 extrapolate.
Rgba mixColour(const Rgba& a, const Rgba& b, float t) {
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The target keeps c's own alpha, so only the colour moves: amount 0.25 takes a channel of 0.4 to
// 0.55.
Rgba lighter(const Rgba& c, float amount) {
    return mixColour(c, Rgba{1, 1, 1, c.a}, amount);
}

// As lighter but towards black: amount 0.25 takes 0.4 to 0.3.
Rgba darker(const Rgba& c, float amount) {
    return mixColour(c, Rgba{0, 0, 0, c.a}, amount);
}

namespace {

// Read by each Mask and Canvas constructor; setDrawingDensity keeps it at 1 or more.
int currentDensity = 1;

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Signed distance to a rounded box given by its centre and half size.
float roundBoxDistance(float px, float py, float cx, float cy, float hx, float hy, float r) {
    // q is how far the point lies beyond the box shrunk by r on each axis; the outside part
    // contributes its length, a point inside contributes its larger (negative) component, and
    // subtracting r rounds the corners. For a 20 x 20 box centred at 0 with r 2, the point (10, 0)
    // gives q (2, -8) and a distance of 2 + 0 - 2 = 0, on the edge.
    float qx = std::fabs(px - cx) - (hx - r);
    float qy = std::fabs(py - cy) - (hy - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// t is the point's projection onto the segment, clamped so that beyond an end the distance is to
// that end; a zero-length segment measures to a.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = clamp01(t);
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Only masks and canvases constructed afterwards use the new density.
void setDrawingDensity(int density) { currentDensity = density < 1 ? 1 : density; }
int drawingDensity() { return currentDensity; }

// Relies on the member order d, w, h, v, so d is set before w and h are multiplied by it; every
// pixel starts at zero coverage.
Mask::Mask(int width, int height)
    : d(currentDensity), w(width * d), h(height * d), v(size_t(w) * size_t(h), 0.0f) {}

// Outside the mask reads as zero coverage, which the mask operations, blur and Canvas::fill rely
// on when sizes differ or a window runs past an edge.
float Mask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return v[size_t(y) * w + x];
}

// The half-open box [x0, x1) x [y0, y1) is clipped to the mask; coverage is sampled at
// device-pixel centres, clamped to 0..1 and merged by max, so overlapping shapes never add up past
// full coverage.
template <class Coverage>
void Mask::unionWith(int x0, int y0, int x1, int y1, Coverage coverage) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float c = clamp01(coverage(x + 0.5f, y + 0.5f));
            float& m = v[size_t(y) * w + x];
            if (c > m)
                m = c;
        }
}

void Mask::roundRect(float x0, float y0, float x1, float y1, float radius) {
    // Inputs are units; everything below works in device pixels.
    x0 *= d, y0 *= d, x1 *= d, y1 *= d, radius *= d;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // Capping the radius at the smaller half-size turns an over-large radius into a stadium or
    // circle rather than crossed corners.
    radius = std::min(radius, std::min(hx, hy));
    // Coverage 0.5 minus the distance is a one-pixel linear ramp: a pixel centre on the edge gets
    // 0.5 and one half a pixel inside gets 1. The box is padded by 1 before and 2 after because
    // int() truncates and the ramp reaches half a pixel past the edge.
    unionWith(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2, [&](float px, float py) {
        return 0.5f - roundBoxDistance(px, py, cx, cy, hx, hy, radius);
    });
}

void Mask::roundRectOutline(float x0, float y0, float x1, float y1, float radius, float thickness) {
    x0 *= d, y0 *= d, x1 *= d, y1 *= d, radius *= d, thickness *= d;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    radius = std::min(radius, std::min(hx, hy));
    unionWith(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2, [&](float px, float py) {
        float dist = roundBoxDistance(px, py, cx, cy, hx, hy, radius);
        // The min with a second ramp at distance -thickness keeps a band just inside the shape's
        // edge: with thickness 2, a centre one pixel in has distance -1 and gets min(1.5, 1.5),
        // clamped to 1.
        return std::min(0.5f - dist, 0.5f + dist + thickness);
    });
}

void Mask::circle(float cx, float cy, float radius) {
    cx *= d, cy *= d, radius *= d;
    unionWith(int(cx - radius) - 1, int(cy - radius) - 1, int(cx + radius) + 2, int(cy + radius) + 2,
              [&](float px, float py) { return 0.5f - (std::hypot(px - cx, py - cy) - radius); });
}

void Mask::ellipse(float cx, float cy, float rx, float ry) {
    cx *= d, cy *= d, rx *= d, ry *= d;
    unionWith(int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 2, int(cy + ry) + 2, [&](float px, float py) {
        // nx and ny are normalised so that the outline is k = 1.
        float nx = (px - cx) / rx, ny = (py - cy) / ry;
        float k = std::sqrt(nx * nx + ny * ny);
        // Distance approximated along the gradient of the implicit function.
        float gx = nx / rx, gy = ny / ry;
        float g = std::sqrt(gx * gx + gy * gy);
        // For a circle (rx = ry = r) this gives exactly (k - 1)·r, the true distance; at the
        // centre, where the gradient vanishes, the pixel is treated as deep inside.
        float dist = g > 0 ? (k - 1) * k / g : -std::min(rx, ry);
        return 0.5f - dist;
    });
}

void Mask::ring(float cx, float cy, float radius, float thickness) {
    cx *= d, cy *= d, radius *= d, thickness *= d;
    // The band spans radius ± thickness/2, so the bounding box uses the outer edge.
    float outer = radius + thickness / 2;
    unionWith(int(cx - outer) - 1, int(cy - outer) - 1, int(cx + outer) + 2, int(cy + outer) + 2,
              [&](float px, float py) {
                  return 0.5f - (std::fabs(std::hypot(px - cx, py - cy) - radius) - thickness / 2);
              });
}

// Clamping the segment distance to the end points is what gives the round caps.
void Mask::capsule(float ax, float ay, float bx, float by, float halfWidth) {
    ax *= d, ay *= d, bx *= d, by *= d, halfWidth *= d;
    unionWith(int(std::min(ax, bx) - halfWidth) - 1, int(std::min(ay, by) - halfWidth) - 1,
              int(std::max(ax, bx) + halfWidth) + 2, int(std::max(ay, by) + halfWidth) + 2,
              [&](float px, float py) { return 0.5f - (segmentDistance(px, py, ax, ay, bx, by) - halfWidth); });
}

// Each consecutive pair becomes a capsule; the caps fill the joints and the max merge keeps
// overlaps from darkening. Fewer than two points draw nothing.
void Mask::polyline(const std::vector<Vec2>& points, float halfWidth) {
    for (size_t i = 1; i < points.size(); ++i)
        capsule(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, halfWidth);
}

void Mask::polygon(const std::vector<Vec2>& unitPoints) {
    // Fewer than three points enclose no area.
    if (unitPoints.size() < 3)
        return;
    std::vector<Vec2> points = unitPoints;
    for (Vec2& p : points)
        p = Vec2{p.x * d, p.y * d};
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Vec2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    auto inside = [&](float x, float y) {
        bool in = false;
        // j trails i, so each pass tests the edge from points[j] to points[i], the last one
        // closing the polygon; the first test skips horizontal edges, which also keeps the
        // division away from zero.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec2 &a = points[i], &b = points[j];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                in = !in;
        }
        return in;
    };
    unionWith(int(minX) - 1, int(minY) - 1, int(maxX) + 2, int(maxY) + 2, [&](float px, float py) {
        int count = 0;
        // Sample offsets are 1/8, 3/8, 5/8 and 7/8 across the pixel on each axis, so coverage
        // comes in steps of 1/16.
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx)
                count += inside(px - 0.5f + (sx + 0.5f) / 4, py - 0.5f + (sy + 0.5f) / 4);
        return count / 16.0f;
    });
}

// These three walk this mask's device pixels and read other through at(), so a smaller other
// counts as empty beyond its size and a larger one is cropped.
void Mask::unite(const Mask& other) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ref(x, y) = std::max(ref(x, y), other.at(x, y));
}

// Clamped so removal never leaves negative coverage.
void Mask::subtract(const Mask& other) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ref(x, y) = clamp01(ref(x, y) - other.at(x, y));
}

void Mask::intersect(const Mask& other) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ref(x, y) = std::min(ref(x, y), other.at(x, y));
}

// The clamp makes factors above 1 saturate at full coverage.
void Mask::scale(float factor) {
    for (float& m : v)
        m = clamp01(m * factor);
}

void Mask::blur(int radius) {
    // The radius is in units: radius 1 at density 2 averages 5 device pixels per pass; zero or
    // negative does nothing.
    radius *= d;
    if (radius <= 0)
        return;
    std::vector<float> tmp(v.size());
    // The divisor stays 2·radius + 1 at the borders, where missing neighbours count as zero, so
    // coverage fades near the mask's edges.
    const float n = float(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += at(x + k, y);
                tmp[size_t(y) * w + x] = s / n;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = y + k;
                    if (yy >= 0 && yy < h)
                        s += tmp[size_t(yy) * w + x];
                }
                v[size_t(y) * w + x] = s / n;
            }
    }
}

// Positive dx moves the content right; the strip shifted in reads zero through at().
Mask Mask::shifted(int dx, int dy) const {
    dx *= d;
    dy *= d;
    Mask out = *this;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.ref(x, y) = at(x - dx, y - dy);
    return out;
}

// Same density rule as Mask; every device pixel starts as background.
Canvas::Canvas(int width, int height, Rgba background)
    : d(currentDensity), w(width * d), h(height * d), px(size_t(w) * size_t(h), background) {}

// x and y are units and must lie inside width() and height(); the unit's whole d x d block of
// device pixels is written.
void Canvas::set(int x, int y, const Rgba& c) {
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i)
            px[size_t(y * d + j) * w + size_t(x * d + i)] = c;
}

namespace {

// Straight-alpha source-over with coverage scaling the source alpha: red at coverage 0.5 over
// opaque white gives sa 0.5, oa 1, k 0.5 and so (1, 0.5, 0.5, 1). Zero source alpha or coverage
// leaves dst untouched.
Rgba over(const Rgba& dst, const Rgba& src, float coverage) {
    float sa = src.a * coverage;
    if (sa <= 0)
        return dst;
    float oa = sa + dst.a * (1 - sa);
    if (oa <= 0)
        return Rgba{};
    float k = dst.a * (1 - sa);
    return Rgba{(src.r * sa + dst.r * k) / oa, (src.g * sa + dst.g * k) / oa, (src.b * sa + dst.b * k) / oa, oa};
}

}  // namespace

// The mask is indexed by device pixel, so it should have the canvas's size and density; pixels
// with zero coverage are skipped.
void Canvas::fill(const Mask& mask, const Rgba& colour) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float c = mask.at(x, y);
            if (c > 0)
                px[size_t(y) * w + x] = over(px[size_t(y) * w + x], colour, c);
        }
}

void Canvas::fill(const Mask& mask, const Paint& paint) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float c = mask.at(x, y);
            // The paint is asked at the device-pixel centre converted back to units, so a gradient
            // written in units looks the same at any density.
            if (c > 0)
                px[size_t(y) * w + x] = over(px[size_t(y) * w + x], paint((x + 0.5f) / d, (y + 0.5f) / d), c);
        }
}

// Only the dark shadow colour is composited here; the shape it belongs under has to be filled
// after this call.
void Canvas::shadow(const Mask& mask, int dx, int dy, int blurRadius, float opacity) {
    Mask s = mask.shifted(dx, dy);
    s.blur(blurRadius);
    fill(s, Rgba{0.08f, 0.1f, 0.18f, opacity});
}

// The origin is given in units; other's pixels are then placed device pixel for device pixel, with
// opacity acting as coverage and anything outside this canvas dropped.
void Canvas::draw(const Canvas& other, int x0, int y0, float opacity) {
    x0 *= d;
    y0 *= d;
    for (int y = 0; y < other.h; ++y)
        for (int x = 0; x < other.w; ++x) {
            int tx = x + x0, ty = y + y0;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            px[size_t(ty) * w + tx] = over(px[size_t(ty) * w + tx], other.pixel(x, y), opacity);
        }
}

void Canvas::toBitmap(Bitmap& out, bool withAlpha, const Rgba& matte) const {
    out.setTransparencyFlag(withAlpha);
    out.reallocate(w, h);
    // Rounds to the nearest byte after clamping, so 0.5 becomes 128.
    auto byte = [](float f) { return (unsigned char)std::lround(clamp01(f) * 255.0f); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            if (withAlpha) {
                out.setPixel(x, y, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
            } else {
                // Without alpha each pixel is composited onto the matte at full coverage; an
                // opaque matte gives an opaque result.
                Rgba m = over(matte, c, 1.0f);
                out.setPixel(x, y, byte(m.r), byte(m.g), byte(m.b));
            }
        }
}

// The canvas takes the current density with one unit per image pixel, so at density 2 each image
// pixel fills a 2 x 2 block.
Canvas Canvas::fromBitmap(const Bitmap& image) {
    Canvas c(image.getWidth(), image.getHeight());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            unsigned char r, g, b, a;
            image.getPixel(x, y, r, g, b, a);
            c.set(x, y, Rgba{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f});
        }
    return c;
}

// The output is made at the current density; each target pixel averages a grid of nearest-pixel
// samples over its source window. Shrinking 1024 device pixels to 96 gives a window of 10.67, so
// 2·ceil = 22 samples across; small windows still take 4.
Canvas Canvas::resampled(int unitsWide, int unitsHigh) const {
    Canvas out(unitsWide, unitsHigh);
    const int width = out.w, height = out.h;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Source window of this target pixel, sampled on a 4 x 4 grid per
            // target pixel at least.
            float sx0 = float(x) * w / width, sx1 = float(x + 1) * w / width;
            float sy0 = float(y) * h / height, sy1 = float(y + 1) * h / height;
            int nx = std::max(4, int(std::ceil(sx1 - sx0)) * 2), ny = std::max(4, int(std::ceil(sy1 - sy0)) * 2);
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    int px0 = std::min(w - 1, int(sx0 + (sx1 - sx0) * (i + 0.5f) / nx));
                    int py0 = std::min(h - 1, int(sy0 + (sy1 - sy0) * (j + 0.5f) / ny));
                    Rgba c = pixel(px0, py0);
                    // Colours are weighted by alpha so transparent source pixels add no tint,
                    // while the alpha is the plain average of the samples.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // A window of only transparent samples yields transparent black.
            out.px[size_t(y) * width + x] = a > 0 ? Rgba{r / a, g / a, b / a, a / (nx * ny)} : Rgba{};
        }
    return out;
}

Canvas Canvas::rotatedLeft() const {
    Canvas out(height(), width());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.px[size_t(w - 1 - x) * out.w + size_t(y)] = pixel(x, y);
    return out;
}

Canvas::Paint verticalGradient(const Rgba& top, const Rgba& bottom, float y0, float y1) {
    // Captures by value; x is ignored and the fraction is clamped, so above y0 is top and below y1
    // bottom: with y0 0 and y1 100, y 25 mixes a quarter of the way.
    return [=](float, float y) { return mixColour(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}
