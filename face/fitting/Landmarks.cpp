#include "face/fitting/Landmarks.h"

#include "face/fitting/HeadFit.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <GL/gl.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Ends of the outline anchors on the image-left side, from the first one
// below the top of the head down to the chin; the right side mirrors them.
const double kOutlineEnds[9][2] = {
    {-0.107345, 0.432203}, {-0.189266, 0.384181}, {-0.251412, 0.313559},
    {-0.268, 0.199},       {-0.268, 0.089},       {-0.257062, -0.00564972},
    {-0.234463, -0.10452}, {-0.172316, -0.231638}, {0, -0.297},
};

FeatureSegment makeSegment(double sx, double sy, double ex, double ey, bool chained) {
    FeatureSegment s;
    s.sourceStart[0] = s.targetStart[0] = sx;
    s.sourceStart[1] = s.targetStart[1] = sy;
    s.sourceEnd[0] = s.targetEnd[0] = ex;
    s.sourceEnd[1] = s.targetEnd[1] = ey;
    s.chained = chained ? 1 : 0;
    return s;
}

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
    if (lengthSquared == 0)
        return squaredDistance(x, y, ax, ay);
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
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void drawPhotoQuad(double slide) {
    setPhotoProjection(slide);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(-1, 1);
    glTexCoord2d(1, 0);
    glVertex2d(1, 1);
    glTexCoord2d(1, 1);
    glVertex2d(1, -1);
    glTexCoord2d(0, 1);
    glVertex2d(-1, -1);
    glEnd();
}

void bindImage(const PhotoViewContext& view, const char* name) {
    if (view.bindImage)
        view.bindImage(name);
}

void restoreState() {
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glPointSize(1);
}

void drawStep13(const LandmarkState& marks, const HeadFitState& fit, const PhotoViewContext& view) {
    bindImage(view, "image_front.bmp");
    drawPhotoQuad(view.slide);
    glDisable(GL_TEXTURE_2D);
    drawHiddenLineOverlay(fit.workingHead, false, &marks.frontAlignment, 1.0f, 0.5f);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.3f, 0.6f, 1.0f);
    glBegin(GL_LINES);
    for (int j = 0; j < kEditableFeatures; ++j) {
        const FeatureSegment& f = marks.features[j];
        double x, y;
        marks.frontAlignment.toPhoto(f.targetStart[0], f.targetStart[1], x, y);
        glVertex2d(x, y);
        marks.frontAlignment.toPhoto(f.targetEnd[0], f.targetEnd[1], x, y);
        glVertex2d(x, y);
    }
    glEnd();

    bindImage(view, "handle2.bmp");
    for (int j = 0; j < kEditableFeatures; ++j) {
        const FeatureSegment& f = marks.features[j];
        const double* ends[2] = {f.targetStart, f.targetEnd};
        for (const double* end : ends) {
            double x, y, px, py;
            marks.frontAlignment.toPhoto(end[0], end[1], x, y);
            photoToPixel(x, y, view.width, view.height, px, py);
            drawHandleAt(px, py, view);
        }
    }
    restoreState();
}

}  // namespace

const double kDefaultOutlineRadius[kOutlineHandles] = {
    0.518, 0.507, 0.541, 0.578, 0.588, 0.592, 0.588, 0.578, 0.541, 0.507,
    0.518, 0.566, 0.659, 0.796, 0.876, 0.885, 0.876, 0.796, 0.659, 0.566,
};

void Alignment::toPhoto(double x, double y, double& photoX, double& photoY) const {
    const double a = angle * kPi / 180.0;
    const double sx = x * scale, sy = y * scale;
    photoX = sx * std::cos(a) - sy * std::sin(a) + offsetX;
    photoY = sx * std::sin(a) + sy * std::cos(a) + offsetY;
}

void Alignment::fromPhoto(double photoX, double photoY, double& x, double& y) const {
    assert(scale != 0 && "scale != 0");
    const double a = -angle * kPi / 180.0;
    const double dx = photoX - offsetX, dy = photoY - offsetY;
    x = (dx * std::cos(a) - dy * std::sin(a)) / scale;
    y = (dx * std::sin(a) + dy * std::cos(a)) / scale;
}

