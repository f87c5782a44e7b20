/*
 * Tests for the head-fitting procedures: loading the generic meshes, the front and side outline
 * deforms, the feature warp, front and side texture coordinates, ear placement and the joining of
 * ears to the head. Most tests build their state with loadedFit and then call the procedures in a
 * fixed order: refreshFeatures, then frontFitFull (or frontFitOutline and featureWarp), then
 * sideFit, placeEars and joinEarsFront. plainWarp recomputes the feature warp vertex by vertex so
 * that featureWarp can be checked for exact equality. Further cases feed in poles, subnormals,
 * collapsed outlines, empty meshes and stray indices, and expect only finite results and in-range
 * indices.
 */
#include "face/fitting/HeadFit.h"
#include "face/fitting/LandmarkEdits.h"
#include "face/fitting/Landmarks.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "OffscreenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {


// The trailing slash matters: loadGenericMeshes receives this as a folder prefix, and the first
// test appends "head.obj" to it directly.
const std::string kModels = std::string(QUIBLI_SOURCE_DIR) + "/Models/";

// Reset, load, then anchor, in that order: the ear anchor is computed from the ears just loaded.
// With nothing loaded, the anchor stays at the origin, as GenericMeshesLoadOnceAndMoveDown checks.
HeadFitState loadedFit() {
    HeadFitState fit;
    fit.reset();
    loadGenericMeshes(fit, kModels.c_str());
    computeEarAnchor(fit);
    return fit;
}

// One triangle over three vertices, indexed 0, 1, 2 in the order given. Texture coordinates are
// left empty, so the procedure under test must fill them.
Mesh oneTriangle(Point a, Point b, Point c) {
    Mesh m;
    m.vertices = {a, b, c};
    Triangle t;
    t.v[0] = 0;
    t.v[1] = 1;
    t.v[2] = 2;
    m.triangles.push_back(t);
    return m;
}

