#pragma once

// Head fitting: deforms the generic head to the outline, features and side
// profile set on the photos, places and joins the ears and gives the mesh the
// texture coordinates under which a photo covers it. Pure maths, no GL: the
// drawing of a fitted head is in TexturedMeshDraw.h.
//
// Every transformation reads the float vertices, computes in double and
// rounds to float once when it stores a result. No procedure reports an
// error: empty meshes give empty results, and no vertex, texture coordinate
// or weight becomes NaN or infinite.

#include "face/fitting/LandmarkState.h"
#include "face/fitting/OutlineDeform.h"
#include "geometry/Mesh.h"
#include "geometry/Point.h"

constexpr int kOutlinePolygonPoints = 18;

// Where the generic ears go at the ears step, in the side frame and relative
// to the ear anchor.
struct EarPlacement {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0;  // degrees, counter-clockwise
    double offsetX = 0;
    double offsetY = 0;
};

// The meshes and parameters the fit procedures read and rebuild.
struct HeadFitState {
    Mesh genericHead;      // loaded once per process, moved down by 0.09
    Mesh genericEars;      // the same
    Mesh workingHead;      // rebuilt by every fit procedure, drawn by the photo views
    Mesh frontFittedHead;  // the working head after the full front fit
    Mesh fittedEars;       // the generic ears placed by earPlacement
    Mesh sidePlacedHead;   // the side fit already moved into the side photo frame

    Point earAnchor;  // centre of the ears' bounding box, model frame
    EarPlacement earPlacement;
    // Closed polygon (x, y) in the model frame bounding the warped area.
    double outlinePolygon[kOutlinePolygonPoints][2] = {};

    // Launch values: empties the working head, the fitted copies and the
    // fitted ears, resets the ear placement and the outline polygon. The
    // generic meshes are kept.
    void reset();
};

// The default outline polygon, model frame.
extern const double kDefaultOutlinePolygon[kOutlinePolygonPoints][2];

// Reads folder + "head.obj" and folder + "ears.obj" into the generic meshes
// when these are still empty (a missing file leaves the mesh empty), moves
// each freshly read mesh by (0, -0.09, 0), then copies them into the working
// head and the fitted ears.
void loadGenericMeshes(HeadFitState& fit, const char* modelsFolder);
// earAnchor = centre of the fitted ears' bounding box ((0, 0, 0) when empty).
void computeEarAnchor(HeadFitState& fit);

// Texture coordinates under which the front photo (front alignment, faces
// wholly behind z = 0 get (0, 0)) or the side photo (side frame, side
// alignment) covers mesh: one (u, v, 0) per face corner, replacing the list.
void computeFrontTextureCoordinates(Mesh& mesh, const LandmarkState& marks);
void computeSideTextureCoordinates(Mesh& mesh, const LandmarkState& marks);

// Moves the (x, y) of the vertices inside the outline polygon towards the
// target feature lines; z is kept.
void featureWarp(Mesh& mesh, const LandmarkState& marks, const HeadFitState& fit);
// Refreshes the outline polygon from its defaults through the front outline
// deformation.
void refreshOutlinePolygon(HeadFitState& fit, const LandmarkState& marks);

// The fit procedures, in the order the steps call them. sideFit expects a
// front-fitted head (an empty one gives an empty working head).
void resetHead(HeadFitState& fit);
void frontFitOutline(HeadFitState& fit, const LandmarkState& marks);
void frontFitFull(HeadFitState& fit, const LandmarkState& marks);
void restoreFrontFit(HeadFitState& fit);
void sideFit(HeadFitState& fit, const LandmarkState& marks);
// sideFit, then the side-placed head and the placed ears; afterwards the
// working head holds the placed ears.
void placeEars(HeadFitState& fit, const LandmarkState& marks);
// sideFit, then the fitted ears (with side texture coordinates) appended to
// the working head. Ear triangles past 16-bit indices are left out.
void joinEars(HeadFitState& fit, const LandmarkState& marks);
void joinEarsFront(HeadFitState& fit, const LandmarkState& marks);
