/*
 * Builds the face creator widget and wires its buttons, sliders and keys to the wizard functions
 * in FaceSteps and FaceEdits. Each draw hides or shows the controls for the current step, lays
 * them out around the photo view and draws the view while fully faded in. Presses that land on the
 * background become photo view presses, relative to faceState().view. Slider drags and the mirror
 * are bracketed by beginFaceEdit and endFaceEdit, so each is one undo step. reportFaceCreator
 * prints state lines only when they change.
 */
#include "face/wizard/FaceCreator.h"

#include "face/wizard/FaceEdits.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/FaceUndo.h"
#include "face/texture/FaceTexture.h"
#include "face/photos/ImageAreaSelector.h"
#include "face/photos/PhotoPrep.h"
#include "images/Bitmap.h"
#include "shell/DesktopServices.h"
#include "widgets/Buttons.h"
#include "widgets/Effects.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"
#include "widgets/StateReport.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The last constructed creator. It is null before construction and after its destructor, and every
// free handler here returns early while it is null.
FaceCreator* theCreator = nullptr;

constexpr int kSliderWidth = 160;

// Set while the sliders are being moved to values an undo restored, so
// their callbacks do not take those for the user's.
bool showingRestoredValues = false;

// The sliders show the values an undo or redo restored.
void showAdjustments() {
    FaceCreator* creator = theCreator;
    if (!creator)
        return;
    const PhotoAdjustments& adjust = faceState().adjust;
    // If setValue reaches faceCreatorSliderHandler, the flag makes it return at once, so restored
    // values neither open an edit nor recompute the atlas.
    showingRestoredValues = true;
    creator->brightnessSlider->setValue(adjust.brightness);
    creator->contrastSlider->setValue(adjust.contrast);
    creator->flashSlider->setValue(adjust.flashReduction);
    showingRestoredValues = false;
}

// Key action: when undoFaceEdit restores nothing, the sliders are left alone and false is
// returned.
bool undoKey() {
    if (!undoFaceEdit())
        return false;
    showAdjustments();
    return true;
}

bool redoKey() {
    if (!redoFaceEdit())
        return false;
    showAdjustments();
    return true;
}

void makeImage(SWidget& image, const char* skin) {
    image.normalBitmap = loadNamedBitmap(skin);
    image.fitBitmap();
    image.acceptHighligth = false;
}

// Every slider starts at 0 and reports to faceCreatorSliderHandler. The handler tells the sliders
// apart by the name set here, so the names must match its comparisons.
SSlider* makeSlider(const char* name, double min, double max) {
    SSlider* slider = new SSlider(true);
    slider->name = name;
    slider->setWidth(kSliderWidth);
    slider->setRange(min, max);
    slider->setValue(0);
    slider->setCallback(faceCreatorSliderHandler);
    return slider;
}

}  // namespace

FaceCreator* faceCreator() { return theCreator; }

FaceCreator::FaceCreator() {
    // Set first, so undoKey, the handlers and faceCreator() find this instance.
    theCreator = this;
    name = "faceCreator";

    makeButton(cancelButton, "cancel", "cancel", faceCreatorCancelHandler);
    makeButton(loadButton, "loadImage", "faceCreator_loadImage", wizardButtonHandler);
    makeButton(mirrorButton, "mirror", "faceCreator_mirror", wizardButtonHandler);
    makeButton(pauseButton, "pause", "faceCreator_pause", wizardButtonHandler);
    makeButton(previousButton, "previous", "faceCreator_previous", wizardButtonHandler);
    makeButton(nextButton, "next", "faceCreator_next", wizardButtonHandler);
    // Named like the next button, so it takes the same branch of the handler.
    makeButton(finishButton, "next", "alert_ok", wizardButtonHandler);

    buttonRow.name = "packer";
    buttonRow.fillParent();
    buttonRow.height = -10;
    buttonRow.horizontal = true;
    buttonRow.hAlign = 0;
    buttonRow.vAlign = 1;
    buttonRow.add(&cancelButton);
    buttonRow.add(&pauseButton);
    buttonRow.add(&previousButton);
    buttonRow.add(&nextButton);
    buttonRow.add(&finishButton);

    background.name = "faceCreatorBackground\n";
    makeImage(background, "faceCreator_background");
    background.fillParent();

    tipImage.acceptHighligth = false;
    tipImage.setX(62);
    tipImage.setY(30);

    makeButton(closeButton, "close", "close", faceCreatorCancelHandler);
    closeButton.setY(16);
    closeButton.setX(-16);
    closeButton.xParentWidthFactor = 1;
    closeButton.xBitmapWidthFactor = -1;

    makeImage(cameraImage, "faceCreator_cam");
    cameraImage.setX(4);
    cameraImage.setY(30);

    brightnessSlider = makeSlider("brightness", -1, 1);
    contrastSlider = makeSlider("contrast", -1, 1);
    flashSlider = makeSlider("flashReduction", 0, 1);
    makeImage(brightnessLabel, "brightness");
    makeImage(contrastLabel, "contrast");
    makeImage(flashLabel, "flash_reduction");

    // background fills the creator. onPress treats a press that SGroup hands to it as a press in
    // the photo view.
    add(&loadButton);
    add(&mirrorButton);
    add(brightnessSlider);
    add(&brightnessLabel);
    add(contrastSlider);
    add(&contrastLabel);
    add(flashSlider);
    add(&flashLabel);
    add(&closeButton);
    add(&buttonRow);
    add(&cameraImage);
    add(&tipImage);
    add(&background);

    // Starts invisible; launchFaceCreator fades it in.
    opacity = 0;
    // Enter goes on (Next, or Finish on the last step) and Escape cancels,
    // while the creator is the frontmost thing open.
    setKeyButton(this, &nextButton, kKeyEnter);
    // Next and Finish share Enter. updateControls never shows both, since Finish needs the final
    // view and Next needs any other step.
    setKeyButton(this, &finishButton, kKeyEnter);
    setKeyButton(this, &cancelButton, kKeyEscape);
    setKeyButton(this, &closeButton, kKeyEscape);
    setKeyAction(this, kKeyUndo, undoKey);
    setKeyAction(this, kKeyRedo, redoKey);
    // resetFaceCreator enters the first step, which may load a placeholder photo from
    // skinDirectory, so the folder must be set before it.
    faceState().skinDirectory = skinFolder();
    resetFaceCreator();
}