void defaultFeatureSegments(FeatureSegment out[kFeatureSegments]) {
    out[0] = makeSegment(-0.146893, 0.0819209, -0.0536723, 0.0847458, false);
    out[1] = makeSegment(0.146893, 0.0819209, 0.0536723, 0.0847458, false);
    out[2] = makeSegment(-0.079096, -0.144068, 0, -0.144068, false);
    out[3] = makeSegment(0, -0.144068, 0.079096, -0.144068, true);
    for (int side = 0; side < 2; ++side) {
        const double mirror = side == 0 ? 1 : -1;
        const int first = 4 + 9 * side;
        double startX = 0, startY = 0.446328;
        for (int k = 0; k < 9; ++k) {
            const double endX = mirror * kOutlineEnds[k][0], endY = kOutlineEnds[k][1];
            out[first + k] = makeSegment(startX, startY, endX, endY, k > 0);
            startX = endX;
            startY = endY;
        }
    }
}

void LandmarkState::reset() {
    frontAlignment = Alignment();
    sideAlignment = Alignment();
    for (int i = 0; i < kOutlineHandles; ++i) {
        defaultRadius[i] = kDefaultOutlineRadius[i];
        outlineFactor[i] = 1.0;
        sideOutlinePoint[i] = Point();
        sideOutlineFactor[i] = 1.0;
    }
    sideCentre = Point();
    defaultFeatureSegments(defaultFeatures);
    std::copy(defaultFeatures, defaultFeatures + kFeatureSegments, features);
    grabbedOutlineHandle = -1;
    grabbedFeatureEnd = -1;
    notMovedSincePress = false;
}

void photoToPixel(double x, double y, int width, int height, double& px, double& py) {
    px = width * (x + 1) / 2;
    py = height * (1 - y) / 2;
}

void pixelToPhoto(double px, double py, int width, int height, double& x, double& y) {
    x = 2 * px / width - 1;
    y = 1 - 2 * py / height;
}

// Handle 0 lies to the right of the photo centre; the index runs clockwise on
// the screen (y down), against the front angle.
void frontHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py) {
    const Alignment& front = marks.frontAlignment;
    double kx, ky;
    photoToPixel(front.offsetX, front.offsetY, width, height, kx, ky);
    const double m = std::min(width, height);
    const double theta = kPi * 2 * i / 20 - front.angle * kPi / 180.0;
    const double r = (m / 4) * marks.outlineFactor[i] * marks.defaultRadius[i] * front.scale;
    px = kx + r * std::cos(theta);
    py = ky + r * std::sin(theta);
}

