/*
 * Builds figure parts procedurally: body, hair, accessory and base meshes with their textures,
 * colour swatches, and the face mesh with its painted atlas. Geometry comes from three generators,
 * loft (stacked superellipse rings), tube (circles swept along a path) and ellipsoid, which append
 * vertices with texture coordinates to a MeshBuilder and stitch them with grid, add, tri and quad.
 * Textures are painted pixel by pixel into Bitmaps, using hash-based noise so every run gives the
 * same images. Each body's texture rectangles are shared by buildBody and bodyClothes, and hair
 * and accessories place themselves on the head model's surface.
 */
#include "tools/FigureParts.h"

#include "geometry/Angles.h"
#include "images/Bitmap.h"
#include "tools/Canvas.h"
#include "tools/HeadModel.h"

#include <algorithm>
#include <cmath>

namespace parts {

namespace {

// One horizontal cross-section: centre, half-widths along x (rx) and z (rz), and the superellipse
// exponent n, where 2 is an ellipse and larger values square it off.
struct Ring {
    float cx, cy, cz, rx, rz, n;
};

// Converted to 0..1 by dividing by the generator's texSize, which several callers set to 64 or
// 256.
struct UvRect {
    float x0, y0, x1, y1;  // texture pixels of a 512 x 512 texture
};

// Raises the magnitude and keeps the sign, so the superellipse below reaches all four quadrants.
float signedPow(float v, float e) {
    return v < 0 ? -std::pow(-v, e) : std::pow(v, e);
}

// Rings from top to bottom, columns from the back through -x, the front (the
// middle of the rectangle) and +x to the back again (a seam at the back).
void loft(MeshBuilder& m, const std::vector<Ring>& rings, int cols, UvRect uv, bool capTop, bool capBottom,
          float texSize = 512) {
    // At least two rings are needed. The index arithmetic below treats the grid as rows + 1 rows
    // of cols + 1 vertices, laid out row by row from base.
    int rows = int(rings.size()) - 1;
    int base = m.grid(rows, cols, false, [&](int i, int j, MeshBuilder::V& v) {
        const Ring& r = rings[i];
        // j runs to cols, so t reaches π and the last column repeats the first position with u at
        // x1, a duplicated seam at the back; t = 0, the front, falls on the middle of the
        // rectangle.
        float t = -kPiFloat + 2 * kPiFloat * j / cols;
        // With n 2 the exponent is 1 and the ring is an ellipse; with n 4 at t = π/4, sin 0.707
        // becomes 0.841, pushing the point towards the corner.
        float e = 2 / r.n;
        v.x = r.cx + r.rx * signedPow(std::sin(t), e);
        v.y = r.cy;
        v.z = r.cz + r.rz * signedPow(std::cos(t), e);
        v.u = (uv.x0 + (uv.x1 - uv.x0) * j / cols) / texSize;
        v.v = (uv.y0 + (uv.y1 - uv.y0) * i / rows) / texSize;
    });
    const int ncols = cols + 1;
    if (capTop) {
        const Ring& r = rings.front();
        // The cap is a fan to a centre vertex at the middle of the rectangle's top edge; the
        // bottom fan below uses the opposite winding.
        int c = m.add(r.cx, r.cy, r.cz, (uv.x0 + uv.x1) / 2 / texSize, uv.y0 / texSize);
        for (int j = 0; j < cols; ++j)
            m.tri(c, base + j, base + j + 1);
    }
    if (capBottom) {
        const Ring& r = rings.back();
        int c = m.add(r.cx, r.cy, r.cz, (uv.x0 + uv.x1) / 2 / texSize, uv.y1 / texSize);
        int last = base + rows * ncols;
        for (int j = 0; j < cols; ++j)
            m.tri(c, last + j + 1, last + j);
    }
}

// A point on a tube's centre line and the tube's radius there.
struct PathPoint {
    float x, y, z, r;
};

// A round tube along a path, capped at both ends.
void tube(MeshBuilder& m, const std::vector<PathPoint>& path, int cols, UvRect uv, float texSize = 512) {
    int rows = int(path.size()) - 1;
    // The tangent comes from the neighbouring points, one-sided at the two ends, and is recomputed
    // for every vertex of a ring.
    auto frame = [&](int i, float e1[3], float e2[3]) {
        const PathPoint& a = path[std::max(0, i - 1)];
        const PathPoint& b = path[std::min(rows, i + 1)];
        float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& c : d)
            c /= l;
        // e1 = d x z, e2 = e1 x d.
        e1[0] = d[1];
        e1[1] = -d[0];
        e1[2] = 0;
        float l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1]);
        // A tangent along z makes d x z vanish; x is then taken as the first axis.
        if (l1 < 1e-6f) {
            e1[0] = 1;
            e1[1] = 0;
            l1 = 1;
        }
        e1[0] /= l1;
        e1[1] /= l1;
        // e1 and d are unit and perpendicular, so e2 is unit too and each ring is a circle of
        // radius p.r across the path.
        e2[0] = e1[1] * d[2] - e1[2] * d[1];
        e2[1] = e1[2] * d[0] - e1[0] * d[2];
        e2[2] = e1[0] * d[1] - e1[1] * d[0];
    };
    int base = m.grid(rows, cols, false, [&](int i, int j, MeshBuilder::V& v) {
        float e1[3], e2[3];
        frame(i, e1, e2);
        float phi = 2 * kPiFloat * j / cols;
        const PathPoint& p = path[i];
        float c = std::cos(phi), s = std::sin(phi);
        v.x = p.x + p.r * (c * e1[0] + s * e2[0]);
        v.y = p.y + p.r * (c * e1[1] + s * e2[1]);
        v.z = p.z + p.r * (c * e1[2] + s * e2[2]);
        v.u = (uv.x0 + (uv.x1 - uv.x0) * j / cols) / texSize;
        v.v = (uv.y0 + (uv.y1 - uv.y0) * i / rows) / texSize;
    });
    const int ncols = cols + 1;
    // The ends are closed by flat fans to the first and last path points.
    int top = m.add(path.front().x, path.front().y, path.front().z, (uv.x0 + uv.x1) / 2 / texSize, uv.y0 / texSize);
    for (int j = 0; j < cols; ++j)
        m.tri(top, base + j, base + j + 1);
    int bottom = m.add(path.back().x, path.back().y, path.back().z, (uv.x0 + uv.x1) / 2 / texSize, uv.y1 / texSize);
    int last = base + rows * ncols;
    for (int j = 0; j < cols; ++j)
        m.tri(bottom, last + j + 1, last + j);
}