// A single NaN or infinity in any coordinate fails the point.
bool isFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The feature warp of one vertex, transcribed step by step from its
// definition with no attention to speed.
void plainWarp(double polygon[18][2], const FeatureSegment* segs, double& X, double& Y) {
    // Crossing-number test against the 18-point outline polygon. j trails i and starts at 17, so
    // the first edge closes the polygon from its last point back to its first. The half-open test
    // on Y counts a vertex shared by two edges only once. It also keeps horizontal edges (yi ==
    // yj) out of the division.
    bool inside = false;
    int j = 17;
    for (int i = 0; i < 18; ++i) {
        double xi = polygon[i][0], yi = polygon[i][1], xj = polygon[j][0], yj = polygon[j][1];
        if ((Y >= yi && Y < yj) || (Y >= yj && Y < yi)) {
            if (X < xi + (Y - yi) * (xj - xi) / (yj - yi))
                inside = !inside;
        }
        j = i;
    }
    // Vertices outside the outline polygon keep their position exactly.
    if (!inside)
        return;
    // Nearest point N on segment PQ to (x, y), plus N's parameter t along PQ. A point before P
    // gives N = P and t = 0; a point past Q gives N = Q and t = 1. A zero-length segment fails the
    // first dot test and stays at P with t = 0. Example: P = (0,0), Q = (2,0) and point (1,5) give
    // dot 2 > 0, then 2·(1−2) = −2 ≤ 0, so along = 1, N = (1,0) and t = 0.5.
    auto nearestOn = [](double Px, double Py, double Qx, double Qy, double x, double y, double& Nx, double& Ny,
                        double& t) {
        t = 0;
        Nx = Px;
        Ny = Py;
        double QPx = Qx - Px, QPy = Qy - Py;
        if (QPx * (x - Px) + QPy * (y - Py) > 0) {
            t = 1;
            Nx = Qx;
            Ny = Qy;
            if (QPx * (x - Qx) + QPy * (y - Qy) <= 0) {
                double len = std::sqrt(QPx * QPx + QPy * QPy);
                double ux = len != 0 ? QPx / len : 0, uy = len != 0 ? QPy / len : 0;
                double along = ux * (x - Px) + uy * (y - Py);
                Nx = Px + ux * along;
                Ny = Py + uy * along;
                double nl = std::sqrt((Nx - Px) * (Nx - Px) + (Ny - Py) * (Ny - Py));
                t = len != 0 ? nl / len : 0;
            }
        }
    };
    // For each of the 22 segments: d is the squared distance to the source segment. F and H are
    // the points at that same parameter t on the source and target segments. e is the distance to
    // the path from F to H. The proposal moves the vertex by H − F, damped by exp(−e), so a
    // segment's pull fades away from where it moved.
    double d[22], propX[22], propY[22];
    double sumD = 0;
    for (int s = 0; s < 22; ++s) {
        const FeatureSegment& g = segs[s];
        double Nx, Ny, t;
        nearestOn(g.sourceStart[0], g.sourceStart[1], g.sourceEnd[0], g.sourceEnd[1], X, Y, Nx, Ny, t);
        d[s] = (X - Nx) * (X - Nx) + (Y - Ny) * (Y - Ny);
        sumD += d[s];
        double Fx = g.sourceStart[0] + t * (g.sourceEnd[0] - g.sourceStart[0]);
        double Fy = g.sourceStart[1] + t * (g.sourceEnd[1] - g.sourceStart[1]);
        double Hx = g.targetStart[0] + t * (g.targetEnd[0] - g.targetStart[0]);
        double Hy = g.targetStart[1] + t * (g.targetEnd[1] - g.targetStart[1]);
        double Ex, Ey, te;
        nearestOn(Fx, Fy, Hx, Hy, X, Y, Ex, Ey, te);
        double e = std::sqrt((X - Ex) * (X - Ex) + (Y - Ey) * (Y - Ey));
        propX[s] = X + std::exp(-e) * (Hx - Fx);
        propY[s] = Y + std::exp(-e) * (Hy - Fy);
    }
    // Inverse normalised squared distances. Example: d = 1 and 3 give 0.25 and 0.75, weights 4 and
    // 4/3, normalised to 0.75 and 0.25. A zero distance, meaning the vertex lies on a segment,
    // becomes 1e-8, so that segment's weight of 1e8 dominates without dividing by zero.
    double w[22], sumW = 0;
    for (int s = 0; s < 22; ++s) {
        w[s] = d[s] / sumD;
        if (w[s] == 0)
            w[s] = 1e-8;
        w[s] = 1 / w[s];
        sumW += w[s];
    }
    double nx = 0, ny = 0;
    for (int s = 0; s < 22; ++s) {
        // The weight is rounded to float before use. The test below compares each coordinate with
        // == against featureWarp, so this rounding must be reproduced exactly.
        float ws = static_cast<float>(w[s] / sumW);
        nx += ws * propX[s];
        ny += ws * propY[s];
    }
    X = nx;
    Y = ny;
}

}  // namespace

// Loading lowers the head by 0.09 in y relative to the raw OBJ. The working head and fitted ears
// start as copies of the generic meshes.
TEST(HeadFit, GenericMeshesLoadOnceAndMoveDown) {
    HeadFitState fit = loadedFit();
    ASSERT_FALSE(fit.genericHead.vertices.empty());
    ASSERT_FALSE(fit.genericEars.vertices.empty());
    Mesh raw;
    raw.loadObj((kModels + "head.obj").c_str());
    ASSERT_EQ(raw.vertices.size(), fit.genericHead.vertices.size());
    EXPECT_FLOAT_EQ(fit.genericHead.vertices[5].y, raw.vertices[5].y - 0.09f);
    EXPECT_EQ(fit.workingHead.vertices, fit.genericHead.vertices);
    EXPECT_EQ(fit.fittedEars.vertices, fit.genericEars.vertices);

    // A second launch finds them filled and does not move them again.
    const Point before = fit.genericHead.vertices[5];
    loadGenericMeshes(fit, "no-such-folder/");
    EXPECT_EQ(fit.genericHead.vertices[5], before);

    // A fresh state with an unreadable folder stays empty, and its anchor stays at the origin
    // instead of being computed from nothing.
    HeadFitState missing;
    loadGenericMeshes(missing, "no-such-folder/");
    computeEarAnchor(missing);
    EXPECT_TRUE(missing.genericHead.vertices.empty());
    EXPECT_EQ(missing.earAnchor, Point());
}

