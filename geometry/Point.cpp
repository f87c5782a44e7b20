/*
 * Vector maths on Point: each component is widened to double before multiplying or adding, and the
 * constructor rounds the result back to float once.
 */
#include "geometry/Point.h"

#include <cassert>
#include <cmath>

double Point::computeSquaredNorm() const {
    return double(x) * x + double(y) * y + double(z) * z;
}

double Point::computeNorm() const {
    return std::sqrt(computeSquaredNorm());
}

Point Point::normalized() const {
    const double n = computeNorm();
    // A zero vector has no direction; returning it unchanged avoids dividing by zero into NaN.
    if (n == 0)
        return Point();
    return Point(x / n, y / n, z / n);
}

double dot(const Point& p, const Point& q) {
    return double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z;
}

// Right-handed: cross((1, 0, 0), (0, 1, 0)) gives (0, 0, 1).
Point cross(const Point& p, const Point& q) {
    return Point(double(p.y) * q.z - double(p.z) * q.y,
                 double(p.z) * q.x - double(p.x) * q.z,
                 double(p.x) * q.y - double(p.y) * q.x);
}

Point min(const Point& p, const Point& q) {
    return Point(p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, p.z < q.z ? p.z : q.z);
}

Point max(const Point& p, const Point& q) {
    return Point(p.x > q.x ? p.x : q.x, p.y > q.y ? p.y : q.y, p.z > q.z ? p.z : q.z);
}

Point operator+(const Point& p, const Point& q) {
    return Point(double(p.x) + q.x, double(p.y) + q.y, double(p.z) + q.z);
}

Point operator-(const Point& p, const Point& q) {
    return Point(double(p.x) - q.x, double(p.y) - q.y, double(p.z) - q.z);
}

Point operator*(const Point& p, double s) {
    return Point(p.x * s, p.y * s, p.z * s);
}

// The assert checks only in builds without NDEBUG; otherwise a zero divisor gives infinities or
// NaN.
Point operator/(const Point& p, double f) {
    assert(f != 0);
    return Point(p.x / f, p.y / f, p.z / f);
}

// Exact float comparison: values one rounding step apart are unequal.
bool operator==(const Point& p, const Point& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

bool operator!=(const Point& p, const Point& q) {
    return !(p == q);
}
