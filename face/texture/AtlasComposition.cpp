#include "face/texture/AtlasComposition.h"

#include "geometry/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kBlurRadius = 5;  // an 11 x 11 square
constexpr int kBlurArea = (2 * kBlurRadius + 1) * (2 * kBlurRadius + 1);

inline bool isBlack(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// Below this many skin texels in the balanced zone, and unless they make a
// quarter of it, the zone is measured whole.
constexpr size_t kMinSkinTexels = 64;
// Colours of the two photos this far apart (largest channel difference)
// still show the same skin; from kDisagreeing on they cannot.
constexpr int kAgreeing = 40;
constexpr int kDisagreeing = 100;
// A channel value from which a photo may have lost its highlights.
constexpr unsigned char kClipped = 245;

// Makes image a three-channel w x h image, cropping it or padding it with
// black, so that the composition can walk all its images in step.
void conform(Bitmap& image, int w, int h) {
    if (image.getWidth() == w && image.getHeight() == h && image.channels() == 3)
        return;
    Bitmap sized(w, h);
    image.extract(sized, 0, 0);
    image.takePlace(sized);
}

// One hole-filling pass along the rows, over columns first..last inclusive
// in the direction step (+1 or -1).
void fillRows(Bitmap& image, int first, int last, int step) {
    const int w = image.getWidth(), h = image.getHeight(), n = image.channels();
    if (step > 0 ? first > last : first < last)
        return;
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image.getData() + size_t(y) * w * n;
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

}  // namespace

bool looksLikeSkin(const unsigned char rgb[3]) {
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    return r > 95 && g > 40 && b > 20 && hi - lo > 15 && std::abs(r - g) > 15 && r > g && r > b;
}

void blurWeights(Bitmap& image) {
    const int w = image.getWidth(), h = image.getHeight(), n = image.channels();
    if (w == 0 || h == 0)
        return;
    const size_t rowBytes = size_t(w) * n;
    const std::vector<unsigned char> original(image.getData(), image.getData() + rowBytes * h);
    // A box filter as running sums: the vertical sums of each column over
    // the 11 rows around y slide down one row at a time, and each row's
    // window sums are differences of running totals along those. The sums
    // are exact integers, so this gives the same bytes as adding the 121
    // samples one by one.
    std::vector<int> columns(rowBytes, 0);
    std::vector<int> totals(rowBytes + size_t(n), 0);  // totals[(x) n + c]: columns 0..x-1
    for (int y = 0; y <= std::min(kBlurRadius, h - 1); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            columns[i] += original[size_t(y) * rowBytes + i];
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            const int enter = y + kBlurRadius, leave = y - kBlurRadius - 1;
            if (enter < h) {
                const unsigned char* row = original.data() + size_t(enter) * rowBytes;
                for (size_t i = 0; i < rowBytes; ++i)
                    columns[i] += row[i];
            }
            if (leave >= 0) {
                const unsigned char* row = original.data() + size_t(leave) * rowBytes;
                for (size_t i = 0; i < rowBytes; ++i)
                    columns[i] -= row[i];
            }
        }
        for (size_t i = 0; i < rowBytes; ++i)
            totals[i + size_t(n)] = totals[i] + columns[i];
        const unsigned char* src = original.data() + size_t(y) * rowBytes;
        unsigned char* dst = image.getData() + size_t(y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(x) * n;
            if (isBlack(src + at))
                continue;
            const size_t hi = size_t(std::min(x + kBlurRadius + 1, w)) * n;
            const size_t lo = size_t(std::max(x - kBlurRadius, 0)) * n;
            for (int c = 0; c < n; ++c)
                dst[at + c] = static_cast<unsigned char>((totals[hi + c] - totals[lo + c]) / kBlurArea);
        }
    }
}

