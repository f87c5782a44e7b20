/*
 * Builds the synthetic head from one parametric surface, surface(alpha, y), which lofts
 * superellipse slices from headPart and the neck in slice and adds a nose. buildHead samples that
 * surface on a row and column grid for the mesh, then again once per texel to paint and light the
 * texture. Both use heightOfRow and the same alpha range, so the coordinate (i/kColumns, j/kRows)
 * lands on the texel painted for that point. The outline radii march rays against the same slices.
 * Photos need beginPhotoRender, photoVertex and endPhotoRender in that order, because the first
 * pushes GL state and the last pops it.
 */
#include "tools/SyntheticHead.h"

#include "geometry/Angles.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace synthetic {
namespace {

// The mesh and texture span kTop down to kBottom. The photo scale of 1.5 puts kBottom at -1.125,
// past the clip edge at -1, so the neck's open end stays out of the photos.
constexpr double kTop = 0.49;      // crown
constexpr double kChin = -0.33;    // lowest point of the head part
constexpr double kBottom = -0.75;  // open end of the neck, below the photos
// 151 by 161 vertices make 24311, with a largest index of 150 * 161 + 160 = 24310, so the uint16_t
// indices built from them fit.
constexpr int kRows = 150;
constexpr int kColumns = 160;
constexpr int kTextureWidth = 1024;
constexpr int kTextureHeight = 512;

// One horizontal slice: half width and the front and back extents in z.
struct Slice {
    double rx = 0, zFront = 0, zBack = 0;
};

// Outside kChin..kTop this returns the empty slice. Below y = 0.08, d runs from 0 to 1 at kChin,
// and the front uses 1 - d^8, which stays full longer than the back's 1 - d^2. Example: at y =
// 0.08 both branches give rx 0.29, zFront 0.30 and zBack -0.38; at kChin all close to rx 0 and z
// -0.04.
Slice headPart(double y) {
    Slice s;
    if (y > kTop || y < kChin)
        return s;
    if (y >= 0.08) {
        const double e = (y - 0.08) / (kTop - 0.08);
        const double k = std::sqrt(std::max(0.0, 1 - e * e));
        s.rx = 0.29 * std::pow(k, 0.9);
        s.zFront = -0.04 + 0.34 * k;
        s.zBack = -0.04 - 0.34 * k;
    } else {
        const double d = (0.08 - y) / (0.08 - kChin);
        const double k = std::sqrt(std::max(0.0, 1 - d * d * d * d));
        s.rx = 0.29 * (1 - 0.45 * d * d) * k;
        s.zFront = -0.04 + 0.34 * (1 - 0.12 * d * d) * std::sqrt(std::max(0.0, 1 - std::pow(d, 8)));
        s.zBack = -0.04 - 0.34 * std::sqrt(std::max(0.0, 1 - d * d));
    }
    return s;
}

Slice slice(double y) {
    Slice s = headPart(y);
    // From y = -0.02 down to kBottom the slice grows to at least a neck box of half width 0.12,
    // from z -0.19 to 0.06. Below kChin headPart is empty, so only the box remains.
    if (y <= -0.02 && y >= kBottom) {
        s.rx = std::max(s.rx, 0.12);
        s.zFront = std::max(s.zFront, 0.06);
        s.zBack = std::min(s.zBack, -0.19);
    }
    return s;
}

// How far the nose stands out of the face at (x, y).
double nose(double x, double y) {
    // Above the tip at y = -0.045 the nose falls off over 0.055, but below it over only 0.015,
    // giving a sharp underside. The peak is 0.045 at x = 0.
    const double along = y > -0.045 ? (y + 0.045) / 0.055 : (y + 0.045) / 0.015;
    return 0.045 * std::exp(-along * along) * std::exp(-(x / 0.024) * (x / 0.024));
}

// The surface point at longitude alpha (0 straight ahead, +-pi behind) and
// height y.
Point surface(double alpha, double y) {
    // Slices are superellipses, fuller than ellipses as skulls are, a
    // little flatter in front than behind.
    const Slice s = slice(y);
    // Exponent 2/n is below 1. At alpha = 0 this gives x = 0 and z = zFront plus the nose; at
    // alpha = pi/2 it gives x = rx and z at the slice middle.
    const double c = std::cos(alpha), n = c > 0 ? 2.3 : 2.5;
    const double x = s.rx * std::copysign(std::pow(std::fabs(std::sin(alpha)), 2 / n), std::sin(alpha));
    const double middle = (s.zFront + s.zBack) / 2, half = (s.zFront - s.zBack) / 2;
    double z = middle + half * std::copysign(std::pow(std::fabs(c), 2 / n), c);
    if (std::cos(alpha) > 0)
        z += nose(x, y);
    return Point(x, y, z);
}

double heightOfRow(double t) { return kTop - (kTop - kBottom) * t; }

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

double smoothNoise(double a, double b) {
    return 0.5 * std::sin(a * 7.1 + b * 3.3) * std::cos(b * 5.7 - a * 2.9) + 0.3 * std::sin(a * 17.3 + b * 13.1);
}

// The painted colour at a surface point, before the light.
void paint(const Point& p, double alpha, double rgb[3]) {
    const double x = p.x, y = p.y;
    const double variation = 1 + 0.04 * smoothNoise(alpha * 3, y * 9);
    double c[3] = {214 * variation, 164 * variation, 136 * variation};
    // Hair: a hairline high on the forehead, lower at the temples, down to
    // the nape at the back.
    const double side = std::min(1.0, std::fabs(alpha) / 1.6);
    // At alpha 0 the hairline sits at y 0.33 and at |alpha| 1.6 at 0.21. Behind that it falls
    // linearly to -0.09 at |alpha| = pi.
    const double hairline = 0.33 - 0.12 * side * side - 0.30 * std::max(0.0, std::fabs(alpha) - 1.6) / (kPi - 1.6);
    const bool isHair = y > hairline && !(std::fabs(alpha) > 1.2 && std::fabs(alpha) < 1.75 && y < 0.16);
    if (isHair) {
        const double strand = 0.85 + 0.15 * std::sin(alpha * 90 + y * 40) + 0.05 * smoothNoise(alpha * 11, y * 30);
        c[0] = 88 * strand;
        c[1] = 58 * strand;
        c[2] = 38 * strand;
    }
    // Features are tested in x and y only, so they act as a front projection. cos(alpha) > 0.3
    // keeps them off the back, where the same x and y recur.
    const bool front = std::cos(alpha) > 0.3;
    if (front) {
        // Cheeks a little redder.
        for (double cx : {-0.14, 0.14})
            if (inEllipse(x, y, cx, -0.03, 0.055, 0.045)) {
                c[0] *= 1.04;
                c[1] *= 0.95;
            }
        for (double cx : {-0.095, 0.095})
            if (inEllipse(x, y, cx, 0.135, 0.047, 0.012)) {
                c[0] = 92;
                c[1] = 62;
                c[2] = 46;
            }
        // Later features overwrite earlier colours. The eye white, centred at x ±0.09 with half
        // width 0.035, spans 0.055 to 0.125, the corners features() reports.
        for (double cx : {-0.09, 0.09}) {
            if (inEllipse(x, y, cx, 0.075, 0.035, 0.013)) {
                c[0] = 236;
                c[1] = 232;
                c[2] = 226;
                if (inEllipse(x, y, cx, 0.075, 0.012, 0.012)) {
                    c[0] = 72;
                    c[1] = 104;
                    c[2] = 136;
                }
                if (inEllipse(x, y, cx, 0.075, 0.005, 0.005))
                    c[0] = c[1] = c[2] = 22;
            }
        }
        for (double cx : {-0.017, 0.017})
            if (inEllipse(x, y, cx, -0.078, 0.008, 0.005)) {
                c[0] = 120;
                c[1] = 72;
                c[2] = 60;
            }
        // This ellipse spans x ±0.055 at y -0.175, the mouth corners in features(), and a band of
        // half height 0.0025 forms the parting.
        if (inEllipse(x, y, 0, -0.175, 0.055, 0.018)) {
            const bool parting = std::fabs(y + 0.175) < 0.0025;
            c[0] = parting ? 110 : 178;
            c[1] = parting ? 50 : 82;
            c[2] = parting ? 50 : 80;
        }
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = c[k];
}

}  // namespace

Head buildHead() {
    Head head;
    Mesh& m = head.mesh;
    // Columns 0 and kColumns both lie at alpha ±pi, which duplicates the seam vertices so no
    // triangle's u wraps from 1 back to 0.
    for (int j = 0; j <= kRows; ++j) {
        const double y = heightOfRow(double(j) / kRows);
        for (int i = 0; i <= kColumns; ++i)
            m.vertices.push_back(surface(-kPi + 2 * kPi * i / kColumns, y));
    }
    auto at = [](int j, int i) { return std::uint16_t(j * (kColumns + 1) + i); };
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const std::uint16_t a = at(j, i), b = at(j, i + 1), c = at(j + 1, i), d = at(j + 1, i + 1);
            Triangle t1, t2;
            t1.v[0] = a;
            t1.v[1] = c;
            t1.v[2] = b;
            t2.v[0] = b;
            t2.v[1] = c;
            t2.v[2] = d;
            m.triangles.push_back(t1);
            m.triangles.push_back(t2);
        }
    // Texture coordinates are stored per triangle corner, three per triangle in triangle order,
    // and are recovered from each index's row and column. renderPhoto reads them at 3 * t + k.
    for (const Triangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const int index = t.v[k];
            const int j = index / (kColumns + 1), i = index % (kColumns + 1);
            m.textureCoordinates.emplace_back(double(i) / kColumns, double(j) / kRows, 0);
        }

