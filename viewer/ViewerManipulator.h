#pragma once

#include "viewer/Viewer.h"
#include "widgets/SGroup.h"

// FIXME: until the face creator's manipulator is in the tree, the viewer
// carries an inert one with the same operations, so the scene, the camera
// and the placement write-back can be built and tried on their own.
class InertManipulator : public SGroup {
public:
    using ChangeCallback = void (*)(InertManipulator*);
    void setBox(double, double, double, double, double, double) {}
    void resetPlacement() { placement = Placement(); }
    void getPlacement(double& degrees, double& ax, double& ay, double& az, double& s, double& tx, double& ty,
                      double& tz) const {
        Point axis;
        degrees = placement.rotation.toAxisAngle(axis);
        ax = axis.x;
        ay = axis.y;
        az = axis.z;
        s = placement.scale;
        tx = placement.translation.x;
        ty = placement.translation.y;
        tz = placement.translation.z;
    }
    void setPlacement(double degrees, double ax, double ay, double az, double s, double tx, double ty, double tz) {
        placement.rotation = Point(ax, ay, az).computeNorm() != 0 ? Quaternion(degrees, Point(ax, ay, az)) : Quaternion();
        placement.scale = s;
        placement.translation = Point(tx, ty, tz);
    }
    void setCamera(const Quaternion&) {}
    void setSwitches(bool, bool, bool) {}
    void setAxisFactors(float, float, float) {}
    void setChangeCallback(ChangeCallback f) { callback = f; }
    void hoverCheck() {}
    Placement placement;
    ChangeCallback callback = nullptr;
};