void sideHandlePosition(const LandmarkState& marks, int i, int width, int height, double& px, double& py) {
    const Point& c = marks.sideCentre;
    const Point& p = marks.sideOutlinePoint[i];
    const double g = marks.sideOutlineFactor[i];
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
    if (slab.empty())
        for (std::size_t v = 0; v < vertices.size(); ++v)
            slab.push_back(v);

    marks.sideCentre = c;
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

void refreshFeatures(LandmarkState& marks, HeadFitState& fit) {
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
    refreshOutlinePolygon(fit, marks);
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
bool moveFrontOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height) {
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
    marks.outlineFactor[i] = std::sqrt(squaredDistance(px, py, kx, ky)) / unit;
    frontFitOutline(fit, marks);
    return true;
}

void pressSideOutline(LandmarkState& marks, double px, double py, int width, int height) {
    marks.grabbedOutlineHandle = nearestHandle(kOutlineHandles, px, py, [&](int i, double& hx, double& hy) {
        sideHandlePosition(marks, i, width, height, hx, hy);
    });
}

bool moveSideOutline(LandmarkState& marks, HeadFitState& fit, double px, double py, int width, int height) {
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
    if (length != 0 && dx * toX + dy * toY >= 0) {
        const double nx = dx / length, ny = dy / length;
        const double along = nx * toX + ny * toY;
        const double projectionX = c.x + nx * along, projectionY = c.y + ny * along;
        g = std::sqrt(squaredDistance(projectionX, projectionY, c.x, c.y)) / length;
    }
    marks.sideOutlineFactor[i] = g;
    sideFit(fit, marks);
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
    for (int j = 1; j < kFeatureSegments; ++j)
        if (marks.features[j].chained)
            std::memcpy(marks.features[j].targetStart, marks.features[j - 1].targetEnd,
                        sizeof marks.features[j].targetStart);
    return true;
}

bool releaseFeature(LandmarkState& marks, HeadFitState& fit) {
    const bool moved = marks.grabbedFeatureEnd >= 0 && !marks.notMovedSincePress;
    marks.grabbedFeatureEnd = -1;
    marks.notMovedSincePress = false;
    if (moved)
        frontFitFull(fit, marks);
    return moved;
}

void buildHandleSprite(const char* path, Bitmap& out) {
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

void drawHiddenLineOverlay(const Mesh& mesh, bool sideFrame, const Alignment* alignment, float depthGrey,
                           float lineGrey) {
    const std::size_t n = mesh.vertices.size();
    std::vector<Point> placed(n);
    for (std::size_t v = 0; v < n; ++v) {
        Point p = mesh.vertices[v];
        if (sideFrame)
            std::swap(p.x, p.z);
        if (alignment) {
            double x, y;
            alignment->toPhoto(p.x, p.y, x, y);
            p.x = static_cast<float>(x);
            p.y = static_cast<float>(y);
        }
        placed[v] = p;
    }
    auto valid = [n](const Triangle& t) { return t.v[0] < n && t.v[1] < n && t.v[2] < n; };

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    // Depth only, pushed slightly back: the lines of the near faces then pass
    // the depth test and those of the far side fail it. (Pulled forward, the
    // surface would hide the lines of the near faces too.)
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glColor3f(depthGrey, depthGrey, depthGrey);
    glBegin(GL_TRIANGLES);
    for (const Triangle& t : mesh.triangles) {
        if (!valid(t))
            continue;
        for (int j = 0; j < 3; ++j)
            glVertex3f(placed[t.v[j]].x, placed[t.v[j]].y, placed[t.v[j]].z);
    }
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glLineWidth(3);
    glColor3f(lineGrey, lineGrey, lineGrey);
    for (const Triangle& t : mesh.triangles) {
        if (!valid(t))
            continue;
        glBegin(GL_LINE_LOOP);
        for (int j = 0; j < 3; ++j)
            glVertex3f(placed[t.v[j]].x, placed[t.v[j]].y, placed[t.v[j]].z);
        glEnd();
    }
    glLineWidth(1);
}

void drawHandleAt(double px, double py, const PhotoViewContext& view) {
    const double shift = 3 * view.slide * view.width;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(shift, view.width + shift, view.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    const int left = static_cast<int>(px) - kHandleSpriteSize / 2;
    const int top = static_cast<int>(py) - kHandleSpriteSize / 2;
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2i(left, top);
    glTexCoord2d(1, 0);
    glVertex2i(left + kHandleSpriteSize, top);
    glTexCoord2d(1, 1);
    glVertex2i(left + kHandleSpriteSize, top + kHandleSpriteSize);
    glTexCoord2d(0, 1);
    glVertex2i(left, top + kHandleSpriteSize);
    glEnd();
    glDisable(GL_BLEND);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawPhotoStep(const LandmarkState& marks, const HeadFitState& fit, const PhotoViewContext& view) {
    const int step = view.step;
    if (step == 13) {
        drawStep13(marks, fit, view);
        return;
    }
    // The handles go through the same texture as the photo, so a redraw of a
    // step with handles binds its photo again rather than trusting the step
    // entry's binding.
    bindImage(view, step == 10 || step == 12 ? "image_front.bmp" : "image_side.bmp");
    drawPhotoQuad(view.slide);
    glDisable(GL_TEXTURE_2D);
    setPhotoProjection(view.slide);

    const bool sideFrame = step == 20 || step == 22 || step == 23;
    const Alignment& alignment = step == 10 || step == 12 ? marks.frontAlignment : marks.sideAlignment;
    const bool hidden = (step == 10 && !view.hasFrontPhoto) || (step == 20 && !view.hasSidePhoto);
    if (!hidden)
        drawHiddenLineOverlay(fit.workingHead, sideFrame, &alignment, 1.0f, 0.5f);
    if (step == 23)
        drawHiddenLineOverlay(fit.sidePlacedHead, false, nullptr, 0.5f, 0.0f);

    if ((step == 12 && view.hasFrontPhoto) || step == 22) {
        bindImage(view, "handle2.bmp");
        for (int i = 0; i < kOutlineHandles; ++i) {
            double px, py;
            if (step == 12)
                frontHandlePosition(marks, i, view.width, view.height, px, py);
            else
                sideHandlePosition(marks, i, view.width, view.height, px, py);
            drawHandleAt(px, py, view);
        }
    }
    restoreState();
}