    // The texture: paint at each texel's surface point and light it from
    // the upper front, softly, as a photo without flash shows it.
    Bitmap& tex = head.texture;
    tex.reallocate(kTextureWidth, kTextureHeight);
    // (0.25, 0.35, 1) has length about 1.09, so this is close to a unit vector pointing up and
    // forward.
    const double light[3] = {0.25 / 1.09, 0.35 / 1.09, 1.0 / 1.09};
    for (int j = 0; j < kTextureHeight; ++j) {
        const double y = heightOfRow((j + 0.5) / kTextureHeight);
        for (int i = 0; i < kTextureWidth; ++i) {
            const double alpha = -kPi + 2 * kPi * (i + 0.5) / kTextureWidth;
            const Point p = surface(alpha, y);
            // The normal comes from central differences. At alpha 0 the tangent points +x and up
            // points +y, so the cross product points +z, out of the face.
            const Point tangent = surface(alpha + 1e-3, y) - surface(alpha - 1e-3, y);
            const Point up = surface(alpha, y + 1e-3) - surface(alpha, y - 1e-3);
            const Point n = cross(tangent, up).normalized();
            const double lit = 0.75 + 0.25 * std::max(0.0, n.x * light[0] + n.y * light[1] + n.z * light[2]);
            double rgb[3];
            paint(p, alpha, rgb);
            tex.setPixel(i, j, static_cast<unsigned char>(std::min(255.0, rgb[0] * lit)),
                         static_cast<unsigned char>(std::min(255.0, rgb[1] * lit)),
                         static_cast<unsigned char>(std::min(255.0, rgb[2] * lit)));
        }
    }
    return head;
}

