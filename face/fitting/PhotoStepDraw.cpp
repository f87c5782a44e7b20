/*
 * Draws one photo step: drawPhotoStep binds the step's photo and lays it as a quad, then adds the
 * hidden-line wire of the head, the feature lines and the handle sprites, and finally turns depth
 * test and texturing back on. drawHiddenLineOverlay first fills the depth buffer with the placed
 * surface, then draws shared edges faintly and outline and open edges thick. Handles go through
 * drawHandleAt in a temporary pixel projection, so their positions are view pixels.
 */
#include "face/fitting/PhotoStepDraw.h"

#include "face/fitting/HeadFit.h"
#include "face/fitting/Landmarks.h"
#include "face/fitting/PhotoFrameDraw.h"
#include "geometry/Mesh.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace {

// With no upload callback in the context nothing is bound, and whatever texture is already bound
// stays in use.
void bindImage(const PhotoViewContext& view, const char* name) {
    if (view.bindImage)
        view.bindImage(name);
}

// The overlays and handles leave depth test and texturing off; this puts them back on and resets
// colour and point size.
void restoreState() {
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glPointSize(1);
}

// Each editable feature's target segment, mapped from the model frame to photo coordinates by the
// front alignment, drawn over the wire.
void drawFeatureLines(const LandmarkState& marks) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.3f, 0.6f, 1.0f);
    setUnitLineWidth(2);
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
    glLineWidth(1);
}

void drawHandles(const LandmarkState& marks, const PhotoViewContext& view) {
    const PhotoHandles handles = view.picture.handles;
    if (handles == PhotoHandles::None || (handles == PhotoHandles::FrontOutline && !view.hasFrontPhoto))
        return;
    // Every sprite uses this one texture, so it is bound once for all handles.
    bindImage(view, "handle2.bmp");
    if (handles == PhotoHandles::FeatureEnds) {
        for (int j = 0; j < kEditableFeatures; ++j) {
            const FeatureSegment& f = marks.features[j];
            const double* ends[2] = {f.targetStart, f.targetEnd};
            for (const double* end : ends) {
                double x, y, px, py;
                // Model frame to photo coordinates to view pixels, since drawHandleAt places
                // sprites in pixels.
                marks.frontAlignment.toPhoto(end[0], end[1], x, y);
                photoToPixel(x, y, view.width, view.height, px, py);
                drawHandleAt(px, py, view);
            }
        }
        return;
    }
    for (int i = 0; i < kOutlineHandles; ++i) {
        double px, py;
        if (handles == PhotoHandles::FrontOutline)
            frontHandlePosition(marks, i, view.width, view.height, px, py);
        else
            sideHandlePosition(marks, i, view.width, view.height, px, py);
        drawHandleAt(px, py, view);
    }
}

}  // namespace

