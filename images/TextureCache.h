#pragma once

class Bitmap;

// The process-wide registry that ties names to Bitmap objects and Bitmap
// objects to GL textures. Entries are only appended. An entry matches a
// Bitmap by address and serial, so a destroyed object (serial -1) never
// matches again, even when a new one reuses its address. Textures are made
// on first bind, never re-uploaded and never deleted. GL context thread only.
class TextureCache {
public:
    // Appends (name, bitmap, its serial, no texture) unless the name is
    // present or bitmap is null.
    static void registerBitmap(const char* name, Bitmap* bitmap);
    static bool isRegistered(const char* name);
    // The bitmap registered under name, or null.
    static Bitmap* findBitmap(const char* name);

    // Binds bitmap's texture to GL_TEXTURE_2D, making it on first use from a
    // copy resampled to power-of-two sides, and leaves texturing enabled and
    // depth testing off. Null does nothing. An entry whose name contains
    // "removed" is never bound: two diagnostic lines go to standard output
    // and texturing is disabled.
    static void bindTexture(Bitmap* bitmap);

    // The GL texture name made for bitmap (matching address and serial), or
    // -1 when it has none yet. For tests and diagnostics.
    static int textureOf(const Bitmap* bitmap);
    static int entryCount();
};
