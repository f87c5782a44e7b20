/*
 * Loads skin images through the TextureCache registry, derives pressed, highlighted and
 * insensitive looks by shifting brightness, and records for each bitmap it creates where a
 * double-density picture could come from. loadNamedBitmap and deriveStateBitmaps store a
 * DenseSource keyed by bitmap address. Later, denseSkin checks the serial and calls resolveDense,
 * which either loads the @2x file or derives the picture from the normal image's dense one. It
 * tries once and keeps the result, even a null one. makeVeil builds a translucent widget covering
 * the screen.
 */
#include "widgets/Skins.h"

#include "images/Bitmap.h"
#include "images/TextureCache.h"
#include "widgets/SWidget.h"

#include <cstdio>
#include <map>

namespace {

// Held in a function-local static created on the first call.
std::string& folder() {
    static std::string prefix;
    return prefix;
}

// A is taken from the companion's red channel when the companion exists.
void applyAlphaCompanion(Bitmap& image, const std::string& companionPath) {
    // An empty mask, as after a failed load, leaves the image unchanged.
    Bitmap mask;
    mask.load(companionPath.c_str());
    if (mask.getWidth() != 0 && mask.getHeight() != 0)
        image.generateTransparency(mask);
}

// Where a skin's dense picture comes from: its own file (key, for a skin of
// width x height), or the dense picture of the normal image a state image
// was shifted from. Bitmaps are matched by address and serial and never
// read through a stored address, so a destroyed one never matches.
struct DenseSource {
    // serial is the bitmap's serial when the entry was made; comparing it with the current serial
    // stops an address reused by a new bitmap from matching. tried makes resolution happen once,
    // and dense stays null when it failed.
    int32_t serial = -1;
    std::string key;
    int width = 0;
    int height = 0;
    const Bitmap* normal = nullptr;
    int32_t normalSerial = -1;
    double shift = 0;
    bool grey = false;
    bool tried = false;
    Bitmap* dense = nullptr;
};

// Keyed by address; entries are never erased, only overwritten when a new bitmap gets the same
// address.
std::map<const Bitmap*, DenseSource>& denseSources() {
    static std::map<const Bitmap*, DenseSource> sources;
    return sources;
}

// The state image look: a brightness shift, for the highlight also made grey.
void deriveImage(const Bitmap& normal, double shift, bool grey, Bitmap& out) {
    shiftBrightness(normal, shift, out);
    if (!grey)
        return;
    for (int row = 0; row < out.getHeight(); ++row) {
        for (int col = 0; col < out.getWidth(); ++col) {
            unsigned char r, g, b;
            out.getPixel(col, row, r, g, b);
            // Truncated integer mean, e.g. (200, 100, 51) gives 351 / 3 = 117.
            const unsigned char level = static_cast<unsigned char>((r + g + b) / 3);
            out.setPixel(col, row, level, level, level);
        }
    }
}

Bitmap* deriveWithDenseSource(const Bitmap& normal, double shift, bool grey) {
    Bitmap* image = new Bitmap();
    deriveImage(normal, shift, grey, *image);
    DenseSource source;
    source.serial = image->getSerial();
    source.normal = &normal;
    source.normalSerial = normal.getSerial();
    source.shift = shift;
    source.grey = grey;
    denseSources()[image] = source;
    return image;
}

} // namespace

void setSkinFolder(const char* prefix) { folder() = prefix ? prefix : ""; }
const std::string& skinFolder() { return folder(); }

Bitmap* getBitmap(const char* name) {
    // A registered name is returned without reloading.
    if (Bitmap* registered = TextureCache::findBitmap(name))
        return registered;
    Bitmap* b = new Bitmap();
    b->load(name);
    TextureCache::registerBitmap(name, b);
    return b;
}

Bitmap* loadNamedBitmap(const char* name) {
    const std::string key = folder() + name;
    // A registered key returns without a reload or a new DenseSource, including a failed load
    // registered empty.
    if (TextureCache::isRegistered(key.c_str()))
        return getBitmap(key.c_str());

    Bitmap* image = new Bitmap();
    image->load((key + ".png").c_str());
    // Success is judged by a nonzero size.
    const bool fromPng = image->getWidth() != 0 && image->getHeight() != 0;
    bool fromBmp = false;
    if (!fromPng) {
        image->load((key + ".bmp").c_str());
        fromBmp = image->getWidth() != 0 && image->getHeight() != 0;
        if (!fromBmp)
            std::printf("Bitmap not found '%s'.*\n", key.c_str());
    }
    // A companion is read only when the loaded image lacks transparency, and only in the same
    // format as the image.
    if (fromPng && !image->getTransparencyFlag())
        applyAlphaCompanion(*image, key + ".alpha.png");
    if (fromBmp && !image->getTransparencyFlag())
        applyAlphaCompanion(*image, key + ".alpha.bmp");

    // Registered even when empty, so a missing image is reported once.
    TextureCache::registerBitmap(key.c_str(), image);
    DenseSource source;
    source.serial = image->getSerial();
    source.key = key;
    source.width = image->getWidth();
    source.height = image->getHeight();
    denseSources()[image] = source;
    return image;
}