// Rings at latitudes i·π/rowsN for i 1..rowsN-1 are lofted without caps, then the two poles are
// fanned on. flatBottom, on the -1..1 height scale, flattens everything below it; the default -1
// leaves a full ellipsoid.
void ellipsoid(MeshBuilder& m, float cx, float cy, float cz, float rx, float ry, float rz, int rowsN, int cols,
               UvRect uv, float flatBottom = -1.0f) {
    std::vector<Ring> rings;
    for (int i = 1; i < rowsN; ++i) {
        float a = kPiFloat * i / rowsN;
        float y = std::cos(a);
        // Rings below flatBottom keep shrinking but stay on one plane, which forms a sole: for
        // rowsN 8 and flatBottom -0.55, the rings at cos -0.707 and -0.924 both sit at -0.55.
        if (flatBottom > -1.0f && y < flatBottom)
            y = flatBottom;
        rings.push_back({cx, cy + ry * y, cz, rx * std::sin(a), rz * std::sin(a), 2});
    }
    loft(m, rings, cols, uv, false, false);
    // Caps: poles at the top and bottom.
    int base = int(m.vertices.size()) - int(rings.size()) * (cols + 1);
    // The uncapped loft above added exactly rings × (cols + 1) vertices, so base is its first.
    // Pole texture coordinates divide by 512 directly, the default texture size of every call
    // here.
    int top = m.add(cx, cy + ry, cz, (uv.x0 + uv.x1) / 1024, uv.y0 / 512);
    for (int j = 0; j < cols; ++j)
        m.tri(top, base + j, base + j + 1);
    // With a flat bottom the lower pole sits on the sole's plane.
    float by = flatBottom > -1.0f ? cy + ry * flatBottom : cy - ry;
    int bottom = m.add(cx, by, cz, (uv.x0 + uv.x1) / 1024, uv.y1 / 512);
    int last = base + (int(rings.size()) - 1) * (cols + 1);
    for (int j = 0; j < cols; ++j)
        m.tri(bottom, last + j + 1, last + j);
}

// Deterministic noise for textures.
float hashNoise(int x, int y, int seed) {
    // Wrapping unsigned arithmetic mixes the three integers; the low 16 bits give 0..1, the same
    // value for the same inputs on every run.
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0f;
}

// One-dimensional value noise: hash values at the neighbouring integers blended by smoothstep, so
// x 2.5 lies exactly halfway and the curve is flat at each integer.
float smoothNoise1(float x, int seed) {
    int i = int(std::floor(x));
    float f = x - i;
    float a = hashNoise(i, 0, seed), b = hashNoise(i + 1, 0, seed);
    f = f * f * (3 - 2 * f);
    return a + (b - a) * f;
}

// Half-open rectangle clipped to the bitmap.
void fillRect(Bitmap& b, int x0, int y0, int x1, int y1, unsigned char r, unsigned char g, unsigned char bl) {
    for (int y = std::max(0, y0); y < std::min(b.getHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b.getWidth(), x1); ++x)
            b.setPixel(x, y, r, g, bl);
}

// ------------------------------------------------------------------ bodies

struct BodyStyle {
    // Returned by bodyName.
    const char* name;
    float shoulder;      // half-width at the shoulders
    float armRadius;     // at the shoulder
    float sleeve;        // 0 bare arm .. 1 full sleeve
    bool trousers;       // long legs of cloth; else shorts or skirt
    bool skirt;
    // Texture row where the 140-row torso block starts; the print centre
    // (row 80 on body 1, 406 on body 3) then lies on the chest.
    int torsoTop;
    // 0xRRGGBB colours of the upper garment, the trousers or skirt, and the shoes.
    unsigned top, bottom, shoes;
    // Adds front-to-back depth to the torso and paints a shirt, tie and buttons in place of a
    // plain neckline.
    bool jacket;
};

// Indexed by the body number n in every function taking n.
const BodyStyle kBodies[kBodyCount] = {
    {"sport", 0.29f, 0.07f, 0.0f, false, false, 18, 0x2FB36D, 0x2B2D42, 0xF5F5F5, false},
    {"t-shirt", 0.3f, 0.078f, 0.38f, true, false, 18, 0xF4F6FA, 0x3A5F9A, 0x6B4A32, false},
    {"suit", 0.32f, 0.082f, 1.0f, true, false, 18, 0x2E3A55, 0x2E3A55, 0x222222, true},
    {"dress", 0.29f, 0.074f, 0.38f, false, true, 344, 0xFF8A3D, 0x7A3FA0, 0x7A3FA0, false},
};

// Texture layout of a body (512 x 512 pixels).
UvRect torsoRect(int n) { return {256, float(kBodies[n].torsoTop), 512, float(kBodies[n].torsoTop + 140)}; }
// Index 0 of each pair is the -x side, the same side index used in buildBody and bodyClothes, so
// the mesh and the painting must keep these rectangles in step.
const UvRect kArmRect[2] = {{0, 0, 64, 200}, {64, 0, 128, 200}};
const UvRect kLegRect[2] = {{128, 0, 192, 256}, {192, 0, 256, 256}};
const UvRect kHandRect[2] = {{0, 208, 64, 272}, {64, 208, 128, 272}};
const UvRect kFootRect[2] = {{0, 280, 64, 344}, {64, 280, 128, 344}};
// The neck and skirt bands; the skirt band overlaps the torso's column range 256..512.
const UvRect kNeckRect = {128, 264, 256, 300};
const UvRect kSkirtRect = {256, 200, 512, 330};

constexpr float kBodyZ = -0.22f;  // the head's neck centre at the default placement

}  // namespace

// n must be 0..kBodyCount - 1.
const char* bodyName(int n) {
    return kBodies[n].name;
}

