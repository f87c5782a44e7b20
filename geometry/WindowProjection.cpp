/*
 * Maps object coordinates to window coordinates and back, using column-major 4 x 4 model-view and
 * projection matrices and a viewport (x, y, width, height). Projection multiplies through both
 * matrices, divides by w, and scales the [-1, 1] cube to the viewport and depth to [0, 1];
 * unprojection inverts the combined matrix and undoes each step in reverse.
 */
#include "geometry/WindowProjection.h"

#include <cmath>
#include <utility>

namespace {

// Column-major: the element at row i, column c sits at m[4c + i], so in is multiplied as a column
// vector.
void multiply(const double m[16], const double in[4], double out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
}

// a b for column-major 4 x 4 matrices.
void multiplyMatrices(const double a[16], const double b[16], double out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
}

// Gauss-Jordan elimination with partial pivoting on a column-major matrix.
bool invert(const double m[16], double out[16]) {
    // a holds the matrix in its left half and the identity in its right half; the row operations
    // that turn the left half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // A zero or non-finite pivot means the matrix is singular or holds infinities or NaN, so
        // no inverse is given.
        if (a[pivot][col] == 0 || !std::isfinite(a[pivot][col]))
            return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col];
            if (f != 0)
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = a[r][c + 4];
    return true;
}

}  // namespace

bool projectToWindow(double ox, double oy, double oz, const double modelView[16], const double projection[16],
                     const int viewport[4], double& wx, double& wy, double& wz) {
    wx = wy = wz = 0;
    const double in[4] = {ox, oy, oz, 1};
    double eye[4], clip[4];
    multiply(modelView, in, eye);
    multiply(projection, eye, clip);
    if (clip[3] == 0)
        return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    // Example: viewport (0, 0, 800, 600) with nx = 0 gives x = 400; nz = -1 gives depth 0.
    const double x = viewport[0] + viewport[2] * (nx + 1) / 2;
    const double y = viewport[1] + viewport[3] * (ny + 1) / 2;
    const double z = (nz + 1) / 2;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    wx = x;
    wy = y;
    wz = z;
    return true;
}

bool unprojectFromWindow(double wx, double wy, double wz, const double modelView[16], const double projection[16],
                         const int viewport[4], double& ox, double& oy, double& oz) {
    ox = oy = oz = 0;
    if (viewport[2] == 0 || viewport[3] == 0)
        return false;
    double combined[16], inverse[16];
    multiplyMatrices(projection, modelView, combined);
    if (!invert(combined, inverse))
        return false;
    // Window to normalized coordinates: with the same viewport, wx = 400 gives 0 and wz = 0 gives
    // -1.
    const double in[4] = {(wx - viewport[0]) / viewport[2] * 2 - 1, (wy - viewport[1]) / viewport[3] * 2 - 1,
                          2 * wz - 1, 1};
    double out[4];
    multiply(inverse, in, out);
    if (out[3] == 0)
        return false;
    const double x = out[0] / out[3], y = out[1] / out[3], z = out[2] / out[3];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return false;
    ox = x;
    oy = y;
    oz = z;
    return true;
}
