#pragma once

// Landmark placement: the alignments that lay the generic head on each photo,
// the outline handles of the front and side photos, the feature lines of the
// eyes and mouth, and the drawing of the photo steps with their hidden-line
// overlays and handles.
//
// Frames: the model frame has x to image right, y up and z towards the front
// camera. The side frame exchanges x and z. The photo frame spans -1..1 in x
// (right) and y (up). View pixels run from the view's top left, y down.

#include "geometry/Point.h"

#include <cstdint>

class Bitmap;
class Mesh;
struct HeadFitState;

constexpr int kOutlineHandles = 20;
constexpr int kFeatureSegments = 22;
constexpr int kEditableFeatures = 4;
constexpr int kHandleSpriteSize = 16;

// Places a model-frame (or side-frame) point on the photo: scale, turn
// counter-clockwise by angle degrees, then move by the offset.
struct Alignment {
    double scale = 1.5;
    double angle = 0;
    double offsetX = 0;
    double offsetY = 0;

    void toPhoto(double x, double y, double& photoX, double& photoY) const;
    // The inverse; asserts that the scale is not 0.
    void fromPhoto(double photoX, double photoY, double& x, double& y) const;
};

// One feature line: where it lies on the generic head (source) and where the
// user put it (target), model frame. A chained segment starts where the
// previous one ends.
struct FeatureSegment {
    double sourceStart[2];
    double sourceEnd[2];
    double targetStart[2];
    double targetEnd[2];
    uint8_t chained;
};

// The values the user sets on the photos, and the drag in progress.
struct LandmarkState {
    Alignment frontAlignment;
    Alignment sideAlignment;

    double defaultRadius[kOutlineHandles];  // front handle radii, model units
    double outlineFactor[kOutlineHandles];  // f[i]

    Point sideOutlinePoint[kOutlineHandles];  // p[i], side frame, z = 0
    double sideOutlineFactor[kOutlineHandles];  // g[i]
    Point sideCentre;  // c, side frame

    // The first kEditableFeatures are the eyes and the mouth halves; the rest
    // anchor the head outline for the warp.
    FeatureSegment features[kFeatureSegments];
    FeatureSegment defaultFeatures[kFeatureSegments];

    int grabbedOutlineHandle = -1;
    int grabbedFeatureEnd = -1;
    bool notMovedSincePress = false;

    LandmarkState() { reset(); }
    // Launch values: default alignments, radii and feature segments, every
    // factor 1, side outline points and centre at the origin, nothing grabbed.
    void reset();
};

extern const double kDefaultOutlineRadius[kOutlineHandles];
// The default feature segments (source = target).
void defaultFeatureSegments(FeatureSegment out[kFeatureSegments]);

// Photo frame <-> view pixels of a width x height view.
void photoToPixel(double x, double y, int width, int height, double& px, double& py);
void pixelToPhoto(double px, double py, int width, int height, double& x, double& y);

// View pixel of front outline handle i and of side outline handle i.
void frontHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py);
void sideHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py);

// The side outline points p[i] and the centre c from the working head in the
// side frame. When no vertex lies in the central slab every vertex takes
// part; an empty head puts every point on the centre.
void computeSideOutline(LandmarkState& marks, const Mesh& workingHead);
// On entering the features step: sources from the defaults through the front
// outline deformation; targets too, except those of features the user moved.
// Refreshes the outline polygon the same way.
void refreshFeatures(LandmarkState& marks, HeadFitState& fit);
// True when a target coordinate of features[j] differs from its source.
bool isFeatureEdited(const FeatureSegment& segment);

// Pointer actions in view pixels. The move actions return true when they
// changed something to redraw.
void pressFrontOutline(LandmarkState& marks, double px, double py, int width, int height, bool hasFrontPhoto);
bool moveFrontOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height);
void pressSideOutline(LandmarkState& marks, double px, double py, int width, int height);
bool moveSideOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height);
void pressFeature(LandmarkState& marks, double px, double py, int width, int height);
bool moveFeature(LandmarkState& marks, double px, double py, int width, int height);
// Drops the end point; refits (frontFitFull) only when it moved. Returns
// whether it refitted.
bool releaseFeature(LandmarkState& marks, HeadFitState& fit);
void releaseOutline(LandmarkState& marks);

// A 16 x 16 sprite from the skin image at path: opaque on a ring of radius
// 20 to 32 of a 100 x 100 image, transparent elsewhere. A missing file gives
// a black sprite.
void buildHandleSprite(const char* path, Bitmap& out);

// What the photo view of a step draws with.
struct PhotoViewContext {
    int step = 10;
    double slide = 0;  // page slide position, -1..1
    int width = 512;
    int height = 512;
    bool hasFrontPhoto = false;
    bool hasSidePhoto = false;
    // Uploads the named image of the creator's image store into the photo
    // texture and binds it.
    void (*bindImage)(const char* name) = nullptr;
};

// The photo view of steps 10, 12, 13, 20, 22 and 23: photo, hidden-line
// overlay of the head, feature lines and handles. The caller has set the
// viewport and bound the step's photo.
void drawPhotoStep(const LandmarkState& marks, const HeadFitState& fit, const PhotoViewContext& view);

// The hidden-line wire frame of mesh, each vertex through toPhoto (after the
// side exchange when sideFrame): depth pass in grey depthGrey, lines 3 wide
// in grey lineGrey. Uses the projection in place.
void drawHiddenLineOverlay(const Mesh& mesh, bool sideFrame, const Alignment* alignment, float depthGrey,
                           float lineGrey);
// A handle sprite (bound by the caller) centred on view pixel (px, py).
void drawHandleAt(double px, double py, const PhotoViewContext& view);
