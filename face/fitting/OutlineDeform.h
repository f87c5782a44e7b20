#pragma once

// The radial deformations with which the outline handles reshape the head:
// a point moves along its direction from a centre by the handle factors
// interpolated at its angle. Pure maths on the landmark record; both the
// handle maths (feature sources) and the head fits use it.

struct LandmarkState;

// The front radial deformation of one model-frame point: (x, y) moves along
// its direction from the origin by the outline factor interpolated at its
// angle.
void frontOutlineDeform(const LandmarkState& marks, double& x, double& y);
// The side radial deformation of one side-frame point about the side centre.
void sideOutlineDeform(const LandmarkState& marks, double& x, double& y);