void shiftBrightness(const Bitmap& source, double delta, Bitmap& target) {
    // Copied first, then each channel is shifted: 240 + 25.6 clamps to 255, 30 − 51.2 clamps to 0,
    // 100 + 25.6 truncates to 125.
    target = source;
    for (int row = 0; row < target.getHeight(); ++row) {
        for (int col = 0; col < target.getWidth(); ++col) {
            unsigned char rgb[3];
            target.getPixel(col, row, rgb[0], rgb[1], rgb[2]);
            for (unsigned char& c : rgb) {
                double v = c + delta;
                if (v >= 255)
                    v = 255;
                if (v < 0)
                    v = 0;
                c = static_cast<unsigned char>(int(v));
            }
            target.setPixel(col, row, rgb[0], rgb[1], rgb[2]);
        }
    }
}

void deriveStateBitmaps(SWidget* widget) {
    // normalBitmap must be non-null. Insensitive and pressed get negative shifts, so they come out
    // darker; highlighted gets a positive shift and is made grey.
    const Bitmap& normal = *widget->normalBitmap;
    if (!widget->unsensibleBitmap)
        widget->unsensibleBitmap = deriveWithDenseSource(normal, -76.8, false);
    if (!widget->pressedBitmap)
        widget->pressedBitmap = deriveWithDenseSource(normal, -51.2, false);
    if (!widget->highlightedBitmap)
        widget->highlightedBitmap = deriveWithDenseSource(normal, 25.6, true);
}

namespace {

Bitmap* resolveDense(DenseSource& source) {
    // Memoized, so after the first attempt the stored result, possibly null, is returned without
    // retrying.
    if (source.tried)
        return source.dense;
    source.tried = true;
    if (!source.key.empty()) {
        Bitmap* dense = new Bitmap();
        dense->load((source.key + "@2x.png").c_str());
        // Kept only when exactly twice both sides of a non-empty skin; a 40 x 20 skin needs 80 x
        // 40. Otherwise the load is deleted.
        if (source.width > 0 && dense->getWidth() == 2 * source.width && dense->getHeight() == 2 * source.height) {
            TextureCache::registerBitmap((source.key + "@2x").c_str(), dense);
            source.dense = dense;
        } else {
            delete dense;
        }
        return source.dense;
    }
    // The normal image's entry must still carry its recorded serial, so a destroyed normal whose
    // address was reused supplies nothing.
    auto normal = denseSources().find(source.normal);
    if (normal == denseSources().end() || normal->second.serial != source.normalSerial)
        return nullptr;
    if (const Bitmap* base = resolveDense(normal->second)) {
        source.dense = new Bitmap();
        // Same shift and grey as the state image, applied to the base's dense picture; the result
        // is not registered in TextureCache.
        deriveImage(*base, source.shift, source.grey, *source.dense);
    }
    return source.dense;
}

}  // namespace

Bitmap* denseSkin(const Bitmap* skin) {
    if (!skin)
        return nullptr;
    auto it = denseSources().find(skin);
    // A serial mismatch means the address now belongs to another bitmap.
    if (it == denseSources().end() || it->second.serial != skin->getSerial())
        return nullptr;
    return resolveDense(it->second);
}

SWidget* makeVeil(double alpha) {
    SWidget* veil = new SWidget();
    Bitmap* sheet = new Bitmap();
    sheet->setTransparencyFlag(true);
    sheet->reallocate(1, 1);
    // Alpha is trunc(alpha × 255), e.g. 0.5 gives 127; the single pixel is then resized to 4 x 4.
    sheet->setPixel(0, 0, 255, 255, 255, static_cast<unsigned char>(int(alpha * 255)));
    sheet->resize(4, 4);
    veil->normalBitmap = sheet;
    // fillScreen makes the size follow the drawing area, whatever the bitmap's size.
    veil->fillScreen();
    return veil;
}
