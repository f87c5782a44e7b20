#include "face/fitting/HeadFit.h"

#include "face/fitting/LandmarkState.h"
#include "face/fitting/OutlineDeform.h"
#include "geometry/Angles.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kGenericDrop = -0.09;

void swapXZ(std::vector<Point>& points) {
    for (Point& p : points)
        std::swap(p.x, p.z);
}

// The corners of every face, (u, v, 0) from the photo position of each
// corner. dropBehind: faces whose three (untransformed) corners all have z < 0
// get (0, 0).
void projectFaces(Mesh& mesh, const Alignment& alignment, bool sideFrame, bool dropBehind) {
    const std::size_t n = mesh.vertices.size();
    std::vector<float> u(n), v(n);
    const double a = alignment.angle * kPi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    for (std::size_t i = 0; i < n; ++i) {
        const Point& p = mesh.vertices[i];
        const double x = (sideFrame ? p.z : p.x) * alignment.scale;
        const double y = p.y * alignment.scale;
        const double px = x * ca - y * sa + alignment.offsetX;
        const double py = x * sa + y * ca + alignment.offsetY;
        u[i] = static_cast<float>((px + 1) * 0.5);
        v[i] = static_cast<float>((1 - py) * 0.5);
    }
    mesh.textureCoordinates.resize(mesh.triangles.size() * 3);
    Point* out = mesh.textureCoordinates.data();
    for (const Triangle& t : mesh.triangles) {
        const bool valid = t.v[0] < n && t.v[1] < n && t.v[2] < n;
        const bool behind = dropBehind && valid && mesh.vertices[t.v[0]].z < 0 && mesh.vertices[t.v[1]].z < 0 &&
                            mesh.vertices[t.v[2]].z < 0;
        for (int j = 0; j < 3; ++j, ++out) {
            if (!valid || behind) {
                *out = Point();
            } else {
                out->x = u[t.v[j]];
                out->y = v[t.v[j]];
                out->z = 0;
            }
        }
    }
}

// The working head as the generic head; the texture coordinates are left to
// the caller, which replaces them.
void copyGeometry(const Mesh& from, Mesh& to) {
    to.vertices = from.vertices;
    to.triangles = from.triangles;
    to.vertexNormals = from.vertexNormals;
    to.faceNormals = from.faceNormals;
}

// Nearest point of segment P-Q to X and its parameter along the segment.
struct SegmentFoot {
    double nx, ny, t;
};

// Direction data of a segment, computed once per segment.
struct SegmentShape {
    double px, py, qx, qy;  // P and Q
    double dx, dy;          // Q - P
    double ux, uy;          // unit direction, (0, 0) for a point
    double length;          // |Q - P|
};

SegmentShape shapeOf(double px, double py, double qx, double qy) {
    SegmentShape s;
    s.px = px;
    s.py = py;
    s.qx = qx;
    s.qy = qy;
    s.dx = qx - px;
    s.dy = qy - py;
    s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
    if (s.length != 0) {
        s.ux = s.dx / s.length;
        s.uy = s.dy / s.length;
    } else {
        s.ux = 0;
        s.uy = 0;
    }
    return s;
}

// t = 0 and N = P; past P towards Q: t = 1 and N = Q; and when X also lies
// before Q the foot of the perpendicular, with t its share of |Q - P|.
SegmentFoot footOn(const SegmentShape& s, double x, double y) {
    SegmentFoot f{s.px, s.py, 0};
    if (s.dx * (x - s.px) + s.dy * (y - s.py) > 0) {
        f = {s.qx, s.qy, 1};
        if (s.dx * (x - s.qx) + s.dy * (y - s.qy) <= 0) {
            const double along = s.ux * (x - s.px) + s.uy * (y - s.py);
            f.nx = s.px + s.ux * along;
            f.ny = s.py + s.uy * along;
            if (s.length != 0) {
                const double ex = f.nx - s.px, ey = f.ny - s.py;
                f.t = std::sqrt(ex * ex + ey * ey) / s.length;
            } else {
                f.t = 0;
            }
        }
    }
    return f;
}

// footOn without the parameter: the same nearest point, with no square root.
inline void nearestOn(const SegmentShape& s, double x, double y, double& nx, double& ny) {
    if (s.dx * (x - s.px) + s.dy * (y - s.py) > 0) {
        if (s.dx * (x - s.qx) + s.dy * (y - s.qy) <= 0) {
            const double along = s.ux * (x - s.px) + s.uy * (y - s.py);
            nx = s.px + s.ux * along;
            ny = s.py + s.uy * along;
        } else {
            nx = s.qx;
            ny = s.qy;
        }
    } else {
        nx = s.px;
        ny = s.py;
    }
}

bool insidePolygon(const double polygon[kOutlinePolygonPoints][2], double x, double y) {
    bool inside = false;
    for (int i = 0, j = kOutlinePolygonPoints - 1; i < kOutlinePolygonPoints; j = i++) {
        const double xi = polygon[i][0], yi = polygon[i][1];
        const double xj = polygon[j][0], yj = polygon[j][1];
        if (((y >= yi && y < yj) || (y >= yj && y < yi)) && x < xi + (y - yi) * (xj - xi) / (yj - yi))
            inside = !inside;
    }
    return inside;
}

}  // namespace

