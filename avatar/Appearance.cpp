/*
 * Turns loaded parts into what is shown: it derives a skin tone from the face texture, composes
 * the body texture from clothes, skin mask and t-shirt print, recolours hair, scales the body mesh
 * and fits the basis slab under the figure. The pure functions take every input as an argument and
 * write only their output argument. The update functions read avatarState(), call one pure
 * function and write the result back there. updateBodyTexture reads faceTexture1, the skin sliders
 * and tshirtPicture, so those must be set before it runs.
 */
#include "avatar/Appearance.h"

#include "avatar/AvatarState.h"
#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Inclusive on all three channels: with threshold 1, (1, 0, 1) is near-black but (2, 0, 0) is not.
bool isNearBlack(const unsigned char* p, int threshold) {
    return p[0] <= threshold && p[1] <= threshold && p[2] <= threshold;
}

bool isNearWhite(const unsigned char* p, int threshold) {
    return p[0] >= threshold && p[1] >= threshold && p[2] >= threshold;
}

// Where the print's centre sits on the bodies that have a t-shirt.
bool tshirtCentre(int bodyId, int& cx, int& cy) {
    cx = 384;
    if (bodyId == 1)
        cy = 80;
    else if (bodyId == 3)
        cy = 406;
    else
        return false;
    return true;
}

// The skin colour from the average of a block of the face texture.
void toneBlock(Bitmap& block, double brightness, double contrast, unsigned char rgb[3]) {
    // Shrinking to one pixel with the high-quality resize stands in for the average of the block.
    block.resizeHQ(1, 1);
    unsigned char base[3];
    block.getPixel(0, 0, base[0], base[1], base[2]);
    // Contrast -1 gives a flat grey, 0 leaves the colour, 1 makes it extreme.
    // tan(pi / 4) is not exactly 1 in floating point, and a neutral slider
    // must leave the colour as it is.
    const double factor = contrast == 0 ? 1.0 : std::tan(0.25 * kPi * (contrast + 1));
    for (int i = 0; i < 3; ++i) {
        // Example with base 128, brightness 0.5 and contrast 0: c is about 0.502, becomes 0.502 +
        // 0.5 × 0.498 = 0.751, the factor is 1, and 0.751 × 255 truncates to 191.
        double c = base[i] / 255.0;
        if (brightness < 0)
            c = c * (brightness + 1);
        else
            c = c + brightness * (1 - c);
        // With contrast 0.5 the factor is tan(0.375π) ≈ 2.414, so 0.751 would become about 1.106
        // and is clamped to 1 (255).
        c = 0.5 + factor * (c - 0.5);
        c = std::min(1.0, std::max(0.0, c));
        rgb[i] = static_cast<unsigned char>(c * 255);
    }
}

}  // namespace

void skinColour(const Bitmap& faceTexture, double brightness, double contrast, unsigned char rgb[3]) {
    // On a 320 × 320 texture this is (160, 307), so the block starts at (157, 304); other sizes
    // scale the same spot.
    const int x = faceTexture.getWidth() * 160 / 320;
    const int y = faceTexture.getHeight() * 307 / 320;
    Bitmap block(6, 6);
    faceTexture.extract(block, x - 3, y - 3);
    toneBlock(block, brightness, contrast, rgb);
}

void measuredSkinColour(const Bitmap& faceTexture, double brightness, double contrast, unsigned char rgb[3]) {
    Bitmap row(6, 1);
    // On a 256-wide texture the row covers x 125 to 130 of the last row.
    faceTexture.extract(row, faceTexture.getWidth() / 2 - 3, faceTexture.getHeight() - 1);
    toneBlock(row, brightness, contrast, rgb);
}

bool isSkinMaskPixel(unsigned char r, unsigned char g, unsigned char b) {
    const unsigned char p[3] = {r, g, b};
    // Same test that composeBodyTexture applies to each mask pixel.
    return !isNearBlack(p, 1) && !isNearWhite(p, 254);
}

