#pragma once

#include "geometry/Quaternion.h"

// Turns mouse drags into a 3D orientation: a committed rotation, combined
// with the rotation of the drag in progress. A drag across the view's full
// diagonal turns by 720 degrees about the axis perpendicular to the drag.
class Trackball {
public:
    Trackball() = default;
    // Not dragging, positions -1, identity rotation, viewport -1 x -1.
    void reset();

    // Returns true when this press starts a drag; a press during a drag
    // keeps the start point.
    bool press(int x, int y);
    // Returns whether a drag is in progress.
    bool move(int x, int y);
    // Commits the drag and returns true; false, changing nothing but the
    // current position, when no drag is open or no viewport was ever given.
    bool release(int x, int y);

    // Remembers the viewport and gives the rotation to draw with: angle in
    // degrees in [0, 360) and a normalized axis; (1, 0, 0) for no rotation.
    void currentRotation(int width, int height, double& angle, double& axisX, double& axisY, double& axisZ);
    // Replaces the committed rotation and cancels any drag; the axis must not
    // be the zero vector.
    void setRotation(double angle, double axisX, double axisY, double axisZ);

    bool isDragging() const { return dragging; }

private:
    Quaternion dragRotation() const;

    bool dragging = false;
    int startX = -1, startY = -1;
    int currentX = -1, currentY = -1;
    Quaternion rotation;
    int viewportWidth = -1, viewportHeight = -1;
};