// All factors 1 and no feature edit: x and y survive to within 1e-6, and z exactly. Front texture
// coordinates are u = (1.5x + 1)/2 and v = (1 − 1.5y)/2. For example, x = 0.2 gives u = 0.65.
// Faces whose three corners all have z < 0 get zero coordinates.
TEST(HeadFit, FactorsOneAndNoEditLeaveTheGenericHead) {
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    const Mesh& head = fit.workingHead;
    ASSERT_EQ(head.vertices.size(), fit.genericHead.vertices.size());
    // The float weights sum to 1 only up to float rounding.
    for (std::size_t v = 0; v < head.vertices.size(); ++v) {
        ASSERT_NEAR(head.vertices[v].x, fit.genericHead.vertices[v].x, 1e-6) << v;
        ASSERT_NEAR(head.vertices[v].y, fit.genericHead.vertices[v].y, 1e-6) << v;
        ASSERT_EQ(head.vertices[v].z, fit.genericHead.vertices[v].z) << v;
    }
    ASSERT_EQ(head.textureCoordinates.size(), 3 * head.triangles.size());
    for (std::size_t t = 0; t < head.triangles.size(); ++t) {
        const Triangle& tri = head.triangles[t];
        const bool behind = head.vertices[tri.v[0]].z < 0 && head.vertices[tri.v[1]].z < 0 &&
                            head.vertices[tri.v[2]].z < 0;
        for (int j = 0; j < 3; ++j) {
            const Point& p = head.vertices[tri.v[j]];
            const Point& tc = head.textureCoordinates[3 * t + j];
            EXPECT_NEAR(tc.x, behind ? 0 : (p.x * 1.5 + 1) * 0.5, 1e-6);
            EXPECT_NEAR(tc.y, behind ? 0 : (1 - p.y * 1.5) * 0.5, 1e-6);
        }
    }
    EXPECT_EQ(fit.frontFittedHead.vertices, head.vertices);
}

// Handle 0 at factor 2 scales radially and keeps the direction. The factor falls linearly with
// angle to 1 at 18 degrees, the spacing of 20 handles, equally on both sides. So 9 degrees gives
// 1.5 and 4.5 degrees gives 1.75; beyond 18 degrees every factor is 1.
TEST(HeadFit, FrontFactorDoublesImageRightAndFadesOutAt18Degrees) {
    struct Case {
        double degrees;  // direction, counter-clockwise from image right
        double factor;
    };
    const Case cases[] = {{0, 2}, {9, 1.5}, {-9, 1.5}, {4.5, 1.75}, {18, 1}, {-18, 1}, {30, 1}, {90, 1}, {180, 1}};
    LandmarkState marks;
    marks.outlineFactor[0] = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * kPi / 180;
        double x = 0.25 * std::cos(a), y = 0.25 * std::sin(a);
        frontOutlineDeform(marks, x, y);
        EXPECT_NEAR(std::hypot(x, y), 0.25 * c.factor, 1e-12);
        EXPECT_NEAR(std::atan2(y, x), a, 1e-12);
    }
}

// Each vertex in this ring lies exactly at a handle direction, where the neighbouring handles'
// interpolation weight is zero. Only the dragged handle's own vertex may therefore grow. Handles
// 3, 7, 13 and 17 cover all four sign combinations of the direction.
TEST(HeadFit, DraggingAnOffAxisHandleReshapesOnlyItsOwnSide) {
    // A ring of vertices, one in the direction of each handle. Handle i
    // sits 2 pi i / 20 clockwise from image right on the screen (y down),
    // which in the model frame (y up) is the direction (cos, -sin).
    HeadFitState fit;
    for (int i = 0; i < kOutlineHandles; ++i) {
        const double a = 2 * kPi * i / kOutlineHandles;
        fit.genericHead.vertices.push_back(Point(0.25 * std::cos(a), -0.25 * std::sin(a), 0.1));
    }
    // Off the axes on each quarter: below right, below left (the chin's
    // sides), above left and above right (the forehead's).
    for (const int handle : {3, 7, 13, 17}) {
        SCOPED_TRACE(handle);
        LandmarkState marks;
        HeadFitState f = fit;
        // The pointer twice as far from the photo centre as the handle, in
        // its direction: its factor becomes 2.
        double hx, hy;
        frontHandlePosition(marks, handle, 400, 400, hx, hy);
        marks.grabbedOutlineHandle = handle;
        // The view is 400 × 400, so the centre is (200, 200). A handle at (250, 200) puts the
        // pointer at (300, 200), twice as far from the centre.
        ASSERT_TRUE(moveFrontOutline(marks, f, 200 + 2 * (hx - 200), 200 + 2 * (hy - 200), 400, 400));
        ASSERT_NEAR(marks.outlineFactor[handle], 2, 1e-9);
        for (int i = 0; i < kOutlineHandles; ++i) {
            SCOPED_TRACE(i);
            const Point& before = fit.genericHead.vertices[i];
            const Point& after = f.workingHead.vertices[i];
            const double grown = std::hypot(after.x, after.y) / std::hypot(before.x, before.y);
            EXPECT_NEAR(grown, i == handle ? 2 : 1, 1e-6);
            EXPECT_EQ(after.z, before.z);
        }
    }
}