// Pieces are appended in the order neck, torso, optional skirt, then arm, hand, leg and foot for
// each side, all centred on kBodyZ.
MeshBuilder buildBody(int n) {
    const BodyStyle& s = kBodies[n];
    MeshBuilder m;
    const float sh = s.shoulder;
    // Neck, reaching up inside the head's neck.
    tube(m, {{0, -0.3f, kBodyZ, 0.1f}, {0, -0.4f, kBodyZ, 0.1f}, {0, -0.47f, kBodyZ, 0.105f}}, 16, kNeckRect);
    // Torso from the base of the neck to the hips.
    std::vector<Ring> torso = {
        {0, -0.42f, kBodyZ, 0.11f, 0.1f, 2.2f},         {0, -0.455f, kBodyZ, 0.2f, 0.13f, 2.4f},
        {0, -0.49f, kBodyZ, sh - 0.02f, 0.15f, 2.8f},  {0, -0.55f, kBodyZ, sh, 0.165f, 3.0f},
        {0, -0.64f, kBodyZ, sh - 0.01f, 0.172f, 2.8f}, {0, -0.74f, kBodyZ, sh - 0.03f, 0.168f, 2.6f},
        {0, -0.85f, kBodyZ, sh - 0.055f, 0.155f, 2.5f}, {0, -0.96f, kBodyZ, sh - 0.045f, 0.158f, 2.5f},
        {0, -1.06f, kBodyZ, sh - 0.025f, 0.162f, 2.6f}, {0, -1.13f, kBodyZ, sh - 0.035f, 0.15f, 2.6f},
        {0, -1.18f, kBodyZ, 0.2f, 0.11f, 2.4f},
    };
    // Seven rings, from -0.49 down to -1.06, gain depth for the jacket.
    if (s.jacket)
        for (Ring& r : torso)
            if (r.cy < -0.48f && r.cy > -1.1f)
                r.rz += 0.012f;
    loft(m, torso, 40, torsoRect(n), true, true);
    if (s.skirt) {
        // The last two rings share the hem height and step inward, folding the open skirt back on
        // itself so the hem has thickness.
        std::vector<Ring> skirt = {
            {0, -0.9f, kBodyZ, sh - 0.045f, 0.165f, 2.4f}, {0, -1.02f, kBodyZ, sh - 0.01f, 0.19f, 2.3f},
            {0, -1.14f, kBodyZ + 0.01f, sh + 0.04f, 0.23f, 2.2f}, {0, -1.27f, kBodyZ + 0.02f, sh + 0.085f, 0.27f, 2.1f},
            {0, -1.3f, kBodyZ + 0.02f, sh + 0.08f, 0.265f, 2.1f}, {0, -1.3f, kBodyZ + 0.02f, sh + 0.03f, 0.215f, 2.1f},
        };
        loft(m, skirt, 40, kSkirtRect, false, false);
    }
    for (int side = 0; side < 2; ++side) {
        // side 0 is the -x side.
        float sx = side ? 1.0f : -1.0f;
        float ar = s.armRadius;
        tube(m,
             {{sx * (sh - 0.05f), -0.5f, kBodyZ, ar * 0.9f},
              {sx * (sh + 0.01f), -0.56f, kBodyZ, ar},
              {sx * (sh + 0.04f), -0.7f, kBodyZ + 0.005f, ar * 0.92f},
              {sx * (sh + 0.06f), -0.84f, kBodyZ + 0.015f, ar * 0.82f},
              {sx * (sh + 0.075f), -0.97f, kBodyZ + 0.03f, ar * 0.75f},
              {sx * (sh + 0.085f), -1.08f, kBodyZ + 0.04f, ar * 0.66f}},
             18, kArmRect[side]);
        ellipsoid(m, sx * (sh + 0.09f), -1.14f, kBodyZ + 0.045f, 0.045f, 0.07f, 0.058f, 8, 14, kHandRect[side]);
        // Legs stand at x ±0.13, flaring slightly outward lower down.
        float lx = sx * 0.13f;
        tube(m,
             {{lx, -1.02f, kBodyZ, 0.12f},
              {lx, -1.2f, kBodyZ, 0.118f},
              {lx * 1.02f, -1.42f, kBodyZ + 0.005f, 0.1f},
              {lx * 1.04f, -1.55f, kBodyZ + 0.01f, 0.088f},
              {lx * 1.05f, -1.72f, kBodyZ, 0.075f},
              {lx * 1.05f, -1.88f, kBodyZ - 0.01f, 0.065f}},
             20, kLegRect[side]);
        // The flat bottom at -0.55 gives the shoe a sole.
        ellipsoid(m, lx * 1.06f, -1.93f, kBodyZ + 0.05f, 0.082f, 0.065f, 0.16f, 8, 16, kFootRect[side], -0.55f);
    }
    // Shoulders close under the chin: a figurine reads better with a short
    // neck.
    m.translate(0, 0.05f, 0);
    return m;
}

// Each coordinate's offset from kBodyPivot is divided by kDefaultBodyScale, so scaling by it about
// the pivot gives back the built positions.
void bodyToStored(MeshBuilder& m) {
    for (MeshBuilder::V& v : m.vertices) {
        v.x = kBodyPivot[0] + (v.x - kBodyPivot[0]) / kDefaultBodyScale;
        v.y = kBodyPivot[1] + (v.y - kBodyPivot[1]) / kDefaultBodyScale;
        v.z = kBodyPivot[2] + (v.z - kBodyPivot[2]) / kDefaultBodyScale;
    }
}

