/*
 * Turns pointer actions on the photos into landmark changes: where each handle is drawn, which one
 * a press grabs, and how a drag changes an outline factor or a feature end. Front outline handles
 * sit at polar positions around the front alignment's offset. Side handles slide on rays from
 * sideCentre through points sampled from the working head's profile. A press stores the grabbed
 * index, moves read it and return false when nothing is grabbed, and a release clears it.
 */
#include "face/fitting/Landmarks.h"

#include "face/fitting/OutlineDeform.h"
#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {

void deformPair(const LandmarkState& marks, double p[2]) {
    frontOutlineDeform(marks, p[0], p[1]);
}

double squaredDistance(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Squared distance from (x, y) to the segment from a to b.
double squaredDistanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double lengthSquared = dx * dx + dy * dy;
    // A zero-length segment is treated as its single point, which also keeps the division below
    // from being by zero.
    if (lengthSquared == 0)
        return squaredDistance(x, y, ax, ay);
    // t is the projection parameter along a to b, and values outside 0..1 clamp to the nearer end.
    // For a = (0, 0), b = (2, 0) and the point (3, 1), t = 1.5, so the result is the squared
    // distance to b: 1 + 1 = 2.
    const double t = ((x - ax) * dx + (y - ay) * dy) / lengthSquared;
    if (t <= 0)
        return squaredDistance(x, y, ax, ay);
    if (t >= 1)
        return squaredDistance(x, y, bx, by);
    return squaredDistance(x, y, ax + t * dx, ay + t * dy);
}

// The pointer in the model (or side) frame through the inverse alignment.
void pixelToFrame(const Alignment& alignment, double px, double py, int width, int height, double& x, double& y) {
    double photoX, photoY;
    pixelToPhoto(px, py, width, height, photoX, photoY);
    alignment.fromPhoto(photoX, photoY, x, y);
}

// The lowest index of the nearest of the handles to (px, py).
template <typename PositionOf>
int nearestHandle(int count, double px, double py, PositionOf positionOf) {
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        double hx, hy;
        positionOf(i, hx, hy);
        const double d = squaredDistance(px, py, hx, hy);
        // The strict comparison keeps the earlier index on ties; with count 0 the result stays -1.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

// Handle 0 lies to the right of the photo centre; the index runs clockwise on
// the screen (y down), against the front angle.
void frontHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py) {
    const Alignment& front = marks.frontAlignment;
    double kx, ky;
    photoToPixel(front.offsetX, front.offsetY, width, height, kx, ky);
    // The unit is a quarter of the view's shorter side, scaled by the default radius, the factor
    // and the alignment scale. For a 400 x 300 view, factor 1, radius 0.5 and scale 1.5, r = 75 *
    // 0.5 * 1.5 = 56.25 pixels.
    const double m = std::min(width, height);
    // Handles are 18 degrees apart. With angle 0, handle 5 lies straight below the centre on
    // screen, because sin(pi/2) adds to the downward pixel y.
    const double theta = kPi * 2 * i / 20 - front.angle * kPi / 180.0;
    const double r = (m / 4) * marks.outlineFactor[i] * marks.defaultRadius[i] * front.scale;
    px = kx + r * std::cos(theta);
    py = ky + r * std::sin(theta);
}

void sideHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py) {
    const Point& c = marks.sideCentre;
    const Point& p = marks.sideOutlinePoint[i];
    const double g = marks.sideOutlineFactor[i];
    // The sampled point is scaled from the centre by g: g = 1 draws it on the profile and g = 0 on
    // the centre.
    const double x = c.x + (double(p.x) - c.x) * g;
    const double y = c.y + (double(p.y) - c.y) * g;
    double photoX, photoY;
    marks.sideAlignment.toPhoto(x, y, photoX, photoY);
    photoToPixel(photoX, photoY, width, height, px, py);
}

