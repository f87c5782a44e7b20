#include "tools/FaceRun.h"

#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/fitting/HeadFit.h"
#include "face/wizard/ImageStore.h"
#include "face/photos/PhotoTexture.h"
#include "geometry/Angles.h"
#include "tools/SyntheticHead.h"
#include "widgets/Skins.h"

#include <cmath>

namespace synthetic {
namespace {

// Distance from the origin to the generic head's outline (the default
// outline polygon) along the direction phi, clockwise from +x.
double genericOutlineRadius(double phi) {
    const double dx = std::cos(phi), dy = -std::sin(phi);
    double nearest = 0;
    for (int i = 0; i < kOutlinePolygonPoints; ++i) {
        const double* a = kDefaultOutlinePolygon[i];
        const double* b = kDefaultOutlinePolygon[(i + 1) % kOutlinePolygonPoints];
        // Ray (t dx, t dy) against the edge a + s (b - a).
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double det = dx * -ey + dy * ex;
        if (det == 0)
            continue;
        const double t = (a[0] * -ey + a[1] * ex) / det;
        const double s = (dx * a[1] - dy * a[0]) / det;
        if (t > 0 && s >= 0 && s <= 1 && (nearest == 0 || t < nearest))
            nearest = t;
    }
    return nearest;
}

// Where the user drags each front outline handle: until the head's wire
// overlay follows the outline on the photo along the handle's direction.
void placeFrontHandles(LandmarkState& marks) {
    for (int i = 0; i < kOutlineHandles; ++i) {
        const double phi = 2 * kPi * i / kOutlineHandles;
        const double generic = genericOutlineRadius(phi);
        if (generic > 0)
            marks.outlineFactor[i] = frontOutlineRadius(phi) / generic;
    }
}

void placeFeatures(LandmarkState& marks) {
    const Features f = features();
    auto set = [&](int k, double x0, double y0, double x1, double y1) {
        marks.features[k].targetStart[0] = x0;
        marks.features[k].targetStart[1] = y0;
        marks.features[k].targetEnd[0] = x1;
        marks.features[k].targetEnd[1] = y1;
    };
    set(0, f.leftEye[0], f.leftEye[1], f.leftEye[2], f.leftEye[3]);
    set(1, f.rightEye[0], f.rightEye[1], f.rightEye[2], f.rightEye[3]);
    set(2, f.mouth[0], f.mouth[1], f.mouth[2], f.mouth[3]);
    set(3, f.mouth[2], f.mouth[3], f.mouth[4], f.mouth[5]);
}

// The side handles move along their rays from the side centre onto the
// head's side outline.
void placeSideHandles(LandmarkState& marks) {
    const Point& c = marks.sideCentre;
    for (int i = 0; i < kOutlineHandles; ++i) {
        const Point& p = marks.sideOutlinePoint[i];
        const double length = std::hypot(double(p.x) - c.x, double(p.y) - c.y);
        if (length == 0)
            continue;
        const double theta = std::atan2(double(p.y) - c.y, double(p.x) - c.x);
        marks.sideOutlineFactor[i] = sideOutlineRadius(c.x, c.y, theta) / length;
    }
}

void setPhoto(const char* name, const Bitmap& photo) {
    imageStore().put(name, photo);
    bindPhotoTexture(name);
}

}  // namespace

bool runToEars(const std::string& root, const Bitmap& frontPhoto, const Bitmap& sidePhoto, bool trueHandles) {
    FaceState& st = faceState();
    setSkinFolder((root + "/Resources/").c_str());
    st.skinDirectory = skinFolder();
    st.modelsDirectory = root + "/Models/";
    st.canvasWidth = st.canvasHeight = 512;
    st.view = ViewRect();
    resetFaceCreator();
    if (st.headFit.genericHead.vertices.empty())
        return false;

    setPhoto("image_front.bmp", frontPhoto);
    st.frontPhotoPresent = true;
    forwardMove();  // the front outline
    if (trueHandles) {
        placeFrontHandles(st.landmarks);
        placeFeatures(st.landmarks);
    }
    forwardMove();  // the features, fitted with the handles above
    forwardMove();  // past the front preview to the side photo
    setPhoto("image_side.bmp", sidePhoto);
    st.sidePhotoPresent = true;
    forwardMove();  // the side outline
    if (trueHandles)
        placeSideHandles(st.landmarks);
    forwardMove();  // the ears, fitted with the side handles
    return true;
}

bool runFaceCreator(const std::string& root, const Bitmap& frontPhoto, const Bitmap& sidePhoto, bool trueHandles,
                    FaceRun& out) {
    if (!runToEars(root, frontPhoto, sidePhoto, trueHandles))
        return false;
    FaceState& st = faceState();
    forwardMove();  // through the projections and the composition to the final view

    // One frame of the final view once the page has come in: the thumbnail.
    st.slide = PageSlide();
    drawPhotoView();
    forwardMove();  // finished
    collectResult(out.head, out.headTexture, out.seam, out.seamTexture, out.thumbnail);
    return true;
}

}  // namespace synthetic
