/*
 * Loads user photos, lays them on a square sheet and stores them as the front or side image of the
 * current step. Files that are opened, dropped or given by path are loaded and checked for size.
 * setPhoto then scales the longer side to kPhotoSheetSize, paints the "mask_photo" overlay and
 * centres the result on a background-filled sheet. It stores the sheet in the image store and
 * binds its texture. openPhoto hands the photo to the area selector when one exists, instead of
 * storing it. A handler set with setPhotoRefusedHandler is called for each file loadUserPhoto
 * refuses.
 */
#include "face/PhotoPrep.h"

#include "face/FaceState.h"
#include "face/FaceSteps.h"
#include "face/ImageAreaSelector.h"
#include "face/ImageStore.h"
#include "face/PhotoTexture.h"
#include "images/Bitmap.h"
#include "images/PhotoFile.h"
#include "widgets/Skins.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

bool tooSmall(const Bitmap& b) { return b.getWidth() <= 1 || b.getHeight() <= 1; }

PhotoRefusedHandler& refusedHandler() {
    static PhotoRefusedHandler handler = nullptr;
    return handler;
}

// A file the user chose or dropped: turned upright, or refused with a word
// to the user. False leaves photo empty.
bool loadUserPhoto(const char* path, Bitmap& photo) {
    std::string why;
    if (loadPhoto(path, photo, &why) && !tooSmall(photo))
        return true;
    // An empty reason is reported as "too small".
    std::printf("Photo '%s' cannot be used: %s\n", path, why.empty() ? "too small" : why.c_str());
    if (PhotoRefusedHandler handler = refusedHandler())
        handler(path);
    return false;
}

// The resampled copy of "mask_photo", kept for the next photo.
Bitmap& overlayScratch() {
    static Bitmap scratch;
    return scratch;
}

}  // namespace

void applyPhotoOverlay(Bitmap& photo) {
    Bitmap& mask = overlayScratch();
    // The mask is reloaded on every call and resized to this photo; an empty mask leaves the photo
    // unchanged. Only non-black mask pixels are painted, so black lets the photo show through.
    mask = *loadNamedBitmap("mask_photo");
    if (mask.getWidth() == 0 || mask.getHeight() == 0)
        return;
    mask.resizeHQ(photo.getWidth(), photo.getHeight());
    for (int y = 0; y < photo.getHeight(); ++y)
        for (int x = 0; x < photo.getWidth(); ++x) {
            unsigned char r, g, b;
            mask.getPixel(x, y, r, g, b);
            if (r != 0 || g != 0 || b != 0)
                photo.setPixel(x, y, r, g, b);
        }
}

void setPhoto(Bitmap photo) {
    FaceState& st = faceState();
    photo.setTransparencyFlag(false);
    // A photo with a width or height of 1 or less is dropped without a message.
    if (tooSmall(photo))
        return;
    const char* name;
    const int width = photo.getWidth(), height = photo.getHeight();
    const double aspect = double(width) / height;
    // Only the front and side photo steps take a photo; at any other step it is dropped after the
    // checks.
    if (st.step == kStepFrontPhoto) {
        st.frontPhotoPresent = true;
        st.frontAspect = aspect;
        name = "image_front.bmp";
    } else if (st.step == kStepSidePhoto) {
        st.sidePhotoPresent = true;
        st.sideAspect = aspect;
        name = "image_side.bmp";
    } else {
        return;
    }

    // The longer side fills the sheet.
    int newWidth, newHeight;
    if (width < height) {
        newHeight = kPhotoSheetSize;
        // The shift multiplies by 512. Example: a 1000 x 750 photo gets a width of kPhotoSheetSize
        // and a height of 750 * 512 / 1000 = 384.
        newWidth = int((int64_t(width) << 9) / height);
    } else {
        newWidth = kPhotoSheetSize;
        newHeight = int((int64_t(height) << 9) / width);
    }
    photo.resize(newWidth, newHeight);
    // The overlay is painted on the scaled photo before padding, so it covers the photo area and
    // not the bars.
    applyPhotoOverlay(photo);
    // A photo that is not yet kPhotoSheetSize square is centred on a sheet filled with
    // kPhotoBackground, with equal bars on either side to within one pixel.
    if (newWidth != kPhotoSheetSize || newHeight != kPhotoSheetSize) {
        Bitmap sheet(kPhotoSheetSize, kPhotoSheetSize);
        for (int y = 0; y < kPhotoSheetSize; ++y)
            for (int x = 0; x < kPhotoSheetSize; ++x)
                sheet.setPixel(x, y, kPhotoBackground, kPhotoBackground, kPhotoBackground);
        sheet.add(photo, (kPhotoSheetSize - newWidth) / 2, (kPhotoSheetSize - newHeight) / 2);
        photo.takePlace(sheet);
    }

    imageStore().put(name, photo);
    bindPhotoTexture(name);
    st.redrawRequest = true;
}

void setPhotoFromFile(const char* path) {
    if (!path || !*path)
        return;
    Bitmap photo;
    // Loaded with Bitmap::load, not loadUserPhoto, so a file that fails gives no message and no
    // handler call.
    photo.load(path);
    if (tooSmall(photo))
        return;
    setPhoto(photo);
}

void offerDroppedFile(const char* path) {
    // Dropped files are ignored while loadOffered() is false.
    if (!loadOffered() || !path || !*path)
        return;
    Bitmap photo;
    if (loadUserPhoto(path, photo))
        setPhoto(photo);
}

void setPhotoRefusedHandler(PhotoRefusedHandler handler) { refusedHandler() = handler; }

void openPhoto(const char* path) {
    if (!path || !*path)
        return;
    // Held in a unique_ptr so the selector can take ownership of it; without a selector the photo
    // is stored at once.
    std::unique_ptr<Bitmap> photo(new Bitmap);
    if (!loadUserPhoto(path, *photo))
        return;
    if (ImageAreaSelector* selector = imageAreaSelector())
        selector->open(std::move(photo));
    else
        setPhoto(*photo);
}

void mirrorSidePhoto() {
    Bitmap* side = imageStore().get("image_side.bmp");
    side->splitX(*side);
    // The texture is bound again after the image changes in place, then a redraw is requested.
    bindPhotoTexture("image_side.bmp");
    faceState().redrawRequest = true;
}
