/*
 * Keeps an on-screen alignment box in step with the front alignment, the side alignment or the ear
 * placement, and writes drags back into them. Each animation tick calls synchronise. It turns the
 * current step's values into the manipulator's box size and its placement in view pixels, and
 * moves the ears-ratio slider to the ear's scaleX / scaleY. apply works the other way, from view
 * pixels back to photo and model values, then refits. A drag begins an undo edit before apply, and
 * the slider's callback does the same except for code 4. draw clips to the photo view and shows
 * the nose marker at the front step and the slider with its label at the ear step.
 */
#include "face/alignment/FaceManipulator.h"

#include "face/wizard/FaceEdits.h"
#include "face/wizard/FaceState.h"
#include "geometry/Angles.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/StepTable.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>

namespace {

LandmarkState& marks() { return faceState().landmarks; }
HeadFitState& fit() { return faceState().headFit; }

// The ear anchor in the side frame (x and z exchanged).
void earAnchorInSideFrame(double& ax, double& ay) {
    // The model's depth z serves as the side frame's x.
    const Point& a = fit().earAnchor;
    ax = a.z;
    ay = a.y;
}

// int(v + 0.5) for a side in pixels; 0 where that has no int value.
int roundSide(double v) {
    // A value that is not finite, negative or above INT_MAX / 2 gives 0, which keeps the
    // conversion below in range; 79.6 gives 80.
    if (!std::isfinite(v) || v < 0 || v > INT_MAX / 2)
        return 0;
    return int(v + 0.5);
}

bool isPhotoStepShown(const FaceState& s) {
    // During a page slide the box is hidden. The ear box shows even without a side photo.
    if (s.slide.active)
        return false;
    const AlignmentBox box = alignmentBoxAt(s.step);
    return (box == AlignmentBox::FrontFace && s.frontPhotoPresent) ||
           (box == AlignmentBox::SideHead && s.sidePhotoPresent) || box == AlignmentBox::Ear;
}

// Created by the first draw that needs it; null before that.
SWidget* sharedNoseMarker = nullptr;

// The user drags the box: one edit, which the wizard's tick ends once the
// pointer lets go.
void applyDrag(Manipulator2D* m) {
    // At a step with no box, apply writes nothing, so no edit is begun.
    if (alignmentBoxAt(faceState().step) != AlignmentBox::None)
        beginFaceEdit();
    FaceManipulator::apply(m);
}

}  // namespace

SWidget* noseMarker() { return sharedNoseMarker; }

FaceManipulator::FaceManipulator() {
    fillParent();
    manipulator = new Manipulator2D();
    manipulator->setChangeCallback(applyDrag);

    earsRatioSlider = new SSlider(true);
    earsRatioSlider->name = "ears_ratio";
    earsRatioSlider->setRange(0.6, 1.4);
    earsRatioSlider->setWidth(100);
    // The ears start in their own proportion; the slider shows that before
    // it has a callback, so building the box refits nothing.
    earsRatioSlider->setValue(1.0);
    earsRatioSlider->setCallback(earsRatioChanged);
    // Hidden until draw shows it at the ear step.
    earsRatioSlider->opacity = 0;

    earsRatioLabel.normalBitmap = loadNamedBitmap("ears_ratio");
    earsRatioLabel.isSensible = false;
    earsRatioLabel.opacity = 0;

    add(manipulator);
    add(earsRatioSlider);
    add(&earsRatioLabel);
    addAnimator(this, animate, false);
}

FaceManipulator::~FaceManipulator() {
    // The animator is removed first, so no later tick reaches synchronise with the deleted
    // widgets.
    removeAnimator(this, animate);
    delete manipulator;
    delete earsRatioSlider;
}

bool FaceManipulator::animate(SCore* box) {
    static_cast<FaceManipulator*>(box)->synchronise(true);
    return true;
}

void FaceManipulator::earsRatioChanged(SSlider* slider, int code, double) {
    if (!slider->parent)
        return;
    // Code 4 is the box showing the ratio of the ear placement (synchronise):
    // writing it back would only round the placement a hair off.
    if (code == 4)
        return;
    beginFaceEdit();
    // The slider's parent is this box, so the manipulator's current placement is written back
    // together with the new ratio.
    apply(static_cast<FaceManipulator*>(slider->parent)->manipulator);
}

