#pragma once

// The window projection of the fixed-function pipeline, in plain maths: the
// manipulators place their handles with it from the matrices of the last
// draw, and move the object along the unprojected pointer path.

// The standard GL projection of an object point through column-major
// model-view and projection matrices into the viewport (x, y, width,
// height): window x and y from the viewport's bottom-left corner, depth
// 0..1. Returns false and leaves the outputs at 0 when w is 0 or the
// result is not finite.
bool projectToWindow(double ox, double oy, double oz, const double modelView[16], const double projection[16],
                     const int viewport[4], double& wx, double& wy, double& wz);
// The inverse: the object point at window (wx, wy, wz). Returns false and
// leaves the outputs at 0 when the combined matrix cannot be inverted, the
// viewport is empty, w is 0 or the result is not finite.
bool unprojectFromWindow(double wx, double wy, double wz, const double modelView[16], const double projection[16],
                         const int viewport[4], double& ox, double& oy, double& oz);
