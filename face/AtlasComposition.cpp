/*
 * Builds a face texture atlas from a front photo, a side photo and two weight maps, then adjusts
 * it for display. composeAtlas runs its steps in a fixed order. It blurs both weight maps and
 * fills the black holes of the side image. It then takes a skin colour and per-channel gains from
 * the zone where the two weights are about equal, blends front over side with squared weights, and
 * fades the bottom rows into the skin colour. adjust applies a flash reduction, cached in the
 * AtlasAdjustment between calls, and then a brightness and contrast lookup table. adjustThumbnail
 * does the same but puts back the thumbnail's pure grey pixels.
 */
#include "face/AtlasComposition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBlurRadius = 5;  // an 11 x 11 square
// Every blurred value is divided by this 121, also near the borders where fewer real samples fall
// inside the square, so values near the edges come out lower.
constexpr int kBlurArea = (2 * kBlurRadius + 1) * (2 * kBlurRadius + 1);

// Black in all three colour channels marks an empty pixel throughout this file: it is not blurred,
// fillHoles fills it, and the blend skips a black front pixel.
inline bool isBlack(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// Pixel (x, y) of image, or null outside it.
inline const unsigned char* pixelOf(const Bitmap& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return nullptr;
    // Row-major offset with channels() bytes per pixel; rows are taken as packed with no padding.
    return image.getData() + (size_t(y) * image.getWidth() + x) * image.channels();
}

inline int redOf(const Bitmap& image, int x, int y) {
    const unsigned char* p = pixelOf(image, x, y);
    // Outside the image a weight reads as 0; only the first channel serves as the weight.
    return p ? p[0] : 0;
}

// One hole-filling pass along the rows, over columns first..last inclusive
// in the direction step (+1 or -1).
void fillRows(Bitmap& image, int first, int last, int step) {
    const int w = image.getWidth(), h = image.getHeight(), n = image.channels();
    // An empty range for the direction returns at once, since the loop below stops only on x ==
    // last and would otherwise run off the row. Example: w = 1 gives midColumn 0 and the call
    // fillRows(0, -1, +1).
    if (step > 0 ? first > last : first < last)
        return;
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image.getData() + size_t(y) * w * n;
        // The last non-black pixel passed on this row. Each black pixel after it takes its colour,
        // so a hole is filled by smearing the pixel before it in walk order. Black pixels met
        // before any colour stay black for a later pass.
        const unsigned char* seen = nullptr;
        for (int x = first;; x += step) {
            unsigned char* p = row + size_t(x) * n;
            if (!isBlack(p))
                seen = p;
            else if (seen)
                std::memcpy(p, seen, size_t(n));
            if (x == last)
                break;
        }
    }
}

// The same along the columns, rows first..last inclusive. All columns are
// walked together, one row at a time, to read the image in memory order.
void fillColumns(Bitmap& image, int first, int last, int step) {
    const int w = image.getWidth(), n = image.channels();
    if (step > 0 ? first > last : first < last)
        return;
    // One last-seen pointer per column, so each column fills on its own while the rows are walked
    // in order.
    std::vector<const unsigned char*> seen(size_t(w), nullptr);
    for (int y = first;; y += step) {
        unsigned char* row = image.getData() + size_t(y) * w * n;
        for (int x = 0; x < w; ++x) {
            unsigned char* p = row + size_t(x) * n;
            if (!isBlack(p))
                seen[size_t(x)] = p;
            else if (seen[size_t(x)])
                std::memcpy(p, seen[size_t(x)], size_t(n));
        }
        if (y == last)
            break;
    }
}

// The zone where the front and side weights are about equal, inside a
// margin of 180 / 512 of the width: calls f(x, y) for each of its pixels.
template <typename F>
void forEachBalancedPixel(const Bitmap& front, const Bitmap& frontWeight, const Bitmap& sideWeight, F f) {
    const int w = front.getWidth(), h = front.getHeight();
    // For w = 512 the margin is 180, so x runs over 180..331. The rows use the same margin, taken
    // from the width.
    const int m = w * 180 / 512;
    for (int y = m; y < h - m; ++y)
        for (int x = m; x < w - m; ++x) {
            const int fw = redOf(frontWeight, x, y), sw = redOf(sideWeight, x, y);
            if (fw + sw == 0)
                continue;
            // Example: fw = 100 and sw = 110 give a ratio of 0.476, which lies inside (0.45,
            // 0.55), so f is called.
            const double ratio = double(fw) / double(fw + sw);
            if (ratio > 0.45 && ratio < 0.55)
                f(x, y);
        }
}

}  // namespace

