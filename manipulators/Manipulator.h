#pragma once

// The 3D manipulator: an overlay that moves, turns and resizes one object of
// a 3D scene with the pointer. It projects the object's box into the window,
// puts a translation handle on the box centre, four scale handles on the
// corners of a screen square around it and two spring-loaded rotation
// sliders along the square's bottom and right edges. It keeps the object's
// placement (rotate, then scale, then translate) itself and tells its owner
// after every change through the change callback; the owner reads the
// placement back.

#include "geometry/Point.h"
#include "geometry/Quaternion.h"
#include "widgets/SGroup.h"
#include "widgets/SSlider.h"
#include "widgets/SWidget.h"

#include <cstdint>
#include <vector>

class Manipulator : public SGroup {
public:
    using ChangeCallback = void (*)(Manipulator* manipulator);

    Manipulator();
    ~Manipulator() override;

    // Reads the GL viewport and matrices, lays the handles out around the
    // projected box, draws the square's outline and the handles. Needs a GL
    // context; does nothing while the effective opacity is 0.
    void draw() override;

    void setBox(double minX, double minY, double minZ, double maxX, double maxY, double maxZ);
    // Identity rotation, scale 1, no translation.
    void resetPlacement();
    // The rotation by angle degrees about the axis (not the zero vector).
    void setPlacement(double degrees, double axisX, double axisY, double axisZ, double newScale, double tx, double ty,
                      double tz);
    // The rotation as an angle in [0, 360) degrees and a unit axis ((1, 0, 0)
    // for none), the scale and the translation.
    void getPlacement(double& degrees, double& axisX, double& axisY, double& axisZ, double& outScale, double& tx,
                      double& ty, double& tz) const;
    // Each point rotated, scaled and translated by the placement.
    std::vector<Point> transformPoints(const std::vector<Point>& points) const;
    // The rotation of the view (world to eye), given by the owner before every
    // draw; screen-aligned offsets and axes are turned by its inverse.
    void setCamera(const Quaternion& camera);
    void setSwitches(bool rotationSliders, bool translation, bool scaling);
    void setAxisFactors(float fx, float fy, float fz);
    void setChangeCallback(ChangeCallback callback);

    // Recomputes the hover state from the toolkit pointer and the matrices of
    // the last draw and requests a redraw when it differs from what was last
    // drawn. Does nothing while the effective opacity is 0.
    void hoverCheck();

    // Steps of the draw that need no GL context: the handle switches, the
    // hover state, the handle looks and positions, all from the stored
    // viewport and matrices. Returns false, hiding every handle, when the
    // box cannot be projected.
    bool layoutHandles();

    // The drag, driven by the handle and slider callbacks with the toolkit
    // pointer. startDrag needs a mode other than -1 and applies at once.
    void startDrag();
    void applyDrag();
    void endDrag();

    // Screen geometry of the box under a placement: the projected centre
    // (cx, cy) in window pixels counted from the top, its window depth, the
    // half side r of the handle square and the half-diagonal term h. False
    // when a projection fails (w = 0); the outputs are then unusable.
    bool screenGeometry(const Quaternion& rot, double scl, const Point& trans, double& cx, double& cy, double& dz,
                        double& r, double& h) const;

    bool dragging = false;
    int lastPointerX = -1, lastPointerY = -1;
    int pressPointerX = -1, pressPointerY = -1;
    double boxMinX = 0, boxMinY = 0, boxMinZ = 0;
    double boxMaxX = 0, boxMaxY = 0, boxMaxZ = 0;
    Quaternion rotation;
    double placementScale = 1.0;
    Point translation;
    Quaternion pressRotation;
    double pressScale = 1.0;
    Point pressTranslation;
    int viewport[4] = {0, 0, 0, 0};
    double projectionMatrix[16] = {};
    double modelViewMatrix[16] = {};
    Quaternion cameraRotation;
    bool showRotationSliders = true;
    bool showTranslation = true;
    bool showScale = true;
    SWidget translationHandle;
    SWidget scaleHandles[4];
    SSlider* rotationXSlider;
    SSlider* rotationYSlider;
    bool translationHighlighted = false;
    signed char scaleState = -1;
    ChangeCallback changeCallback = nullptr;
    float axisFactors[3] = {1, 1, 1};
    int mode = -1;

private:
    void hoverState(double cx, double cy, double r, bool& highlighted, signed char& state) const;
};