void computeSideOutline(LandmarkState& marks, const Mesh& workingHead) {
    const std::vector<Point>& vertices = workingHead.vertices;
    Point lo, hi;
    Mesh::boundingBox(vertices, lo, hi);
    // Side frame: x and z exchanged.
    std::swap(lo.x, lo.z);
    std::swap(hi.x, hi.z);
    // The centre is the box centre. The radius is half the side-frame diagonal, so every vertex
    // lies within it of the centre. The slab half width is a tenth of the head's model-frame x
    // extent.
    const Point c((double(lo.x) + hi.x) / 2, (double(lo.y) + hi.y) / 2, (double(lo.z) + hi.z) / 2);
    const double extentX = double(hi.x) - lo.x, extentY = double(hi.y) - lo.y;
    const double radius = 0.5 * std::sqrt(extentX * extentX + extentY * extentY);
    const double halfWidth = 0.1 * (double(hi.z) - lo.z);

    // The profile is read from a slab around the middle of the head, so that
    // the ears and cheeks do not stand in for it.
    std::vector<std::size_t> slab;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const double z = vertices[v].x;  // side-frame z
        if (z >= c.z - halfWidth && z <= c.z + halfWidth)
            slab.push_back(v);
    }
    // A head too thin for the slab to catch any vertex falls back to using every vertex.
    if (slab.empty())
        for (std::size_t v = 0; v < vertices.size(); ++v)
            slab.push_back(v);

    marks.sideCentre = c;
    // For each of 20 directions, the slab vertex nearest the ray segment from the centre sets the
    // handle's distance. The point keeps the ray's direction, not the vertex's, and with no
    // vertices every point lands on the centre.
    for (int i = 0; i < kOutlineHandles; ++i) {
        const double theta = 2 * kPi * i / 20;
        const double dirX = std::cos(theta), dirY = std::sin(theta);
        const double endX = c.x + radius * dirX, endY = c.y + radius * dirY;
        double rho = 0;
        double best = -1;
        for (std::size_t v : slab) {
            const double x = vertices[v].z, y = vertices[v].y;
            const double d = squaredDistanceToSegment(x, y, c.x, c.y, endX, endY);
            if (best < 0 || d < best) {
                best = d;
                rho = std::sqrt(squaredDistance(x, y, c.x, c.y));
            }
        }
        marks.sideOutlinePoint[i] = Point(c.x + rho * dirX, c.y + rho * dirY, 0);
    }
}

bool isFeatureEdited(const FeatureSegment& s) {
    return s.targetStart[0] != s.sourceStart[0] || s.targetStart[1] != s.sourceStart[1] ||
           s.targetEnd[0] != s.sourceEnd[0] || s.targetEnd[1] != s.sourceEnd[1];
}

// Source lines are always rebuilt from the defaults and deformed by the current outline. An edited
// eye or mouth line keeps the user's target. Every other target is reset to its default and
// deformed the same way, so it follows the outline.
void refreshFeatures(LandmarkState& marks) {
    for (int j = 0; j < kFeatureSegments; ++j) {
        FeatureSegment& f = marks.features[j];
        const FeatureSegment& d = marks.defaultFeatures[j];
        const bool edited = j < kEditableFeatures && isFeatureEdited(f);
        if (edited) {
            std::memcpy(f.sourceStart, d.sourceStart, sizeof f.sourceStart);
            std::memcpy(f.sourceEnd, d.sourceEnd, sizeof f.sourceEnd);
        } else {
            f = d;
        }
        deformPair(marks, f.sourceStart);
        deformPair(marks, f.sourceEnd);
        if (!edited) {
            deformPair(marks, f.targetStart);
            deformPair(marks, f.targetEnd);
        }
    }
}

void pressFrontOutline(LandmarkState& marks, double px, double py, int width, int height, bool hasFrontPhoto) {
    marks.grabbedOutlineHandle = -1;
    if (!hasFrontPhoto)
        return;
    marks.grabbedOutlineHandle = nearestHandle(kOutlineHandles, px, py, [&](int i, double& hx, double& hy) {
        frontHandlePosition(marks, i, width, height, hx, hy);
    });
}

// The handle keeps its direction; only its distance from the photo centre
// follows the pointer.
bool moveFrontOutline(LandmarkState& marks, double px, double py, int width, int height) {
    const int i = marks.grabbedOutlineHandle;
    if (i < 0 || i >= kOutlineHandles)
        return false;
    const Alignment& front = marks.frontAlignment;
    double kx, ky;
    photoToPixel(front.offsetX, front.offsetY, width, height, kx, ky);
    const double m = std::min(width, height);
    const double unit = marks.defaultRadius[i] * (m / 4) * front.scale;
    if (unit == 0)
        return false;
    // The factor is the pointer's pixel distance from the photo centre divided by the handle's
    // unit length, so dragging to twice the default radius gives 2. The handle's angle never
    // changes.
    marks.outlineFactor[i] = std::sqrt(squaredDistance(px, py, kx, ky)) / unit;
    return true;
}

