#pragma once

// The landmarks the user sets on the photos, as plain data: the alignments
// that lay the generic head on each photo, the outline factors of the front
// and side photos and the feature lines of the eyes and mouth, with their
// launch values and the frames they are given in. The handle maths
// (Landmarks.h), the fits (HeadFit.h) and the drawing (PhotoStepDraw.h) all
// read this record; it calls none of them.
//
// Frames: the model frame has x to image right, y up and z towards the front
// camera. The side frame exchanges x and z. The photo frame spans -1..1 in x
// (right) and y (up). View pixels run from the view's top left, y down.

#include "geometry/Point.h"

#include <cstdint>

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
