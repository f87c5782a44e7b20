/*
 * Keeps names and heap-allocated bitmap copies in two parallel vectors, where index i of one
 * belongs to index i of the other. Lookups scan linearly, and both clear() and the destructor
 * delete every bitmap.
 */
#include "face/wizard/ImageStore.h"

#include "images/Bitmap.h"

ImageStore::~ImageStore() { clear(); }

Bitmap* ImageStore::find(const char* name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return bitmaps[i];
    return nullptr;
}

void ImageStore::put(const char* name, const Bitmap& bitmap) {
    if (Bitmap* stored = find(name)) {
        *stored = bitmap;
        return;
    }
    names.push_back(name);
    bitmaps.push_back(new Bitmap(bitmap));
}

Bitmap* ImageStore::get(const char* name) {
    if (Bitmap* stored = find(name))
        return stored;
    // put appends the new empty bitmap as the last entry, so back() is the one just made.
    put(name, Bitmap());
    return bitmaps.back();
}

void ImageStore::clear() {
    for (Bitmap* b : bitmaps)
        delete b;
    bitmaps.clear();
    names.clear();
}

ImageStore& imageStore() {
    // Never destroyed: images may be asked for while other statics go away.
    static ImageStore* store = new ImageStore;
    return *store;
}
