#pragma once

class Bitmap;

// Bringing an image file into the form the face creator's steps expect: a
// 512 x 512 three-channel sheet with the photo centred on grey (242, 242,
// 242) at its proportions, under the skin's "mask_photo" marks, stored as
// "image_front.bmp" (front photo step) or "image_side.bmp" (side photo
// step). Every path here is only ever read.

// The sheet size and its background grey.
constexpr int kPhotoSheetSize = 512;
constexpr unsigned char kPhotoBackground = 242;

// Whether a photo may be loaded now: the load button is offered (and a
// dropped file taken) at the two photo steps while no page slides.
bool loadOffered();
// The load button's file-chooser callback: loads the file turned upright by
// its orientation and opens the area selector with it. A null or empty path
// (a cancelled chooser) does nothing; a file that cannot be a photo (not an
// image, damaged, too large, 1 pixel wide or high) changes nothing but is
// reported to the refused-photo handler.
void openPhoto(const char* path);
// Loads the file and sets it as the current step's photo without the
// selector and without looking for the face (the placeholders). Unreadable
// files and 1-pixel images store nothing.
void setPhotoFromFile(const char* path);
// A dropped file: taken as the photo, like a chosen one but without the
// selector, only while loadOffered.
void offerDroppedFile(const char* path);
// Who tells the user that a chosen or dropped file cannot be a photo (the
// main screen's message dialog); null tells nobody.
using PhotoRefusedHandler = void (*)(const char* path);
void setPhotoRefusedHandler(PhotoRefusedHandler handler);
// Prepares the image and stores it as the current step's photo, setting
// the photo's present flag and aspect; at steps other than the two photo
// steps nothing happens. Looks for the face first and lays the head on it
// (mirroring a side photo that looks left; a front photo's placement
// comes later, see finishPhotoPlacement). Chooses it for the photo texture
// and asks for a redraw.
void setPhoto(Bitmap photo);
// The front photo's placement is found off the GUI thread: the tick calls
// this to apply it once it is there (never blocks), unless the head was
// moved by hand since the photo was set. Refits and asks for a redraw.
// Says on standard output what became of the placement ("Front photo: ...")
// and, when stateReportRequested (widgets/StateReport.h), where it put the
// handles ("Front photo handles: ...").
void finishPhotoPlacement();
// Replaces the side photo by its left-right mirror and shows it.
void mirrorSidePhoto();
// Writes the colour of every non-black pixel of the "mask_photo" skin,
// resampled to the photo's size, into the photo.
void applyPhotoOverlay(Bitmap& photo);
