#include "tools/HeadModel.h"

#include "geometry/Angles.h"

#include <algorithm>
#include <cmath>

namespace head {

namespace {

// Linear interpolation in a table of (y, value) rows sorted by falling y.
float interpolate(const float (*table)[2], int n, float y) {
    if (y >= table[0][0])
        return table[0][1];
    for (int i = 1; i < n; ++i)
        if (y >= table[i][0]) {
            float t = (y - table[i][0]) / (table[i - 1][0] - table[i][0]);
            return table[i][1] + t * (table[i - 1][1] - table[i][1]);
        }
    return table[n - 1][1];
}

// Right half of the default outline polygon: half-width by height.
const float kHalfWidth[][2] = {
    {0.506f, 0.0f},    {0.503f, 0.045f}, {0.495f, 0.085f}, {0.478f, 0.126f}, {0.411f, 0.198f}, {0.318f, 0.25f},
    {0.199f, 0.268f},  {0.089f, 0.268f}, {-0.009f, 0.25f}, {-0.104f, 0.224f}, {-0.243f, 0.159f},
    {-0.275f, 0.105f}, {-0.29f, 0.06f},  {-0.297f, 0.0f},
};
// Front of the skull and face on the centre line (z), before the features.
const float kFront[][2] = {
    {0.506f, -0.02f}, {0.495f, 0.06f},  {0.475f, 0.11f}, {0.445f, 0.165f}, {0.405f, 0.215f}, {0.36f, 0.252f},
    {0.31f, 0.28f},   {0.26f, 0.298f},  {0.2f, 0.308f},  {0.14f, 0.312f},  {0.08f, 0.3f},    {0.0f, 0.305f},
    {-0.07f, 0.305f}, {-0.144f, 0.298f}, {-0.2f, 0.288f}, {-0.25f, 0.272f}, {-0.285f, 0.245f}, {-0.297f, 0.215f},
};
// Back of the skull (z), rising under the jaw towards the chin.
const float kBack[][2] = {
    {0.506f, -0.02f}, {0.495f, -0.1f},  {0.475f, -0.16f}, {0.445f, -0.22f}, {0.405f, -0.275f}, {0.36f, -0.315f},
    {0.31f, -0.345f}, {0.26f, -0.365f}, {0.2f, -0.378f},  {0.14f, -0.38f},  {0.08f, -0.37f},   {0.0f, -0.345f},
    {-0.07f, -0.305f}, {-0.144f, -0.245f}, {-0.2f, -0.15f}, {-0.25f, -0.02f}, {-0.285f, 0.06f}, {-0.297f, 0.1f},
};

constexpr float kNeckZ = -0.07f, kNeckRx = 0.13f, kNeckRz = 0.135f;
constexpr float kNeckTop = -0.08f, kChinY = -0.297f, kNeckBottom = -0.5f;

float centreZ(float y) {
    // Under the jaw the slice centre moves forward so it stays inside both
    // the chin and the neck.
    if (y > -0.2f)
        return -0.03f;
    if (y > -0.297f)
        return -0.03f + (-0.2f - y) * 0.6f;
    return std::max(kNeckZ, 0.028f - (-0.297f - y) * 3.0f);
}

// Distance from the slice centre to the superellipse |x/W|^n + |dz/D|^n = 1
// along (sin t, cos t), where D is the front or back half-depth.
float rayToSkull(float y, float t) {
    float w = interpolate(kHalfWidth, 14, y);
    float zf = interpolate(kFront, 18, y), zb = interpolate(kBack, 18, y);
    if (w <= 1e-4f || zf - zb <= 1e-4f)
        return 0;
    float zc = centreZ(y);
    float z0 = 0.5f * (zf + zb);
    float dx = std::sin(t), dz = std::cos(t);
    auto inside = [&](float r) {
        float x = r * dx, z = zc + r * dz;
        float d = z >= z0 ? (zf - z0) : (z0 - zb);
        float n = z >= z0 ? 2.5f : 2.15f;
        return std::pow(std::fabs(x / w), n) + std::pow(std::fabs((z - z0) / d), n) <= 1.0f;
    };
    // Walk out to the last inside sample, then refine; the centre may lie
    // outside the slice under the jaw.
    const int steps = 200;
    int last = -1;
    for (int i = 0; i <= steps; ++i)
        if (inside(float(i) / steps))
            last = i;
    if (last < 0)
        return 0;
    float lo = float(last) / steps, hi = std::min(1.0f, float(last + 1) / steps);
    for (int i = 0; i < 32; ++i) {
        float mid = 0.5f * (lo + hi);
        (inside(mid) ? lo : hi) = mid;
    }
    return lo;
}

float rayToNeck(float y, float t) {
    if (y > kNeckTop)
        return 0;
    float zc = centreZ(y);
    // Ray from (0, zc) against the ellipse centred at (0, kNeckZ).
    float dx = std::sin(t), dz = std::cos(t);
    float oz = zc - kNeckZ;
    float a = dx * dx / (kNeckRx * kNeckRx) + dz * dz / (kNeckRz * kNeckRz);
    float b = 2 * oz * dz / (kNeckRz * kNeckRz);
    float c = oz * oz / (kNeckRz * kNeckRz) - 1;
    float disc = b * b - 4 * a * c;
    if (disc < 0)
        return 0;
    return std::max(0.0f, (-b + std::sqrt(disc)) / (2 * a));
}

float gauss(float x, float y, float cx, float cy, float sx, float sy) {
    float a = (x - cx) / sx, b = (y - cy) / sy;
    return std::exp(-(a * a + b * b));
}

// Forward relief of the face at (x, y).
float relief(float x, float y) {
    float ax = std::fabs(x);
    float d = 0;
    d += 0.02f * gauss(ax, y, 0.1f, 0.14f, 0.085f, 0.024f);     // brow ridge
    d -= 0.042f * gauss(ax, y, 0.1f, 0.082f, 0.062f, 0.042f);   // eye socket
    d += 0.024f * gauss(ax, y, 0.1f, 0.078f, 0.042f, 0.022f);   // eyeball under the lids
    d += 0.012f * gauss(ax, y, 0.16f, -0.02f, 0.06f, 0.06f);    // cheekbones
    // Nose: a ridge from the bridge to the tip, widening and rising.
    static const float noseHeight[][2] = {{0.13f, 0.0f},  {0.1f, 0.012f},  {0.06f, 0.03f},  {0.02f, 0.05f},
                                          {-0.02f, 0.072f}, {-0.04f, 0.078f}, {-0.058f, 0.05f}, {-0.075f, 0.0f}};
    float nh = interpolate(noseHeight, 8, y);
    float nw = 0.02f + 0.016f * std::min(1.0f, std::max(0.0f, (0.1f - y) / 0.14f));
    d += nh * std::exp(-std::pow(ax / nw, 2.0f));
    d += 0.026f * gauss(ax, y, 0.036f, -0.052f, 0.024f, 0.02f);  // nostril wings
    d += 0.022f * gauss(x, y, 0, -0.123f, 0.075f, 0.016f) * std::exp(-std::pow(ax / 0.085f, 4.0f));  // upper lip
    d += 0.02f * gauss(x, y, 0, -0.166f, 0.065f, 0.017f);                                            // lower lip
    d -= 0.014f * std::exp(-std::pow((y + 0.144f) / 0.008f, 2.0f)) * std::exp(-std::pow(ax / 0.07f, 4.0f));  // mouth
    d -= 0.008f * gauss(x, y, 0, -0.205f, 0.06f, 0.015f);   // fold under the lip
    d += 0.018f * gauss(x, y, 0, -0.25f, 0.065f, 0.03f);    // chin
    return d;
}

}  // namespace

P3 surfacePoint(float y, float theta, float offset) {
    float rs = rayToSkull(y, theta);
    float rn = rayToNeck(y, theta);
    // Smooth maximum: the neck blends into the jaw and the back of the skull.
    const float k = 8;
    float r = std::pow(std::pow(rs, k) + std::pow(rn, k), 1 / k);
    float zc = centreZ(y);
    float x = (r + offset) * std::sin(theta), z = zc + (r + offset) * std::cos(theta);
    // Features only on the front of the face.
    float front = std::cos(theta);
    float weight = std::min(1.0f, std::max(0.0f, (front - 0.45f) / 0.4f));
    if (y > kChinY - 0.02f && y < 0.3f)
        z += relief(x, y) * weight * weight * (3 - 2 * weight);
    return {x, y, z};
}

namespace {

// Slice heights: denser around the eyes, nose, mouth and chin.
std::vector<float> sliceHeights() {
    std::vector<float> ys = {0.506f, 0.497f,  0.475f,  0.44f,   0.39f,   0.335f,  0.28f,   0.225f,  0.175f,  0.138f,
                             0.105f, 0.08f,   0.055f,  0.02f,   -0.015f, -0.04f,  -0.068f, -0.1f,   -0.126f, -0.144f,
                             -0.166f, -0.2f,  -0.235f, -0.265f, -0.288f, -0.302f, -0.33f,  -0.38f,  -0.44f,  -0.5f};
    return ys;
}

// Azimuths with more columns on the face than at the back.
float azimuth(int j, int n) {
    float t = float(j) / n;
    return 2 * kPiFloat * t - 0.36f * std::sin(2 * kPiFloat * t);
}

}  // namespace

MeshBuilder buildHead() {
    MeshBuilder m;
    std::vector<float> ys = sliceHeights();
    const int cols = 36;
    // Pole at the crown, then rings down to the bottom of the neck.
    int pole = m.add(0, ys[0], centreZ(ys[0]));
    int firstRing = int(m.vertices.size());
    for (size_t i = 1; i < ys.size(); ++i)
        for (int j = 0; j < cols; ++j) {
            P3 p = surfacePoint(ys[i], azimuth(j, cols));
            m.add(p.x, p.y, p.z);
        }
    for (int j = 0; j < cols; ++j)
        m.tri(pole, firstRing + j, firstRing + (j + 1) % cols);
    const int rings = int(ys.size()) - 1;
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < cols; ++j) {
            int j1 = (j + 1) % cols;
            int a = firstRing + i * cols + j, b = firstRing + (i + 1) * cols + j;
            int c = firstRing + (i + 1) * cols + j1, d = firstRing + i * cols + j1;
            m.quad(a, b, c, d);
        }
    // Close the neck with a flat cap.
    int last = firstRing + (rings - 1) * cols;
    int centre = m.add(0, ys.back(), kNeckZ);
    for (int j = 0; j < cols; ++j)
        m.tri(centre, last + (j + 1) % cols, last + j);
    return m;
}

