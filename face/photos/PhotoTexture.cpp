/*
 * Keeps one GL texture in step with the image chosen for the photo view. selectPhotoImage only
 * records the name and raises uploadPending. The next usePhotoTexture call uploads, if a context
 * is current and the flag is set or the texture no longer looks like this module's own, and then
 * sets the texture environment. The texture name, the uploaded size and the flag are file-wide
 * state shared by these calls.
 */
#include "face/photos/PhotoTexture.h"

#include "face/wizard/FaceState.h"
#include "face/wizard/ImageStore.h"
#include "images/Bitmap.h"

#include <GL/gl.h>

namespace {

// Stays 0 until the first upload. The size of the last upload is what ownTextureBound checks the
// texture against.
GLuint photoTexture = 0;
GLint uploadedWidth = 0, uploadedHeight = 0;
bool uploadPending = false;

// glGetString returns null when no context is current; usePhotoTexture then does nothing, and a
// pending upload stays pending.
bool haveContext() { return glGetString(GL_VERSION) != nullptr; }

// Whether photoTexture is still the texture this module uploaded. A name
// from an earlier context means nothing in this one, or names another
// owner's texture there; either way its size gives it away.
bool ownTextureBound() {
    if (photoTexture == 0 || !glIsTexture(photoTexture))
        return false;
    // Leaves the texture bound, which upload relies on when it keeps the existing name instead of
    // generating a new one.
    glBindTexture(GL_TEXTURE_2D, photoTexture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return width == uploadedWidth && height == uploadedHeight;
}

void upload() {
    if (!ownTextureBound()) {
        glGenTextures(1, &photoTexture);
        glBindTexture(GL_TEXTURE_2D, photoTexture);
    }

    const Bitmap* image = imageStore().find(faceState().boundImage.c_str());
    if (!image || image->getWidth() == 0 || image->getHeight() == 0)
        image = &photoFallbackImage();
    const GLenum format = image->channels() == 4 ? GL_RGBA : GL_RGB;
    // Rows are read without padding, so a 3-channel row of 511 pixels is taken as 1533 bytes, not
    // 1536.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image->getWidth(), image->getHeight(), 0, format, GL_UNSIGNED_BYTE,
                 image->getData());
    uploadedWidth = image->getWidth();
    uploadedHeight = image->getHeight();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    uploadPending = false;
}

void enable() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace

const Bitmap& photoFallbackImage() {
    static const Bitmap grey = [] {
        Bitmap b(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                b.setPixel(x, y, 242, 242, 242);
        return b;
    }();
    return grey;
}

void selectPhotoImage(const char* name) {
    faceState().boundImage = name ? name : "";
    uploadPending = true;
}

void bindPhotoTexture(const char* name) {
    selectPhotoImage(name);
    usePhotoTexture();
}

void usePhotoTexture() {
    if (!haveContext())
        return;
    if (uploadPending || !ownTextureBound())
        upload();
    enable();
}
