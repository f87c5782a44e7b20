// The GL side of the toolkit: the whole-tree draw and the textured quad of
// a leaf. Everything else in widgets/ runs without a GL context.
#include "widgets/SWidgets.h"

#include "images/Bitmap.h"
#include "images/TextureCache.h"
#include "widgets/Skins.h"

#include <GL/gl.h>

void setUnitViewport(int x, int y, int w, int h) {
    const int s = pixelScale();
    glViewport(x * s, y * s, w * s, h * s);
}

void setUnitScissor(int x, int y, int w, int h) {
    const int s = pixelScale();
    glScissor(x * s, y * s, w * s, h * s);
}

void setUnitLineWidth(float units) { glLineWidth(units * float(pixelScale())); }

void getUnitViewport(int viewport[4]) {
    GLint device[4];
    glGetIntegerv(GL_VIEWPORT, device);
    const int s = pixelScale();
    for (int i = 0; i < 4; ++i)
        viewport[i] = device[i] / s;
}

void drawAll() {
    if (screenWidth == 0 || screenHeight == 0)
        return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int s = pixelScale();
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != screenWidth * s || viewport[3] != screenHeight * s)
        glViewport(0, 0, screenWidth * s, screenHeight * s);
    SGroup* root = rootGroup();
    if (root->children.empty()) {
        for (SGroup* g : {modalGroup(), topGroup(), root})
            g->fillScreen();
        root->add(modalGroup());
        root->add(topGroup());
    }
    root->draw();
    needsRedraw = false;
}

void SWidget::draw() {
    if (effectiveOpacity() == 0)
        return;
    const int w = pixelWidth();
    const int h = pixelHeight();
    if (w == 0 && h == 0)
        return;
    Bitmap* bitmap = currentBitmap();
    if (!bitmap)
        return;

    // A dense screen shows a skin's twice-as-large picture where it has one,
    // in the same place and size.
    Bitmap* drawn = bitmap;
    if (pixelScale() > 1)
        if (Bitmap* dense = denseSkin(bitmap))
            drawn = dense;
    TextureCache::bindTexture(drawn);
    glDisable(GL_DEPTH_TEST);
    // The projection counts drawing-area units, so a dense screen shows the
    // same layout with every unit pixelScale device pixels wide.
    int viewport[4];
    getUnitViewport(viewport);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2] - 1, viewport[1], viewport[1] + viewport[3] - 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);

    // Widget rectangles are top-down; GL's window space is bottom-up.
    int X = pixelX();
    int Y = screenHeight - pixelY() - h;

    const double angleDegrees = effectiveAngle();
    const bool rotated = angleDegrees != 0;
    if (rotated) {
        glPushMatrix();
        glTranslated(X + w / 2, Y + h / 2, 0);
        glRotated(angleDegrees, 0, 0, 1);
        glTranslated(-(X + w / 2), -(Y + h / 2), 0);
    }

    const int sw = int(effectiveScale() * w);
    const int sh = int(effectiveScale() * h);
    X = X + w / 2 - sw / 2;
    Y = Y + h / 2 - sh / 2;

    const int a = int(effectiveUnrollRight() * sw);
    const int dw = int(effectiveUnrollLeft() * a);
    X = X + a - dw;

    glColor3f(1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(1, 1, 1, effectiveOpacity());
    // Texture row 0 is the bitmap's first row, so t = 0 goes to the top edge.
    glBegin(GL_QUADS);
    glTexCoord2d(0, 1);
    glVertex2i(X, Y);
    glTexCoord2d(1, 1);
    glVertex2i(X + dw - 1, Y);
    glTexCoord2d(1, 0);
    glVertex2i(X + dw - 1, Y + sh - 1);
    glTexCoord2d(0, 0);
    glVertex2i(X, Y + sh - 1);
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);
    if (rotated)
        glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
}