void FaceManipulator::synchronise(bool checkHover) {
    if (effectiveOpacity() == 0)
        return;
    const FaceState& s = faceState();
    const int left = s.view.left, top = s.view.top, w = s.view.width, h = s.view.height;
    const Alignment& front = marks().frontAlignment;
    const Alignment& side = marks().sideAlignment;
    const EarPlacement& ear = fit().earPlacement;

    const AlignmentBox target = alignmentBoxAt(s.step);
    int b = 0;
    if (target == AlignmentBox::FrontFace) {
        // For a 332-pixel view the side is 80 at the front face and 90 at the side head. At the
        // ear, q is the slider ratio or its inverse, whichever is at least 1. Example: r = 0.8
        // gives q = 1.25 and, with side.scale 1, a side of 50.
        b = roundSide(w * 80 / 332.0);
    } else if (target == AlignmentBox::SideHead) {
        b = roundSide(w * 90 / 332.0);
    } else if (target == AlignmentBox::Ear) {
        const double r = earsRatioSlider->getValue();
        const double q = r < 1 ? 1 / r : r;
        b = roundSide(w * side.scale * q * 40 / 332);
    }
    boxSide = float(b);
    // A square centred on the placement point; the placement's angle and scale turn and grow it.
    manipulator->setBox(-boxSide / 2, -boxSide / 2, boxSide / 2, boxSide / 2);

    double px = 0, py = 0;
    if (target == AlignmentBox::FrontFace || target == AlignmentBox::SideHead) {
        const Alignment& a = target == AlignmentBox::FrontFace ? front : side;
        photoToPixel(a.offsetX, a.offsetY, w, h, px, py);
        // The box angle is the alignment angle negated; apply negates it back.
        manipulator->setPlacement(-a.angle, a.scale, left + px, top + py);
    } else if (target == AlignmentBox::Ear) {
        double ax, ay;
        earAnchorInSideFrame(ax, ay);
        double tx, ty;
        // The ear's offset from its anchor in the side-model frame is scaled and turned by the
        // side alignment, then moved by the side offset.
        turnDegrees(side.angle, (ear.offsetX + ax) * side.scale, (ear.offsetY + ay) * side.scale, tx, ty);
        photoToPixel(tx + side.offsetX, ty + side.offsetY, w, h, px, py);
        manipulator->setPlacement(-ear.angle, ear.scaleX, left + px, top + py);
    } else {
        // With no box at this step, the placement goes back to the origin, unscaled and unturned.
        manipulator->setPlacement(0, 1, 0, 0);
    }

    // Only a ratio the slider does not show yet moves it: the slider's own
    // rounding would otherwise bounce back through apply on idle ticks and
    // refit with values a hair off.
    const double ratio = ear.scaleX / ear.scaleY;
    const double shown = earsRatioSlider->getValue();
    // A ratio that is not finite, as with a scaleY of 0, leaves the slider where it is.
    if (std::isfinite(ratio) && std::fabs(ratio - shown) > 1e-9 * std::fabs(ratio))
        earsRatioSlider->setValue(ratio);

    if (checkHover)
        manipulator->hoverCheck();
}