// Paints both bitmaps in layers, each later call overwriting earlier ones: base garments, neckline
// and jacket details, limbs, skirt pleats and last the weave. In the mask grey 128 marks skin and
// black cloth, so whichever layer comes last at a pixel decides it.
void bodyClothes(int n, Bitmap& clothes, Bitmap& mask) {
    const BodyStyle& s = kBodies[n];
    clothes.setTransparencyFlag(false);
    clothes.reallocate(512, 512);
    mask.setTransparencyFlag(false);
    mask.reallocate(512, 512);  // black: not skin
    // A neutral skin tone where the mask says skin; the program paints the
    // face's colour there.
    const unsigned char skinR = 226, skinG = 182, skinB = 150;
    auto rgb = [](unsigned c, unsigned char& r, unsigned char& g, unsigned char& b) {
        r = (c >> 16) & 255;
        g = (c >> 8) & 255;
        b = c & 255;
    };
    // from and to are fractions of the rectangle's height: on a torso starting at row 18, 0.86..1
    // covers rows 138 up to 158. A skin call ignores the colour and writes the skin tone with grey
    // in the mask; any other call writes the colour and sets the mask back to black.
    auto paint = [&](UvRect r, float from, float to, unsigned colour, bool skin) {
        int y0 = int(r.y0 + (r.y1 - r.y0) * from), y1 = int(std::ceil(r.y0 + (r.y1 - r.y0) * to));
        unsigned char cr, cg, cb;
        rgb(colour, cr, cg, cb);
        if (skin) {
            cr = skinR;
            cg = skinG;
            cb = skinB;
        }
        fillRect(clothes, int(r.x0), y0, int(r.x1), y1, cr, cg, cb);
        if (skin)
            fillRect(mask, int(r.x0), y0, int(r.x1), y1, 128, 128, 128);
        else
            fillRect(mask, int(r.x0), y0, int(r.x1), y1, 0, 0, 0);
    };
    // Fabric texture: a faint weave so the surfaces do not look plastic.
    auto weave = [&](UvRect r) {
        // Only pixels whose mask is black are touched, scaled by 0.96..1.01 with every fourth
        // diagonal a further 0.015 darker, capped at 255.
        for (int y = int(r.y0); y < int(r.y1) && y < 512; ++y)
            for (int x = int(r.x0); x < int(r.x1); ++x) {
                unsigned char mr, mg, mb;
                mask.getPixel(x, y, mr, mg, mb);
                if (mr != 0)
                    continue;
                unsigned char cr, cg, cb;
                clothes.getPixel(x, y, cr, cg, cb);
                float k = 0.96f + 0.05f * hashNoise(x, y, 7) + (((x + y) & 3) == 0 ? -0.015f : 0.0f);
                clothes.setPixel(x, y, (unsigned char)std::min(255.0f, cr * k), (unsigned char)std::min(255.0f, cg * k),
                                 (unsigned char)std::min(255.0f, cb * k));
            }
    };

    UvRect torso = torsoRect(n);
    paint(torso, 0, 1, s.top, false);
    // The lower torso shows the trousers or the skirt.
    paint(torso, 0.86f, 1, s.bottom, false);
    // The skirt shows a deeper band of the bottom colour at the waist.
    if (s.skirt)
        paint(torso, 0.68f, 1, s.bottom, false);
    // Neckline: skin in a scoop at the front of the first rows.
    for (int y = int(torso.y0); y < int(torso.y0 + 18); ++y)
        for (int x = 256; x < 512; ++x) {
            // Column 384 is the middle of the torso rectangle, which loft maps to the front; the
            // scoop is an ellipse 30 pixels either side and 16 rows deep, with the first 3 rows
            // skin all round. A jacket instead gets a V narrowing by one pixel per row and ending
            // at row 14.
            float dx = (x - 384) / 30.0f, dy = (y - torso.y0) / 16.0f;
            bool neck = dx * dx + dy * dy < 1.0f || y < torso.y0 + 3;
            if (s.jacket)
                neck = std::fabs(x - 384) < 20 - (y - torso.y0) && y < torso.y0 + 14;
            if (neck) {
                clothes.setPixel(x, y, skinR, skinG, skinB);
                mask.setPixel(x, y, 128, 128, 128);
            }
        }
    if (s.jacket) {
        // White shirt and a tie in the jacket's opening, buttons below.
        for (int y = int(torso.y0); y < int(torso.y0 + 80); ++y)
            for (int x = 256; x < 512; ++x) {
                // The shirt opening narrows from 24 pixels either side by 0.28 per row, to 10 at
                // row 50; the tie widens from 4 by 0.06 per row down to row 70.
                float open = 24 - (y - torso.y0) * 0.28f;
                if (std::fabs(x - 384) < open && y >= torso.y0 + 14)
                    clothes.setPixel(x, y, 245, 245, 245);
                if (std::fabs(x - 384) < 4 + (y - torso.y0 - 14) * 0.06f && y >= torso.y0 + 14 && y < torso.y0 + 70)
                    clothes.setPixel(x, y, 200, 50, 60);
            }
        // Two round buttons of radius 2 at rows 92 and 106 of the torso.
        for (int k = 0; k < 2; ++k)
            for (int y = -2; y <= 2; ++y)
                for (int x = -2; x <= 2; ++x)
                    if (x * x + y * y <= 4)
                        clothes.setPixel(384 + x, int(torso.y0) + 92 + 14 * k + y, 20, 20, 25);
    }
    // Only a style with no sleeve and no jacket gets this.
    if (s.sleeve == 0.0f && !s.jacket) {
        // Tank top: bare shoulders at the sides of the torso's first rows.
        for (int y = int(torso.y0); y < int(torso.y0 + 22); ++y)
            for (int x = 256; x < 512; ++x) {
                float a = std::fabs((x - 384) / 128.0f);  // 0 front, 1 back
                // Skin covers a 0.36..0.64, around the arm holes at the sides, leaves straps at
                // 0.26 and 0.74, and scoops front and back in the first 12 rows.
                bool strap = std::fabs(a - 0.26f) < 0.05f || std::fabs(a - 0.74f) < 0.05f;
                bool side = a > 0.36f && a < 0.64f;
                if (side || (!strap && y < torso.y0 + 12 && (a < 0.2f || a > 0.8f))) {
                    clothes.setPixel(x, y, skinR, skinG, skinB);
                    mask.setPixel(x, y, 128, 128, 128);
                }
            }
        // A number on the sports shirt.
        for (int y = int(torso.y0 + 40); y < int(torso.y0 + 80); ++y)
            for (int x = 370; x < 398; ++x) {
                // A top bar in the first 7 rows and a diagonal stroke moving 0.6 pixels right per
                // row upward, from column 370 at the bottom row.
                bool seven = (y < torso.y0 + 47) || std::fabs((x - 370) - (torso.y0 + 80 - y) * 0.6f) < 4;
                if (seven)
                    clothes.setPixel(x, y, 250, 250, 250);
            }
    }
    for (int side = 0; side < 2; ++side) {
        // Arms are painted skin first, then covered from the shoulder end by the sleeve fraction:
        // 0.38 clothes the upper 38% of the arm.
        paint(kArmRect[side], 0, 1, 0, true);
        if (s.sleeve > 0)
            paint(kArmRect[side], 0, s.sleeve, s.top, false);
        paint(kHandRect[side], 0, 1, 0, true);
        if (s.trousers) {
            paint(kLegRect[side], 0, 1, s.bottom, false);
        } else {
            paint(kLegRect[side], 0, 1, 0, true);
            // Shorts cover the top 30% of each leg, under a skirt only 8%.
            paint(kLegRect[side], 0, s.skirt ? 0.08f : 0.3f, s.bottom, false);
            // Socks above the shoes.
            paint(kLegRect[side], 0.86f, 1, 0xF0F0F0, false);
        }
        paint(kFootRect[side], 0, 1, s.shoes, false);
        // Soles.
        paint(kFootRect[side], 0.8f, 1, 0x3A3A3A, false);
    }
    paint(kNeckRect, 0, 1, 0, true);
    // Every other 16-pixel column band of the skirt is darkened by 12%, giving pleats.
    if (s.skirt) {
        paint(kSkirtRect, 0, 1, s.bottom, false);
        for (int y = int(kSkirtRect.y0); y < int(kSkirtRect.y1); ++y)
            for (int x = 256; x < 512; ++x)
                if ((x / 16) % 2 == 0) {
                    unsigned char r, g, b;
                    clothes.getPixel(x, y, r, g, b);
                    clothes.setPixel(x, y, (unsigned char)(r * 0.88f), (unsigned char)(g * 0.88f), (unsigned char)(b * 0.88f));
                }
    }
    // Runs last so it textures every cloth pixel painted above while skipping all skin.
    weave({0, 0, 512, 512});
}

// -------------------------------------------------------------------- hair