void blurWeights(Bitmap& image) {
    const int w = image.getWidth(), h = image.getHeight(), n = image.channels();
    if (w == 0 || h == 0)
        return;
    const size_t rowBytes = size_t(w) * n;
    // A copy of the input, so the sums and the black test read unblurred values while results are
    // written back in place.
    const std::vector<unsigned char> original(image.getData(), image.getData() + rowBytes * h);
    // A box filter as running sums: the vertical sums of each column over
    // the 11 rows around y slide down one row at a time, the horizontal sum
    // of those slides along the row. The sums are exact integers, so this
    // gives the same bytes as adding the 121 samples one by one.
    std::vector<int> columns(rowBytes, 0);
    // Primes the column sums with rows 0..5, the window for y = 0; rows above the image add
    // nothing.
    for (int y = 0; y <= std::min(kBlurRadius, h - 1); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            columns[i] += original[size_t(y) * rowBytes + i];
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            // Moving to row y adds row y + 5 and drops row y - 6, each only when that row exists.
            const int enter = y + kBlurRadius, leave = y - kBlurRadius - 1;
            if (enter < h)
                for (size_t i = 0; i < rowBytes; ++i)
                    columns[i] += original[size_t(enter) * rowBytes + i];
            if (leave >= 0)
                for (size_t i = 0; i < rowBytes; ++i)
                    columns[i] -= original[size_t(leave) * rowBytes + i];
        }
        const unsigned char* src = original.data() + size_t(y) * rowBytes;
        unsigned char* dst = image.getData() + size_t(y) * rowBytes;
        for (int c = 0; c < n; ++c) {
            int sum = 0;
            // The same priming along the row for x = 0, once per channel c, because columns holds
            // rowBytes interleaved entries.
            for (int x = 0; x <= std::min(kBlurRadius, w - 1); ++x)
                sum += columns[size_t(x) * n + c];
            for (int x = 0; x < w; ++x) {
                if (x > 0) {
                    const int enter = x + kBlurRadius, leave = x - kBlurRadius - 1;
                    if (enter < w)
                        sum += columns[size_t(enter) * n + c];
                    if (leave >= 0)
                        sum -= columns[size_t(leave) * n + c];
                }
                // Black pixels stay black, so fillHoles and the blend still see them as empty;
                // every other pixel takes its window sum / 121, rounded down.
                if (!isBlack(src + size_t(x) * n))
                    dst[size_t(x) * n + c] = static_cast<unsigned char>(sum / kBlurArea);
            }
        }
    }
}

void fillHoles(Bitmap& image) {
    const int w = image.getWidth(), h = image.getHeight();
    if (w == 0 || h == 0)
        return;
    // Passes in this order: rows outward from the middle column, rows inward from both edges,
    // columns inward from both edges, the outward row passes again, then columns outward from the
    // middle row. A pass fills only black pixels that come after a coloured one, so later passes
    // reach what earlier ones could not. Example: w = 512 gives midColumn 256, and the first pass
    // walks columns 256 down to 0.
    const int midColumn = w / 2, midRow = h / 2;
    fillRows(image, midColumn, 0, -1);
    fillRows(image, midColumn, w - 1, +1);
    fillRows(image, 0, midColumn - 1, +1);
    fillRows(image, w - 1, midColumn, -1);
    fillColumns(image, 0, midRow - 1, +1);
    fillColumns(image, h - 1, midRow, -1);
    fillRows(image, midColumn, 0, -1);
    fillRows(image, midColumn, w - 1, +1);
    fillColumns(image, midRow, 0, -1);
    fillColumns(image, midRow, h - 1, +1);
}