FaceCreator::~FaceCreator() {
    if (theCreator == this)
        theCreator = nullptr;
    // The sliders come from new in makeSlider; the other children are members.
    delete brightnessSlider;
    delete contrastSlider;
    delete flashSlider;
}

bool FaceCreator::isA(const char* className) const {
    return std::strcmp(className, "FaceCreator") == 0 || SGroup::isA(className);
}

void FaceCreator::layoutPhotoView() {
    FaceState& st = faceState();
    st.canvasWidth = screenWidth;
    st.canvasHeight = screenHeight;

    const int W = pixelWidth();
    const int H = pixelHeight();
    // Example: W=600, H=700 gives side = min(584, 540) = 540. Because 540 <= 584, the view sits 80
    // from the top, 30 from the left. With W=400, H=800, side is 384 and the view is centred
    // vertically at 208. max keeps side at 0 on a tiny widget.
    const int side = std::max(0, std::min(W - 16, H - 160));
    int viewLeft = (W - side) / 2;
    int viewTop = H - 160 <= W - 16 ? 80 : (H - side) / 2;
    st.view.left = pixelX() + viewLeft;
    st.view.top = pixelY() + viewTop;
    st.view.width = side;
    st.view.height = side;

    // The photo lies in the view at the side photo's proportions, whichever
    // photo is shown.
    const double r = st.sideAspect;
    int photoLeft = viewLeft, photoTop = viewTop, photoWidth = side, photoHeight = side;
    // Example: side 400 with sideAspect 0.75 gives a 300-wide photo 50 in from the left. An aspect
    // of 1.5 gives a 266-high photo 67 down.
    if (r <= 1) {
        photoWidth = int(r * side);
        photoLeft += (side - photoWidth) / 2;
    } else {
        photoHeight = int(side / r);
        photoTop += (side - photoHeight) / 2;
    }
    const int photoBottom = photoTop + photoHeight;

    loadButton.setX(photoLeft);
    loadButton.setY(photoBottom - 2);
    mirrorButton.setX(photoLeft + photoWidth - mirrorButton.pixelWidth());
    mirrorButton.setY(photoBottom - 2);

    const int m = photoLeft + photoWidth / 2;
    // s is the left edge of the brightness label and slider pair centred on the photo's middle
    // column. Every row uses the same s, so the three rows line up.
    const int s = m - (brightnessLabel.pixelWidth() + brightnessSlider->pixelWidth()) / 2;
    struct Row {
        SWidget* label;
        SSlider* slider;
        int top;
    };
    // Brightness and contrast sit just above the photo's bottom edge and flash just below its top,
    // all inside the photo.
    const Row rows[] = {{&brightnessLabel, brightnessSlider, photoBottom - 52},
                        {&contrastLabel, contrastSlider, photoBottom - 18},
                        {&flashLabel, flashSlider, photoTop + 6}};
    for (const Row& row : rows) {
        row.label->setX(s - 16);
        row.label->setY(row.top);
        row.slider->setX(s + row.label->pixelWidth());
        row.slider->setY(row.top);
    }
}