void drawHiddenLineOverlay(const Mesh& mesh, bool sideFrame, const Alignment* alignment, float depthGrey,
                           float lineGrey) {
    const std::size_t n = mesh.vertices.size();
    std::vector<Point> placed(n);
    for (std::size_t v = 0; v < n; ++v) {
        Point p = mesh.vertices[v];
        // In the side frame x and z trade places, so (1, 2, 3) becomes (3, 2, 1) before the
        // alignment maps x and y; z stays as depth.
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
    // Triangles with a corner index past the vertex list are skipped in both the depth pass and
    // the edge count.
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

    // Each edge once, keyed by its corners' positions so that corners
    // repeated for the texture still close the surface; for each edge the
    // turn of its faces in the photo plane. Where the two faces of an edge
    // turn opposite ways, or an edge has one face, the outline runs.
    std::map<std::array<float, 3>, std::size_t> at;
    // Each vertex maps to the first vertex with exactly the same position: if vertices 4 and 9
    // both sit at (0, 1, 2), edges 9-7 and 4-7 become one edge.
    std::vector<std::size_t> canonical(n);
    for (std::size_t v = 0; v < n; ++v) {
        const Point& p = mesh.vertices[v];
        canonical[v] = at.emplace(std::array<float, 3>{p.x, p.y, p.z}, v).first->second;
    }
    // faces counts the triangles on the edge, facing keeps the turn of the last one seen, and
    // outline latches once two successive faces differ.
    struct Edge {
        int faces = 0;
        int facing = 0;
        bool outline = false;
    };
    std::map<std::pair<std::size_t, std::size_t>, Edge> edges;
    for (const Triangle& t : mesh.triangles) {
        if (!valid(t))
            continue;
        const Point &a = placed[t.v[0]], &b = placed[t.v[1]], &c = placed[t.v[2]];
        // Which way the face turns in the photo; a face seen edge-on
        // (a side of a box) counts as turned away from both.
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const int facing = cross > 1e-9f ? 1 : cross < -1e-9f ? -1 : 0;
        for (int j = 0; j < 3; ++j) {
            // The smaller index first, so an edge walked either way by its two faces gets one key.
            std::size_t u = canonical[t.v[j]], w = canonical[t.v[(j + 1) % 3]];
            if (u > w)
                std::swap(u, w);
            Edge& e = edges[{u, w}];
            // For example a face turning +1 then one turning -1 marks the edge; an edge-on face
            // (0) next to either also does.
            if (e.faces > 0 && e.facing != facing)
                e.outline = true;
            e.facing = facing;
            ++e.faces;
        }
    }

    // Shared edges blend over the photo; depth writes are off, while the depth test against the
    // offset surface still drops the far side.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    setUnitLineWidth(1);
    glColor4f(lineGrey, lineGrey, lineGrey, kWireOpacity);
    glBegin(GL_LINES);
    for (const auto& e : edges) {
        // Outline and open edges are left for the thick pass below.
        if (e.second.outline || e.second.faces == 1)
            continue;
        glVertex3f(placed[e.first.first].x, placed[e.first.first].y, placed[e.first.first].z);
        glVertex3f(placed[e.first.second].x, placed[e.first.second].y, placed[e.first.second].z);
    }
    glEnd();
    glDisable(GL_BLEND);

    setUnitLineWidth(3);
    glColor4f(lineGrey, lineGrey, lineGrey, 1);
    glBegin(GL_LINES);
    for (const auto& e : edges) {
        if (!e.second.outline && e.second.faces != 1)
            continue;
        glVertex3f(placed[e.first.first].x, placed[e.first.first].y, placed[e.first.first].z);
        glVertex3f(placed[e.first.second].x, placed[e.first.second].y, placed[e.first.second].z);
    }
    glEnd();
    glLineWidth(1);
    glDepthMask(GL_TRUE);
}

// A pixel projection with y down for one sprite, shifted by 3 slide view widths: slide 0.5 at
// width 512 gives x 768..1280.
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
    const PhotoStepPicture& picture = view.picture;
    // The handles go through the same texture as the photo, so a redraw of a
    // step with handles binds its photo again rather than trusting the step
    // entry's binding.
    bindImage(view, picture.side ? "image_side.bmp" : "image_front.bmp");
    drawPhotoQuad(view.slide);
    glDisable(GL_TEXTURE_2D);
    setPhotoProjection(view.slide);

    const Alignment& alignment = picture.side ? marks.sideAlignment : marks.frontAlignment;
    const bool hasPhoto = picture.side ? view.hasSidePhoto : view.hasFrontPhoto;
    // The working head's wire is drawn unless the step wants a photo and it is missing.
    if (hasPhoto || !picture.wireNeedsPhoto)
        drawHiddenLineOverlay(fit.workingHead, picture.side, &alignment, 1.0f, 0.5f);
    // The side-placed head goes in without an alignment, coordinates as stored, in darker greys.
    if (picture.sidePlacedWire)
        drawHiddenLineOverlay(fit.sidePlacedHead, false, nullptr, 0.5f, 0.25f);
    if (picture.featureLines)
        drawFeatureLines(marks);
    drawHandles(marks, view);
    restoreState();
}
