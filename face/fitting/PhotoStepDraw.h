#pragma once

// Drawing of the photo steps: the photo sheet, the hidden-line wire of the
// fitted head laid on it, the feature lines and the handle sprites, all read
// from the landmark and fit records. GL; call from draw paths only. What a
// step shows is described by a PhotoStepPicture, which the step table gives.

#include "face/fitting/LandmarkState.h"

class Mesh;
struct HeadFitState;

// The handle sprites a photo step draws.
enum class PhotoHandles {
    None,
    FrontOutline,  // the 20 front outline handles, only once there is a front photo
    SideOutline,   // the 20 side outline handles
    FeatureEnds,   // both ends of each editable feature line
};

// What the photo view of one photo step shows.
struct PhotoStepPicture {
    // The side photo, with the head in the side frame under the side
    // alignment; otherwise the front photo, model frame, front alignment.
    bool side = false;
    // The wire of the working head is left out while the photo is missing.
    bool wireNeedsPhoto = false;
    // The side-placed head in dark grey too (the ears step).
    bool sidePlacedWire = false;
    // The editable feature lines in blue.
    bool featureLines = false;
    PhotoHandles handles = PhotoHandles::None;
};

// What the photo view of a step draws with.
struct PhotoViewContext {
    PhotoStepPicture picture;
    double slide = 0;  // page slide position, -1..1
    int width = 512;
    int height = 512;
    bool hasFrontPhoto = false;
    bool hasSidePhoto = false;
    // Uploads the named image of the creator's image store into the photo
    // texture and binds it.
    void (*bindImage)(const char* name) = nullptr;
};

// The photo view of a photo step as view.picture describes it: photo,
// hidden-line overlay of the head, feature lines and handles. The caller has
// set the viewport; the photo is bound again here ("image_front.bmp" or
// "image_side.bmp"), as the handles go through the same texture.
void drawPhotoStep(const LandmarkState& marks, const HeadFitState& fit, const PhotoViewContext& view);

// How much of the photo the head's wire hides: the face under it must stay
// visible while the user aligns the head to it.
constexpr float kWireOpacity = 0.25f;

// The hidden-line drawing of mesh, each vertex through toPhoto (after the
// side exchange when sideFrame), with near faces only: a depth pass (grey
// depthGrey, colour writes off), then every edge once, 1 wide, in grey
// lineGrey at kWireOpacity over the photo, then the outline 3 wide and
// opaque in lineGrey: the edges where the surface turns away in the photo
// and the open edges. Uses the projection in place.
void drawHiddenLineOverlay(const Mesh& mesh, bool sideFrame, const Alignment* alignment, float depthGrey,
                           float lineGrey);
// A handle sprite (bound by the caller) centred on view pixel (px, py).
void drawHandleAt(double px, double py, const PhotoViewContext& view);