void fillHoles(Bitmap& image) {
    const int w = image.getWidth(), h = image.getHeight();
    if (w == 0 || h == 0)
        return;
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
    const int w = front.getWidth(), h = front.getHeight();
    Bitmap frontRgb;
    const Bitmap* f = &front;
    if (front.channels() != 3) {
        frontRgb = front;
        frontRgb.setTransparencyFlag(false);
        f = &frontRgb;
    }
    conform(frontWeight, w, h);
    conform(side, w, h);
    conform(sideWeight, w, h);
    blurWeights(frontWeight);
    fillHoles(side);
    blurWeights(sideWeight);

    const unsigned char* F = f->getData();
    const unsigned char* Fw = frontWeight.getData();
    const unsigned char* Sw = sideWeight.getData();
    const size_t pixels = size_t(w) * h;

    // The zone where both photos count about equally, inside a margin of
    // 180 / 512 of the width; a pixel without weight is in no zone.
    std::vector<size_t> zone;
    const int m = w * 180 / 512;
    for (int y = m; y < h - m; ++y)
        for (int x = m; x < w - m; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            const int fw = Fw[i], sw = Sw[i];
            if (fw + sw == 0)
                continue;
            const double ratio = double(fw) / double(fw + sw);
            if (ratio > 0.45 && ratio < 0.55)
                zone.push_back(i);
        }
    // Colours are measured on skin only: hair, brows and a backdrop in the
    // zone would pull the gains towards their own colours. Too little skin
    // (a face outside the rule's light) falls back to the whole zone.
    std::vector<size_t> skin;
    for (size_t i : zone)
        if (looksLikeSkin(F + i))
            skin.push_back(i);
    const std::vector<size_t>& measured = skin.size() >= kMinSkinTexels || skin.size() * 4 >= zone.size() ? skin : zone;
    long long sum[3] = {0, 0, 0};
    for (size_t i : measured)
        for (int c = 0; c < 3; ++c)
            sum[c] += F[i + c];
    const long long count = measured.empty() ? 1 : (long long)measured.size();
    for (int c = 0; c < 3; ++c)
        result.skin[c] = static_cast<unsigned char>(sum[c] / count);

    if (!hasSidePhoto) {
        unsigned char* p = side.getData();
        for (size_t i = 0; i < pixels; ++i, p += 3)
            std::memcpy(p, result.skin, 3);
    } else {
        // The median of the texels' ratios, twice: the photos see the same
        // skin in the zone, so most ratios sit near the true gain, and the
        // texels where the side shows something else (its backdrop, hair)
        // are outliers. The second median keeps only the texels within a
        // quarter of the first. Texels that either photo clips or has
        // nearly black say nothing of the gain.
        const unsigned char* S = side.getData();
        std::vector<size_t> usable;
        for (size_t i : measured) {
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                ok = ok && F[i + c] >= 8 && F[i + c] < kClipped && S[i + c] >= 8 && S[i + c] < kClipped;
            if (ok)
                usable.push_back(i);
        }
        auto ratio = [&](size_t i, int c) { return double(F[i + c]) / double(S[i + c]); };
        auto medianRatios = [&](const std::vector<size_t>& texels, double gains[3]) {
            std::vector<double> r(texels.size());
            for (int c = 0; c < 3; ++c) {
                for (size_t k = 0; k < texels.size(); ++k)
                    r[k] = ratio(texels[k], c);
                std::nth_element(r.begin(), r.begin() + long(r.size() / 2), r.end());
                gains[c] = r[r.size() / 2];
            }
        };
        if (!usable.empty()) {
            double first[3];
            medianRatios(usable, first);
            std::vector<size_t> near;
            for (size_t i : usable) {
                bool ok = true;
                for (int c = 0; c < 3; ++c)
                    ok = ok && ratio(i, c) >= first[c] * 0.8 && ratio(i, c) <= first[c] * 1.25;
                if (ok)
                    near.push_back(i);
            }
            double second[3];
            medianRatios(near.empty() ? usable : near, second);
            // Shading and the fit's misregistration alone put the two
            // photos a few percent apart; only what lies beyond that is
            // taken for exposure or white balance.
            for (int c = 0; c < 3; ++c) {
                const double l = std::log(second[c]);
                const double beyond = std::max(0.0, std::fabs(l) - std::log(kSideGainTolerance));
                const double g = std::exp(l < 0 ? -beyond : beyond);
                result.gains[c] = std::min(kMaxSideGain, std::max(kMinSideGain, g));
            }
        }
        unsigned char gained[3][256];
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                gained[c][v] = static_cast<unsigned char>(int(std::min(v * result.gains[c], 255.0) + 0.5));
        unsigned char* p = side.getData();
        for (size_t i = 0; i < pixels; ++i, p += 3)
            for (int c = 0; c < 3; ++c)
                p[c] = gained[c][p[c]];
    }

    out = side;
    unsigned char* o = out.getData();
    for (size_t i = 0; i < pixels * 3; i += 3) {
        if (isBlack(F + i))
            continue;
        const float fw = float(Fw[i]), sw = float(Sw[i]);
        // Neither photo faces this pixel: it keeps the side colour, as
        // outside the front photo, instead of dividing 0 by 0.
        if (fw + sw == 0)
            continue;
        float wf = (fw / (fw + sw)) * (fw / (fw + sw));
        float ws = (sw / (fw + sw)) * (sw / (fw + sw));
        const float total = wf + ws;
        wf /= total;
        ws /= total;
        // Both photos see the same skin here, so after the colour match
        // they agree but for shading and a little misregistration. Where
        // they are far apart, one of them shows something else: the side
        // photo's backdrop behind a head that the fitting made too deep,
        // or a filled hole. Wherever the front counts for a quarter or more
        // the front then wins, fading in with the disagreement; where the
        // side alone sees the head, the side stays.
        int apart = 0;
        for (int c = 0; c < 3; ++c)
            apart = std::max(apart, std::abs(int(F[i + c]) - int(o[i + c])));
        if (apart > kAgreeing) {
            const float disagreement = std::min(1.0f, float(apart - kAgreeing) / float(kDisagreeing - kAgreeing));
            const float frontSide = std::min(1.0f, wf * 4.0f);
            ws *= 1.0f - disagreement * frontSide;
            wf = 1.0f - ws;
        }
        for (int c = 0; c < 3; ++c) {
            const int v = int(float(F[i + c]) * wf + 0.5f + float(o[i + c]) * ws);
            o[i + c] = static_cast<unsigned char>(std::min(255, v));
        }
    }
    fadeNeck(out, result.skin);
    return result;
}

void AtlasAdjustment::emptyFlashCache() {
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
    if (w != s.flashClamped.getWidth() || h != s.flashClamped.getHeight() || n != s.flashClamped.channels()) {
        s.flashClamped = source;
        unsigned char* p = s.flashClamped.getData();
        for (size_t i = 0; i < pixels; ++i, p += n)
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(p[c], s.flashReference[c]);
        s.flashMadeFor = -1.0;
    }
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
        const double lifted = b < 0 ? t * (b + 1) : t + b * (1 - t);
        const double r = 0.5 + k * (lifted - 0.5);
        // Limited before the conversion: a steep curve goes far past the
        // range of an int.
        table[c] = static_cast<unsigned char>(int(std::min(255.0, std::max(0.0, 255 * r))));
    }
    unsigned char* p = destination.getData();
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
            if (r == g && g == b && (r == 242 || r == 255))
                destination.setPixel(x, y, r, g, b);
        }
}
