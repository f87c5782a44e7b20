/*
 * Implements the 2D manipulator's handles, geometry, drag and drawing. Each handle event goes
 * through handleCallback, which sets mode (1 rotation, 2 translation, 3 to 6 for scale handles 0
 * to 3) and then starts, applies or ends the drag. applyDrag builds a new placement from the
 * snapshot taken at press and the screen geometry, stores it, calls the change callback and
 * requests a redraw. draw captures the GL viewport and matrices that screenGeometry, hoverCheck
 * and applyDrag later read, so hover and drag results depend on the last draw. layoutHandles
 * writes the highlight state that hoverCheck compares against.
 */
#include "manipulators/Manipulator2D.h"

#include "geometry/Angles.h"
#include "geometry/WindowProjection.h"
#include "manipulators/HandleLook.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Property key under which each handle stores its owning manipulator, read back by handleCallback.
constexpr const char* kOwnerKey = "Manipulator2D";

// A press picks the mode from the handle's name and starts a drag. An unknown name leaves mode at
// -1 and starts nothing. Drags and releases act only while a drag is live.
void handleCallback(SWidget* widget, int code) {
    Manipulator2D* m = reinterpret_cast<Manipulator2D*>(getProperty(widget, kOwnerKey));
    // A handle without the owner property is ignored.
    if (!m)
        return;
    if (code == kCallbackPress) {
        int newMode = -1;
        if (widget->name == "_manipulator_rotation")
            newMode = 1;
        else if (widget->name == "_manipulator_translation")
            newMode = 2;
        // Scale handle k gives mode 3 + k, so hoverState's mode - 2 later yields k + 1.
        for (int k = 0; k < 4; ++k)
            if (widget->name == kScaleHandleNames[k])
                newMode = 3 + k;
        m->mode = newMode;
        if (newMode != -1)
            m->startDrag();
    } else if (code == kCallbackReleaseInside || code == kCallbackReleaseOutside) {
        if (m->dragging)
            m->endDrag();
    } else if (code == kCallbackDragInside || code == kCallbackDragOutside) {
        if (m->dragging)
            m->applyDrag();
    }
}

}  // namespace

// All six handles share one callback and the owner property. They are added as children, so
// SGroup::draw at the end of draw draws them.
Manipulator2D::Manipulator2D() {
    for (int k = 0; k < 4; ++k) {
        SWidget& s = scaleHandles[k];
        s.name = kScaleHandleNames[k];
        initHandleImages(&s, "manipulator_scale", kScaleHandleSkins[k]);
    }
    translationHandle.name = "_manipulator_translation";
    initHandleImages(&translationHandle, "manipulator_translation", "manipulator_translation_1");
    // The rotation handle's resting images all come from its idle skin.
    rotationHandle.name = "_manipulator_rotation";
    initHandleImages(&rotationHandle, "manipulator_rotation", "manipulator_rotation");

    SWidget* handles[6] = {&scaleHandles[0], &scaleHandles[1], &scaleHandles[2], &scaleHandles[3],
                           &translationHandle, &rotationHandle};
    for (SWidget* h : handles) {
        h->callbackMode = 31;
        h->callbacks.push_back(handleCallback);
        // The handles are members, so the stored pointer lives exactly as long as they do.
        setProperty(h, kOwnerKey, reinterpret_cast<intptr_t>(this));
        add(h);
    }
}

Manipulator2D::~Manipulator2D() = default;

// No ordering check. The min and max feed only the centre and the diagonal in screenGeometry.
void Manipulator2D::setBox(double minX, double minY, double maxX, double maxY) {
    boxMinX = minX;
    boxMinY = minY;
    boxMaxX = maxX;
    boxMaxY = maxY;
}

// Fires no change callback and requests no redraw; the next draw shows the new placement.
void Manipulator2D::setPlacement(double newAngle, double newScale, double newX, double newY) {
    placementAngle = newAngle;
    placementScale = newScale;
    placementX = newX;
    placementY = newY;
}

void Manipulator2D::getPlacement(double& outAngle, double& outScale, double& outX, double& outY) const {
    outAngle = placementAngle;
    outScale = placementScale;
    outX = placementX;
    outY = placementY;
}

