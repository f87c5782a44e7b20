#pragma once

#include "geometry/Point.h"

// A rotation in double precision, w being the scalar part. Angles given to
// and returned by it are in degrees.
struct Quaternion {
    double w = 1, x = 0, y = 0, z = 0;

    Quaternion() = default;
    Quaternion(double qw, double qx, double qy, double qz) : w(qw), x(qx), y(qy), z(qz) {}
    // The rotation by angle degrees about axis; asserts that the axis is not
    // the zero vector.
    Quaternion(double angle, const Point& axis);

    Quaternion conjugate() const { return Quaternion(w, -x, -y, -z); }
    // Angle in [0, 360) and the normalized axis; a quaternion without vector
    // part (the identity) gives 0 and (1, 0, 0).
    double toAxisAngle(Point& axis) const;
    // The vector part of q (0, v) conjugate(q): v rotated when q is a unit
    // quaternion.
    Point rotate(const Point& v) const;
};

// The Hamilton product a b (b first, then a), optionally divided by its norm.
Quaternion product(const Quaternion& a, const Quaternion& b, bool normalize);
