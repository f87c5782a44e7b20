/*
 * Builds unit rotation quaternions from degrees and an axis, combines them with the Hamilton
 * product, turns one back into an axis and angle, and rotates points by conjugation.
 */
#include "geometry/Quaternion.h"

#include "geometry/Angles.h"

#include <cassert>
#include <cmath>

namespace {
constexpr double kDegreesToRadians = 0.017453292519943295;
}  // namespace

Quaternion::Quaternion(double angle, const Point& axis) {
    assert(axis.computeNorm () != 0);
    const Point n = axis.normalized();
    // Half the angle goes into the quaternion: 90 degrees about z gives w = cos 45° ≈ 0.707 and z
    // ≈ 0.707.
    const double h = angle * kDegreesToRadians * 0.5;
    const double s = std::sin(h);
    w = std::cos(h);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
}

Quaternion product(const Quaternion& a, const Quaternion& b, bool normalize) {
    Quaternion r(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                 a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                 a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                 a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x);
    if (normalize) {
        const double n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
        // A zero product has no direction to keep; leave it as it is rather
        // than fill it with NaN.
        if (n != 0) {
            r.w /= n;
            r.x /= n;
            r.y /= n;
            r.z /= n;
        }
    }
    return r;
}

double Quaternion::toAxisAngle(Point& axis) const {
    // Rounding can push w just past 1; acos would give NaN there.
    const double k = w < -1 ? -1 : (w > 1 ? 1 : w);
    // acos gives [0, 180] degrees, doubled to [0, 360]; a full 360, from w = -1, is folded to 0
    // and then reported as no rotation.
    double angle = 2 * std::acos(k) * 180 / kPi;
    while (angle >= 360)
        angle -= 360;
    while (angle < 0)
        angle += 360;
    const double l = std::sqrt(x * x + y * y + z * z);
    if (angle == 0 || l == 0) {
        axis = Point(1, 0, 0);
        return 0;
    }
    axis = Point(x / l, y / l, z / l);
    return angle;
}

Point Quaternion::rotate(const Point& v) const {
    // Rotates by q v q*: first (0, v) times the conjugate, then q times that result, keeping only
    // the vector part.
    const Quaternion t = product(Quaternion(0, v.x, v.y, v.z), conjugate(), false);
    const Quaternion r = product(*this, t, false);
    return Point(r.x, r.y, r.z);
}