// The front factors run 1 to 1.95 and the side factors 2 down to 1.05. So the front result may
// grow at most twice the input radius, and any NaN from a zero or subnormal radius would fail
// isfinite.
TEST(HeadFit, NothingBecomesNaNOnTheAxesOrAtThePoles) {
    struct Case {
        double x, y;
    };
    // The last two square to a subnormal whose root comes out shorter than
    // the coordinate itself, so the normalised value passes 1.
    const Case cases[] = {{0, 0},      {0.3, 0},    {-0.3, 0},   {0, 0.3},    {0, -0.3},
                          {1e-30, 0},  {0, -1e-30}, {2.5e-162, 0}, {0, -2.5e-162}};
    LandmarkState marks;
    for (int i = 0; i < kOutlineHandles; ++i) {
        marks.outlineFactor[i] = 1 + 0.05 * i;
        marks.sideOutlineFactor[i] = 2 - 0.05 * i;
    }
    marks.sideCentre = Point(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        double x = c.x, y = c.y;
        frontOutlineDeform(marks, x, y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        EXPECT_LE(std::hypot(x, y), 2 * std::hypot(c.x, c.y));
        x = c.x;
        y = c.y;
        sideOutlineDeform(marks, x, y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }

    // A head of poles and axis points through every procedure.
    HeadFitState fit;
    fit.reset();
    Mesh& head = fit.genericHead;
    head.vertices = {Point(0, 0, 0.3), Point(0, 0, -0.3), Point(0.3, 0, 0), Point(0, 0.3, 0), Point(-0.3, 0, 0),
                     Point(0, -0.3, 0), Point(0, 0, 0)};
    const int faces[][3] = {{0, 2, 3}, {0, 3, 4}, {1, 4, 5}, {1, 5, 2}, {6, 0, 2}, {6, 6, 6}};
    for (const auto& f : faces) {
        Triangle t;
        for (int j = 0; j < 3; ++j)
            t.v[j] = static_cast<std::uint16_t>(f[j]);
        head.triangles.push_back(t);
    }
    fit.genericEars = oneTriangle(Point(0.3, 0, 0), Point(0.3, 0.1, 0), Point(0.3, 0, 0.1));
    fit.fittedEars = fit.genericEars;
    computeEarAnchor(fit);
    marks.features[0].targetEnd[0] += 0.05;  // one edited feature
    marks.sideCentre = Point(0, 0, 0);
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    joinEarsFront(fit, marks);
    for (const Point& p : fit.workingHead.vertices)
        EXPECT_TRUE(isFinite(p));
    for (const Point& p : fit.workingHead.textureCoordinates)
        EXPECT_TRUE(isFinite(p));
}

// fit.genericHead gets a vertex at the origin only after refreshFeatures. That vertex sits on the
// collapsed features and outline, at zero distance from every segment.
TEST(HeadFit, CollapsedOutlineGivesNoNaN) {
    // Every factor 0 pulls every feature and the outline onto the origin.
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    for (int i = 0; i < kOutlineHandles; ++i)
        marks.outlineFactor[i] = 0;
    refreshFeatures(marks, fit);
    fit.genericHead.vertices.push_back(Point(0, 0, 0));
    frontFitFull(fit, marks);
    for (const Point& p : fit.workingHead.vertices)
        ASSERT_TRUE(isFinite(p));
    for (const Point& p : fit.workingHead.textureCoordinates)
        ASSERT_TRUE(isFinite(p));
}

// A face counts as behind only when all three z are below 0; z = 0 counts as in front. The
// alignment turns by 90 degrees and shifts by 0.1. Example: vertex (0.2, 0.1) gives px = −0.15 +
// 0.1 = −0.05 and py = 0.3, so u = 0.475 and v = 0.35.
TEST(HeadFit, FacesBehindTheFrontPlaneGetZero) {
    struct Case {
        float z0, z1, z2;
        bool behind;
    };
    const Case cases[] = {
        {0.1f, 0.1f, 0.1f, false}, {-0.1f, -0.2f, -0.3f, true}, {-0.1f, -0.2f, 0.0f, false},
        {-0.1f, 0.2f, -0.3f, false}, {0.0f, 0.0f, 0.0f, false},
    };
    LandmarkState marks;
    marks.frontAlignment.offsetX = 0.1;
    marks.frontAlignment.angle = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z0 << " " << c.z1 << " " << c.z2);
        Mesh m = oneTriangle(Point(0.2, 0.1, c.z0), Point(-0.2, 0.1, c.z1), Point(0, -0.3, c.z2));
        computeFrontTextureCoordinates(m, marks);
        ASSERT_EQ(m.textureCoordinates.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            const Point& p = m.vertices[j];
            // Turned by 90 degrees: (x, y) -> (-y, x), scaled by 1.5.
            const double px = -p.y * 1.5 + 0.1, py = p.x * 1.5;
            EXPECT_NEAR(m.textureCoordinates[j].x, c.behind ? 0 : (px + 1) * 0.5, 1e-6);
            EXPECT_NEAR(m.textureCoordinates[j].y, c.behind ? 0 : (1 - py) * 0.5, 1e-6);
            EXPECT_EQ(m.textureCoordinates[j].z, 0);
        }
    }
}