void fadeNeck(Bitmap& atlas, const unsigned char skin[3]) {
    const int w = atlas.getWidth(), h = atlas.getHeight(), n = atlas.channels();
    // For h = 512, y0 = 358. t falls linearly from 1 at row 358, which stays unchanged, to 0 at
    // row 511, which becomes pure skin.
    const int y0 = int(h * 0.7);
    for (int y = y0; y < h; ++y) {
        // With fewer than two rows to fade over, the last row is all skin.
        const double t = h - 1 - y0 > 0 ? 1.0 - double(y - y0) / double(h - 1 - y0) : 0.0;
        unsigned char* p = atlas.getData() + size_t(y) * w * n;
        for (int x = 0; x < w; ++x, p += n)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(int(skin[c] * (1 - t) + p[c] * t));
    }
}

AtlasComposition composeAtlas(const Bitmap& front, Bitmap& frontWeight, Bitmap& side, Bitmap& sideWeight,
                              bool hasSidePhoto, Bitmap& out) {
    AtlasComposition result;
    // The order matters. Both weights are blurred before the balanced zone is found, and the side
    // holes are filled before side colours are sampled in that zone.
    blurWeights(frontWeight);
    fillHoles(side);
    blurWeights(sideWeight);

    // The skin colour is the mean front colour over the balanced zone. With no balanced pixel,
    // count is 0 and the divisor is 1, so skin comes out black.
    long long sum[3] = {0, 0, 0};
    long long count = 0;
    forEachBalancedPixel(front, frontWeight, sideWeight, [&](int x, int y) {
        const unsigned char* f = pixelOf(front, x, y);
        for (int c = 0; c < 3; ++c)
            sum[c] += f[c];
        ++count;
    });
    for (int c = 0; c < 3; ++c)
        result.skin[c] = static_cast<unsigned char>(sum[c] / (count == 0 ? 1 : count));

    // Without a side photo, the side image becomes a front-sized sheet of the skin colour, written
    // 3 bytes per pixel with the transparency flag off.
    if (!hasSidePhoto) {
        side.setTransparencyFlag(false);
        side.reallocate(front.getWidth(), front.getHeight());
        unsigned char* p = side.getData();
        for (int i = 0; i < side.getWidth() * side.getHeight(); ++i, p += 3)
            std::memcpy(p, result.skin, 3);
    } else {
        // Each channel's gain is the mean of side / front over the balanced zone, with a zero
        // value read as 1, clamped to 0.7..1.3. Example: side 150 over front 120 gives 1.25. With
        // no balanced pixel, the gains keep the values result already had.
        double ratios[3] = {0, 0, 0};
        long long ratioCount = 0;
        forEachBalancedPixel(front, frontWeight, sideWeight, [&](int x, int y) {
            const unsigned char* f = pixelOf(front, x, y);
            const unsigned char* s = pixelOf(side, x, y);
            for (int c = 0; c < 3; ++c) {
                const int sv = s && s[c] ? s[c] : 1;
                ratios[c] += double(sv) / double(f[c] ? f[c] : 1);
            }
            ++ratioCount;
        });
        if (ratioCount > 0)
            for (int c = 0; c < 3; ++c)
                result.gains[c] = std::min(1.3, std::max(0.7, ratios[c] / double(ratioCount)));
    }

    // The side image is the base, so pixels where the front is missing or black keep the side
    // colour.
    out = side;
    const int w = out.getWidth(), h = out.getHeight(), n = out.channels();
    for (int y = 0; y < h; ++y) {
        unsigned char* o = out.getData() + size_t(y) * w * n;
        for (int x = 0; x < w; ++x, o += n) {
            const unsigned char* f = pixelOf(front, x, y);
            if (!f || isBlack(f))
                continue;
            const float fw = float(redOf(frontWeight, x, y)), sw = float(redOf(sideWeight, x, y));
            // Neither photo faces this pixel: it keeps the side colour, as
            // outside the front photo, instead of dividing 0 by 0.
            if (fw + sw == 0)
                continue;
            // Squaring the shares favours the stronger photo. Example: fw = 200 and sw = 100 give
            // shares of 2/3 and 1/3, squares of 4/9 and 1/9, normalised to 0.8 and 0.2.
            float wf = (fw / (fw + sw)) * (fw / (fw + sw));
            float ws = (sw / (fw + sw)) * (sw / (fw + sw));
            const float total = wf + ws;
            wf /= total;
            ws /= total;
            for (int c = 0; c < 3; ++c) {
                // The front channel times its gain, capped at 255 and rounded, then mixed with the
                // side value. Example: 200 * 1.1 = 220; with weights 0.8 and 0.2 and a side value
                // of 100, the result is int(176 + 0.5 + 20) = 196.
                const int adjusted = int(std::min(f[c] * result.gains[c], 255.0) + 0.5);
                const int v = int(float(adjusted) * wf + 0.5f + float(o[c]) * ws);
                o[c] = static_cast<unsigned char>(std::min(255, v));
            }
        }
    }
    // The fade runs after the blend, so the bottom rows end in skin whatever the blend gave them.
    fadeNeck(out, result.skin);
    return result;
}

