/*
 * Shared GL drawing for the photo view. beginPhotoView and endPhotoView bracket a step's drawing,
 * pushing and popping both matrices. The two quad draws call usePhotoTexture first, since other
 * widgets may have bound their own textures in between.
 */
#include "face/photos/PhotoView.h"

#include "face/fitting/PhotoFrameDraw.h"
#include "face/photos/PhotoTexture.h"
#include "face/wizard/FaceState.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

void drawComposedAtlas() {
    usePhotoTexture();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Pixel units over a 512 square with y running down, so texture row 0 is drawn along the top
    // edge.
    glOrtho(0, 512, 512, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(0, 0);
    glTexCoord2d(1, 0);
    glVertex2d(512, 0);
    glTexCoord2d(1, 1);
    glVertex2d(512, 512);
    glTexCoord2d(0, 1);
    glVertex2d(0, 512);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Depth test goes back on, as beginPhotoView left it.
    glEnable(GL_DEPTH_TEST);
}

void drawPhotoQuad() {
    usePhotoTexture();
    drawPhotoQuad(faceState().slide.position);
}

void beginPhotoView() {
    // Example: a canvas height of 800 with view top 100 and view height 512 gives a viewport
    // bottom of 188.
    const FaceState& st = faceState();
    // GL counts viewport rows from the bottom of the canvas.
    setUnitViewport(st.view.left, st.canvasHeight - st.view.top - st.view.height, st.view.width, st.view.height);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void endPhotoView() {
    const FaceState& st = faceState();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    setUnitViewport(0, 0, st.canvasWidth, st.canvasHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}
