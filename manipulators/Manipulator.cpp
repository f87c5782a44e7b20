/*
 * Places a box in the scene with a rotation, a uniform scale and a translation, and lets the user
 * change them through child widgets: four corner scale handles, a centre translation handle and
 * two rotation sliders. Each widget's callback sets mode (0 and 1 for the X and Y sliders, 2 for
 * translation, 3 to 6 for the corners) and drives startDrag, applyDrag and endDrag. draw captures
 * the viewport and the GL matrices; screenGeometry, hoverCheck and applyDrag use those captured
 * values, so a draw must come before any drag or hover test. Every placed point is turned, then
 * scaled, then moved.
 */
#include "manipulators/Manipulator.h"

#include "geometry/WindowProjection.h"
#include "images/Bitmap.h"
#include "manipulators/HandleLook.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

// Property under which each child widget stores the owning Manipulator's address, so the callbacks
// can find it.
constexpr const char* kOwnerKey = "Manipulator";

struct V3 {
    double x, y, z;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 fromPoint(const Point& p) { return {p.x, p.y, p.z}; }

// q v q* in double precision (Quaternion::rotate goes through a float Point).
V3 turn(const Quaternion& q, V3 v) {
    // tw..tz form q·v with v as a pure quaternion; the return multiplies that by q's conjugate.
    // For 90° about z (w = z = √½), (1,0,0) gives tx = ty = √½ and then (0,1,0).
    const double tw = -q.x * v.x - q.y * v.y - q.z * v.z;
    const double tx = q.w * v.x + q.y * v.z - q.z * v.y;
    const double ty = q.w * v.y + q.z * v.x - q.x * v.z;
    const double tz = q.w * v.z + q.x * v.y - q.y * v.x;
    return {-tw * q.x + tx * q.w - ty * q.z + tz * q.y, -tw * q.y + ty * q.w - tz * q.x + tx * q.z,
            -tw * q.z + tz * q.w - tx * q.y + ty * q.x};
}

// A press picks the mode from the widget's name: translation gives 2, and corner k gives 3 + k, so
// "_manipulator_scale_1" gives 3 and "_manipulator_scale_4" gives 6.
void handleCallback(SWidget* widget, int code) {
    Manipulator* m = reinterpret_cast<Manipulator*>(getProperty(widget, kOwnerKey));
    if (!m)
        return;
    if (code == kCallbackPress) {
        int newMode = -1;
        if (widget->name == "_manipulator_translation")
            newMode = 2;
        for (int k = 0; k < 4; ++k)
            if (widget->name == kScaleHandleNames[k])
                newMode = 3 + k;
        // An unknown name still stores -1, which also makes startDrag return at once.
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

void sliderCallback(SSlider* slider, int code, double) {
    // Code 4 comes from setValue, among others the spring back to 0 below.
    if (code == 4)
        return;
    Manipulator* m = reinterpret_cast<Manipulator*>(getProperty(slider, kOwnerKey));
    if (!m)
        return;
    // The horizontal slider turns about the screen's y axis (mode 0), the vertical one about its x
    // axis (mode 1).
    m->mode = slider->name == "_manipulator_rotationX" ? 0 : (slider->name == "_manipulator_rotationY" ? 1 : -1);
    if (m->mode == -1)
        return;
    // startDrag already applies once; applying again with the same pointer gives the same
    // placement, because applyDrag works from the press state.
    if (!m->dragging)
        m->startDrag();
    m->applyDrag();
    // Code 2 ends the drag and springs the slider back to 0; the resulting code 4 is ignored
    // above.
    if (code == 2) {
        m->endDrag();
        m->mode = -1;
        slider->setValue(0);
    }
}

// Keeps a slider's cursor at its value while the manipulator resizes the
// track, as the slider itself only places it when the value changes.
void placeSliderCursor(SSlider* s) {
    // Centres the cursor on position times the track length: a 200 px track at position 0.5 with a
    // 20 px cursor puts it at x = 90.
    if (s->horizontal) {
        const int e = s->cursor.pixelWidth() / 2;
        s->cursor.setX(int(-e + s->position * s->pixelWidth()));
        s->cursor.setY(0);
    } else {
        const int e = s->cursor.pixelHeight() / 2;
        s->cursor.setY(int(-e + s->position * s->pixelHeight()));
        s->cursor.setX(0);
    }
}

}  // namespace

Manipulator::Manipulator() {
    for (int k = 0; k < 4; ++k) {
        SWidget& s = scaleHandles[k];
        s.name = kScaleHandleNames[k];
        // Gives the corner the shared idle skin with the corner's own active skin.
        initHandleImages(&s, "manipulator_scale", kScaleHandleSkins[k]);
        s.callbackMode = 31;
        s.callbacks.push_back(handleCallback);
        // The widgets are members, so the stored address is valid as long as this object stays
        // where it is.
        setProperty(&s, kOwnerKey, reinterpret_cast<intptr_t>(this));
    }
    translationHandle.name = "_manipulator_translation";
    initHandleImages(&translationHandle, "manipulator_translation", "manipulator_translation_1");
    translationHandle.callbackMode = 31;
    translationHandle.callbacks.push_back(handleCallback);
    setProperty(&translationHandle, kOwnerKey, reinterpret_cast<intptr_t>(this));

    // The sliders live on the heap and are deleted in the destructor; the handles are members.
    rotationXSlider = new SSlider(true);
    rotationXSlider->name = "_manipulator_rotationX";
    rotationYSlider = new SSlider(false);
    rotationYSlider->name = "_manipulator_rotationY";
    // The callback is attached after the initial setValue(0).
    for (SSlider* s : {rotationXSlider, rotationYSlider}) {
        s->setRange(-1, 1);
        s->setValue(0);
        s->setCallback(sliderCallback);
        setProperty(s, kOwnerKey, reinterpret_cast<intptr_t>(this));
    }

    for (int k = 0; k < 4; ++k)
        add(&scaleHandles[k]);
    add(&translationHandle);
    add(rotationXSlider);
    add(rotationYSlider);
}

Manipulator::~Manipulator() {
    delete rotationXSlider;
    delete rotationYSlider;
}

// The box is in model space: its centre is the turning pivot and its diagonal sets how far apart
// the handles are.
void Manipulator::setBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ) {
    boxMinX = minX;
    boxMinY = minY;
    boxMinZ = minZ;
    boxMaxX = maxX;
    boxMaxY = maxY;
    boxMaxZ = maxZ;
}

void Manipulator::resetPlacement() {
    rotation = Quaternion();
    placementScale = 1.0;
    translation = Point(0, 0, 0);
}

void Manipulator::setPlacement(double degrees, double axisX, double axisY, double axisZ, double newScale, double tx,
                               double ty, double tz) {
    rotation = Quaternion(degrees, Point(axisX, axisY, axisZ));
    placementScale = newScale;
    translation = Point(tx, ty, tz);
}

void Manipulator::getPlacement(double& degrees, double& axisX, double& axisY, double& axisZ, double& outScale,
                               double& tx, double& ty, double& tz) const {
    Point axis;
    degrees = rotation.toAxisAngle(axis);
    axisX = axis.x;
    axisY = axis.y;
    axisZ = axis.z;
    outScale = placementScale;
    tx = translation.x;
    ty = translation.y;
    tz = translation.z;
}

// Each point becomes R(p)·scale + translation: with no turn, scale 2 and translation (1,0,0),
// (1,1,1) becomes (3,2,2).
std::vector<Point> Manipulator::transformPoints(const std::vector<Point>& points) const {
    std::vector<Point> out;
    out.reserve(points.size());
    for (const Point& p : points) {
        const V3 v = turn(rotation, fromPoint(p)) * placementScale + fromPoint(translation);
        out.emplace_back(v.x, v.y, v.z);
    }
    return out;
}

void Manipulator::setCamera(const Quaternion& camera) { cameraRotation = camera; }

void Manipulator::setSwitches(bool rotationSliders, bool translationShown, bool scaling) {
    showRotationSliders = rotationSliders;
    showTranslation = translationShown;
    showScale = scaling;
}

void Manipulator::setAxisFactors(float fx, float fy, float fz) {
    axisFactors[0] = fx;
    axisFactors[1] = fy;
    axisFactors[2] = fz;
}

void Manipulator::setChangeCallback(ChangeCallback callback) { changeCallback = callback; }

// Flips the projected centre to y down (window height 600, wy 100 gives cy 499). h is half the
// scaled diagonal over √2, about 0.612 for a unit cube. r is the pixel length of an h-long offset
// along the screen's x axis, so half the handle square's side.
bool Manipulator::screenGeometry(const Quaternion& rot, double scl, const Point& trans, double& cx, double& cy,
                                 double& dz, double& r, double& h) const {
    const V3 centre = {(boxMinX + boxMaxX) * 0.5, (boxMinY + boxMaxY) * 0.5, (boxMinZ + boxMaxZ) * 0.5};
    const V3 m = turn(rot, centre) * scl + fromPoint(trans);
    double wx, wy, wz;
    if (!projectToWindow(m.x, m.y, m.z, modelViewMatrix, projectionMatrix, viewport, wx, wy, wz))
        return false;
    cx = wx;
    cy = viewport[3] - 1 - wy;
    dz = wz;
    const V3 diagonal = {boxMaxX - boxMinX, boxMaxY - boxMinY, boxMaxZ - boxMinZ};
    h = 0.5 * scl * length(diagonal) / std::sqrt(2.0);
    // An offset along the screen's x axis, brought into the world.
    const V3 d = turn(cameraRotation.conjugate(), {h, 0, 0});
    double ex, ey, ez;
    if (!projectToWindow(m.x + d.x, m.y + d.y, m.z + d.z, modelViewMatrix, projectionMatrix, viewport, ex, ey, ez))
        return false;
    r = length({ex - wx, ey - wy, ez - wz});
    return std::isfinite(r);
}

void Manipulator::startDrag() {
    if (mode == -1)
        return;
    // Records the pointer and placement at the press; applyDrag measures from these, not from the
    // previous step.
    lastPointerX = pressPointerX = pointerX;
    lastPointerY = pressPointerY = pointerY;
    dragging = true;
    pressRotation = rotation;
    pressScale = placementScale;
    pressTranslation = translation;
    applyDrag();
}

void Manipulator::applyDrag() {
    if (mode == 0 || mode == 1) {
        const double v = (mode == 0 ? rotationXSlider : rotationYSlider)->getValue();
        // While a rotation slider sits at either end of its -1..1 range, nothing changes, not even
        // the last pointer.
        if (v == 1 || v == -1)
            return;
    }
    lastPointerX = pointerX;
    lastPointerY = pointerY;

    // The new placement is built from the one at press and kept only when
    // every step succeeds: a failed projection or a degenerate box leaves the
    // placement as the last good step made it.
    Quaternion newRotation = pressRotation;
    double newScale = pressScale;
    V3 newTranslation = fromPoint(pressTranslation);

    double cx, cy, dz, r, h;
    // Geometry comes from the placement at the press, so dz, r and h stay fixed through the drag.
    if (!screenGeometry(pressRotation, pressScale, pressTranslation, cx, cy, dz, r, h))
        return;
    const V3 centre = {(boxMinX + boxMaxX) * 0.5, (boxMinY + boxMaxY) * 0.5, (boxMinZ + boxMaxZ) * 0.5};
    const V3 pressCentre = turn(pressRotation, centre) * pressScale + fromPoint(pressTranslation);

    if (mode >= 0 && mode <= 2) {
        if (h == 0)
            return;
        V3 w1, w0;
        // Both pointers are unprojected at the depth of the box centre, so their difference is the
        // world movement at that depth.
        if (!unprojectFromWindow(pointerX, viewport[3] - 1 - pointerY, dz, modelViewMatrix, projectionMatrix,
                                 viewport, w1.x, w1.y, w1.z))
            return;
        if (!unprojectFromWindow(pressPointerX, viewport[3] - 1 - pressPointerY, dz, modelViewMatrix,
                                 projectionMatrix, viewport, w0.x, w0.y, w0.z))
            return;
        V3 v = w1 - w0;
        if (mode == 2) {
            // Each world axis is weighted by its factor: factors (1, 0, 1) keep y fixed.
            newTranslation = newTranslation + V3{v.x * axisFactors[0], v.y * axisFactors[1], v.z * axisFactors[2]};
        } else {
            // The pointer's path in world units becomes degrees (h units make
            // 180), read along the screen's axes: world to eye is the camera.
            v = turn(cameraRotation, v * (180 / h));
            // With h = 0.612, a move of 0.306 world units along the screen's x axis gives 90
            // degrees in mode 0; mode 1 reads vertical motion with its sign reversed.
            const double degrees = mode == 0 ? v.x : -v.y;
            const V3 axis = turn(cameraRotation.conjugate(), mode == 0 ? V3{0, 1, 0} : V3{1, 0, 0});
            const Quaternion spin(degrees, Point(axis.x, axis.y, axis.z));
            // The spin is composed with the rotation at the press, never with the previous step's.
            newRotation = product(spin, pressRotation, true);
            // Turn about the box centre: put the centre back where it was.
            const V3 nowCentre = turn(newRotation, centre) * newScale + newTranslation;
            newTranslation = newTranslation + (pressCentre - nowCentre);
        }
    } else if (mode >= 3 && mode <= 6) {
        // Scale follows the ratio of the pointer's distances from the projected centre: a press 50
        // px away dragged to 75 px makes the scale 1.5 times its value at the press.
        const double d0 = std::hypot(pressPointerX - cx, pressPointerY - cy);
        const double d1 = std::hypot(pointerX - cx, pointerY - cy);
        // A press on the centre has no distance to compare with.
        if (d1 == 0 || d0 == 0)
            return;
        newScale = pressScale * d1 / d0;
    } else {
        // Mode -1 or any other value changes nothing.
        return;
    }

    if (!std::isfinite(newScale) || !std::isfinite(newTranslation.x) || !std::isfinite(newTranslation.y) ||
        !std::isfinite(newTranslation.z) || !std::isfinite(newRotation.w))
        return;
    // The fields are set before the change callback runs, so it reads the new placement.
    rotation = newRotation;
    placementScale = newScale;
    translation = Point(newTranslation.x, newTranslation.y, newTranslation.z);
    if (changeCallback)
        changeCallback(this);
    requestRedraw();
}

void Manipulator::endDrag() {
    dragging = false;
    lastPointerX = pointerX;
    lastPointerY = pointerY;
    // Resets the press snapshot and the mode, so later callbacks before a new press do nothing.
    pressPointerX = pressPointerY = -1;
    mode = -1;
    pressRotation = Quaternion();
    pressScale = 1.0;
    pressTranslation = Point(0, 0, 0);
}

// state -1 lights no corner, 0 lights all four when the idle pointer is over the square, and k
// lights corner k while it is dragged (mode 3 gives 1). The translation handle lights on hover or
// during a translation drag; rotation drags light nothing.
void Manipulator::hoverState(double cx, double cy, double r, bool& highlighted, signed char& state) const {
    if (dragging && mode == 2) {
        highlighted = true;
        state = -1;
    } else if (dragging && mode >= 3 && mode <= 6) {
        highlighted = false;
        state = static_cast<signed char>(mode - 2);
    } else if (!dragging && cx - r <= pointerX && pointerX <= cx + r && cy - r <= pointerY && pointerY <= cy + r) {
        highlighted = true;
        state = 0;
    } else {
        highlighted = false;
        state = -1;
    }
}

void Manipulator::hoverCheck() {
    if (effectiveOpacity() == 0)
        return;
    double cx, cy, dz, r, h;
    if (!screenGeometry(rotation, placementScale, translation, cx, cy, dz, r, h))
        return;
    bool highlighted;
    signed char state;
    hoverState(cx, cy, r, highlighted, state);
    // Redraws only when the result differs from what the last layoutHandles stored.
    if (highlighted != translationHighlighted || state != scaleState)
        requestRedraw();
}

bool Manipulator::layoutHandles() {
    // Visibility is reset from the switches on every layout; a failed projection then hides
    // everything.
    rotationXSlider->opacity = rotationYSlider->opacity = showRotationSliders ? 1 : 0;
    translationHandle.opacity = showTranslation ? 1 : 0;
    for (SWidget& s : scaleHandles)
        s.opacity = showScale ? 1 : 0;

    double cx, cy, dz, r, h;
    if (!screenGeometry(rotation, placementScale, translation, cx, cy, dz, r, h)) {
        rotationXSlider->opacity = rotationYSlider->opacity = 0;
        translationHandle.opacity = 0;
        for (SWidget& s : scaleHandles)
            s.opacity = 0;
        return false;
    }
    hoverState(cx, cy, r, translationHighlighted, scaleState);

    setHandleLook(&translationHandle, translationHighlighted, "manipulator_translation_1");
    for (int k = 0; k < 4; ++k)
        setHandleLook(&scaleHandles[k], scaleState == 0 || scaleState == k + 1, kScaleHandleSkins[k]);

    // Handles are children: their offsets are relative to this group.
    const int ox = pixelX();
    const int oy = pixelY();
    auto centreOn = [&](SWidget& w, double px, double py) {
        // Centres the widget's normal image on the point: a 16 px wide image at px 200 with ox 10
        // gets x = 182.
        w.setX(int(px) - w.normalBitmap->getWidth() / 2 - ox);
        w.setY(int(py) - w.normalBitmap->getHeight() / 2 - oy);
    };
    centreOn(translationHandle, cx, cy);
    // Corner order matches the handle names: (-r,-r), (-r,r), (r,r), (r,-r) about the centre.
    centreOn(scaleHandles[0], cx - r, cy - r);
    centreOn(scaleHandles[1], cx - r, cy + r);
    centreOn(scaleHandles[2], cx + r, cy + r);
    centreOn(scaleHandles[3], cx + r, cy - r);

    // Both sliders are 2r - 10 pixels long, never below 0: r = 60 gives 110.
    const int side = int(2 * r) - 10 > 0 ? int(2 * r) - 10 : 0;
    rotationXSlider->setX(int(cx - r) - ox);
    rotationXSlider->setWidth(side);
    // The X slider sits along the bottom edge (y grows downwards) and the Y slider along the right
    // edge.
    rotationXSlider->setY(int(cy + r) - rotationXSlider->pixelHeight() / 2 - oy);
    rotationYSlider->setX(int(cx + r) - rotationYSlider->pixelWidth() / 2 - ox);
    rotationYSlider->setHeight(side);
    rotationYSlider->setY(int(cy - r) - oy);
    // The slider being dragged keeps the cursor it placed itself.
    if (!(dragging && mode == 0))
        placeSliderCursor(rotationXSlider);
    if (!(dragging && mode == 1))
        placeSliderCursor(rotationYSlider);
    return true;
}

void Manipulator::draw() {
    if (effectiveOpacity() == 0)
        return;
    // These captured values serve every later hover and drag computation until the next draw.
    getUnitViewport(viewport);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelViewMatrix);
    if (!layoutHandles())
        return;
    double cx, cy, dz, r, h;
    screenGeometry(rotation, placementScale, translation, cx, cy, dz, r, h);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top-left origin with y down, matching the cy that screenGeometry returns.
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
    // Only the square's left and top edges are drawn, in translucent grey.
    glBegin(GL_LINES);
    glVertex2d(cx - r, cy - r);
    glVertex2d(cx - r, cy + r);
    glVertex2d(cx - r, cy - r);
    glVertex2d(cx + r, cy - r);
    glEnd();
    glDisable(GL_BLEND);
    glColor4d(1, 1, 1, 1);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Depth testing is restored only if it was on; blending is left off.
    if (depth)
        glEnable(GL_DEPTH_TEST);

    // Children are drawn after the lines, so the handles appear above them.
    SGroup::draw();
}
