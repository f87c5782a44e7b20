#include "images/TextureCache.h"

#include "images/Bitmap.h"

#include <GL/gl.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    Bitmap* bitmap;
    int serial;
    int texture;
};

// Never destroyed: the registered images live until the process ends, and
// code running during exit may still look them up.
std::vector<Entry>& registry() {
    static std::vector<Entry>* entries = new std::vector<Entry>();
    return *entries;
}

// First match in insertion order.
Entry* findEntry(const Bitmap* bitmap) {
    for (Entry& e : registry())
        if (e.bitmap == bitmap && e.serial == bitmap->getSerial())
            return &e;
    return nullptr;
}

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

void applyCommonSettings() {
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(1, 1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void enableAlphaBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void makeTexture(Entry& entry, const Bitmap& bitmap) {
    GLuint generated = 0;
    glGenTextures(1, &generated);
    entry.texture = int(generated);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (int(generated) <= 0)
        entry.texture = -1;  // uploads into texture 0; the next bind tries again
    else
        glBindTexture(GL_TEXTURE_2D, generated);
    applyCommonSettings();

    // The texture always holds the whole image, stretched to power-of-two
    // sides, so texture coordinates 0..1 span it whatever its real size.
    Bitmap copy(bitmap);
    copy.resizeHQ(nextPowerOfTwo(copy.getWidth()), nextPowerOfTwo(copy.getHeight()));
    const GLenum format = copy.channels() == 4 ? GL_RGBA : GL_RGB;
    // An empty image resizes to 1 x 1 of zeros; resizeHQ allocates it.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), copy.getWidth(), copy.getHeight(), 0, format, GL_UNSIGNED_BYTE,
                 copy.getData());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (copy.channels() == 4)
        enableAlphaBlending();
}

} // namespace

void TextureCache::registerBitmap(const char* name, Bitmap* bitmap) {
    if (!bitmap || isRegistered(name))
        return;
    registry().push_back({name, bitmap, bitmap->getSerial(), -1});
}

bool TextureCache::isRegistered(const char* name) {
    for (const Entry& e : registry())
        if (e.name == name)
            return true;
    return false;
}

Bitmap* TextureCache::findBitmap(const char* name) {
    for (Entry& e : registry())
        if (e.name == name)
            return e.bitmap;
    return nullptr;
}

void TextureCache::bindTexture(Bitmap* bitmap) {
    if (!bitmap)
        return;
    Entry* entry = findEntry(bitmap);
    if (!entry) {
        char generated[64];
        std::snprintf(generated, sizeof generated, "_#%p_%d", static_cast<void*>(bitmap), int(bitmap->getSerial()));
        registerBitmap(generated, bitmap);
        entry = findEntry(bitmap);
    }
    if (entry->name.find("removed") != std::string::npos) {
        std::printf("using name = <%s> %p\n", entry->name.c_str(), static_cast<void*>(bitmap));
        std::printf("     name = <%s> %dx%d %p %d\n", entry->name.c_str(), bitmap->getWidth(), bitmap->getHeight(),
                    static_cast<void*>(bitmap), int(bitmap->getSerial()));
        glDisable(GL_TEXTURE_2D);
        return;
    }
    if (entry->texture != -1) {
        glBindTexture(GL_TEXTURE_2D, GLuint(entry->texture));
        applyCommonSettings();
        if (bitmap->channels() == 4) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            enableAlphaBlending();
        }
    } else {
        makeTexture(*entry, *bitmap);
    }
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    // Edge clamping: plain GL_CLAMP blends the outer texels with the black
    // border colour, which frames every stretched image (a 4 x 4 veil shows
    // a grey vignette instead of covering the screen).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glColor3f(1, 1, 1);
    glColor4f(1, 1, 1, 1);
}

int TextureCache::textureOf(const Bitmap* bitmap) {
    const Entry* e = bitmap ? findEntry(bitmap) : nullptr;
    return e ? e->texture : -1;
}

int TextureCache::entryCount() { return int(registry().size()); }
