#pragma once

// The 2D manipulator: a turned square in the plane of the window with a
// translation handle in the middle, four scale handles on its corners and a
// rotation handle 20 pixels above its top edge. Its placement is an angle
// (degrees, clockwise on the screen), a scale and a position in window
// pixels; the owner draws it in a window-pixel projection, reads the
// placement back in the change callback and may set it at any time.

#include "geometry/Point.h"
#include "widgets/SGroup.h"
#include "widgets/SWidget.h"

#include <vector>

class Manipulator2D : public SGroup {
public:
    using ChangeCallback = void (*)(Manipulator2D* manipulator);

    Manipulator2D();
    ~Manipulator2D() override;

    // Reads the GL viewport and matrices, lays the handles out around the
    // turned square, draws its outline and the handles. Needs a GL context;
    // does nothing while the effective opacity is 0.
    void draw() override;

    void setBox(double minX, double minY, double maxX, double maxY);
    void setPlacement(double newAngle, double newScale, double newX, double newY);
    void getPlacement(double& outAngle, double& outScale, double& outX, double& outY) const;
    void setChangeCallback(ChangeCallback callback);
    void setSwitches(bool translation, bool rotationShown, bool scaling);
    // Each point turned by the angle about z, scaled and moved by (x, y, 0).
    std::vector<Point> transformPoints(const std::vector<Point>& points) const;

    // Recomputes the hover state from the toolkit pointer and the matrices of
    // the last draw; requests a redraw when it differs from the last drawn
    // state. Does nothing while the effective opacity is 0.
    void hoverCheck();

    // The draw's steps that need no GL context: switches, hover state, looks
    // and handle positions from the stored viewport and matrices. Returns
    // false, hiding every handle, when the box cannot be projected.
    bool layoutHandles();

    void startDrag();
    void applyDrag();
    void endDrag();

    // The projected box centre (cx, cy) in window pixels counted from the
    // top and the half side r of the square (2 pixels of margin included)
    // under a placement. False when a projection fails.
    bool screenGeometry(double a, double s, double px, double py, double& cx, double& cy, double& r, double& h) const;

    bool dragging = false;
    int lastPointerX = -1, lastPointerY = -1;
    int pressPointerX = -1, pressPointerY = -1;
    double boxMinX = 0, boxMinY = 0, boxMaxX = 0, boxMaxY = 0;
    // The placement (the widget fields angle, scale, x and y are the
    // toolkit's own, hence the longer names).
    double placementAngle = 0;
    double placementScale = 1.0;
    double placementX = 0, placementY = 0;
    double pressAngle = 0;
    double pressScale = 1.0;
    double pressX = 0, pressY = 0;
    int viewport[4] = {0, 0, 0, 0};
    double projectionMatrix[16] = {};
    double modelViewMatrix[16] = {};
    bool showTranslation = true;
    bool showRotation = true;
    bool showScale = true;
    bool translationHighlighted = false;
    bool rotationHighlighted = false;
    int scaleState = -1;
    SWidget translationHandle;
    SWidget scaleHandles[4];
    SWidget rotationHandle;
    float axisFactors[3] = {1, 1, 1};
    ChangeCallback changeCallback = nullptr;
    int mode = -1;
    // Set by the owner: the translation handle is shown at twice its image
    // size (the alignment box marks the nose with it).
    bool largeCentre = false;

private:
    void hoverState(double cx, double cy, double r, bool& translationHi, bool& rotationHi, int& state) const;
};
