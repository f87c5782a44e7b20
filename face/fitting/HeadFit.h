#pragma once

// Head fitting: deforms the generic head to the outline, features and side
// profile set on the photos, places and joins the ears, gives the mesh the
// texture coordinates under which a photo covers it, and draws it textured.
//
// Every transformation reads the float vertices, computes in double and
// rounds to float once when it stores a result. No procedure reports an
// error: empty meshes give empty results, and no vertex, texture coordinate
// or weight becomes NaN or infinite.

#include "geometry/Mesh.h"
#include "geometry/Point.h"

struct LandmarkState;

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

// The front radial deformation of one point: (x, y) moves along its
// direction from the origin by the outline factor interpolated at its angle.
void frontOutlineDeform(const LandmarkState& marks, double& x, double& y);
// The side radial deformation of one side-frame point about the side centre.
void sideOutlineDeform(const LandmarkState& marks, double& x, double& y);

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

// Draws mesh as textured triangles with the bound texture, depth test on,
// colour white. u is wrapped into [0, 1); a face whose wrapped u values lie
// more than 1 apart in sum (it crosses the seam) takes its first corner's u.
// Corners without a texture coordinate use (0, 0).
void drawTexturedMesh(const Mesh& mesh);
// The wrapped u values drawTexturedMesh gives the three corners of a face.
void wrapFaceU(const float u[3], double wrapped[3]);

// The photo projection of the photo steps: x from -1 + 3 slide to 1 + 3 slide,
// y -1..1, depth -4..4, model-view moved by (0, 0, 2).
void setPhotoProjection(double slide);
// The preview of the auto-pass steps: the working head drawn textured, not
// rotated, in the photo projection. The caller has bound the photo.
void drawPreview(const HeadFitState& fit, double slide);