void FaceCreator::updateControls() {
    const FaceState& st = faceState();
    // The slider loop below counts from index 7, which is brightnessSlider, so entries must not be
    // reordered.
    SCore* controls[] = {&cancelButton,  &loadButton, &mirrorButton,     &pauseButton,   &previousButton,
                         &nextButton,    &finishButton, brightnessSlider, contrastSlider, flashSlider,
                         &brightnessLabel, &contrastLabel, &flashLabel};
    // Everything is hidden first, so each control shows only where a test below allows it.
    for (SCore* c : controls)
        c->opacity = 0;
    const bool sliding = st.slide.active;
    const bool finalView = st.step == kStepFinalView;
    // Cancel is hidden while the page slides.
    if (!sliding)
        cancelButton.opacity = 1;
    if (loadOffered())
        loadButton.opacity = 1;
    if (mirrorAllowed())
        mirrorButton.opacity = 1;
    if (finalView && !sliding)
        pauseButton.opacity = 1;
    if (previousAllowed())
        previousButton.opacity = 1;
    // Next and Finish share nextAllowed; the step decides which of the two shows.
    if (nextAllowed() && !finalView)
        nextButton.opacity = 1;
    if (nextAllowed() && finalView)
        finishButton.opacity = 1;
    // The sliders and their labels are the last six controls.
    if (finalView)
        for (size_t i = 7; i < sizeof controls / sizeof controls[0]; ++i)
            controls[i]->opacity = 1;
}

void FaceCreator::draw() {
    if (effectiveOpacity() == 0)
        return;
    background.draw();
    closeButton.draw();
    cameraImage.draw();

    // Steps without a tip hide the tip image. A step whose photo is present may show a different
    // tip than without it.
    const char* tip = stepTipName(faceState().step);
    tipImage.opacity = tip ? 1 : 0;
    if (tip) {
        tipImage.normalBitmap = loadNamedBitmap(tip);
        tipImage.fitBitmap();
        tipImage.draw();
    }

    // Visibility and layout are set before the photo view draws and are read by the button drawing
    // below.
    updateControls();
    layoutPhotoView();
    // The photo view is drawn only once fully faded in, not during fadeIn or fadeOut.
    if (effectiveOpacity() == 1.0)
        drawPhotoView();

    setUnitViewport(0, 0, screenWidth, screenHeight);
    buttonRow.draw();
    // The row draws cancel, pause, previous, next and finish; these extras draw only if
    // updateControls showed them.
    SCore* extras[] = {&mirrorButton,   &loadButton,     brightnessSlider, &brightnessLabel,
                       contrastSlider,  &contrastLabel,  &flashLabel,      flashSlider};
    for (SCore* c : extras)
        if (c->opacity > 0)
            c->draw();
}

void FaceCreator::onPress() {
    // Ignored during a fade, or while a press is already held by some widget.
    if (effectiveOpacity() != 1.0 || pressedWidget)
        return;
    SGroup::onPress();
    // Only a press that SGroup gave to the background, inside the creator, reaches the photo view.
    // Taking pressedWidget makes onMove and onRelease route the drag here.
    if (pressedWidget != &background || !contains(pointerX, pointerY))
        return;
    pressedWidget = this;
    hoveredWidget = this;
    const FaceState& st = faceState();
    photoViewPress(pointerX - st.view.left, pointerY - st.view.top);
}

void FaceCreator::onMove() {
    if (effectiveOpacity() != 1.0)
        return;
    // While this holds the press and the button is down, moves go to the photo view instead of the
    // children.
    if (pressedWidget == this && mouseButtonDown) {
        const FaceState& st = faceState();
        photoViewMove(pointerX - st.view.left, pointerY - st.view.top);
        return;
    }
    SGroup::onMove();
}

void FaceCreator::onRelease() {
    if (effectiveOpacity() != 1.0)
        return;
    const FaceState& st = faceState();
    // Every release while fully shown is forwarded. photoViewRelease clears dragging and closes
    // any open edit.
    photoViewRelease(pointerX - st.view.left, pointerY - st.view.top);
}

void launchFaceCreator() {
    FaceCreator* creator = theCreator;
    if (!creator)
        return;
    // cancel hides the row; launching shows it again before the fade starts.
    creator->buttonRow.opacity = 1.0;
    resetFaceCreator();
    addAnimator(creator, fadeIn, true);
}