void FaceManipulator::apply(Manipulator2D* m) {
    if (!m->parent)
        return;
    FaceManipulator* box = static_cast<FaceManipulator*>(m->parent);
    const FaceState& s = faceState();
    const int w = s.view.width, h = s.view.height;
    // A view with no area has no pixel-to-photo mapping, so nothing is written.
    if (w <= 0 || h <= 0)
        return;
    double angle, scale, x, y;
    m->getPlacement(angle, scale, x, y);
    double photoX, photoY;
    // The placement is in screen pixels; the view's top left is taken off before converting.
    pixelToPhoto(x - s.view.left, y - s.view.top, w, h, photoX, photoY);

    const AlignmentBox target = alignmentBoxAt(s.step);
    if (target == AlignmentBox::FrontFace || target == AlignmentBox::SideHead) {
        Alignment& a = target == AlignmentBox::FrontFace ? marks().frontAlignment : marks().sideAlignment;
        a.offsetX = photoX;
        a.offsetY = photoY;
        a.scale = scale;
        a.angle = -angle;
        refitAfterAlignment();
    } else if (target == AlignmentBox::Ear) {
        const Alignment& side = marks().sideAlignment;
        double ex, ey;
        side.fromPhoto(photoX, photoY, ex, ey);
        double ax, ay;
        earAnchorInSideFrame(ax, ay);
        EarPlacement& ear = fit().earPlacement;
        // The ear is stored relative to its anchor, which synchronise adds back.
        ear.offsetX = ex - ax;
        ear.offsetY = ey - ay;
        ear.scaleX = scale;
        // scaleY comes from the slider so that scaleX / scaleY equals the slider's value. Example:
        // scale 1.2 with a ratio of 0.8 gives a scaleY of 1.5.
        ear.scaleY = scale / box->earsRatioSlider->getValue();
        ear.angle = -angle;
        refitAfterAlignment();
    }
}

void FaceManipulator::draw() {
    // Synchronised before drawing, so the box drawn matches this frame's values; only the animator
    // checks hover.
    synchronise(false);
    manipulator->opacity = 0;
    const FaceState& s = faceState();
    if (effectiveOpacity() == 0 || !isPhotoStepShown(s)) {
        // Hidden controls must not catch presses either.
        earsRatioSlider->opacity = 0;
        earsRatioLabel.opacity = 0;
        return;
    }
    manipulator->opacity = 1;
    const int left = s.view.left, top = s.view.top, w = s.view.width, h = s.view.height;

    setUnitViewport(0, 0, screenWidth, screenHeight);
    glEnable(GL_SCISSOR_TEST);
    // GL puts the scissor origin at the bottom left, so the view's top is turned into screenHeight
    // - top - h.
    setUnitScissor(left, screenHeight - top - h, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Screen pixels with y running down, as the widgets use. Both matrices are pushed here and
    // popped after the drawing.
    glOrtho(0, screenWidth, screenHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const AlignmentBox target = alignmentBoxAt(s.step);
    manipulator->largeCentre = target == AlignmentBox::FrontFace;
    manipulator->draw();

    if (!sharedNoseMarker) {
        sharedNoseMarker = new SWidget();
        sharedNoseMarker->normalBitmap = loadNamedBitmap("nose_manipulator_big");
    }
    const SWidget& centre = manipulator->translationHandle;
    // The marker takes the translation handle's place and size and the manipulator's opacity; it
    // is drawn only at the front face.
    sharedNoseMarker->setX(centre.pixelX());
    sharedNoseMarker->setY(centre.pixelY());
    sharedNoseMarker->setWidth(centre.pixelWidth());
    sharedNoseMarker->setHeight(centre.pixelHeight());
    sharedNoseMarker->opacity = manipulator->effectiveOpacity();
    if (target == AlignmentBox::FrontFace)
        sharedNoseMarker->draw();

    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    const int labelWidth = earsRatioLabel.pixelWidth();
    const int sliderWidth = earsRatioSlider->pixelWidth();
    // l is half the combined width of label and slider, so the pair is centred under the view, 5
    // pixels below it, in coordinates relative to this box.
    const int l = (labelWidth + sliderWidth) / 2;
    earsRatioLabel.setX(left + w / 2 - l - pixelX());
    earsRatioSlider->setX(left + w / 2 + labelWidth - l - pixelX());
    earsRatioLabel.setY(top + h + 5 - pixelY());
    earsRatioSlider->setY(top + h + 5 - pixelY());
    if (target == AlignmentBox::Ear) {
        earsRatioSlider->opacity = 1;
        earsRatioLabel.opacity = 1;
        earsRatioLabel.draw();
        earsRatioSlider->draw();
    } else {
        earsRatioSlider->opacity = 0;
        earsRatioLabel.opacity = 0;
    }
}