const double kDefaultOutlinePolygon[kOutlinePolygonPoints][2] = {
    {0, 0.506},       {-0.126, 0.478}, {-0.198, 0.411}, {-0.25, 0.318},  {-0.268, 0.199}, {-0.268, 0.089},
    {-0.25, -0.009},  {-0.224, -0.104}, {-0.159, -0.243}, {0, -0.297},    {0.159, -0.243}, {0.224, -0.104},
    {0.25, -0.009},   {0.268, 0.089},  {0.268, 0.199},  {0.25, 0.318},   {0.198, 0.411},  {0.126, 0.478},
};

void HeadFitState::reset() {
    workingHead.clear();
    frontFittedHead.clear();
    fittedEars.clear();
    sidePlacedHead.clear();
    earPlacement = EarPlacement();
    std::copy(&kDefaultOutlinePolygon[0][0], &kDefaultOutlinePolygon[0][0] + 2 * kOutlinePolygonPoints,
              &outlinePolygon[0][0]);
}

void loadGenericMeshes(HeadFitState& fit, const char* modelsFolder) {
    const std::string folder = modelsFolder ? modelsFolder : "";
    if (fit.genericHead.vertices.empty()) {
        fit.genericHead.loadObj((folder + "head.obj").c_str());
        Mesh::translate(fit.genericHead.vertices, Point(0, kGenericDrop, 0));
    }
    if (fit.genericEars.vertices.empty()) {
        fit.genericEars.loadObj((folder + "ears.obj").c_str());
        Mesh::translate(fit.genericEars.vertices, Point(0, kGenericDrop, 0));
    }
    fit.workingHead = fit.genericHead;
    fit.fittedEars = fit.genericEars;
}

void computeEarAnchor(HeadFitState& fit) {
    Point lo, hi;
    Mesh::boundingBox(fit.fittedEars.vertices, lo, hi);
    fit.earAnchor = Point((double(lo.x) + hi.x) * 0.5, (double(lo.y) + hi.y) * 0.5, (double(lo.z) + hi.z) * 0.5);
}

void computeFrontTextureCoordinates(Mesh& mesh, const LandmarkState& marks) {
    projectFaces(mesh, marks.frontAlignment, false, true);
}

void computeSideTextureCoordinates(Mesh& mesh, const LandmarkState& marks) {
    projectFaces(mesh, marks.sideAlignment, true, false);
}

// Each segment proposes to carry the vertex along with the displacement of
// its nearest point (fading with the distance to that displacement); the
// proposals are blended with inverse squared distances to the source
// segments, so the nearest segment decides most.
void featureWarp(Mesh& mesh, const LandmarkState& marks, const HeadFitState& fit) {
    SegmentShape source[kFeatureSegments], target[kFeatureSegments];
    bool moves[kFeatureSegments];
    for (int s = 0; s < kFeatureSegments; ++s) {
        const FeatureSegment& f = marks.features[s];
        source[s] = shapeOf(f.sourceStart[0], f.sourceStart[1], f.sourceEnd[0], f.sourceEnd[1]);
        target[s] = shapeOf(f.targetStart[0], f.targetStart[1], f.targetEnd[0], f.targetEnd[1]);
        // A segment whose target is its source gives H = F for every vertex,
        // and its proposal is the vertex itself.
        moves[s] = f.targetStart[0] != f.sourceStart[0] || f.targetStart[1] != f.sourceStart[1] ||
                   f.targetEnd[0] != f.sourceEnd[0] || f.targetEnd[1] != f.sourceEnd[1];
    }
    double d[kFeatureSegments], proposalX[kFeatureSegments], proposalY[kFeatureSegments];
    double w[kFeatureSegments];
    for (Point& vertex : mesh.vertices) {
        const double x = vertex.x, y = vertex.y;
        if (!insidePolygon(fit.outlinePolygon, x, y))
            continue;
        double sumD = 0;
        for (int s = 0; s < kFeatureSegments; ++s) {
            const SegmentShape& src = source[s];
            if (!moves[s]) {
                // Only the distance counts here, not where along the segment.
                double nx, ny;
                nearestOn(src, x, y, nx, ny);
                const double ex = x - nx, ey = y - ny;
                d[s] = ex * ex + ey * ey;
                sumD += d[s];
                proposalX[s] = x;
                proposalY[s] = y;
                continue;
            }
            const SegmentFoot foot = footOn(src, x, y);
            const double ex = x - foot.nx, ey = y - foot.ny;
            d[s] = ex * ex + ey * ey;
            sumD += d[s];
            const SegmentShape& tgt = target[s];
            const double fx = src.px + foot.t * src.dx, fy = src.py + foot.t * src.dy;
            const double hx = tgt.px + foot.t * tgt.dx, hy = tgt.py + foot.t * tgt.dy;
            double tx, ty;
            nearestOn(shapeOf(fx, fy, hx, hy), x, y, tx, ty);
            const double gx = x - tx, gy = y - ty;
            const double fade = std::exp(-std::sqrt(gx * gx + gy * gy));
            proposalX[s] = x + fade * (hx - fx);
            proposalY[s] = y + fade * (hy - fy);
        }
        double sumW = 0;
        for (int s = 0; s < kFeatureSegments; ++s) {
            // Every segment at distance 0 (all of them collapsed onto the
            // vertex) leaves them all equal instead of 0 / 0.
            double ws = sumD != 0 ? d[s] / sumD : 0;
            if (ws == 0)
                ws = 1e-8;
            w[s] = 1 / ws;
            sumW += w[s];
        }
        double nx = 0, ny = 0;
        for (int s = 0; s < kFeatureSegments; ++s) {
            const float weight = static_cast<float>(w[s] / sumW);
            nx += weight * proposalX[s];
            ny += weight * proposalY[s];
        }
        vertex.x = static_cast<float>(nx);
        vertex.y = static_cast<float>(ny);
    }
}

