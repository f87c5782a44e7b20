/*
 * Holds the launch values of the landmarks and the small conversions between the model, photo and
 * pixel frames. The default feature list holds two fixed eye segments, then two mouth halves
 * joined at the centre, then two mirrored chains of nine outline segments each. reset puts every
 * value back to these defaults.
 */
#include "face/fitting/LandmarkState.h"

#include "geometry/Angles.h"

#include <algorithm>
#include <cassert>

namespace {

// Ends of the outline anchors on the image-left side, from the first one
// below the top of the head down to the chin; the right side mirrors them.
const double kOutlineEnds[9][2] = {
    {-0.107345, 0.432203}, {-0.189266, 0.384181}, {-0.251412, 0.313559},
    {-0.268, 0.199},       {-0.268, 0.089},       {-0.257062, -0.00564972},
    {-0.234463, -0.10452}, {-0.172316, -0.231638}, {0, -0.297},
};

// Source and target start equal, so a fresh segment counts as unedited; chained is stored as 0 or
// 1.
FeatureSegment makeSegment(double sx, double sy, double ex, double ey, bool chained) {
    FeatureSegment s;
    s.sourceStart[0] = s.targetStart[0] = sx;
    s.sourceStart[1] = s.targetStart[1] = sy;
    s.sourceEnd[0] = s.targetEnd[0] = ex;
    s.sourceEnd[1] = s.targetEnd[1] = ey;
    s.chained = chained ? 1 : 0;
    return s;
}

}  // namespace

const double kDefaultOutlineRadius[kOutlineHandles] = {
    0.518, 0.507, 0.541, 0.578, 0.588, 0.592, 0.588, 0.578, 0.541, 0.507,
    0.518, 0.566, 0.659, 0.796, 0.876, 0.885, 0.876, 0.796, 0.659, 0.566,
};

void Alignment::toPhoto(double x, double y, double& photoX, double& photoY) const {
    double tx, ty;
    // The scale is applied before the turn. With scale 1.5 and angle 90, the point (1, 0) becomes
    // (1.5, 0), then (0, 1.5), before the offset is added.
    turnDegrees(angle, x * scale, y * scale, tx, ty);
    photoX = tx + offsetX;
    photoY = ty + offsetY;
}

void Alignment::fromPhoto(double photoX, double photoY, double& x, double& y) const {
    assert(scale != 0 && "scale != 0");
    double tx, ty;
    turnDegrees(-angle, photoX - offsetX, photoY - offsetY, tx, ty);
    x = tx / scale;
    y = ty / scale;
}

void defaultFeatureSegments(FeatureSegment out[kFeatureSegments]) {
    out[0] = makeSegment(-0.146893, 0.0819209, -0.0536723, 0.0847458, false);
    out[1] = makeSegment(0.146893, 0.0819209, 0.0536723, 0.0847458, false);
    out[2] = makeSegment(-0.079096, -0.144068, 0, -0.144068, false);
    out[3] = makeSegment(0, -0.144068, 0.079096, -0.144068, true);
    for (int side = 0; side < 2; ++side) {
        const double mirror = side == 0 ? 1 : -1;
        // Side 0 fills indices 4 to 12 with the image-left outline, and side 1 fills 13 to 21 with
        // x negated. Each chain starts at (0, 0.446328), and every segment after the first is
        // chained to the previous end.
        const int first = 4 + 9 * side;
        double startX = 0, startY = 0.446328;
        for (int k = 0; k < 9; ++k) {
            const double endX = mirror * kOutlineEnds[k][0], endY = kOutlineEnds[k][1];
            out[first + k] = makeSegment(startX, startY, endX, endY, k > 0);
            startX = endX;
            startY = endY;
        }
    }
}

void LandmarkState::reset() {
    frontAlignment = Alignment();
    sideAlignment = Alignment();
    for (int i = 0; i < kOutlineHandles; ++i) {
        defaultRadius[i] = kDefaultOutlineRadius[i];
        outlineFactor[i] = 1.0;
        sideOutlinePoint[i] = Point();
        sideOutlineFactor[i] = 1.0;
    }
    sideCentre = Point();
    defaultFeatureSegments(defaultFeatures);
    std::copy(defaultFeatures, defaultFeatures + kFeatureSegments, features);
    grabbedOutlineHandle = -1;
    grabbedFeatureEnd = -1;
    notMovedSincePress = false;
}

void photoToPixel(double x, double y, int width, int height, double& px, double& py) {
    // Photo x from -1 to 1 maps to pixels 0 to width, and photo y from 1 to -1 maps to pixels 0 to
    // height. In a 200 x 100 view, (0, 0) gives pixel (100, 50) and (1, 1) gives (200, 0).
    px = width * (x + 1) / 2;
    py = height * (1 - y) / 2;
}

void pixelToPhoto(double px, double py, int width, int height, double& x, double& y) {
    x = 2 * px / width - 1;
    y = 1 - 2 * py / height;
}
