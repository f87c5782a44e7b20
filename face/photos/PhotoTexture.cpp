#include "face/photos/PhotoTexture.h"

#include "face/wizard/FaceState.h"
#include "face/wizard/ImageStore.h"
#include "images/Bitmap.h"

#include <GL/gl.h>

namespace {

GLuint photoTexture = 0;
bool uploadPending = false;

bool haveContext() { return glGetString(GL_VERSION) != nullptr; }

void upload() {
    // A texture name from an earlier context means nothing in this one.
    if (photoTexture == 0 || !glIsTexture(photoTexture))
        glGenTextures(1, &photoTexture);
    glBindTexture(GL_TEXTURE_2D, photoTexture);

    const Bitmap* image = imageStore().find(faceState().boundImage.c_str());
    if (!image || image->getWidth() == 0 || image->getHeight() == 0)
        image = &photoFallbackImage();
    const GLenum format = image->channels() == 4 ? GL_RGBA : GL_RGB;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image->getWidth(), image->getHeight(), 0, format, GL_UNSIGNED_BYTE,
                 image->getData());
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

void bindPhotoTexture(const char* name) {
    faceState().boundImage = name ? name : "";
    uploadPending = true;
    if (!haveContext())
        return;
    upload();
    enable();
}

void usePhotoTexture() {
    if (!haveContext())
        return;
    if (uploadPending || photoTexture == 0 || !glIsTexture(photoTexture))
        upload();
    else
        glBindTexture(GL_TEXTURE_2D, photoTexture);
    enable();
}