// Steps outward from the origin by 0.0005 and returns the first r that leaves the head-only
// silhouette, capped at 1.5. The negated sine turns phi clockwise. Example: phi = 0 stays at y =
// 0, where rx is about 0.285 model units, or 0.43 in the photo.
double frontOutlineRadius(double phi) {
    const double dx = std::cos(phi), dy = -std::sin(phi);
    double r = 0;
    for (; r < 1.5; r += 0.0005) {
        const double x = r * dx, y = r * dy;
        const Slice s = headPart(y);
        if (y > kTop || y < kChin || std::fabs(x) > s.rx)
            break;
    }
    return r;
}

// Same march in the side frame, with z horizontal. It stops outside y -0.5..kTop or beyond zBack
// and zFront, with the front moved out by the nose profile at x = 0. Using slice counts the neck.
double sideOutlineRadius(double cx, double cy, double theta) {
    const double dx = std::cos(theta), dy = std::sin(theta);
    double r = 0;
    for (; r < 2; r += 0.0005) {
        const double z = cx + r * dx, y = cy + r * dy;
        const Slice s = slice(y);
        // The neck runs on out of the photo; a user ends it where the
        // generic head's neck ends.
        if (y > kTop || y < -0.5 || z < s.zBack || z > s.zFront + nose(0, y))
            break;
    }
    return r;
}

// These values must agree with the eye and lip ellipses in paint.
Features features() {
    return Features{{-0.125, 0.075, -0.055, 0.075}, {0.125, 0.075, 0.055, 0.075}, {-0.055, -0.175, 0, -0.175, 0.055, -0.175}};
}

// Pushes every GL attribute group. endPhotoRender pops them, so each call needs its pair in the
// same context.
void beginPhotoRender(int size, bool) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, size, size);
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Depth maps z = 4 to the near plane, so under GL_LESS the largest z wins. That is the face in
    // the front view and +x in the side view.
    glOrtho(-1, 1, -1, 1, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A white vertex colour under GL_MODULATE keeps the texture's baked light unchanged, and
    // fixed-function lighting stays off.
    glColor3f(1, 1, 1);
}

void photoVertex(const Point& p, bool side) {
    if (side)
        glVertex3d(1.5 * p.z, 1.5 * p.y, p.x);
    else
        glVertex3d(1.5 * p.x, 1.5 * p.y, p.z);
}

void endPhotoRender(int size, Bitmap& out) {
    std::vector<unsigned char> rgba(size_t(size) * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopAttrib();
    out.setTransparencyFlag(false);
    out.reallocate(size, size);
    for (int y = 0; y < size; ++y) {
        // GL returns rows bottom first, so row size-1-y becomes row y, and only the RGB bytes of
        // each pixel are kept.
        const unsigned char* src = rgba.data() + size_t(size - 1 - y) * size * 4;
        unsigned char* dst = out.getData() + size_t(y) * size * 3;
        for (int x = 0; x < size; ++x)
            std::memcpy(dst + 3 * x, src + 4 * x, 3);
    }
}

void renderPhoto(const Head& head, bool side, int size, Bitmap& out) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The texture rows are read as tightly packed. Edge clamping keeps u = 0 and u = 1 at the seam
    // from filtering into each other.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, head.texture.getWidth(), head.texture.getHeight(), 0, GL_RGB,
                 GL_UNSIGNED_BYTE, head.texture.getData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    beginPhotoRender(size, side);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    const Mesh& m = head.mesh;
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const Point& uv = m.textureCoordinates[3 * t + size_t(k)];
            glTexCoord2f(uv.x, uv.y);
            photoVertex(m.vertices[m.triangles[t].v[k]], side);
        }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    endPhotoRender(size, out);
    glDeleteTextures(1, &name);
}

}  // namespace synthetic