namespace {

// Height of the hairline around the head (azimuth 0 = the forehead).
float hairline(float theta, int style) {
    // Piecewise in |theta|: the front band dips by 0.04 towards the temples (with a fringe wave
    // for style 0), falls linearly to 0.16 by 1.3, stays there over the ear up to 1.95, then drops
    // linearly to -0.14 at the back. For style 1, theta 0.55 gives 0.26 and 1.3 gives 0.16, so the
    // pieces join.
    float a = std::fabs(theta);
    float front = style == 2 ? 0.33f : 0.3f;
    if (a < 0.55f)
        return front - 0.04f * (a / 0.55f) * (a / 0.55f) + (style == 0 ? 0.012f * std::sin(theta * 9) : 0.0f);
    if (a < 1.3f)
        return front - 0.04f - (a - 0.55f) / 0.75f * 0.1f;
    if (a < 1.95f)
        return 0.16f;  // above the ear
    return 0.16f - (a - 1.95f) / (kPiFloat - 1.95f) * 0.3f;  // down to the nape
}

// The point hair is pushed out from, so the crown stays round.
const head::P3 kSkullCentre = {0.0f, 0.08f, -0.03f};

// Builds an outer and an inner shell on the same 22 x 64 grid, each column running from the crown
// down to its hairline or, for the long style, further; a crown fan closes the outer shell at the
// top and a strip of quads joins both shells along their bottom edge.
MeshBuilder hairShell(int style) {
    MeshBuilder m;
    const int cols = 64, rows = 22;
    const float thickness = style == 2 ? 0.018f : 0.032f;
    // How far each column hangs below its hairline for the long style.
    auto hang = [&](float theta) {
        // Only style 1 hangs: 0 within 0.75 of the forehead, rising by smoothstep to 1 at 1.25 and
        // beyond.
        if (style != 1)
            return 0.0f;
        float a = std::fabs(theta);
        if (a < 0.75f)
            return 0.0f;
        float t = std::min(1.0f, (a - 0.75f) / 0.5f);
        return t * t * (3 - 2 * t);
    };
    std::vector<std::vector<head::P3>> outer(rows + 1, std::vector<head::P3>(cols + 1));
    std::vector<std::vector<head::P3>> inner(rows + 1, std::vector<head::P3>(cols + 1));
    for (int j = 0; j <= cols; ++j) {
        float theta = -kPiFloat + 2 * kPiFloat * j / cols;
        float yEnd = hairline(theta, style);
        float longEnd = -0.56f;
        float h = hang(theta);
        // Full hang moves the column's end from its hairline down to -0.56.
        float bottom = yEnd + (longEnd - yEnd) * h;
        float maxR = 0;
        for (int i = 0; i <= rows; ++i) {
            // The step between rows grows from 0.7 to 1.3 times the average, so rows lie closer
            // near the crown.
            float t = float(i) / rows;
            // Rows closer together near the crown.
            float y = 0.503f + (bottom - 0.503f) * (t * 0.7f + 0.3f * t * t);
            // The head surface is never sampled below -0.3.
            float yHead = std::max(y, -0.3f);
            head::P3 s = head::surfacePoint(yHead, theta, 0);
            // Horizontal distance from the head's axis, taken through z -0.03 like the slab below.
            float r = std::hypot(s.x, s.z + 0.03f);
            // Long hair falls straight from the widest point instead of
            // following the jaw and the neck.
            if (y < 0.15f && h > 0) {
                // Below 0.15 the radius never drops under 96 to 100% of the widest reached higher
                // up the column, so the hair hangs clear of the jaw.
                r = std::max(r, maxR * (0.96f + 0.04f * h));
            }
            maxR = std::max(maxR, r);
            float volume = thickness + (style == 0 ? 0.012f * std::max(0.0f, (y - 0.3f) / 0.2f) : 0.0f);
            volume += (style == 1 ? 0.018f * h : 0.0f);
            float sx = std::sin(theta), sz = std::cos(theta);
            if (y < 0.15f && h > 0) {
                // Hanging part: straight down, a slab 0.03 thick.
                float ro = r + volume, ri = std::max(r - 0.004f, ro - 0.03f);
                // The inner surface is 0.004 inside the head radius unless that would make the
                // slab thicker than 0.03.
                outer[i][j] = {ro * sx, y, ro * sz - 0.03f};
                inner[i][j] = {ri * sx, y, ri * sz - 0.03f};
            } else {
                // On the skull: offset away from the middle of the head,
                // close to the surface normal, so the crown stays round.
                head::P3 d{s.x - kSkullCentre.x, s.y - kSkullCentre.y, s.z - kSkullCentre.z};
                float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                // Scaling the vector from the skull centre puts the outer shell volume beyond the
                // head surface and the inner one 0.004 inside it.
                float ko = 1 + volume / len, ki = 1 - 0.004f / len;
                outer[i][j] = {kSkullCentre.x + d.x * ko, kSkullCentre.y + d.y * ko, kSkullCentre.z + d.z * ko};
                inner[i][j] = {kSkullCentre.x + d.x * ki, kSkullCentre.y + d.y * ki, kSkullCentre.z + d.z * ki};
            }
        }
    }
    // u goes once round from 0 to 1 and v from v0 to v1. The flip swaps two corners of the last
    // rows·cols·2 triangles, taking grid to add two triangles per cell, so the inner shell is
    // wound opposite to the outer.
    auto addGrid = [&](const std::vector<std::vector<head::P3>>& g, bool flip, float v0, float v1) {
        int base = m.grid(rows, cols, false, [&](int i, int j, MeshBuilder::V& v) {
            v.x = g[i][j].x;
            v.y = g[i][j].y;
            v.z = g[i][j].z;
            v.u = float(j) / cols;
            v.v = v0 + (v1 - v0) * i / rows;
        });
        if (flip)
            for (size_t t = m.triangles.size() - size_t(rows * cols * 2); t < m.triangles.size(); ++t)
                std::swap(m.triangles[t].v[1], m.triangles[t].v[2]);
        return base;
    };
    int ob = addGrid(outer, false, 0.02f, 0.9f);
    int ib = addGrid(inner, true, 0.02f, 0.9f);
    // Crown: close both shells at the top.
    int topO = m.add(0, 0.506f + thickness + (style == 0 ? 0.012f : 0.0f), head::surfacePoint(0.5055f, 0).z, 0.5f, 0.0f);
    // The crown pole sits thickness above the head top, plus style 0's extra volume.
    for (int j = 0; j < cols; ++j)
        m.tri(topO, ob + j, ob + j + 1);
    // Rim along the hairline, joining outer and inner.
    int ncols = cols + 1;
    // ro and ri index the bottom rows of the two shells.
    int ro = ob + rows * ncols, ri = ib + rows * ncols;
    int rimO = int(m.vertices.size());
    // The rim copies those rows with v set to 0.95 and 0.99, so it reads its own strip of the
    // texture below the shells' 0.02..0.9.
    for (int j = 0; j <= cols; ++j) {
        MeshBuilder::V v = m.vertices[ro + j];
        v.v = 0.95f;
        m.vertices.push_back(v);
    }
    int rimI = int(m.vertices.size());
    for (int j = 0; j <= cols; ++j) {
        MeshBuilder::V v = m.vertices[ri + j];
        v.v = 0.99f;
        m.vertices.push_back(v);
    }
    for (int j = 0; j < cols; ++j)
        m.quad(rimO + j, rimI + j, rimI + j + 1, rimO + j + 1);
    return m;
}

}  // namespace

// n is the style handed to hairShell; only style 2 adds a ponytail.
MeshBuilder buildHair(int n) {
    MeshBuilder m = hairShell(n);
    if (n == 2) {
        // A ponytail from the back of the crown, with a band.
        std::vector<PathPoint> tail;
        // Eleven path points drop 0.62 and curve back; the radius 0.075·(1 - 0.55t) + 0.006 falls
        // to about 0.04 at the tip, and the first point is narrowed to 0.0585 where it meets the
        // shell.
        for (int i = 0; i <= 10; ++i) {
            float t = i / 10.0f;
            float y = 0.2f - 0.62f * t;
            float z = -0.4f - 0.16f * std::sin(t * 2.2f);
            float r = 0.075f * (1 - 0.55f * t) * (i == 0 ? 0.7f : 1.0f) + 0.006f;
            tail.push_back({0, y, z, r});
        }
        // Texture coordinates here divide by 256, the size hairTexture paints.
        tube(m, tail, 16, {40, 0, 216, 240}, 256);
        // The band's rectangle lies inside the corner hairTexture fills with the band colour for
        // style 2.
        tube(m, {{0, 0.2f, -0.385f, 0.05f}, {0, 0.175f, -0.395f, 0.05f}}, 16, {230, 240, 250, 250}, 256);
    }
    return m;
}

void hairTexture(int n, Bitmap& out) {
    out.setTransparencyFlag(false);
    out.reallocate(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Strands run along v; a few lighter locks break them up.
            float streak = smoothNoise1(x * 0.55f, 11 + n) * 0.55f + smoothNoise1(x * 0.13f, 23 + n) * 0.45f;
            // Streaks depend on x only, so they run along v, from crown to hairline.
            float lock = smoothNoise1(x * 0.05f + y * 0.01f, 31 + n);
            float k = 0.72f + 0.4f * streak + 0.12f * lock + 0.04f * hashNoise(x, y, n);
            // Darkens by up to 18% towards the bottom rows; channels are capped at 250.
            float shade = 1.0f - 0.18f * (y / 255.0f);
            float r = 112 * k * shade, g = 76 * k * shade, b = 48 * k * shade;
            out.setPixel(x, y, (unsigned char)std::min(250.0f, r), (unsigned char)std::min(250.0f, g),
                         (unsigned char)std::min(250.0f, b));
        }
    // The ponytail band.
    if (n == 2)
        fillRect(out, 224, 236, 256, 256, 220, 60, 90);
}

