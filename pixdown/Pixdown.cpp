/*
 * Shrinks an image file in place, halving both sides until one is at most 512.
 */
#include "pixdown/Pixdown.h"

#include "images/Bitmap.h"

void pixdownTargetSize(int width, int height, int& w, int& h) {
    w = width;
    h = height;
    // For example, 2000 x 1000 becomes 1000 x 500.
    while (w > 512 && h > 512) {
        w /= 2;
        h /= 2;
    }
}

void pixdownFile(const char* path) {
    Bitmap image;
    image.load(path);
    if (image.getWidth() != 0 && image.getHeight() != 0) {
        int w, h;
        pixdownTargetSize(image.getWidth(), image.getHeight(), w, h);
        image.resize(w, h);
    } else {
        image.reallocate(1, 1);
    }
    image.save(path, false);
}