// The side projection uses z for u and has no behind rule. Example: (−0.1, 0.1, −0.3) at scale 2
// and offset −0.2 gives u = (−0.6 + 1)/2 = 0.2 and v = (1 − (0.2 − 0.2))/2 = 0.5.
TEST(HeadFit, SideTextureCoordinatesProjectEveryFaceInTheSideFrame) {
    LandmarkState marks;
    marks.sideAlignment.scale = 2;
    marks.sideAlignment.offsetY = -0.2;
    Mesh m = oneTriangle(Point(-0.1, 0.1, -0.3), Point(-0.2, 0.1, -0.1), Point(-0.3, -0.3, -0.2));
    computeSideTextureCoordinates(m, marks);
    for (int j = 0; j < 3; ++j) {
        const Point& p = m.vertices[j];
        EXPECT_NEAR(m.textureCoordinates[j].x, (p.z * 2 + 1) * 0.5, 1e-6);
        EXPECT_NEAR(m.textureCoordinates[j].y, (1 - (p.y * 2 - 0.2)) * 0.5, 1e-6);
    }
}

// Non-unit factors on handles 3 and 14 reshape the outline polygon before the warp, so the polygon
// test is exercised away from the generic shape.
TEST(HeadFit, FeatureWarpMatchesThePlainFormulasVertexByVertex) {
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    marks.outlineFactor[3] = 1.2;
    marks.outlineFactor[14] = 0.9;
    refreshFeatures(marks, fit);
    // Eyes wider apart and lower, the mouth wider and its centre up.
    marks.features[0].targetStart[0] -= 0.02;
    marks.features[0].targetEnd[1] -= 0.015;
    marks.features[1].targetStart[0] += 0.02;
    marks.features[2].targetStart[0] -= 0.03;
    marks.features[2].targetEnd[1] += 0.01;
    marks.features[3].targetStart[1] += 0.01;
    marks.features[3].targetEnd[0] += 0.03;

    // plainWarp reads fit.outlinePolygon after this outline fit, and featureWarp then runs on a
    // copy of its result. That way both warps start from the same vertices.
    frontFitOutline(fit, marks);
    Mesh warped = fit.workingHead;
    featureWarp(warped, marks, fit);

    int moved = 0;
    for (std::size_t v = 0; v < warped.vertices.size(); ++v) {
        const Point& before = fit.workingHead.vertices[v];
        double x = before.x, y = before.y;
        plainWarp(fit.outlinePolygon, marks.features, x, y);
        ASSERT_EQ(warped.vertices[v].x, static_cast<float>(x)) << v;
        ASSERT_EQ(warped.vertices[v].y, static_cast<float>(y)) << v;
        ASSERT_EQ(warped.vertices[v].z, before.z) << v;
        if (warped.vertices[v] != before)
            ++moved;
    }
    // The test requires at least 50 moved vertices, so the exact matches above cannot pass merely
    // because nothing moved.
    EXPECT_GT(moved, 50);
}