void Manipulator2D::setChangeCallback(ChangeCallback callback) { changeCallback = callback; }

void Manipulator2D::setSwitches(bool translation, bool rotationShown, bool scaling) {
    showTranslation = translation;
    showRotation = rotationShown;
    showScale = scaling;
}

// For angle 0, scale 2 and position (10, 5), the point (1, 1, 3) becomes (12, 7, 3).
std::vector<Point> Manipulator2D::transformPoints(const std::vector<Point>& points) const {
    std::vector<Point> out;
    out.reserve(points.size());
    for (const Point& p : points) {
        double tx, ty;
        turnDegrees(placementAngle, p.x, p.y, tx, ty);
        out.emplace_back(tx * placementScale + placementX, ty * placementScale + placementY, p.z);
    }
    return out;
}

// The box centre is turned and scaled about the origin, moved, and projected at depth 0. h is half
// the diagonal over sqrt 2, the half side of a square with that diagonal. For a 4 x 3 box at scale
// 1, the diagonal is 5, so h ≈ 1.77. r is the window distance to a point h to the right, plus 2
// pixels.
bool Manipulator2D::screenGeometry(double a, double s, double px, double py, double& cx, double& cy, double& r,
                                   double& h) const {
    double mx, my;
    turnDegrees(a, (boxMinX + boxMaxX) * 0.5, (boxMinY + boxMaxY) * 0.5, mx, my);
    mx = mx * s + px;
    my = my * s + py;
    double wx, wy, wz;
    if (!projectToWindow(mx, my, 0, modelViewMatrix, projectionMatrix, viewport, wx, wy, wz))
        return false;
    cx = wx;
    // Window y counts from the bottom; this flips it to count from the top, like the pointer.
    cy = viewport[3] - 1 - wy;
    h = 0.5 * s * std::hypot(boxMaxX - boxMinX, boxMaxY - boxMinY) / std::sqrt(2.0);
    double ex, ey, ez;
    if (!projectToWindow(mx + h, my, 0, modelViewMatrix, projectionMatrix, viewport, ex, ey, ez))
        return false;
    r = std::sqrt((ex - wx) * (ex - wx) + (ey - wy) * (ey - wy) + (ez - wz) * (ez - wz)) + 2.0;
    // Degenerate matrices can make r non-finite, which is reported as failure.
    return std::isfinite(r);
}

// Snapshots the pointer and placement, then applies at once. With the pointer still at the press
// point, every mode reproduces the press placement, yet the change callback still fires.
void Manipulator2D::startDrag() {
    if (mode == -1)
        return;
    lastPointerX = pressPointerX = pointerX;
    lastPointerY = pressPointerY = pointerY;
    dragging = true;
    pressAngle = placementAngle;
    pressScale = placementScale;
    pressX = placementX;
    pressY = placementY;
    applyDrag();
}

