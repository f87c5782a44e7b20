#pragma once

// Angles and plane turns shared by the modules that work in degrees (angles
// at every interface are degrees; the maths wants radians).

#include <cmath>

constexpr double kPi = 3.14159265358979323846;
// The same pi for maths done in float, rounded once.
constexpr float kPiFloat = static_cast<float>(kPi);

constexpr double degreesToRadians(double degrees) { return degrees * kPi / 180.0; }

// (x, y) turned counter-clockwise (y up; clockwise on a y-down screen) by
// degrees about the origin, into (ox, oy). ox and oy may alias x and y only
// through copies: the inputs are read before the outputs are written.
inline void turnDegrees(double degrees, double x, double y, double& ox, double& oy) {
    const double a = degrees * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double tx = x * c - y * s;
    const double ty = x * s + y * c;
    ox = tx;
    oy = ty;
}
