#include "face/photos/PhotoPrep.h"

#include "face/fitting/AutoPlace.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/LandmarkModel.h"
#include "face/wizard/FaceState.h"
#include "face/photos/ImageAreaSelector.h"
#include "face/wizard/ImageStore.h"
#include "face/photos/PhotoTexture.h"
#include "images/Bitmap.h"
#include "images/PhotoFile.h"
#include "widgets/Skins.h"
#include "widgets/StateReport.h"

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

// Lays the head on a photo the user just chose, before the overlay marks
// it: the front alignment, mouth line and outline, or the side alignment.
// True when the side photo's face looks left and wants the mirror.
bool placeHead(FaceState& st, const Bitmap& photo, const SheetPlacement& sheet) {
    if (st.step == kStepFrontPhoto) {
        // Found on the placement thread; finishPhotoPlacement applies it.
        requestFrontPlacement(photo, sheet, st.landmarks);
        return false;
    }
    if (!autoPlacementAvailable())
        return false;
    const ProfileFinding finding = findProfile(photo, sheet);
    const bool placed = placeSide(st.landmarks, finding, sideHeadPoints(st.headFit.genericHead));
    if (placed) {
        const Alignment& a = st.landmarks.sideAlignment;
        std::printf("Side photo: profile found looking %s, scale %.3f centre %.3f,%.3f\n",
                    finding.looksLeft ? "left" : "right", a.scale, a.offsetX, a.offsetY);
        sideFit(st.headFit, st.landmarks);
    } else {
        std::printf("Side photo: no profile found, the head keeps its place\n");
    }
    return finding.found && finding.looksLeft;
}

void storePhoto(Bitmap photo, bool findHead) {
    FaceState& st = faceState();
    photo.setTransparencyFlag(false);
    if (tooSmall(photo))
        return;
    const char* name;
    const int width = photo.getWidth(), height = photo.getHeight();
    const double aspect = double(width) / height;
    if (st.step == kStepFrontPhoto) {
        st.frontPhotoPresent = true;
        st.frontAspect = aspect;
        name = "image_front.bmp";
    } else if (st.step == kStepSidePhoto) {
        st.sidePhotoPresent = true;
        st.sideAspect = aspect;
        st.sideMirrored = false;
        name = "image_side.bmp";
    } else {
        return;
    }

    // The longer side fills the sheet.
    int newWidth, newHeight;
    if (width < height) {
        newHeight = kPhotoSheetSize;
        newWidth = int((int64_t(width) << 9) / height);
    } else {
        newWidth = kPhotoSheetSize;
        newHeight = int((int64_t(height) << 9) / width);
    }
    photo.resize(newWidth, newHeight);
    const SheetPlacement sheet{(kPhotoSheetSize - newWidth) / 2, (kPhotoSheetSize - newHeight) / 2,
                               kPhotoSheetSize};
    const bool mirror = findHead && placeHead(st, photo, sheet);
    applyPhotoOverlay(photo);
    if (newWidth != kPhotoSheetSize || newHeight != kPhotoSheetSize) {
        Bitmap square(kPhotoSheetSize, kPhotoSheetSize);
        for (int y = 0; y < kPhotoSheetSize; ++y)
            for (int x = 0; x < kPhotoSheetSize; ++x)
                square.setPixel(x, y, kPhotoBackground, kPhotoBackground, kPhotoBackground);
        square.add(photo, sheet.left, sheet.top);
        photo.takePlace(square);
    }

    // A side face looking left is turned to look right, as the mirror
    // button would, before the sheet is stored and shown.
    if (mirror)
        photo.splitX(photo);
    imageStore().put(name, photo);
    selectPhotoImage(name);
    st.redrawRequest = true;
}

}  // namespace

void applyPhotoOverlay(Bitmap& photo) {
    Bitmap& mask = overlayScratch();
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

void setPhoto(Bitmap photo) { storePhoto(std::move(photo), true); }

void finishPhotoPlacement() {
    FaceState& st = faceState();
    // After a reset the result belongs to a photo that is gone.
    LandmarkState ignored;
    switch (takeFrontPlacement(st.frontPhotoPresent ? st.landmarks : ignored)) {
    case FrontPlacement::Placed: {
        const Alignment& a = st.landmarks.frontAlignment;
        std::printf("Front photo: face found, angle %.1f scale %.3f centre %.3f,%.3f\n", a.angle, a.scale, a.offsetX,
                    a.offsetY);
        if (stateReportRequested())
            std::printf("Front photo handles: %s\n", describeFrontHandles(st.landmarks).c_str());
        if (st.step == kStepFrontPhoto)
            frontFitOutline(st.headFit, st.landmarks);
        st.redrawRequest = true;
        break;
    }
    case FrontPlacement::NotFound:
        std::printf("Front photo: no face found, the head keeps its place\n");
        break;
    case FrontPlacement::KeptDrag:
        std::printf("Front photo: face found, but the head was moved by hand meanwhile and stays\n");
        break;
    default:
        break;
    }
}

void setPhotoFromFile(const char* path) {
    if (!path || !*path)
        return;
    Bitmap photo;
    photo.load(path);
    if (tooSmall(photo))
        return;
    // Placeholders and files set directly keep the head where it is.
    storePhoto(photo, false);
}

bool loadOffered() {
    const FaceState& st = faceState();
    return (st.step == kStepFrontPhoto || st.step == kStepSidePhoto) && !st.slide.active;
}

void offerDroppedFile(const char* path) {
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
    // The landmark model reads while the user frames the photo.
    startLandmarkModelLoading();
    std::unique_ptr<Bitmap> photo(new Bitmap);
    if (!loadUserPhoto(path, *photo))
        return;
    if (ImageAreaSelector* selector = imageAreaSelector())
        selector->open(std::move(photo), setPhoto);
    else
        setPhoto(*photo);
}

void mirrorSidePhoto() {
    Bitmap* side = imageStore().get("image_side.bmp");
    side->splitX(*side);
    selectPhotoImage("image_side.bmp");
    faceState().redrawRequest = true;
}