void composeBodyTexture(const Bitmap& clothes, const Bitmap& skinMask, const unsigned char skin[3],
                        const unsigned char defaultGrey[3], int faceNumber, int bodyId, const Bitmap& tshirt,
                        Bitmap& composed) {
    composed = clothes;
    const unsigned char* paint = nullptr;
    // The default face wins over the body id: with faceNumber -1 the skin is painted grey even on
    // a catalogue body.
    if (faceNumber == -1)
        paint = defaultGrey;
    else if (bodyId != -1)
        paint = skin;
    if (paint) {
        const int w = composed.getWidth(), h = composed.getHeight();
        // Only the overlap of the two bitmaps is visited, so texture positions outside the mask
        // keep the clothes colour.
        const int mw = std::min(w, skinMask.getWidth()), mh = std::min(h, skinMask.getHeight());
        const int cc = composed.channels(), mc = skinMask.channels();
        unsigned char* out = composed.getData();
        const unsigned char* mask = skinMask.getData();
        // Positions outside the mask read as black, which is never skin.
        for (int y = 0; y < mh; ++y) {
            // The row stride uses the mask's own width, not the overlap width, so masks wider than
            // the clothes still line up row by row.
            const unsigned char* m = mask + size_t(y) * skinMask.getWidth() * mc;
            unsigned char* o = out + size_t(y) * w * cc;
            for (int x = 0; x < mw; ++x, m += mc, o += cc) {
                if (isNearBlack(m, 1) || isNearWhite(m, 254))
                    continue;
                o[0] = paint[0];
                o[1] = paint[1];
                o[2] = paint[2];
            }
        }
    }
    int cx, cy;
    // Example: a 64 × 32 print on body 1 gets its top-left corner at (352, 64).
    if (tshirt.getWidth() != 0 && tshirt.getHeight() != 0 && tshirtCentre(bodyId, cx, cy))
        composed.add(tshirt, cx - tshirt.getWidth() / 2, cy - tshirt.getHeight() / 2);
}

bool makeTshirtPicture(Bitmap& picture) {
    // Set before the size check, so it runs on every call.
    picture.setTransparencyFlag(false);
    const int w = picture.getWidth(), h = picture.getHeight();
    if (w <= 1 || h < 2)
        return false;
    // Example: 200 × 100 gives aspect 2 and 64 × 32; 100 × 300 gives aspect 0.333 and floor(21.3)
    // = 21, so 21 × 64.
    const double aspect = double(w) / h;
    if (aspect >= 1)
        picture.resize(64, int(std::floor(64 / aspect)));
    else
        picture.resize(int(std::floor(64 * aspect)), 64);
    return true;
}

void recolourHairTexture(const Bitmap& loaded, const unsigned char colour[3], Bitmap& displayed) {
    displayed = loaded;
    const int cc = displayed.channels();
    const size_t count = size_t(displayed.getWidth()) * displayed.getHeight();
    unsigned char* data = displayed.getData();
    double sum[3] = {0, 0, 0};
    size_t counted = 0;
    // First pass: the mean of the pixels that are neither near-black nor near-white, which are the
    // ones later scaled.
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * cc;
        if (isNearBlack(p, 4) || isNearWhite(p, 251))
            continue;
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        ++counted;
    }
    // With no counted pixel, or a channel averaging exactly 0, every factor stays 1 and the copy
    // is left unchanged.
    bool enabled = counted > 0;
    if (counted == 0)
        counted = 1;
    double factor[3];
    double average[3];
    for (int c = 0; c < 3; ++c) {
        average[c] = sum[c] / double(counted);
        if (average[c] == 0) {
            enabled = false;
            average[c] = 1;
        }
    }
    for (int c = 0; c < 3; ++c)
        factor[c] = enabled ? colour[c] / average[c] : 1.0;
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = data + i * cc;
        // Each pixel is tested on its own values before it is changed, so both passes pick out the
        // same pixels.
        if (isNearBlack(p, 4) || isNearWhite(p, 251))
            continue;
        for (int c = 0; c < 3; ++c) {
            const double v = std::floor(p[c] * factor[c] + 0.5);
            p[c] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
        }
    }
}

void scaleBodyMesh(const Mesh& source, double headSize, Mesh& displayed) {
    displayed = source;
    // headSize 0 gives 0.25, 0.5 gives 0.625 and 1 gives 1; the centre point stays fixed.
    const double s = 0.25 + 0.75 * headSize;
    const Point centre(0, -0.2, -0.25);
    for (Point& v : displayed.vertices)
        v = (v - centre) * s + centre;
}

