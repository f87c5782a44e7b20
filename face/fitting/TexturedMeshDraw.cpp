/*
 * Draws a head as textured triangles, each face taking its three texture coordinates from the
 * per-corner list with its u values folded into [0, 1) by wrapFaceU; drawPreview sets the photo
 * projection and draws the working head this way.
 */
#include "face/fitting/TexturedMeshDraw.h"

#include "face/fitting/HeadFit.h"
#include "face/fitting/PhotoFrameDraw.h"
#include "geometry/Mesh.h"

#include <GL/gl.h>

#include <cmath>

void wrapFaceU(const float u[3], double wrapped[3]) {
    for (int j = 0; j < 3; ++j) {
        double w = double(u[j]) - std::floor(double(u[j]));
        if (!(w >= 0 && w < 1))  // rounding up to 1, or a value with no place at all
            w = 0;
        wrapped[j] = w;
    }
    // A face across the seam has wrapped u values far apart: u 0.95, 1.02, 0.98 wrap to 0.95,
    // 0.02, 0.98, spread 1.92, so all take 0.95.
    const double spread =
        std::fabs(wrapped[0] - wrapped[1]) + std::fabs(wrapped[1] - wrapped[2]) + std::fabs(wrapped[2] - wrapped[0]);
    if (spread > 1)
        wrapped[1] = wrapped[2] = wrapped[0];
}

void drawTexturedMesh(const Mesh& mesh) {
    const std::size_t n = mesh.vertices.size();
    const std::vector<Point>& tc = mesh.textureCoordinates;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glColor3f(1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const Triangle& tri = mesh.triangles[t];
        if (tri.v[0] >= n || tri.v[1] >= n || tri.v[2] >= n)
            continue;
        float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        // Coordinates are stored three per face in triangle order.
        if (3 * t + 2 < tc.size())
            for (int j = 0; j < 3; ++j) {
                u[j] = tc[3 * t + j].x;
                v[j] = tc[3 * t + j].y;
            }
        double wrapped[3];
        wrapFaceU(u, wrapped);
        for (int j = 0; j < 3; ++j) {
            const Point& p = mesh.vertices[tri.v[j]];
            glTexCoord2d(wrapped[j], v[j]);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

void drawPreview(const HeadFitState& fit, double slide) {
    setPhotoProjection(slide);
    drawTexturedMesh(fit.workingHead);
}
