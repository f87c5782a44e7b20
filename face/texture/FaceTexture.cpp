#include "face/texture/FaceTexture.h"

#include "face/texture/Atlas.h"
#include "face/texture/AtlasRender.h"
#include "face/texture/PhotoCoverage.h"
#include "face/wizard/FaceState.h"
#include "face/photos/PhotoView.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "face/wizard/ImageStore.h"
#include "face/photos/PhotoTexture.h"
#include "widgets/Skins.h"

#include <GL/gl.h>

namespace {

// The four projection steps: the image each makes, whether it projects the
// side photo (mirrored onto both halves) and whether it renders the weights
// instead of the photo.
struct Projection {
    int step;
    const char* name;
    bool side;
    bool weights;
};

const Projection kProjections[] = {
    {kStepProjection1, "step26.bmp", true, false},
    {kStepProjection2, "step28.bmp", true, true},
    {kStepProjection3, "step30.bmp", false, false},
    {kStepProjection4, "step32.bmp", false, true},
};

const Projection* projectionOf(int step) {
    for (const Projection& p : kProjections)
        if (p.step == step)
            return &p;
    return nullptr;
}

// The tone settings with the creator's current slider values.
AtlasAdjustment& currentTone() {
    FaceState& st = faceState();
    AtlasAdjustment& tone = st.texture.tone;
    tone.brightness = st.adjust.brightness;
    tone.contrast = st.adjust.contrast;
    tone.flashReduction = st.adjust.flashReduction;
    return tone;
}

}  // namespace

void renderProjection(int step) {
    const Projection* projection = projectionOf(step);
    if (!projection)
        return;
    FaceState& st = faceState();
    const char* name = projection->name;
    const bool mirror = projection->side;
    const bool weights = projection->weights;
    // Without a side photo the side half of the atlas comes out white; the
    // composition paints it in the skin colour.
    const bool textured = !weights && !(mirror && !st.sidePhotoPresent);
    Bitmap atlas;
    if (textured) {
        usePhotoTexture();
        // Only what the photo itself shows goes into the atlas: not the
        // sheet's grey border, not its marks, not texture coordinates off
        // the sheet. The composition fills the rest.
        const Bitmap* sheet = imageStore().find(mirror ? "image_side.bmp" : "image_front.bmp");
        const Bitmap coverage = sheet ? photoCoverage(*sheet, *loadNamedBitmap("mask_photo")) : Bitmap();
        projectIntoAtlas(st.headFit.workingHead, mirror, false, true, atlas, sheet ? &coverage : nullptr);
    } else {
        projectIntoAtlas(st.headFit.workingHead, mirror, weights, false, atlas);
    }
    imageStore().put(name, atlas);
}

void composeAtlas() {
    FaceState& st = faceState();
    ImageStore& store = imageStore();
    const AtlasComposition c = composeAtlas(*store.get("step30.bmp"), *store.get("step32.bmp"),
                                            *store.get("step26.bmp"), *store.get("step28.bmp"),
                                            st.sidePhotoPresent, *store.get("step40.bmp"));
    for (int k = 0; k < 3; ++k)
        st.texture.tone.flashReference[k] = c.skin[k];
    st.texture.tone.emptyFlashCache();
}

void adjustAtlas() {
    ImageStore& store = imageStore();
    const Bitmap source = *store.get("step40.bmp");
    Bitmap adjusted;
    adjust(source, adjusted, currentTone());
    store.put("step50.bmp", adjusted);
}

void drawFinalView() {
    FaceState& st = faceState();
    // Both names resolve to the grey fallback: nothing stores them.
    bindPhotoTexture("viewer_background.bmp");
    bindPhotoTexture("");
    drawPhotoQuad();

    bindPhotoTexture("step50.bmp");
    const double s = st.slide.position;
    const double w = st.view.width, h = st.view.height > 0 ? st.view.height : 1;
    const double a = w / h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (a >= 1)
        glOrtho((-0.6 + 3 * s) * a, (0.6 + 3 * s) * a, -0.6, 0.6, -4, 4);
    else
        glOrtho(-0.6 + 3 * s, 0.6 + 3 * s, -0.6 / a, 0.6 / a, -4, 4);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, 2);
    double angle, x, y, z;
    st.finalView.currentRotation(st.view.width, st.view.height, angle, x, y, z);
    glRotated(angle, x, y, z);
    drawTexturedMesh(st.headFit.workingHead);

    if (st.texture.thumbnail.getWidth() <= 1 && !st.slide.active)
        captureThumbnail(st.view.left, st.canvasHeight - st.view.top - st.view.height, st.view.width,
                         st.view.height, st.texture.thumbnail);
}

void finishFace() {
    FaceState& st = faceState();
    FaceResult& r = st.result;
    const Bitmap atlas = *imageStore().get("step50.bmp");
    splitAtSeam(st.headFit.workingHead, atlas, r.head, r.seam, r.seamTexture);
    r.headTexture = atlas;
    // The background and pure white stay as they are in the thumbnail.
    adjustThumbnail(st.texture.thumbnail, r.thumbnail, currentTone());
}