void fitBasisMesh(Mesh& basis, const Point& figureMinimum, const Point& figureMaximum) {
    std::vector<Point>& vs = basis.vertices;
    Point lo, hi;
    Mesh::boundingBox(vs, lo, hi);
    // A slab 0.12 high with its top at y = 0.
    const double height = double(hi.y) - lo.y;
    for (Point& v : vs)
        v.y = float(height != 0 ? -0.12 + 0.12 * (double(v.y) - lo.y) / height : -0.12);

    Point b0, b1;
    Mesh::boundingBox(vs, b0, b1);
    const double basisWidth = double(b1.x) - b0.x, basisDepth = double(b1.z) - b0.z;
    // Example: a figure 0.6 wide and a basis 2 wide give fx = 1.1 × 0.6 / 2 = 0.33, so the new
    // width is 0.66.
    const double fx = 1.1 * (double(figureMaximum.x) - figureMinimum.x) / (basisWidth != 0 ? basisWidth : 1);
    const double fz = 1.2 * (double(figureMaximum.z) - figureMinimum.z) / (basisDepth != 0 ? basisDepth : 1);
    // After the first pass b1.y is 0, so the top ends up at the figure's lowest y plus 0.025.
    const double dy = double(b1.y) - figureMinimum.y;
    // The centring uses the box from before the footprint scaling.
    const double dx = 0.5 * (double(b0.x) + b1.x) - 0.5 * (double(figureMinimum.x) + figureMaximum.x);
    const double dz = 0.5 * (double(b0.z) + b1.z) - 0.5 * (double(figureMinimum.z) + figureMaximum.z);
    for (Point& v : vs) {
        v.x = float(v.x * fx - dx);
        v.z = float(v.z * fz - dz);
        v.y = float(double(v.y) - dy + 0.025);
    }

    // Texture coordinates: the picture projected along z onto the faces
    // that point forwards, keeping its aspect ratio.
    Mesh::boundingBox(vs, lo, hi);
    const double w = double(hi.x) - lo.x, h = double(hi.y) - lo.y;
    const double t = h != 0 ? w / h : 1;
    basis.textureCoordinates.clear();
    basis.textureCoordinates.reserve(basis.triangles.size() * 3);
    // Three coordinates per triangle, in triangle order, so index 3k + j belongs to corner j of
    // triangle k.
    for (const Triangle& tri : basis.triangles) {
        bool behind = false;
        for (int j = 0; j < 3; ++j)
            behind = behind || tri.v[j] >= vs.size() || vs[tri.v[j]].z <= 0;
        for (int j = 0; j < 3; ++j) {
            if (behind) {
                basis.textureCoordinates.push_back(Point(0, 0, 0));
                continue;
            }
            const Point& p = vs[tri.v[j]];
            const double xn = w != 0 ? (double(p.x) - lo.x) / w : 0;
            const double yn = h != 0 ? (double(p.y) - lo.y) / h : 0;
            // For a slab twice as wide as high (t = 2), the top row gets v = 0 and the bottom row
            // gets v = 0.5. For t = 0.5, u runs from 0.5 on the left to 1 on the right.
            if (t >= 1)
                basis.textureCoordinates.push_back(Point(xn, (1 - yn) / t, 0));
            else
                basis.textureCoordinates.push_back(Point(1 - t * (1 - xn), 1 - yn, 0));
        }
    }
}

void updateBodyTexture() {
    AvatarState& a = avatarState();
    // With neither face nor body present, bodyTexture keeps its old contents.
    if (!a.facePresent && !a.bodyPresent)
        return;
    unsigned char skin[3];
    measuredSkinColour(a.faceTexture1, a.skinBrightness, a.skinContrast, skin);
    unsigned char grey[3];
    // The default texture is one flat colour, so any pixel of it gives the grey.
    a.defaultTexture.getPixel(0, 0, grey[0], grey[1], grey[2]);
    composeBodyTexture(a.bodyClothesTexture, a.bodySkinMask, skin, grey, a.faceNumber, a.bodyId, a.tshirtPicture,
                       a.bodyTexture);
}

void updateHairColour() {
    AvatarState& a = avatarState();
    // Both flags are needed: a colour with no hair, or hair with no colour, leaves hairTexture as
    // it is.
    if (!a.hairPresent || !a.hairColorPresent)
        return;
    recolourHairTexture(a.hairLoadedTexture, a.hairColor, a.hairTexture);
}

void updateBodyScale() {
    AvatarState& a = avatarState();
    scaleBodyMesh(a.bodySourceMesh, a.headSize, a.bodyMesh);
}