// ------------------------------------------------------------- accessories

MeshBuilder buildAccessory(int n) {
    // n 0 is glasses, 1 a hat and any other value a moustache.
    MeshBuilder m;
    if (n == 0) {
        // Glasses: two rims, a bridge, lenses and temples back to the ears.
        const float eyeY = 0.085f, eyeX = 0.1f;
        // The eye's depth on the head surface sets the glasses' front plane 0.05 in front of it.
        head::P3 eye = head::surfacePoint(eyeY, std::atan2(eyeX, 0.33f));
        const float frontZ = eye.z + 0.05f;
        for (int side = 0; side < 2; ++side) {
            float sx = side ? 1.0f : -1.0f;
            std::vector<PathPoint> rim;
            for (int i = 0; i <= 28; ++i) {
                float a = 2 * kPiFloat * i / 28;
                // The half of each rim towards the temple bends back by up to 0.012.
                float z = frontZ - 0.012f * std::fabs(std::cos(a)) * (std::cos(a) * sx > 0 ? 1.0f : 0.0f);
                rim.push_back({sx * eyeX + 0.062f * std::cos(a), eyeY + 0.044f * std::sin(a), z, 0.008f});
            }
            tube(m, rim, 8, {0, 0, 32, 32}, 64);
            // Lens: a thin disc inside the rim.
            int c = m.add(sx * eyeX, eyeY, frontZ - 0.002f, 0.5f, 0.75f);
            // The lens is a fan of 28 triangles round its centre, added twice with opposite
            // winding so it is closed from both sides; its texture point (32, 48) falls in the
            // lens half of accessoryTexture.
            int first = int(m.vertices.size());
            for (int i = 0; i < 28; ++i) {
                float a = 2 * kPiFloat * i / 28;
                m.add(sx * eyeX + 0.058f * std::cos(a), eyeY + 0.04f * std::sin(a), frontZ - 0.004f, 0.5f, 0.75f);
            }
            for (int i = 0; i < 28; ++i)
                m.tri(c, first + i, first + (i + 1) % 28);
            for (int i = 0; i < 28; ++i)
                m.tri(c, first + (i + 1) % 28, first + i);
            // Temple arm along the side of the head to the ear.
            std::vector<PathPoint> arm;
            for (int i = 0; i <= 8; ++i) {
                float t = i / 8.0f;
                // Over nine points the arm runs back to 0.02 behind the ear and up to 0.06 above
                // it; the surface angle sweeps from 0.55 to 1 of a quarter turn, and x never comes
                // inside the rim's outer edge.
                float z = frontZ - 0.01f + (head::kEarZ + 0.02f - frontZ) * t;
                float y = eyeY + 0.01f + (head::kEarY + 0.06f - eyeY - 0.01f) * t;
                float theta = std::atan2(1.0f, 0.0f);
                head::P3 sideP = head::surfacePoint(y, theta * (0.55f + 0.45f * t));
                float x = std::max(std::fabs(sideP.x) + 0.018f, eyeX + 0.062f);
                arm.push_back({sx * x, y, z, 0.007f});
            }
            // A last point bends the arm 0.01 inward and down to ear height, 0.06 behind the ear.
            arm.push_back({sx * (arm.back().x * sx - 0.01f), head::kEarY + 0.0f, head::kEarZ - 0.06f, 0.007f});
            tube(m, arm, 6, {0, 0, 32, 32}, 64);
        }
        // The bridge arches 0.01 above the rim centres between x -0.04 and 0.04.
        tube(m, {{-0.04f, eyeY + 0.012f, frontZ, 0.007f}, {0, eyeY + 0.022f, frontZ + 0.004f, 0.007f},
                 {0.04f, eyeY + 0.012f, frontZ, 0.007f}},
             6, {0, 0, 32, 32}, 64);
    } else if (n == 1) {
        // A hat: crown, crease, ribbon band and brim.
        const float cz = -0.035f, base = 0.33f;
        // The crown has a dented top, its fan centre at 0.64 inside a ring at 0.655; it maps
        // texture rows 0..44, so the ribbon rows 30..44 land on its lower part.
        std::vector<Ring> crown = {
            {0, 0.64f, cz, 0.16f, 0.2f, 2.4f},  {0, 0.655f, cz, 0.24f, 0.29f, 2.6f}, {0, 0.64f, cz, 0.285f, 0.345f, 2.6f},
            {0, 0.55f, cz, 0.295f, 0.355f, 2.6f}, {0, 0.44f, cz, 0.3f, 0.36f, 2.5f},  {0, base, cz, 0.305f, 0.365f, 2.5f},
        };
        loft(m, crown, 48, {0, 0, 64, 44}, true, false, 64);
        // The brim runs out to 0.5 and folds back under itself to the base, giving it thickness;
        // it maps rows 44..64.
        std::vector<Ring> brim = {
            {0, base, cz, 0.305f, 0.365f, 2.5f},      {0, base - 0.005f, cz, 0.42f, 0.47f, 2.3f},
            {0, base + 0.02f, cz, 0.49f, 0.54f, 2.2f}, {0, base + 0.012f, cz, 0.5f, 0.55f, 2.2f},
            {0, base - 0.018f, cz, 0.43f, 0.48f, 2.3f}, {0, base - 0.025f, cz, 0.3f, 0.36f, 2.5f},
        };
        loft(m, brim, 48, {0, 44, 64, 64}, false, false, 64);
    } else {
        // A moustache under the nose: a swept tube, thick in the middle.
        std::vector<PathPoint> path;
        // t runs -1..1 across 0.17 of width; the ends droop by 0.03·|t|³, the tube sits on the
        // surface with 0.4 of its radius standing out, and the radius falls from 0.023 in the
        // middle to 0.00875 at the tips.
        for (int i = 0; i <= 16; ++i) {
            float t = -1 + 2 * i / 16.0f;
            float x = 0.085f * t;
            float y = -0.098f + 0.012f * (1 - t * t) - 0.03f * std::pow(std::fabs(t), 3.0f);
            head::P3 s = head::surfacePoint(y, std::atan2(x, 0.32f));
            float r = 0.019f * (1 - 0.75f * t * t) + 0.004f;
            path.push_back({x, y, s.z + r * 0.4f, r});
        }
        tube(m, path, 12, {0, 0, 64, 64}, 64);
    }
    return m;
}

