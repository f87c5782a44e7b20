// The photo view: the square in which every step of the face creator draws.
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/texture/FaceTexture.h"
#include "face/wizard/FitSteps.h"
#include "face/photos/PhotoTexture.h"

#include <GL/gl.h>

namespace {

// The composed atlas, flat over the whole view.
void drawBoundImageFlat() {
    usePhotoTexture();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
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
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void drawPhotoQuad() {
    const double s = faceState().slide.position;
    usePhotoTexture();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1 + 3 * s, 1 + 3 * s, -1, 1, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, 2);
    glColor4f(1, 1, 1, 1);
    // Texture row 0 is the image's top row.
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

void drawPhotoView() {
    FaceState& st = faceState();
    st.redrawRequest = false;

    // GL counts viewport rows from the bottom of the canvas.
    glViewport(st.view.left, st.canvasHeight - st.view.top - st.view.height, st.view.width, st.view.height);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    switch (st.step) {
    case kStepFrontPhoto:
    case kStepFrontOutline:
    case kStepSidePhoto:
    case kStepSideOutline:
    case kStepEars:
    case kStepFrontFeatures:
    case kStepFrontPreview:
    case kStepSidePreview:
        drawFitStep(st.step);
        break;
    case kStepProjection1:
    case kStepProjection2:
    case kStepProjection3:
    case kStepProjection4:
        renderProjection(st.step);
        break;
    case kStepComposition:
        drawBoundImageFlat();
        break;
    case kStepFinalView:
        drawFinalView();
        break;
    case kStepFinished:
        st.done = true;
        break;
    default:
        break;
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(0, 0, st.canvasWidth, st.canvasHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}