void wizardButtonHandler(SWidget* widget, int) {
    const std::string& name = widget->name;
    // Handlers are told apart by widget name. The finish button, named "next", also requests the
    // next step.
    if (name == "launchFaceCreator")
        launchFaceCreator();
    else if (name == "next")
        requestNextStep();
    else if (name == "previous")
        requestPreviousStep();
    else if (name == "loadImage") {
        // The offer is checked again at click time. The chosen file goes to openPhoto.
        if (loadOffered())
            chooseFileToOpen("*", "", openPhoto);
    } else if (name == "mirror") {
        if (mirrorAllowed()) {
            // beginFaceEdit first absorbs changes not made by the user. The flip and the flag then
            // become one step, since sideMirrored is the last packed value.
            beginFaceEdit();
            mirrorSidePhoto();
            faceState().sideMirrored = !faceState().sideMirrored;
            endFaceEdit();
        }
    } else if (name == "pause")
        faceState().pause = !faceState().pause;
    // Any click, handled or not, asks for a redraw.
    requestRedraw();
}

void faceCreatorSliderHandler(SSlider* slider, int code, double value) {
    if (showingRestoredValues)
        return;
    // A drag of a slider is one edit, ended by its release (code 2).
    const bool byUser = code == 1 || code == 2;
    if (byUser)
        beginFaceEdit();
    PhotoAdjustments& adjust = faceState().adjust;
    const std::string& name = slider->name;
    if (name == "brightness")
        adjust.brightness = value;
    else if (name == "contrast")
        adjust.contrast = value;
    else if (name == "flashReduction")
        adjust.flashReduction = value;
    // The atlas follows every value change, including those outside a user edit.
    adjustAtlas();
    if (code == 2)
        endFaceEdit();
    requestRedraw();
}

void faceCreatorCancelHandler(SWidget*, int) {
    FaceCreator* creator = theCreator;
    if (!creator)
        return;
    // Hiding the row first keeps its buttons from showing during fadeOut.
    creator->buttonRow.opacity = 0;
    addAnimator(creator, fadeOut, true);
}

namespace {

std::string centreOf(const char* label, const SCore& w) {
    // Integer centre: pixelX 100 with width 41 gives x = 120.
    return std::string(" ") + label + "=" + std::to_string(w.pixelX() + w.pixelWidth() / 2) + "," +
           std::to_string(w.pixelY() + w.pixelHeight() / 2);
}

void sayIfChanged(const std::string& line, std::string& last) {
    // An empty line prints nothing and keeps last. A line equal to the one before a gap is
    // therefore not printed again.
    if (line.empty() || line == last)
        return;
    last = line;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

void reportFaceCreator(const SWidget* launcher) {
    if (!stateReportRequested())
        return;
    // One remembered line per kind, so each kind prints only its own changes.
    static std::string lastCreator, lastSelector, lastEdits;
    FaceCreator* creator = theCreator;
    std::string line;
    // Only a creator fully shown or fully hidden writes a line. During a fade the line stays empty
    // and nothing prints.
    if (creator && creator->opacity == 1.0) {
        const FaceState& st = faceState();
        if (!st.slide.active) {
            line = "Face creator step " + std::to_string(st.step) + " view=" + std::to_string(st.view.left) + "," +
                   std::to_string(st.view.top) + "," + std::to_string(st.view.width);
            // The finish button is named "next" like the button it stands for.
            const SWidget* buttons[] = {&creator->loadButton,   &creator->mirrorButton, &creator->pauseButton,
                                        &creator->previousButton, &creator->nextButton,   &creator->finishButton,
                                        &creator->cancelButton};
            for (const SWidget* b : buttons)
                if (b->opacity == 1.0)
                    line += centreOf(b->name.c_str(), *b);
        }
    } else if (creator && creator->opacity == 0) {
        line = "Face creator hidden";
        if (launcher && launcher->effectiveOpacity() == 1.0 && !isModalActive())
            line += centreOf("launch", *launcher);
    }
    sayIfChanged(line, lastCreator);

    // Undo counts are reported only while the creator is fully shown.
    if (creator && creator->opacity == 1.0) {
        const FaceState& st = faceState();
        line = "Face creator edits back=" + std::to_string(st.history.undoSteps()) +
               " forward=" + std::to_string(st.history.redoSteps()) + " mirrored=" + (st.sideMirrored ? "1" : "0");
        sayIfChanged(line, lastEdits);
    }

    ImageAreaSelector* selector = imageAreaSelector();
    line.clear();
    // A fully shown selector without an image, or one mid-fade, prints nothing.
    if (selector && selector->opacity == 1.0 && selector->image) {
        const SWidget& picture = selector->content;
        line = "Area selector picture=" + std::to_string(picture.pixelX()) + "," + std::to_string(picture.pixelY()) +
               "," + std::to_string(picture.pixelWidth()) + "," + std::to_string(picture.pixelHeight()) +
               centreOf("ok", selector->okButton);
    } else if (selector && selector->opacity == 0) {
        line = "Area selector closed";
    }
    sayIfChanged(line, lastSelector);
}
