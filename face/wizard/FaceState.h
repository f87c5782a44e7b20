#pragma once

#include "face/texture/FaceTextureState.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/LandmarkState.h"
#include "face/wizard/EditHistory.h"
#include "geometry/Mesh.h"
#include "geometry/Trackball.h"
#include "images/Bitmap.h"

#include <string>

// The face creator's one working record. There is only one face creator, so
// its data lives here rather than in the widget: every wizard operation and
// every step module reads and writes this record on the GUI thread. Each
// step module keeps its own data as one member struct of FaceState.

// Step codes of the wizard, in forward order. The steps marked auto-pass are
// run through inside a single move and never shown.
enum FaceStep : int {
    kStepNone = -1,
    kStepFrontPhoto = 10,
    kStepFrontOutline = 12,
    kStepFrontFeatures = 13,
    kStepFrontPreview = 14,  // auto-pass
    kStepSidePhoto = 20,
    kStepSideOutline = 22,
    kStepEars = 23,
    kStepSidePreview = 24,  // auto-pass
    kStepProjection1 = 26,  // auto-pass, as are the next three
    kStepProjection2 = 28,
    kStepProjection3 = 30,
    kStepProjection4 = 32,
    kStepComposition = 40,  // auto-pass
    kStepFinalView = 50,
    kStepFinished = 60,
};

// The animated slide of the photo view between two steps. In the first half
// the old page leaves; the move happens when it is gone; in the second half
// the new page comes in.
struct PageSlide {
    bool active = false;
    bool firstHalf = false;
    double position = 0;  // -1..1, in photo view widths / 1.5
    double speed = 0;     // +0.2 or -0.2 per tick
};

// A rectangle in canvas pixels, origin top-left.
struct ViewRect {
    int left = 0;
    int top = 0;
    int width = 512;
    int height = 512;
};

// What the last step hands over to the face library.
struct FaceResult {
    Mesh head;
    Bitmap headTexture;
    Mesh seam;
    Bitmap seamTexture;
    Bitmap thumbnail;
};

// The values of the final step's three sliders.
struct PhotoAdjustments {
    double brightness = 0;      // -1..1
    double contrast = 0;        // -1..1
    double flashReduction = 0;  // 0..1
};

struct FaceState {
    int step = kStepNone;
    PageSlide slide;
    // Stops the automatic rotation of the final view.
    bool pause = false;
    bool autoRotation = false;
    // Set when the finished step is drawn; cleared at launch.
    bool done = false;
    // Anything that changes the photo view sets it; the application tick
    // turns it into a repaint.
    bool redrawRequest = false;
    // Between a press in the photo view and its release.
    bool dragging = false;

    ViewRect view;
    int canvasWidth = 512;
    int canvasHeight = 512;

    bool frontPhotoPresent = false;
    bool sidePhotoPresent = false;
    // Width / height of each photo as loaded, before it went on its sheet.
    double frontAspect = 1.0;
    double sideAspect = 1.0;

    // The rotation of the final 3D view.
    Trackball finalView;

    // Where the handle sprites and placeholder photos come from (the skin
    // folder, with its slash) and where the generic head and ears are.
    std::string skinDirectory;
    std::string modelsDirectory = "Models/";

    // The image name last bound to the photo texture.
    std::string boundImage;

    PhotoAdjustments adjust;
    FaceResult result;

    // The alignments, handles and feature lines, and the meshes they fit.
    LandmarkState landmarks;
    HeadFitState headFit;

    // The flash reference and cache and the captured thumbnail.
    FaceTextureState texture;

    // The user mirrored the side photo since it was set.
    bool sideMirrored = false;
    // The user's edits of this launch for undo and redo, and whether an
    // edit has begun that is not a step of it yet (FaceEdits.h).
    EditHistory history;
    bool editOpen = false;
};

// The one instance, created on first use.
FaceState& faceState();
