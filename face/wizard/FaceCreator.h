#pragma once

#include "widgets/SGroup.h"
#include "widgets/SPacker.h"
#include "widgets/SWidget.h"

class SSlider;

// The face creator wizard as one widget lying over the right half of the
// main screen, faded in and out as a whole. The widget holds only its
// children; the wizard's data is faceState() and its steps are the plain
// functions of FaceSteps.h. Build it once, after the skin folder is set.
class FaceCreator : public SGroup {
public:
    FaceCreator();
    ~FaceCreator() override;

    void onRelease() override;
    void onPress() override;
    void onMove() override;
    void draw() override;
    bool isA(const char* className) const override;

    // Places the photo view (faceState().view, canvas size) and the load,
    // mirror and slider widgets around it for the creator's current
    // rectangle. draw does this each time.
    void layoutPhotoView();
    // Sets each button, slider and label to opacity 1 where the current
    // step offers it and 0 elsewhere. draw does this each time.
    void updateControls();

    SWidget cancelButton;
    SWidget loadButton;
    SWidget mirrorButton;
    SWidget pauseButton;
    SWidget previousButton;
    SWidget nextButton;
    SWidget finishButton;
    SPacker buttonRow;
    SWidget background;
    SWidget tipImage;
    SWidget closeButton;
    SWidget cameraImage;
    SSlider* brightnessSlider;
    SSlider* contrastSlider;
    SSlider* flashSlider;
    SWidget brightnessLabel;
    SWidget contrastLabel;
    SWidget flashLabel;
};

// The one face creator, or null before it is built.
FaceCreator* faceCreator();

// Launches the creator: shows its buttons, resets the wizard and fades it in.
// (The screen's launch button also zooms the viewer in.)
void launchFaceCreator();

// The callbacks of the creator's controls. The wizard button handler also
// takes the main screen's launch button ("launchFaceCreator"); the cancel
// handler fades the creator out.
void wizardButtonHandler(SWidget* widget, int code);
void faceCreatorSliderHandler(SSlider* slider, int code, double value);
void faceCreatorCancelHandler(SWidget* widget, int code);

// Writes on standard output, whenever it changes, what the creator shows:
//   "Face creator hidden[ launch=<x>,<y>]"  (the launcher's centre while it
//       is fully shown and no modal widget holds the pointer)
//   "Face creator step <n> view=<left>,<top>,<side>[ <button>=<x>,<y>]..."
//       (the offered buttons' centres; not while the page slides)
//   "Face creator edits back=<n> forward=<m> mirrored=<0|1>" (the steps
//       undo and redo can take, and whether the side photo is mirrored)
//   "Area selector picture=<x>,<y>,<w>,<h> ok=<x>,<y>" / "Area selector closed"
// Screens call it once per tick; checks that drive the program read it.
// Silent unless stateReportRequested (widgets/StateReport.h).
void reportFaceCreator(const SWidget* launcher);