void Manipulator2D::applyDrag() {
    lastPointerX = pointerX;
    lastPointerY = pointerY;
    // Built from the placement at press and kept only when every step
    // succeeds, so a failed projection changes nothing.
    double newAngle = pressAngle, newScale = pressScale, newX = pressX, newY = pressY;
    double cx, cy, r, h;
    // Geometry comes from the press placement, so the centre used for rotation and scale stays
    // fixed during the drag.
    if (!screenGeometry(pressAngle, pressScale, pressX, pressY, cx, cy, r, h))
        return;

    if (mode == 1 || mode == 2) {
        // A zero-diagonal box or a zero scale stops rotation and translation drags.
        if (h == 0)
            return;
        if (mode == 2) {
            double x1, y1, z1, x0, y0, z0;
            // Both pointer positions are unprojected at window depth 0. The world difference,
            // scaled per axis by axisFactors, moves the press position.
            if (!unprojectFromWindow(pointerX, viewport[3] - 1 - pointerY, 0, modelViewMatrix, projectionMatrix,
                                     viewport, x1, y1, z1))
                return;
            if (!unprojectFromWindow(pressPointerX, viewport[3] - 1 - pressPointerY, 0, modelViewMatrix,
                                     projectionMatrix, viewport, x0, y0, z0))
                return;
            newX = pressX + (x1 - x0) * axisFactors[0];
            newY = pressY + (y1 - y0) * axisFactors[1];
        } else {
            // Vectors from the centre to the press point and to the pointer. For press (10, 0) and
            // pointer (0, 10), c = 0 and z = 100, so the angle grows by 90 degrees.
            const double ax = pressPointerX - cx, ay = pressPointerY - cy;
            const double bx = pointerX - cx, by = pointerY - cy;
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (la != 0 && lb != 0) {
                double c = (ax * bx + ay * by) / (la * lb);
                // Rounding can leave the cosine a hair outside -1..1.
                c = c < -1 ? -1 : (c > 1 ? 1 : c);
                // With y down, a positive z of a x b is a clockwise turn.
                const double z = ax * by - ay * bx;
                const double sign = z > 0 ? 1 : (z < 0 ? -1 : 0);
                newAngle = pressAngle + sign * std::acos(c) * 180 / kPi;
            }
        }
    } else if (mode >= 3 && mode <= 6) {
        // Scale follows the ratio of the pointer's distances from the centre: pressed 50 pixels
        // away and now 100 doubles the press scale. A pointer exactly on the centre changes
        // nothing.
        const double d0 = std::hypot(pressPointerX - cx, pressPointerY - cy);
        const double d1 = std::hypot(pointerX - cx, pointerY - cy);
        if (d1 == 0 || d0 == 0)
            return;
        newScale = pressScale * d1 / d0;
    } else {
        // Mode -1 or any other value leaves the placement untouched.
        return;
    }
    if (!std::isfinite(newAngle) || !std::isfinite(newScale) || !std::isfinite(newX) || !std::isfinite(newY))
        return;
    placementAngle = newAngle;
    placementScale = newScale;
    placementX = newX;
    placementY = newY;
    // The placement is stored first, so the owner's getPlacement in the callback sees the new
    // values.
    if (changeCallback)
        changeCallback(this);
    requestRedraw();
}

// Clears the mode and the press snapshot; the placement itself is kept.
void Manipulator2D::endDrag() {
    dragging = false;
    lastPointerX = pointerX;
    lastPointerY = pointerY;
    pressPointerX = pressPointerY = -1;
    mode = -1;
    pressAngle = 0;
    pressScale = 1.0;
    pressX = pressY = 0;
}

// While dragging, the highlight follows the mode, not the pointer. Otherwise, being anywhere over
// the square or the rotation strip lights the translation and rotation handles and sets state 0,
// which lights all four scale handles.
void Manipulator2D::hoverState(double cx, double cy, double r, bool& translationHi, bool& rotationHi,
                               int& state) const {
    translationHi = rotationHi = false;
    state = -1;
    if (dragging) {
        if (mode == 1)
            rotationHi = true;
        else if (mode == 2)
            translationHi = true;
        else if (mode >= 3 && mode <= 6)
            state = mode - 2;
        return;
    }
    double dx, dy;
    // Turns the pointer offset back by the angle into the square's own frame, so the box test
    // below is axis-aligned.
    turnDegrees(-placementAngle, pointerX - cx, pointerY - cy, dx, dy);
    // The 20 pixels above the top edge hold the rotation handle.
    if (-r <= dx && dx <= r && -r - 20 <= dy && dy <= r) {
        translationHi = rotationHi = true;
        state = 0;
    }
}

void Manipulator2D::hoverCheck() {
    if (effectiveOpacity() == 0)
        return;
    double cx, cy, r, h;
    if (!screenGeometry(placementAngle, placementScale, placementX, placementY, cx, cy, r, h))
        return;
    bool t, rot;
    int state;
    hoverState(cx, cy, r, t, rot, state);
    // Compares against the state that layoutHandles stored at the last draw.
    if (t != translationHighlighted || rot != rotationHighlighted || state != scaleState)
        requestRedraw();
}