// The vertex at the eye segment's midpoint has d = 0, so that segment's weight swamps the rest.
// The vertex also lies on F, so e = 0 and it takes the full shift H − F = (0, 0.02).
TEST(HeadFit, VertexOnAnEditedSegmentFollowsItsTarget) {
    HeadFitState fit;
    fit.reset();
    LandmarkState marks;
    const FeatureSegment& eye = marks.features[1];
    const double mx = (eye.sourceStart[0] + eye.sourceEnd[0]) / 2, my = (eye.sourceStart[1] + eye.sourceEnd[1]) / 2;
    marks.features[1].targetStart[1] += 0.02;
    marks.features[1].targetEnd[1] += 0.02;
    Mesh m;
    m.vertices = {Point(mx, my, 0.2), Point(0.0, -0.25, 0.1)};
    const Point farAway = m.vertices[1];
    featureWarp(m, marks, fit);
    // On the segment: weight 1 for it, and e = 0 at its own displacement.
    EXPECT_NEAR(m.vertices[0].x, static_cast<float>(mx), 1e-6);
    EXPECT_NEAR(m.vertices[0].y, my + 0.02, 1e-6);
    // Near the chin the anchors hold it.
    EXPECT_NEAR(m.vertices[1].y, farAway.y, 1e-3);
}

// The side factors must survive a front refit. The refit side profile must equal sideOutlineDeform
// applied to the new front fit's (z, y), with x copied unchanged.
TEST(HeadFit, SideFactorsSurviveARefitOfTheFront) {
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    sideFit(fit, marks);
    // The side outline is computed from the side-fitted working head. It is computed once, before
    // the factors are set.
    computeSideOutline(marks, fit.workingHead);
    for (int i = 0; i < kOutlineHandles; ++i)
        marks.sideOutlineFactor[i] = 1 + 0.01 * i;

    // Back to the features: a new front fit, then forward to the side again.
    marks.features[2].targetEnd[1] += 0.02;
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    sideFit(fit, marks);
    for (int i = 0; i < kOutlineHandles; ++i)
        EXPECT_EQ(marks.sideOutlineFactor[i], 1 + 0.01 * i);

    const Mesh& front = fit.frontFittedHead;
    ASSERT_EQ(fit.workingHead.vertices.size(), front.vertices.size());
    for (std::size_t v = 0; v < front.vertices.size(); ++v) {
        // The side profile lies in the model's (z, y) plane.
        double x = front.vertices[v].z, y = front.vertices[v].y;
        sideOutlineDeform(marks, x, y);
        ASSERT_EQ(fit.workingHead.vertices[v].z, static_cast<float>(x));
        ASSERT_EQ(fit.workingHead.vertices[v].y, static_cast<float>(y));
        ASSERT_EQ(fit.workingHead.vertices[v].x, front.vertices[v].x);
    }
}

