#pragma once

#include "tools/MeshBuilder.h"

// The generic human head, built in the frame the face creator works in (the
// file frame moved by (0, -0.09, 0)): facing +z, outline through the default
// outline polygon (top y = 0.506, widest x = +-0.268, chin (0, -0.297)), eyes
// at y = 0.08 and mouth at y = -0.144.
//
// The head is lofted from horizontal slices. Each slice is the smooth union
// of a skull-and-face superellipse and the neck, described as a polar radius
// around a point of the slice; then features (brows, eye sockets, nose, lips,
// chin, cheeks) are pushed out or in on the front of the face.
namespace head {

constexpr float kFileShiftY = 0.09f;  // added to y when writing head.obj

struct P3 {
    float x, y, z;
};

// Surface point of the slice at height y towards azimuth theta (radians, 0 =
// +z, pi/2 = +x), with the features applied. offset pushes the point along
// the slice's radius (used for hair shells).
P3 surfacePoint(float y, float theta, float offset = 0.0f);

MeshBuilder buildHead();
// Both ears as one mesh, their roots sunk into the sides of the head.
MeshBuilder buildEars();

// Centre line of the ears (for accessories that rest on them).
constexpr float kEarY = 0.045f;
constexpr float kEarZ = -0.05f;

}  // namespace head