// Each accessory's texture coordinates point into bands painted here: for glasses the frame above
// row 32 and noise-free lenses below, for the hat felt, ribbon from row 30 to 44 and brim,
// otherwise strands varying across x.
void accessoryTexture(int n, Bitmap& out) {
    out.setTransparencyFlag(false);
    out.reallocate(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Noise scales colours by 0.92..1 unless a branch below replaces k.
            float k = 0.92f + 0.08f * hashNoise(x, y, 40 + n);
            unsigned char r = 40, g = 40, b = 46;
            if (n == 0) {
                if (y >= 32) {  // lenses
                    r = 200;
                    g = 222;
                    b = 236;
                    k = 1;
                } else {  // frame
                    r = 30;
                    g = 32;
                    b = 40;
                }
            } else if (n == 1) {
                if (y < 30) {
                    r = 120;
                    g = 104;
                    b = 86;
                } else if (y < 44) {  // ribbon
                    r = 50;
                    g = 38;
                    b = 30;
                } else {
                    r = 110;
                    g = 95;
                    b = 78;
                }
            } else {
                float strand = smoothNoise1(x * 0.8f, 5);
                k = 0.75f + 0.45f * strand;
                r = 90;
                g = 60;
                b = 38;
            }
            out.setPixel(x, y, (unsigned char)std::min(255.0f, r * k), (unsigned char)std::min(255.0f, g * k),
                         (unsigned char)std::min(255.0f, b * k));
        }
}

// ------------------------------------------------------------------- bases

MeshBuilder buildBasis(int n) {
    // n 0 is round (exponent 2); any other n is square with rounded corners (exponent 7). Both
    // start with two rings at height 0, so the capped top is flat out to the second ring, with a
    // bevel just outside it.
    MeshBuilder m;
    if (n == 0) {
        // A round plinth with a bevelled top edge.
        std::vector<Ring> rings = {
            {0, 0.0f, 0, 0.42f, 0.42f, 2},   {0, 0.0f, 0, 0.47f, 0.47f, 2},  {0, -0.01f, 0, 0.5f, 0.5f, 2},
            {0, -0.03f, 0, 0.5f, 0.5f, 2},   {0, -0.1f, 0, 0.5f, 0.5f, 2},   {0, -0.11f, 0, 0.52f, 0.52f, 2},
            {0, -0.13f, 0, 0.53f, 0.53f, 2}, {0, -0.15f, 0, 0.53f, 0.53f, 2},
        };
        loft(m, rings, 64, {0, 0, 64, 64}, true, true, 64);
    } else {
        // A square plinth in two steps, corners rounded.
        std::vector<Ring> rings = {
            {0, 0.0f, 0, 0.4f, 0.4f, 7},     {0, 0.0f, 0, 0.44f, 0.44f, 7},   {0, -0.012f, 0, 0.46f, 0.46f, 7},
            {0, -0.07f, 0, 0.46f, 0.46f, 7}, {0, -0.075f, 0, 0.5f, 0.5f, 7},  {0, -0.085f, 0, 0.52f, 0.52f, 7},
            {0, -0.15f, 0, 0.52f, 0.52f, 7},
        };
        loft(m, rings, 64, {0, 0, 64, 64}, true, true, 64);
    }
    return m;
}

// ----------------------------------------------------------------- colours

Colour hairColour(int n) {
    // Indexed 0..kColourCount - 1; each entry holds RGB and a name.
    static const Colour colours[kColourCount] = {
        {38, 30, 26, "black"}, {92, 58, 34, "brown"}, {214, 176, 104, "blond"}, {158, 72, 36, "red"}, {168, 168, 172, "grey"},
    };
    return colours[n];
}

Colour basisColour(int n) {
    static const Colour colours[kColourCount] = {
        {245, 245, 242, "white"}, {40, 42, 48, "black"}, {150, 100, 60, "wood"}, {58, 123, 213, "blue"}, {229, 72, 77, "red"},
    };
    return colours[n];
}

// Index 2 gets wood grain; every other swatch a top-to-bottom sheen from 1.04 to 0.94 times the
// colour, capped at 255.
void basisColourPicture(int n, Bitmap& out) {
    Colour c = basisColour(n);
    out.setTransparencyFlag(false);
    out.reallocate(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float k = 1.0f;
            if (n == 2) {
                // Wood grain.
                float grain = std::sin(y * 0.9f + 3 * smoothNoise1(x * 0.12f, 3) + 0.6f * smoothNoise1(y * 0.3f, 4));
                k = 0.86f + 0.14f * grain;
            } else {
                // A gentle sheen from top to bottom.
                k = 1.04f - 0.1f * (y / 63.0f);
            }
            out.setPixel(x, y, (unsigned char)std::min(255.0f, c.r * k), (unsigned char)std::min(255.0f, c.g * k),
                         (unsigned char)std::min(255.0f, c.b * k));
        }
    // The centre pixel is the colour itself.
    out.setPixel(32, 32, c.r, c.g, c.b);
}

// -------------------------------------------------------------------- face

namespace {

// u comes from the azimuth about the y axis measured from +z, so the front maps to 0.5, +x to
// 0.75, -x to 0.25 and the back to the edges; v is the height scaled linearly from ymax at 0 to
// ymin at 1, not a latitude.
void atlasPosition(float x, float y, float z, float ymin, float ymax, float& u, float& v) {
    // The 0.001 nudges keep points on the axis from giving an undefined direction; the y nudge is
    // taken back out for v.
    x += 0.001f;
    y += 0.001f;
    z += 0.001f;
    float l = std::sqrt(x * x + y * y + z * z);
    if (l == 0) {
        u = 0.5f;
        v = 1;
        return;
    }
    float lat = std::asin(y / l);
    float mu = 0;
    float cl = std::cos(lat);
    if (cl != 0)
        mu = std::acos(std::max(-1.0f, std::min(1.0f, z / (l * cl))));
    float X = mu / kPiFloat;
    if (x < 0)
        X = -X;
    // Equal ymin and ymax put every point at v = 1.
    float Y = ymax == ymin ? -1 : -1 + 2 * (y - 0.001f - ymin) / (ymax - ymin);
    u = (X + 1) / 2;
    v = (1 - Y) / 2;
}

}  // namespace

// Joins head and ears, gives each vertex an atlas position from the height range of the vertices
// the triangles use, and splits the triangles: those across the back go to seamOut with their own
// vertex copies, the rest to headOut, which keeps the full vertex list.
void buildFaceMeshes(MeshBuilder& headOut, MeshBuilder& seamOut) {
    MeshBuilder joined = head::buildHead();
    joined.append(head::buildEars());
    float ymin = 1e9f, ymax = -1e9f;
    for (const Triangle& t : joined.triangles)
        for (int k = 0; k < 3; ++k) {
            ymin = std::min(ymin, joined.vertices[t.v[k]].y + 0.001f);
            ymax = std::max(ymax, joined.vertices[t.v[k]].y + 0.001f);
        }
    for (MeshBuilder::V& v : joined.vertices)
        atlasPosition(v.x, v.y, v.z, ymin, ymax, v.u, v.v);
    headOut = MeshBuilder();
    headOut.vertices = joined.vertices;
    seamOut = MeshBuilder();
    for (const Triangle& t : joined.triangles) {
        float u[3];
        for (int k = 0; k < 3; ++k)
            u[k] = joined.vertices[t.v[k]].u;
        // The face crosses the back of the head when its u values spread by
        // more than a half turn; those faces go to the seam patch, which
        // reads the texture shifted by half its width.
        float e = std::fabs(u[0] - u[1]) + std::fabs(u[1] - u[2]) + std::fabs(u[2] - u[0]);
        // u 0.98, 0.99 and 0.02 give a spread of 1.94, so that face goes to the seam, where
        // shifting by 0.5 and wrapping makes 0.48, 0.49 and 0.52.
        if (e <= 1.0f) {
            headOut.triangles.push_back(t);
            continue;
        }
        // Each seam triangle gets three new vertices, none shared.
        int first = int(seamOut.vertices.size());
        for (int k = 0; k < 3; ++k) {
            MeshBuilder::V v = joined.vertices[t.v[k]];
            v.u += 0.5f;
            v.u -= std::floor(v.u);
            seamOut.vertices.push_back(v);
        }
        seamOut.tri(first, first + 1, first + 2);
    }
}

