#pragma once

// A 3-component single-precision vector: vertex positions, normals, texture
// coordinates and directions. Arithmetic is done in double and stored back as
// float.
struct Point {
    float x = 0, y = 0, z = 0;

    Point() = default;
    Point(double px, double py, double pz)
        : x(static_cast<float>(px)), y(static_cast<float>(py)), z(static_cast<float>(pz)) {}

    double computeNorm() const;
    double computeSquaredNorm() const;
    // This point divided by its norm; the zero vector stays zero.
    Point normalized() const;
};

double dot(const Point& p, const Point& q);
Point cross(const Point& p, const Point& q);
Point min(const Point& p, const Point& q);  // component-wise
Point max(const Point& p, const Point& q);  // component-wise

Point operator+(const Point& p, const Point& q);
Point operator-(const Point& p, const Point& q);
Point operator*(const Point& p, double s);
// Asserts that the divisor is not 0.
Point operator/(const Point& p, double f);
bool operator==(const Point& p, const Point& q);
bool operator!=(const Point& p, const Point& q);