namespace {

// One ear on the +x side: a relief disc (helix rim, antihelix, bowl) with a
// back that sinks into the head.
MeshBuilder buildRightEar() {
    MeshBuilder m;
    const int rings = 5, cols = 16;
    const float cy = kEarY, cz = kEarZ;
    auto outline = [](float psi, float& ry, float& rz) {
        // Taller than wide, fuller at the top, a lobe at the bottom.
        float s = std::sin(psi);
        ry = s > 0 ? 0.1f : 0.092f;
        rz = 0.05f + 0.012f * s;
    };
    auto rootX = [&](float y, float z) {
        // The head's side at this point, a little inside.
        P3 side = surfacePoint(y, kPiFloat / 2 + (z - cz) * 1.2f);
        return side.x - 0.012f;
    };
    // Tilt: the back edge stands further out than the front edge.
    auto place = [&](float y, float z, float lift) {
        float base = rootX(cy, cz);
        float out = lift + 0.02f + std::max(0.0f, (cz - z)) * 0.45f;
        return head::P3{base + out, y, z};
    };
    auto relief = [](float rho, float psi) {
        float helix = 0.02f * std::exp(-std::pow((rho - 0.9f) / 0.09f, 2.0f));
        float antihelix = 0.01f * std::exp(-std::pow((rho - 0.6f) / 0.1f, 2.0f)) * (std::sin(psi) > -0.3f ? 1 : 0.3f);
        float bowl = -0.012f * std::exp(-std::pow(rho / 0.38f, 2.0f));
        return helix + antihelix + bowl;
    };
    // Outer face.
    int centre;
    {
        head::P3 p = place(cy - 0.01f, cz + 0.006f, relief(0, 0));
        centre = m.add(p.x, p.y, p.z);
    }
    int first = int(m.vertices.size());
    for (int i = 1; i <= rings; ++i) {
        float rho = float(i) / rings;
        for (int j = 0; j < cols; ++j) {
            float psi = 2 * kPiFloat * j / cols;
            float ry, rz;
            outline(psi, ry, rz);
            float y = cy - 0.01f * (1 - rho) + rho * ry * std::sin(psi);
            float z = cz + 0.006f * (1 - rho) + rho * rz * std::cos(psi);
            head::P3 p = place(y, z, relief(rho, psi));
            m.add(p.x, p.y, p.z);
        }
    }
    // Orientation: seen from +x, psi runs counter-clockwise when z points
    // left, so these fans face outwards.
    for (int j = 0; j < cols; ++j)
        m.tri(centre, first + (j + 1) % cols, first + j);
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < cols; ++j) {
            int j1 = (j + 1) % cols;
            m.quad(first + i * cols + j, first + i * cols + j1, first + (i + 1) * cols + j1, first + (i + 1) * cols + j);
        }
    // Back: from the rim, folding behind, into the head.
    int rim = first + (rings - 1) * cols;
    int prev = rim;
    const float backSteps[3][2] = {{0.97f, -0.012f}, {0.82f, -0.035f}, {0.6f, -0.07f}};
    for (const auto& step : backSteps) {
        int ring = int(m.vertices.size());
        for (int j = 0; j < cols; ++j) {
            float psi = 2 * kPiFloat * j / cols;
            float ry, rz;
            outline(psi, ry, rz);
            float y = cy + step[0] * ry * std::sin(psi);
            float z = cz + step[0] * rz * std::cos(psi);
            head::P3 p = place(y, z, relief(1, psi));
            m.add(p.x + step[1], p.y, p.z);
        }
        for (int j = 0; j < cols; ++j) {
            int j1 = (j + 1) % cols;
            m.quad(prev + j, prev + j1, ring + j1, ring + j);
        }
        prev = ring;
    }
    return m;
}

}  // namespace

MeshBuilder buildEars() {
    MeshBuilder right = buildRightEar();
    MeshBuilder both = right;
    both.append(right.mirroredX());
    return both;
}

}  // namespace head
