#include "face/texture/AtlasRender.h"

#include "face/texture/Atlas.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Corner {
    double x, y, l;       // atlas position
    float u, v;           // texture coordinate
    float grey;           // z of the unit direction
};

void emit(const Corner (&c)[3], bool negate, bool weights) {
    for (const Corner& k : c) {
        if (weights)
            glColor3f(k.grey, k.grey, k.grey);
        glTexCoord2f(k.u, k.v);
        glVertex3d(negate ? -k.x : k.x, k.y, k.l);
    }
}

}  // namespace

void projectIntoAtlas(const Mesh& head, bool mirror, bool weights, bool textured, Bitmap& out) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Depth is the distance from the origin, so where the unrolled surface
    // folds over itself the outer layer wins.
    glOrtho(-1, 1, -1, 1, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glViewport(0, 0, kAtlasSize, kAtlasSize);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColor3f(1, 1, 1);
    if (textured && !weights)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);

    double ymin, ymax;
    triangleYRange(head, ymin, ymax);
    const bool hasCoordinates = head.textureCoordinates.size() >= head.triangles.size() * 3;
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < head.triangles.size(); ++i) {
        Corner c[3];
        bool behind = false;
        for (int j = 0; j < 3; ++j) {
            Point p = head.vertices[head.triangles[i].v[j]];
            if (mirror)
                std::swap(p.x, p.z);
            behind = behind || p.z < 0;
            const AtlasPosition a = atlasPosition(p, ymin, ymax);
            c[j].x = mirror ? 0.5 - a.x : a.x;
            c[j].y = a.y;
            c[j].l = a.l;
            c[j].grey = p.normalized().z;
            const Point t = hasCoordinates ? head.textureCoordinates[3 * i + size_t(j)] : Point();
            c[j].u = t.x;
            c[j].v = t.y;
        }
        if (behind)
            continue;
        emit(c, false, weights);
        if (mirror)
            emit(c, true, weights);
    }
    glEnd();

    std::vector<unsigned char> rgba(size_t(kAtlasSize) * kAtlasSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kAtlasSize, kAtlasSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    out.setTransparencyFlag(false);
    out.reallocate(kAtlasSize, kAtlasSize);
    // GL rows run bottom up; the atlas has row 0 at the top.
    for (int y = 0; y < kAtlasSize; ++y) {
        const unsigned char* src = rgba.data() + size_t(kAtlasSize - 1 - y) * kAtlasSize * 4;
        unsigned char* dst = out.getData() + size_t(y) * kAtlasSize * 3;
        for (int x = 0; x < kAtlasSize; ++x)
            std::memcpy(dst + 3 * x, src + 4 * x, 3);
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void captureThumbnail(int left, int bottom, int width, int height, Bitmap& out) {
    // The view is given in drawing-area units; the buffer counts device
    // pixels, pixelScale of them per unit.
    const int scale = pixelScale();
    left *= scale;
    bottom *= scale;
    width *= scale;
    height *= scale;
    int side = std::min(width, height);
    if (side <= 0)
        side = 1;
    std::vector<unsigned char> rgba(size_t(side) * side * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glReadPixels(left + (width - side) / 2, bottom + (height - side) / 2, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    out.setTransparencyFlag(true);
    out.reallocate(side, side);
    for (int y = 0; y < side; ++y) {
        const unsigned char* src = rgba.data() + size_t(side - 1 - y) * side * 4;
        unsigned char* dst = out.getData() + size_t(y) * side * 4;
        for (int x = 0; x < side; ++x, src += 4, dst += 4) {
            // The view's background becomes transparent white, so the
            // thumbnail sits on any panel colour.
            if (src[0] == 242 && src[1] == 242 && src[2] == 242) {
                dst[0] = dst[1] = dst[2] = 255;
                dst[3] = 0;
            } else {
                std::memcpy(dst, src, 4);
            }
        }
    }
    out.resize(96, 96);
}