void pressSideOutline(LandmarkState& marks, double px, double py, int width, int height) {
    marks.grabbedOutlineHandle = nearestHandle(kOutlineHandles, px, py, [&](int i, double& hx, double& hy) {
        sideHandlePosition(marks, i, width, height, hx, hy);
    });
}

bool moveSideOutline(LandmarkState& marks, double px, double py, int width, int height) {
    const int i = marks.grabbedOutlineHandle;
    if (i < 0 || i >= kOutlineHandles)
        return false;
    double lx, ly;
    pixelToFrame(marks.sideAlignment, px, py, width, height, lx, ly);
    // The handle slides along the ray from the centre through its point; a
    // pointer behind the centre puts it on the centre.
    const Point& c = marks.sideCentre;
    const Point& p = marks.sideOutlinePoint[i];
    const double dx = double(p.x) - c.x, dy = double(p.y) - c.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double toX = lx - c.x, toY = ly - c.y;
    double g = 0;
    // A pointer whose projection falls behind the centre, or a handle lying on the centre, gives g
    // = 0. Otherwise g is the projected distance over the point's distance. With the point 2 from
    // the centre and the pointer projecting 3 along the ray, g = 1.5.
    if (length != 0 && dx * toX + dy * toY >= 0) {
        const double nx = dx / length, ny = dy / length;
        const double along = nx * toX + ny * toY;
        const double projectionX = c.x + nx * along, projectionY = c.y + ny * along;
        g = std::sqrt(squaredDistance(projectionX, projectionY, c.x, c.y)) / length;
    }
    marks.sideOutlineFactor[i] = g;
    return true;
}

void releaseOutline(LandmarkState& marks) {
    marks.grabbedOutlineHandle = -1;
}

// Candidates are the feature ends in order, start then end, without the
// start of a chained feature (it is the previous end).
void pressFeature(LandmarkState& marks, double px, double py, int width, int height) {
    double qx, qy;
    pixelToFrame(marks.frontAlignment, px, py, width, height, qx, qy);
    int best = -1;
    double bestDistance = 0;
    for (int k = 0; k < 2 * kEditableFeatures; ++k) {
        const FeatureSegment& f = marks.features[k / 2];
        // Candidate k = 6, the second mouth half's start, is never offered; that shared point is
        // grabbed as k = 5, the first half's end.
        if (k % 2 == 0 && f.chained)
            continue;
        const double* end = k % 2 == 0 ? f.targetStart : f.targetEnd;
        const double d = squaredDistance(qx, qy, end[0], end[1]);
        if (best < 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    marks.grabbedFeatureEnd = best;
    marks.notMovedSincePress = true;
}

bool moveFeature(LandmarkState& marks, double px, double py, int width, int height) {
    const int k = marks.grabbedFeatureEnd;
    if (k < 0 || k >= 2 * kEditableFeatures)
        return false;
    marks.notMovedSincePress = false;
    double qx, qy;
    pixelToFrame(marks.frontAlignment, px, py, width, height, qx, qy);
    FeatureSegment& f = marks.features[k / 2];
    double* end = k % 2 == 0 ? f.targetStart : f.targetEnd;
    end[0] = qx;
    end[1] = qy;
    // Copying each chained start from the previous end keeps the chains joined. Moving the end of
    // feature 2 carries the start of feature 3 with it.
    for (int j = 1; j < kFeatureSegments; ++j)
        if (marks.features[j].chained)
            std::memcpy(marks.features[j].targetStart, marks.features[j - 1].targetEnd,
                        sizeof marks.features[j].targetStart);
    return true;
}

bool releaseFeature(LandmarkState& marks) {
    const bool moved = marks.grabbedFeatureEnd >= 0 && !marks.notMovedSincePress;
    marks.grabbedFeatureEnd = -1;
    marks.notMovedSincePress = false;
    return moved;
}

void buildHandleSprite(const char* path, Bitmap& out) {
    // The mask is white where the squared distance from (50, 50) lies in 400..1024, a band from
    // radius 20 to 32, and black elsewhere. It is handed to generateTransparency for the loaded
    // image, which is then shrunk to the sprite size.
    Bitmap ring(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
            const unsigned char c = r2 >= 400 && r2 <= 1024 ? 255 : 0;
            ring.setPixel(x, y, c, c, c);
        }
    out.load(path);
    out.generateTransparency(ring);
    out.resize(kHandleSpriteSize, kHandleSpriteSize);
}

