/*
 * Sets the photo projection shared by the photo steps and draws the bound photo as a quad filling
 * it.
 */
#include "face/fitting/PhotoFrameDraw.h"

#include <GL/gl.h>

void setPhotoProjection(double slide) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Slide 1 moves the window to x 2..4, off the photo at -1..1.
    glOrtho(-1 + 3 * slide, 1 + 3 * slide, -1, 1, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, 2);
}

void drawPhotoQuad(double slide) {
    setPhotoProjection(slide);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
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
