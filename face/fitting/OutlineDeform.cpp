#include "face/fitting/OutlineDeform.h"

#include "face/fitting/LandmarkState.h"
#include "geometry/Angles.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding can push a normalised coordinate just past +-1, where arccos has
// no value.
double clampedAcos(double c) {
    return std::acos(std::min(1.0, std::max(-1.0, c)));
}

// Linear interpolation of a closed ring of 20 factors at s in [0, 20]; an s
// of exactly 20 (an angle that rounds up to a full turn) is the start again.
double ringFactor(const double factors[kOutlineHandles], double s) {
    if (!(s >= 0 && s < kOutlineHandles))
        s = 0;
    const int k = static_cast<int>(std::floor(s));
    const double current = factors[k];
    const double next = factors[k + 1 == kOutlineHandles ? 0 : k + 1];
    return current + (next - current) * (s - k);
}

}  // namespace

// phi is the angle clockwise from +x (y up), from the arccos of the
// normalised x; the 20 factors sit at equal steps of phi.
void frontOutlineDeform(const LandmarkState& marks, double& x, double& y) {
    const double r = std::sqrt(x * x + y * y);
    if (r != 0) {
        x /= r;
        y /= r;
    }
    const double alpha = clampedAcos(x);
    double phi = y >= 0 ? -alpha : alpha;
    while (phi < 0)
        phi += 2 * kPi;
    while (phi >= 2 * kPi)
        phi -= 2 * kPi;
    const double factor = ringFactor(marks.outlineFactor, phi * 20 / (2 * kPi));
    x = x * factor * r;
    y = y * factor * r;
}

// beta is the angle counter-clockwise from +x about the side centre.
void sideOutlineDeform(const LandmarkState& marks, double& x, double& y) {
    const Point& c = marks.sideCentre;
    const double rx = x - c.x, ry = y - c.y;
    const double a = std::sqrt(rx * rx + ry * ry);
    if (a == 0)
        return;
    const double nx = rx / a, ny = ry / a;
    double beta = clampedAcos(nx);
    if (ny < 0)
        beta = 2 * kPi - beta;
    const double e = ringFactor(marks.sideOutlineFactor, beta * 20 / (2 * kPi));
    x = c.x + e * a * nx;
    y = c.y + e * a * ny;
}
