#pragma once

#include <string>

class Bitmap;

// Photos as people have them: phone pictures that carry their orientation in
// EXIF, HEIC/HEIF and WebP files, and files far too large or not images at
// all. Skins and catalogue pictures keep going through Bitmap::load; only
// the face creator's photos come through here.

enum class PhotoKind { Unknown, Jpeg, Png, Gif, Bmp, Tiff, WebP, Heif };

// What the first bytes of a file say, without decoding any pixel. width and
// height are the stored size (before the orientation is applied); the
// orientation is the EXIF value 1..8 (1 when there is none, and always 1 for
// HEIF, whose decoder applies its own rotation and mirror).
struct PhotoHeader {
    PhotoKind kind = PhotoKind::Unknown;
    int width = 0;
    int height = 0;
    int orientation = 1;
};

// Largest photo accepted, in pixels: anything larger is refused from its
// header before pixel memory is taken.
constexpr long long kMaxPhotoPixels = 100000000;

// Reads the header of a file. False when the file cannot be read or is of no
// kind a photo can be; the header is then left at its defaults.
bool probePhoto(const char* path, PhotoHeader& out);

// The stored size turned upright: orientations 5 to 8 swap the sides.
void uprightSize(const PhotoHeader& header, int& width, int& height);

// Loads a photo turned upright. Small photos are decoded directly; photos
// larger than 1368 x 1024 upright are turned first and then halved by the
// reduction tool, as every large photo is. On failure out is left untouched,
// false is returned and *why (when given) says briefly what was wrong.
bool loadPhoto(const char* path, Bitmap& out, std::string* why = nullptr);

// The kinds of file loadPhoto takes, for what the user is told.
extern const char* const kPhotoKindsText;