// The side centre is off the origin, so the radius is measured from it. Handle 5 points straight
// up, at 90 degrees. 81 and 99 degrees are half a spacing away (factor 1.5); 72 degrees is a full
// 18-degree spacing away (factor 1).
TEST(HeadFit, SideFactorTwoDoublesTheProfileAboutTheCentre) {
    LandmarkState marks;
    marks.sideCentre = Point(0.0625, 0.125, 0);
    for (int i = 0; i < kOutlineHandles; ++i)
        marks.sideOutlineFactor[i] = i == 5 ? 2 : 1;  // handle 5: straight up
    struct Case {
        double degrees, factor;
    };
    const Case cases[] = {{90, 2}, {81, 1.5}, {99, 1.5}, {72, 1}, {0, 1}, {270, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const double a = c.degrees * kPi / 180;
        double x = 0.0625 + 0.2 * std::cos(a), y = 0.125 + 0.2 * std::sin(a);
        sideOutlineDeform(marks, x, y);
        EXPECT_NEAR(std::hypot(x - 0.0625, y - 0.125), 0.2 * c.factor, 1e-12);
    }
}

// At the reset placement the fitted ears equal the generic ears exactly. At this step the working
// head is just the ears, and sidePlacedHead keeps the head's vertex count.
TEST(HeadFit, EarsAtTheResetPlacementStayWhereTheModelHasThem) {
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    placeEars(fit, marks);
    EXPECT_EQ(fit.fittedEars.vertices, fit.genericEars.vertices);
    EXPECT_EQ(fit.workingHead.vertices, fit.genericEars.vertices);
    EXPECT_EQ(fit.sidePlacedHead.vertices.size(), fit.genericHead.vertices.size());

    struct Case {
        EarPlacement placement;
        double dz, dy;  // the anchor's move, model frame
    };
    // In each placement the fourth and fifth values move the anchor along model z and y. The ear
    // is scaled about the anchor in the (z, y) plane, turned by the angle, then offset. The second
    // case only scales, so the anchor stays put.
    const Case cases[] = {
        {{1, 1, 0, 0.05, -0.02}, 0.05, -0.02},
        {{2, 0.5, 0, 0, 0}, 0, 0},  // scaled about the anchor: the anchor stays
        {{1, 1, 30, 0, 0.1}, 0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement.scaleX);
        fit.earPlacement = c.placement;
        placeEars(fit, marks);
        Point lo, hi;
        Mesh::boundingBox(fit.fittedEars.vertices, lo, hi);
        const Point& vertex = fit.fittedEars.vertices[0];
        const Point& original = fit.genericEars.vertices[0];
        EXPECT_EQ(vertex.x, original.x);  // the side frame's depth is kept
        // The anchor moves by the offset only.
        const double az = fit.earAnchor.z, ay = fit.earAnchor.y;
        const double a = c.placement.angle * kPi / 180;
        const double sz = (original.z - az) * c.placement.scaleX, sy = (original.y - ay) * c.placement.scaleY;
        EXPECT_NEAR(vertex.z, az + sz * std::cos(a) - sy * std::sin(a) + c.dz, 1e-6);
        EXPECT_NEAR(vertex.y, ay + sz * std::sin(a) + sy * std::cos(a) + c.dy, 1e-6);
    }
}

// sidePlacedHead maps the side fit into the photo frame. New x = z·1.2 + 0.1, new y = y·1.2, and
// new z is the old x. Every 97th vertex is sampled.
TEST(HeadFit, SidePlacedHeadIsTheSideFitInThePhotoFrame) {
    HeadFitState fit = loadedFit();
    LandmarkState marks;
    marks.sideAlignment.scale = 1.2;
    marks.sideAlignment.offsetX = 0.1;
    refreshFeatures(marks, fit);
    frontFitFull(fit, marks);
    sideFit(fit, marks);
    const Mesh side = fit.workingHead;
    placeEars(fit, marks);
    for (std::size_t v = 0; v < side.vertices.size(); v += 97) {
        EXPECT_NEAR(fit.sidePlacedHead.vertices[v].x, side.vertices[v].z * 1.2 + 0.1, 1e-6);
        EXPECT_NEAR(fit.sidePlacedHead.vertices[v].y, side.vertices[v].y * 1.2, 1e-6);
        EXPECT_EQ(fit.sidePlacedHead.vertices[v].z, side.vertices[v].x);
    }
}

// The joined mesh always has head plus ear vertices and three texture coordinates per triangle.
// Ear triangles are appended only when the head is below the 16-bit limit. Every index must stay
// below the vertex count.
TEST(HeadFit, JoinEarsHoldsForAnyModel) {
    struct Case {
        const char* name;
        std::size_t headVertices;  // 0: the generic head
        bool withEars;
        bool emptyHead;
    };
    const Case cases[] = {
        {"generic", 0, true, false},
        {"head without ears", 0, false, false},
        {"empty head", 0, true, true},
        {"head at the 16-bit limit", kMaxIndexedVertices, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadFitState fit = loadedFit();
        if (!c.withEars) {
            fit.genericEars.clear();
            fit.fittedEars.clear();
            computeEarAnchor(fit);
        }
        if (c.emptyHead)
            fit.genericHead.clear();
        // Padding pushes the vertex count to kMaxIndexedVertices. Appended ear vertices would then
        // sit past the last index a 16-bit triangle can reach.
        if (c.headVertices) {
            // Pad the head with vertices past which no index reaches.
            while (fit.genericHead.vertices.size() < c.headVertices)
                fit.genericHead.vertices.push_back(Point(0, 0, 0.1));
        }
        LandmarkState marks;
        refreshFeatures(marks, fit);
        frontFitFull(fit, marks);
        placeEars(fit, marks);
        joinEarsFront(fit, marks);
        const Mesh& joined = fit.workingHead;
        const std::size_t headTriangles = fit.genericHead.triangles.size();
        std::size_t expectedTriangles = headTriangles;
        if (c.headVertices == 0)
            expectedTriangles += fit.genericEars.triangles.size();
        EXPECT_EQ(joined.triangles.size(), expectedTriangles);
        EXPECT_EQ(joined.vertices.size(), fit.genericHead.vertices.size() + fit.genericEars.vertices.size());
        EXPECT_EQ(joined.textureCoordinates.size(), 3 * joined.triangles.size());
        for (const Triangle& t : joined.triangles)
            for (std::uint16_t i : t.v)
                ASSERT_LT(i, joined.vertices.size());
        if (c.withEars && c.headVertices == 0 && !c.emptyHead) {
            const Triangle& firstEar = joined.triangles[headTriangles];
            // Ear indices are shifted by the head's vertex count. For example, ear index 0 on a
            // head of 1000 vertices becomes 1000.
            EXPECT_EQ(firstEar.v[0], fit.genericEars.triangles[0].v[0] + fit.genericHead.vertices.size());
        }
        for (const Point& p : joined.textureCoordinates)
            ASSERT_TRUE(isFinite(p));
    }
}

// These faces are one with repeated corner positions, one with a single index three times, and one
// whose index 7 is past the three vertices. The full fit must still give nine texture coordinates
// and finite vertices.
TEST(HeadFit, DegenerateTrianglesAndStrayIndicesAreHarmless) {
    HeadFitState fit;
    fit.reset();
    Mesh& head = fit.genericHead;
    head.vertices = {Point(0.1, 0.1, 0.2), Point(0.1, 0.1, 0.2), Point(-0.1, 0, 0.2)};
    const int faces[][3] = {{0, 1, 2}, {0, 0, 0}, {0, 1, 7}};  // repeated corners, a coincident pair, a stray index
    for (const auto& f : faces) {
        Triangle t;
        for (int j = 0; j < 3; ++j)
            t.v[j] = static_cast<std::uint16_t>(f[j]);
        head.triangles.push_back(t);
    }
    LandmarkState marks;
    marks.features[0].targetStart[0] = 0.1;
    marks.features[0].targetStart[1] = 0.1;
    marks.features[0].sourceStart[0] = 0.1;  // a feature shrunk to a point
    marks.features[0].sourceStart[1] = 0.1;
    marks.features[0].sourceEnd[0] = 0.1;
    marks.features[0].sourceEnd[1] = 0.1;
    frontFitFull(fit, marks);
    ASSERT_EQ(fit.workingHead.textureCoordinates.size(), 9u);
    // Coordinate 6 is the first corner of the third face, the one holding the stray index. It
    // comes out zero.
    EXPECT_EQ(fit.workingHead.textureCoordinates[6], Point());  // the stray face
    for (const Point& p : fit.workingHead.vertices)
        EXPECT_TRUE(isFinite(p));

    // An offscreen context must exist before glGenTextures. A 1 × 1 grey texture is bound so
    // drawPreview has something to sample, and any GL error it raises is then caught.
    OffscreenGL gl(32, 32);
    ASSERT_TRUE(gl.isOk());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char grey[3] = {128, 128, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, grey);
    drawPreview(fit, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each u is first wrapped into [0, 1), so −0.25 becomes 0.75. If the sum of the three pairwise
// differences then exceeds 1, all three corners take the first corner's value. A spread of exactly
// 1 is kept as is.
TEST(HeadFit, WrapFaceUKeepsSeamFacesOnOneSide) {
    struct Case {
        float u[3];
        double wrapped[3];
    };
    const Case cases[] = {
        {{0.25f, 0.375f, 0.5f}, {0.25, 0.375, 0.5}},
        {{1.25f, 1.5f, 1.375f}, {0.25, 0.5, 0.375}},
        {{-0.25f, -0.5f, -0.375f}, {0.75, 0.5, 0.625}},
        {{0.875f, 1.125f, 0.9375f}, {0.875, 0.875, 0.875}},  // 0.875, 0.125, 0.9375: spread 1.625
        {{0.125f, 0.875f, 0.5f}, {0.125, 0.125, 0.125}},     // spread 0.75 + 0.375 + 0.375
        {{0.25f, 0.75f, 0.5f}, {0.25, 0.75, 0.5}},           // spread exactly 1: kept
        {{1.0f, 2.0f, 0.0f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u[0] << " " << c.u[1] << " " << c.u[2]);
        double wrapped[3];
        wrapFaceU(c.u, wrapped);
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(wrapped[j], c.wrapped[j]);
    }
}
