#include "widgets/Skins.h"

#include "images/Bitmap.h"
#include "images/TextureCache.h"
#include "widgets/SWidget.h"

#include <cstdio>

namespace {

std::string& folder() {
    static std::string prefix;
    return prefix;
}

// A is taken from the companion's red channel when the companion exists.
void applyAlphaCompanion(Bitmap& image, const std::string& companionPath) {
    Bitmap mask;
    mask.load(companionPath.c_str());
    if (mask.getWidth() != 0 && mask.getHeight() != 0)
        image.generateTransparency(mask);
}

} // namespace

void setSkinFolder(const char* prefix) { folder() = prefix ? prefix : ""; }
const std::string& skinFolder() { return folder(); }

Bitmap* getBitmap(const char* name) {
    if (Bitmap* registered = TextureCache::findBitmap(name))
        return registered;
    Bitmap* b = new Bitmap();
    b->load(name);
    TextureCache::registerBitmap(name, b);
    return b;
}

Bitmap* loadNamedBitmap(const char* name) {
    const std::string key = folder() + name;
    if (TextureCache::isRegistered(key.c_str()))
        return getBitmap(key.c_str());

    Bitmap* image = new Bitmap();
    image->load((key + ".png").c_str());
    const bool fromPng = image->getWidth() != 0 && image->getHeight() != 0;
    bool fromBmp = false;
    if (!fromPng) {
        image->load((key + ".bmp").c_str());
        fromBmp = image->getWidth() != 0 && image->getHeight() != 0;
        if (!fromBmp)
            std::printf("Bitmap not found '%s'.*\n", key.c_str());
    }
    if (fromPng && !image->getTransparencyFlag())
        applyAlphaCompanion(*image, key + ".alpha.png");
    if (fromBmp && !image->getTransparencyFlag())
        applyAlphaCompanion(*image, key + ".alpha.bmp");

    // Registered even when empty, so a missing image is reported once.
    TextureCache::registerBitmap(key.c_str(), image);
    return image;
}

void shiftBrightness(const Bitmap& source, double delta, Bitmap& target) {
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
    const Bitmap& normal = *widget->normalBitmap;
    if (!widget->unsensibleBitmap) {
        widget->unsensibleBitmap = new Bitmap();
        shiftBrightness(normal, -76.8, *widget->unsensibleBitmap);
    }
    if (!widget->pressedBitmap) {
        widget->pressedBitmap = new Bitmap();
        shiftBrightness(normal, -51.2, *widget->pressedBitmap);
    }
    if (!widget->highlightedBitmap) {
        Bitmap* h = new Bitmap();
        shiftBrightness(normal, 25.6, *h);
        for (int row = 0; row < h->getHeight(); ++row) {
            for (int col = 0; col < h->getWidth(); ++col) {
                unsigned char r, g, b;
                h->getPixel(col, row, r, g, b);
                const unsigned char grey = static_cast<unsigned char>((r + g + b) / 3);
                h->setPixel(col, row, grey, grey, grey);
            }
        }
        widget->highlightedBitmap = h;
    }
}

SWidget* makeVeil(double alpha) {
    SWidget* veil = new SWidget();
    Bitmap* sheet = new Bitmap();
    sheet->setTransparencyFlag(true);
    sheet->reallocate(1, 1);
    sheet->setPixel(0, 0, 255, 255, 255, static_cast<unsigned char>(int(alpha * 255)));
    sheet->resize(4, 4);
    veil->normalBitmap = sheet;
    veil->fillScreen();
    return veil;
}