bool Manipulator2D::layoutHandles() {
    rotationHandle.opacity = showRotation ? 1 : 0;
    translationHandle.opacity = showTranslation ? 1 : 0;
    for (SWidget& s : scaleHandles) {
        s.opacity = showScale ? 1 : 0;
        s.angle = -placementAngle;
    }
    double cx, cy, r, h;
    if (!screenGeometry(placementAngle, placementScale, placementX, placementY, cx, cy, r, h)) {
        rotationHandle.opacity = translationHandle.opacity = 0;
        for (SWidget& s : scaleHandles)
            s.opacity = 0;
        return false;
    }
    // Writes straight into the stored highlight fields that hoverCheck compares against.
    hoverState(cx, cy, r, translationHighlighted, rotationHighlighted, scaleState);
    setHandleLook(&translationHandle, translationHighlighted, "manipulator_translation_1");
    setHandleLook(&rotationHandle, rotationHighlighted, "manipulator_rotation_1");
    // A scale handle lights for state 0 (pointer over the square) or for its own k + 1 (it is
    // being dragged).
    for (int k = 0; k < 4; ++k)
        setHandleLook(&scaleHandles[k], scaleState == 0 || scaleState == k + 1, kScaleHandleSkins[k]);

    if (largeCentre) {
        translationHandle.setWidth(2 * translationHandle.normalBitmap->getWidth());
        translationHandle.setHeight(2 * translationHandle.normalBitmap->getHeight());
    } else {
        translationHandle.fitBitmap();
    }

    // Child positions are relative to this group's pixel origin. centreOn turns an offset by the
    // angle, rounds to the nearest pixel and centres the widget there.
    const int ox = pixelX();
    const int oy = pixelY();
    auto centreOn = [&](SWidget& w, double dx, double dy) {
        double tx, ty;
        turnDegrees(placementAngle, dx, dy, tx, ty);
        const int px = int(cx + tx + 0.5);
        const int py = int(cy + ty + 0.5);
        w.setX(px - w.pixelWidth() / 2 - ox);
        w.setY(py - w.pixelHeight() / 2 - oy);
    };
    centreOn(translationHandle, 0, 0);
    // Offsets use y down, so handle 0 (mode 3) sits at the unturned top-left corner, matching the
    // corner order in draw.
    centreOn(scaleHandles[0], -r, -r);
    centreOn(scaleHandles[1], -r, r);
    centreOn(scaleHandles[2], r, r);
    centreOn(scaleHandles[3], r, -r);
    // Twenty pixels above the top edge, matching hoverState's strip and the stem drawn in draw.
    centreOn(rotationHandle, 0, -r - 20);
    return true;
}

// The viewport and matrices must be captured before layoutHandles, which reads them.
void Manipulator2D::draw() {
    if (effectiveOpacity() == 0)
        return;
    getUnitViewport(viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelViewMatrix);
    if (!layoutHandles())
        return;
    double cx, cy, r, h;
    // Unchecked, since layoutHandles just succeeded with the same inputs.
    screenGeometry(placementAngle, placementScale, placementX, placementY, cx, cy, r, h);

    // A temporary pixel projection with y = 0 at the top, so cx and cy map directly. Both matrices
    // are pushed and popped, and depth testing is re-enabled only if it was on.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setUnitLineWidth(1);
    glColor4d(0.5, 0.5, 0.5, 0.3);
    const double corners[4][2] = {{-r, -r}, {-r, r}, {r, r}, {r, -r}};
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) {
        double tx, ty;
        turnDegrees(placementAngle, c[0], c[1], tx, ty);
        glVertex2d(cx + tx, cy + ty);
    }
    glEnd();
    // The stem from the top edge's middle to the rotation handle.
    double ax, ay, bx, by;
    turnDegrees(placementAngle, 0, -r, ax, ay);
    turnDegrees(placementAngle, 0, -r - 20, bx, by);
    glBegin(GL_LINES);
    glVertex2d(cx + ax, cy + ay);
    glVertex2d(cx + bx, cy + by);
    glEnd();
    glDisable(GL_BLEND);
    glColor4d(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (depth)
        glEnable(GL_DEPTH_TEST);

    // Children are drawn last, on top of the outline.
    SGroup::draw();
}