void AtlasAdjustment::emptyFlashCache() {
    // Empty caches and a flashMadeFor of -1 make the next adjust rebuild both copies.
    flashClamped.reallocate(0, 0);
    flashBlended.reallocate(0, 0);
    flashMadeFor = -1.0;
}

void AtlasAdjustment::reset() {
    brightness = contrast = flashReduction = 0;
    flashReference[0] = flashReference[1] = flashReference[2] = 128;
    emptyFlashCache();
}

void adjust(const Bitmap& source, Bitmap& destination, AtlasAdjustment& s) {
    const int w = source.getWidth(), h = source.getHeight(), n = source.channels();
    const size_t pixels = size_t(w) * h;
    // flashClamped is rebuilt when the size or channel count differs from the source. Each colour
    // channel is capped at its flashReference value, so a reference of 128 turns 200 into 128.
    if (w != s.flashClamped.getWidth() || h != s.flashClamped.getHeight() || n != s.flashClamped.channels()) {
        s.flashClamped = source;
        unsigned char* p = s.flashClamped.getData();
        for (size_t i = 0; i < pixels; ++i, p += n)
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(p[c], s.flashReference[c]);
        s.flashMadeFor = -1.0;
    }
    // The blend is redone only when flashReduction differs from the value it was last made for. f
    // = 0 gives the source and f = 1 the clamped copy, each byte rounded to nearest.
    if (s.flashMadeFor < 0 || s.flashMadeFor != s.flashReduction) {
        const double f = s.flashReduction;
        s.flashBlended.setTransparencyFlag(source.getTransparencyFlag());
        s.flashBlended.reallocate(w, h);
        const unsigned char* src = source.getData();
        const unsigned char* clamped = s.flashClamped.getData();
        unsigned char* dst = s.flashBlended.getData();
        for (size_t i = 0; i < pixels * n; ++i)
            dst[i] = static_cast<unsigned char>(int((1 - f) * src[i] + f * clamped[i] + 0.5));
        s.flashMadeFor = f;
    }
    destination = s.flashBlended;

    // Brightness pulls towards black or white, contrast steepens the curve
    // about mid grey: k = 0 flattens it, k = 1 keeps it, large k thresholds.
    const double k = std::tan((s.contrast + 1) * kPi * 0.25);
    const double b = s.brightness;
    unsigned char table[256];
    for (int c = 0; c < 256; ++c) {
        const double t = c / 255.0;
        // A negative b scales towards black (b = -0.5 halves t). A positive b moves towards white
        // (b = 0.5 maps 0 to 0.5 and keeps 1 at 1).
        const double lifted = b < 0 ? t * (b + 1) : t + b * (1 - t);
        const double r = 0.5 + k * (lifted - 0.5);
        // Limited before the conversion: a steep curve goes far past the
        // range of an int.
        table[c] = static_cast<unsigned char>(int(std::min(255.0, std::max(0.0, 255 * r))));
    }
    unsigned char* p = destination.getData();
    // With four channels the fourth is skipped, so it is not remapped; with any other count every
    // byte goes through the table.
    if (n == 4) {
        for (size_t i = 0; i < pixels; ++i, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = table[p[c]];
    } else {
        for (size_t i = 0; i < pixels * n; ++i)
            p[i] = table[p[i]];
    }
}

void adjustThumbnail(const Bitmap& thumbnail, Bitmap& destination, AtlasAdjustment& settings) {
    adjust(thumbnail, destination, settings);
    const int w = thumbnail.getWidth(), h = thumbnail.getHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char r, g, b;
            thumbnail.getPixel(x, y, r, g, b);
            // Pixels that are pure grey at 242 or 255 in the thumbnail get their unadjusted colour
            // back.
            if (r == g && g == b && (r == 242 || r == 255))
                destination.setPixel(x, y, r, g, b);
        }
}