// Paints the inverse of atlasPosition: each texel's column is an azimuth mu = Xπ and its row a
// height between ymin and ymax, and the head surface at that height and azimuth decides which
// features fall there. The range is taken over all vertices of the same head and ears.
void paintFaceAtlas(Bitmap& out) {
    const int size = 512;
    Canvas c(size, size);
    // The head spans its own height range; the atlas rows follow it.
    MeshBuilder joined = head::buildHead();
    joined.append(head::buildEars());
    float ymin = 1e9f, ymax = -1e9f;
    for (const MeshBuilder::V& v : joined.vertices) {
        ymin = std::min(ymin, v.y + 0.001f);
        ymax = std::max(ymax, v.y + 0.001f);
    }
    const Rgba skin = hexColour(0xE8BD9A), skinShade = hexColour(0xD9A583);
    const Rgba hair = hexColour(0x4A2E1C), brow = hexColour(0x3E2718);
    const Rgba lip = hexColour(0xC9685F), lipDark = hexColour(0x8E4440);
    const Rgba iris = hexColour(0x5B7B96), white = hexColour(0xF7F3EE), lash = hexColour(0x2A1A12);
    // Smoothstep that also works with e0 above e1, as in the jaw shading, where it rises as y
    // falls from -0.2 to -0.45.
    auto smooth = [](float e0, float e1, float v) {
        float t = std::min(1.0f, std::max(0.0f, (v - e0) / (e1 - e0)));
        return t * t * (3 - 2 * t);
    };
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            float X = 2 * (col + 0.5f) / size - 1, Y = 1 - 2 * (row + 0.5f) / size;
            float mu = X * kPiFloat;
            float y = ymin + (Y + 1) / 2 * (ymax - ymin);
            // Heights outside -0.49..0.5 are clamped before the surface lookup.
            head::P3 p = head::surfacePoint(std::max(-0.49f, std::min(0.5f, y)), mu);
            float x = p.x;
            float front = std::cos(mu);
            // Shade grows towards the back, up to 0.35 at mu = ±π, plus up to 0.15 under the jaw.
            Rgba col0 = mixColour(skin, skinShade, 0.35f * (1 - front) * 0.5f + 0.15f * smooth(-0.2f, -0.45f, y));
            // Blush on the cheeks, a touch of shade at the nostrils.
            float blush = std::exp(-(std::pow((std::fabs(x) - 0.15f) / 0.05f, 2.0f) + std::pow((y + 0.03f) / 0.04f, 2.0f)));
            // Gaussian blobs at |x| 0.15 on the cheeks and 0.028 at the nostrils; front > 0 keeps
            // them off the back of the head, where |x| takes the same values again.
            col0 = mixColour(col0, hexColour(0xE39A8A), 0.35f * blush * (front > 0));
            float nostril = std::exp(-(std::pow((std::fabs(x) - 0.028f) / 0.012f, 2.0f) + std::pow((y + 0.06f) / 0.008f, 2.0f)));
            col0 = mixColour(col0, hexColour(0x9A6048), 0.5f * nostril * (front > 0));
            // Facial features only where cos(mu) exceeds 0.3.
            if (front > 0.3f) {
                float ax = std::fabs(x);
                // Lips and the line between them.
                float lipShape = std::pow(ax / 0.078f, 2.0f);
                // Bands either side of the mouth line at -0.144, curving with lipShape, which
                // confines the lips to |x| under 0.078; the upper lip dips slightly at the middle.
                float upper = (y > -0.144f && y < -0.122f - 0.01f * lipShape - 0.004f * std::exp(-std::pow(ax / 0.012f, 2.0f)));
                float lower = (y <= -0.144f && y > -0.17f + 0.016f * lipShape);
                if (lipShape < 1 && (upper || lower))
                    col0 = mixColour(col0, lip, 0.85f);
                if (lipShape < 1.1f && std::fabs(y + 0.144f) < 0.0022f)
                    col0 = mixColour(col0, lipDark, 0.9f);
                // Eyes: white, iris, pupil, lid line.
                float ex = (ax - 0.1f) / 0.046f, ey = (y - 0.082f) / (0.019f * (1 - 0.25f * (ax < 0.1f)));
                // An almond centred at |x| 0.1 and height 0.082, 0.046 wide and 0.019 high each
                // way, 25% lower on the inner half.
                float almond = ex * ex + ey * ey;
                if (almond < 1) {
                    col0 = white;
                    // Iris radius 0.0175 darkening outward, pupil 0.0068, and a highlight only on
                    // the outer side of the pupil.
                    float ir = std::hypot(ax - 0.1f, (y - 0.081f) * 1.0f);
                    if (ir < 0.0175f)
                        col0 = mixColour(iris, darker(iris, 0.3f), ir / 0.0175f);
                    if (ir < 0.0068f)
                        col0 = hexColour(0x111111);
                    if (ir < 0.0025f && ax > 0.1f)
                        col0 = hexColour(0xFFFFFF);
                }
                // The lid line is a band just outside the upper half of the almond.
                if (almond >= 0.8f && almond < 1.35f && y > 0.08f)
                    col0 = mixColour(col0, lash, 0.85f);
                // Eyebrows.
                float bx = (ax - 0.1f) / 0.065f;
                if (std::fabs(bx) < 1) {
                    // Brows arch 0.012 above 0.128, tilt down outward and thin by up to 45% at the
                    // outer end.
                    float by = 0.128f + 0.012f * (1 - bx * bx) - 0.006f * bx;
                    float thick = 0.0085f * (1 - 0.45f * std::max(0.0f, bx));
                    if (std::fabs(y - by) < thick)
                        col0 = mixColour(col0, brow, 0.9f);
                }
            }
            // Painted short hair above the hairline.
            float h = hairline(mu, 1);
            // The painted hair follows style 1's hairline with a soft edge about 0.016 high.
            float hairMix = smooth(h - 0.006f, h + 0.01f, y);
            // The same azimuth band as hairline's flat stretch above the ear, so painted hair
            // stops above the ears.
            if (std::fabs(mu) > 1.3f && std::fabs(mu) < 1.95f && y < 0.16f)
                hairMix *= 0;  // the ears stay clear
            // Strands vary by column only, so they run up and down the texture.
            float strand = 0.85f + 0.3f * smoothNoise1(col * 0.9f, 17);
            Rgba hc = Rgba{hair.r * strand, hair.g * strand, hair.b * strand, 1};
            col0 = mixColour(col0, hc, hairMix);
            col0.a = 1;
            // set writes whole units, so at density d the bitmap is 512·d pixels with each texel a
            // d x d block.
            c.set(col, row, col0);
        }
    // Every pixel is opaque, so flattening on the default white matte leaves the colours as they
    // are.
    c.toBitmap(out, false);
}

}  // namespace parts
