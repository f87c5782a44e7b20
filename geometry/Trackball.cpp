/*
 * Tracks one mouse drag at a time: press records the start, move and release record the current
 * point, and dragRotation composes the drag's turn with the committed rotation, which release
 * stores. currentRotation must supply a viewport before release can commit.
 */
#include "geometry/Trackball.h"

#include <cmath>

void Trackball::reset() {
    *this = Trackball();
}

bool Trackball::press(int x, int y) {
    currentX = x;
    currentY = y;
    if (dragging)
        return false;
    dragging = true;
    startX = x;
    startY = y;
    return true;
}

bool Trackball::move(int x, int y) {
    currentX = x;
    currentY = y;
    return dragging;
}

bool Trackball::release(int x, int y) {
    currentX = x;
    currentY = y;
    // Without a viewport the drag stays open, so a later release can still commit it.
    if (!dragging || viewportWidth == -1 || viewportHeight == -1)
        return false;
    rotation = dragRotation();
    dragging = false;
    startX = startY = -1;
    return true;
}

Quaternion Trackball::dragRotation() const {
    if (viewportWidth <= 0 || viewportHeight <= 0 || !dragging)
        return rotation;
    const double dx = double(currentX) - startX;
    const double dy = double(currentY) - startY;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double diagonal = std::sqrt(double(viewportWidth) * viewportWidth + double(viewportHeight) * viewportHeight);
    // Example: a 300 x 400 viewport has a 500-pixel diagonal, so a 50-pixel drag turns 50 * 180 /
    // 500 * 4 = 72 degrees.
    double angle = length * 180 / diagonal * 4;
    // A vertical drag turns about the screen's horizontal axis and the other
    // way round.
    Point axis(dy, dx, 0);
    // A drag of zero length would give a zero axis, which the Quaternion constructor asserts
    // against.
    if (currentX == startX && currentY == startY) {
        axis = Point(1, 0, 0);
        angle = 0;
    }
    return product(Quaternion(angle, axis), rotation, true);
}

void Trackball::currentRotation(int width, int height, double& angle, double& axisX, double& axisY, double& axisZ) {
    viewportWidth = width;
    viewportHeight = height;
    Point axis;
    angle = dragRotation().toAxisAngle(axis);
    axisX = axis.x;
    axisY = axis.y;
    axisZ = axis.z;
}

void Trackball::setRotation(double angle, double axisX, double axisY, double axisZ) {
    dragging = false;
    startX = startY = currentX = currentY = -1;
    rotation = Quaternion(angle, Point(axisX, axisY, axisZ));
}