void refreshOutlinePolygon(HeadFitState& fit, const LandmarkState& marks) {
    for (int i = 0; i < kOutlinePolygonPoints; ++i) {
        double x = kDefaultOutlinePolygon[i][0], y = kDefaultOutlinePolygon[i][1];
        frontOutlineDeform(marks, x, y);
        fit.outlinePolygon[i][0] = x;
        fit.outlinePolygon[i][1] = y;
    }
}

void resetHead(HeadFitState& fit) {
    fit.workingHead = fit.genericHead;
}

void frontFitOutline(HeadFitState& fit, const LandmarkState& marks) {
    copyGeometry(fit.genericHead, fit.workingHead);
    for (Point& p : fit.workingHead.vertices) {
        double x = p.x, y = p.y;
        frontOutlineDeform(marks, x, y);
        p.x = static_cast<float>(x);
        p.y = static_cast<float>(y);
    }
    computeFrontTextureCoordinates(fit.workingHead, marks);
}

void frontFitFull(HeadFitState& fit, const LandmarkState& marks) {
    frontFitOutline(fit, marks);
    featureWarp(fit.workingHead, marks, fit);
    computeFrontTextureCoordinates(fit.workingHead, marks);
    fit.frontFittedHead = fit.workingHead;
}

void restoreFrontFit(HeadFitState& fit) {
    fit.workingHead = fit.frontFittedHead;
}

void sideFit(HeadFitState& fit, const LandmarkState& marks) {
    copyGeometry(fit.frontFittedHead, fit.workingHead);
    // The side frame exchanges x and z: the profile lies in the (z, y) plane
    // of the model.
    for (Point& p : fit.workingHead.vertices) {
        double x = p.z, y = p.y;
        sideOutlineDeform(marks, x, y);
        p.z = static_cast<float>(x);
        p.y = static_cast<float>(y);
    }
    computeSideTextureCoordinates(fit.workingHead, marks);
}

void placeEars(HeadFitState& fit, const LandmarkState& marks) {
    sideFit(fit, marks);

    const Alignment& side = marks.sideAlignment;
    fit.sidePlacedHead = fit.workingHead;
    swapXZ(fit.sidePlacedHead.vertices);
    for (Point& p : fit.sidePlacedHead.vertices) {
        double x, y;
        side.toPhoto(p.x, p.y, x, y);
        p.x = static_cast<float>(x);
        p.y = static_cast<float>(y);
    }

    // Scale about the anchor, turn about the anchor, then move; all in the
    // side frame, in one rounding so that the reset placement is exact.
    const EarPlacement& ear = fit.earPlacement;
    const double ax = fit.earAnchor.z, ay = fit.earAnchor.y;  // anchor in the side frame
    const double a = ear.angle * kPi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    fit.fittedEars = fit.genericEars;
    for (Point& p : fit.fittedEars.vertices) {
        const double sx = (double(p.z) - ax) * ear.scaleX;
        const double sy = (double(p.y) - ay) * ear.scaleY;
        const double tx = sx * ca - sy * sa;
        const double ty = sx * sa + sy * ca;
        p.z = static_cast<float>(tx + ax + ear.offsetX);
        p.y = static_cast<float>(ty + ay + ear.offsetY);
    }
    fit.workingHead = fit.fittedEars;
}

void joinEars(HeadFitState& fit, const LandmarkState& marks) {
    sideFit(fit, marks);
    computeSideTextureCoordinates(fit.fittedEars, marks);
    if (fit.workingHead.vertices.empty())
        fit.workingHead = fit.fittedEars;
    else
        fit.workingHead.append(fit.fittedEars);
}

void joinEarsFront(HeadFitState& fit, const LandmarkState& marks) {
    joinEars(fit, marks);
    computeFrontTextureCoordinates(fit.workingHead, marks);
}
