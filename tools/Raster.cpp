/*
 * Renders meshes into a supersampled z-buffer and shades them for previews. The constructor fixes
 * the view and allocates the depth and colour buffers at kSuper times the requested size. Each
 * draw call projects one mesh, sums smooth vertex normals, then scan-converts its triangles
 * against the shared depth buffer, so several meshes can go into one picture. result scales the
 * buffer back down.
 */
#include "tools/Raster.h"

#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Supersampling factor: a 200 x 200 preview is rasterised at 400 x 400.
constexpr int kSuper = 2;
}

// pixelsPerUnit uses the enlarged height: height 200 with unitsHigh 2 gives 400 / 2 = 200 pixels
// per unit. Depth starts at minus infinity, so the first fragment on any pixel always passes.
Raster::Raster(int width, int height, float centreX, float centreY, float centreZ, float unitsHigh, float yawDegrees,
               float pitchDegrees)
    : w(width * kSuper), h(height * kSuper), cx(centreX), cy(centreY), cz(centreZ),
      pixelsPerUnit(height * kSuper / unitsHigh),
      cosYaw(std::cos(yawDegrees * 3.14159265f / 180)), sinYaw(std::sin(yawDegrees * 3.14159265f / 180)),
      cosPitch(std::cos(pitchDegrees * 3.14159265f / 180)), sinPitch(std::sin(pitchDegrees * 3.14159265f / 180)),
      depth(size_t(w) * h, -std::numeric_limits<float>::infinity()), colour(size_t(w) * h) {}

void Raster::project(float x, float y, float z, float& sx, float& sy, float& sz) const {
    x -= cx;
    y -= cy;
    z -= cz;
    // Yaw turns the figure so that a positive angle shows its left side.
    float x1 = x * cosYaw + z * sinYaw;
    float z1 = -x * sinYaw + z * cosYaw;
    // Pitch then tips the yawed point about the x axis. A larger sz means nearer the viewer, which
    // is what the depth test in draw expects.
    float y2 = y * cosPitch - z1 * sinPitch;
    float z2 = y * sinPitch + z1 * cosPitch;
    sx = w / 2.0f + x1 * pixelsPerUnit;
    // Image rows grow downwards, hence the minus sign.
    sy = h / 2.0f - y2 * pixelsPerUnit;
    sz = z2;
}

