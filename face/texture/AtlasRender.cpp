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

// Draws the head's triangles into the atlas with the current colour and
// texture state and reads the atlas back (RGB, row 0 at the top).
void drawAtlas(const Mesh& head, bool mirror, bool weights, Bitmap& out) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
}

// Sets both wrap modes of the bound texture and returns what they were.
void setWrap(GLint s, GLint t, GLint* before) {
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &before[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &before[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
}

}  // namespace

void projectIntoAtlas(const Mesh& head, bool mirror, bool weights, bool textured, Bitmap& out,
                      const Bitmap* coverage) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColor3f(1, 1, 1);
    const bool isTextured = textured && !weights;
    if (isTextured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);

    // Repeating would bring the photo's top onto a neck that reaches past
    // its bottom; clamped, such texels at least are the photo's edge, and
    // the coverage pass marks them as holes.
    GLint wrap[2] = {GL_REPEAT, GL_REPEAT};
    if (isTextured)
        setWrap(GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, wrap);
    drawAtlas(head, mirror, weights, out);
    if (isTextured) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap[1]);
    }

    if (isTextured && coverage && coverage->getWidth() > 0 && coverage->getHeight() > 0) {
        // Nearest texels of a mask whose outer ring is black: every atlas
        // texel either lies on the photo or reads black.
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const GLenum format = coverage->channels() == 4 ? GL_RGBA : GL_RGB;
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), coverage->getWidth(), coverage->getHeight(), 0, format,
                     GL_UNSIGNED_BYTE, coverage->getData());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        Bitmap covered;
        drawAtlas(head, mirror, false, covered);
        glDeleteTextures(1, &name);
        unsigned char* p = out.getData();
        const unsigned char* c = covered.getData();
        for (size_t i = 0; i < size_t(kAtlasSize) * kAtlasSize; ++i, p += 3, c += 3) {
            if (c[0] < 128)
                p[0] = p[1] = p[2] = 0;
            else if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                p[0] = p[1] = p[2] = 1;
        }
    }

    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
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