void Raster::draw(const Mesh& mesh, const Bitmap* texture, const Rgba& flat) {
    const size_t nv = mesh.vertices.size();
    std::vector<float> px(nv), py(nv), pz(nv);
    for (size_t i = 0; i < nv; ++i)
        project(mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z, px[i], py[i], pz[i]);
    // Smooth normals in view space, from area-weighted face normals.
    std::vector<float> nx(nv, 0), ny(nv, 0), nz(nv, 0);
    for (const Triangle& t : mesh.triangles) {
        int a = t.v[0], b = t.v[1], c = t.v[2];
        if (size_t(std::max(a, std::max(b, c))) >= nv)
            continue;
        // Screen y is turned back to point up, and depth is scaled by pixelsPerUnit, so all three
        // axes are in pixels. The unnormalised cross product has a length of twice the triangle's
        // area, which weights each face's share in the vertex sums.
        float ux = px[b] - px[a], uy = -(py[b] - py[a]), uz = (pz[b] - pz[a]) * pixelsPerUnit;
        float vx = px[c] - px[a], vy = -(py[c] - py[a]), vz = (pz[c] - pz[a]) * pixelsPerUnit;
        float fx = uy * vz - uz * vy, fy = uz * vx - ux * vz, fz = ux * vy - uy * vx;
        for (int k : {a, b, c}) {
            nx[k] += fx;
            ny[k] += fy;
            nz[k] += fz;
        }
    }
    // Texturing needs a non-empty bitmap and at least one coordinate per triangle corner.
    // Otherwise the flat colour is used.
    const bool textured = texture && texture->getWidth() > 0 && mesh.hasTextureCoordinates() &&
                          mesh.textureCoordinates.size() >= mesh.triangles.size() * 3;
    const float lx = -0.35f, ly = 0.55f, lz = 0.76f;  // light from upper left, in front
    for (size_t ti = 0; ti < mesh.triangles.size(); ++ti) {
        const Triangle& t = mesh.triangles[ti];
        int id[3] = {t.v[0], t.v[1], t.v[2]};
        if (size_t(std::max(id[0], std::max(id[1], id[2]))) >= nv)
            continue;
        float x0 = px[id[0]], y0 = py[id[0]], x1 = px[id[1]], y1 = py[id[1]], x2 = px[id[2]], y2 = py[id[2]];
        float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        // Edge-on triangles have no area and are skipped. The signed area is kept, so both
        // windings are drawn.
        if (std::fabs(area) < 1e-9f)
            continue;
        int minX = std::max(0, int(std::floor(std::min(x0, std::min(x1, x2)))));
        int maxX = std::min(w - 1, int(std::ceil(std::max(x0, std::max(x1, x2)))));
        int minY = std::max(0, int(std::floor(std::min(y0, std::min(y1, y2)))));
        int maxY = std::min(h - 1, int(std::ceil(std::max(y0, std::max(y1, y2)))));
        float tu[3] = {0, 0, 0}, tv[3] = {0, 0, 0};
        // Example for the wrap test below: corners at u 0.95, 0.02 and 0.97 have differences
        // summing to 1.9, so all three take 0.95.
        if (textured) {
            for (int k = 0; k < 3; ++k) {
                tu[k] = mesh.textureCoordinates[ti * 3 + k].x;
                tv[k] = mesh.textureCoordinates[ti * 3 + k].y;
                tu[k] -= std::floor(tu[k]);
            }
            // Faces across the wrap of u take their first corner's u, as
            // the program's textured drawing does.
            if (std::fabs(tu[0] - tu[1]) + std::fabs(tu[1] - tu[2]) + std::fabs(tu[0] - tu[2]) > 1)
                tu[1] = tu[2] = tu[0];
        }
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                float sxp = x + 0.5f, syp = y + 0.5f;
                // Each weight is the sub-triangle opposite its corner divided by the signed area.
                // Points inside get three non-negative weights whichever way the triangle winds.
                float w0 = ((x1 - sxp) * (y2 - syp) - (x2 - sxp) * (y1 - syp)) / area;
                float w1 = ((x2 - sxp) * (y0 - syp) - (x0 - sxp) * (y2 - syp)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0)
                    continue;
                float z = w0 * pz[id[0]] + w1 * pz[id[1]] + w2 * pz[id[2]];
                size_t idx = size_t(y) * w + x;
                // Larger z is nearer. On equal depth the earlier fragment is kept.
                if (z <= depth[idx])
                    continue;
                depth[idx] = z;
                float nnx = w0 * nx[id[0]] + w1 * nx[id[1]] + w2 * nx[id[2]];
                float nny = w0 * ny[id[0]] + w1 * ny[id[1]] + w2 * ny[id[2]];
                float nnz = w0 * nz[id[0]] + w1 * nz[id[1]] + w2 * nz[id[2]];
                float len = std::sqrt(nnx * nnx + nny * nny + nnz * nnz);
                if (len > 0) {
                    nnx /= len;
                    nny /= len;
                    nnz /= len;
                }
                if (nnz < 0) {  // back faces seen through open meshes
                    nnx = -nnx;
                    nny = -nny;
                    nnz = -nnz;
                }
                // Lambert term with a fixed light direction that is close to unit length.
                float diffuse = std::max(0.0f, nnx * lx + nny * ly + nnz * lz);
                // Blinn highlight with the viewer along +z.
                float hx = lx, hy = ly, hz = lz + 1;
                // Half vector between the light and the +z view direction. Exponent 24 keeps the
                // highlight small.
                float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
                float specular = std::pow(std::max(0.0f, (nnx * hx + nny * hy + nnz * hz) / hl), 24.0f) * 0.18f;
                Rgba base = flat;
                if (textured) {
                    float u = w0 * tu[0] + w1 * tu[1] + w2 * tu[2];
                    float v = w0 * tv[0] + w1 * tv[1] + w2 * tv[2];
                    u -= std::floor(u);
                    v = std::min(1.0f, std::max(0.0f, v));
                    // The clamp covers u * width rounding up to the width. v is not flipped, so v
                    // = 0 reads the bitmap's first row.
                    int tx = std::min(texture->getWidth() - 1, int(u * texture->getWidth()));
                    int ty = std::min(texture->getHeight() - 1, int(v * texture->getHeight()));
                    unsigned char r, g, b;
                    texture->getPixel(tx, ty, r, g, b);
                    base = Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1};
                }
                // Ambient 0.38 plus up to 0.66 diffuse, so a fully lit surface reaches 1.04 before
                // the clamp. The flat colour's alpha is ignored, and every drawn pixel is opaque.
                float light = 0.38f + 0.66f * diffuse;
                colour[idx] = Rgba{std::min(1.0f, base.r * light + specular), std::min(1.0f, base.g * light + specular),
                                   std::min(1.0f, base.b * light + specular), 1};
            }
    }
}

Canvas Raster::result() const {
    Canvas big(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            big.set(x, y, colour[size_t(y) * w + x]);
    // Scaled down by kSuper in each direction, for example from 400 x 400 to 200 x 200.
    return big.resampled(w / kSuper, h / kSuper);
}
