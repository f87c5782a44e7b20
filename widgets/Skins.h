#pragma once

#include <string>

class Bitmap;
class SWidget;

// Folder put in front of every skin name, "" at start ("Resources/" in the
// program). Kept with its trailing slash.
void setSkinFolder(const char* prefix);
const std::string& skinFolder();

// The image registered under name, loaded from the path name on first use
// (registered even when loading fails). Never null; owned by the registry.
Bitmap* getBitmap(const char* name);

// The skin image skinFolder() + name, tried as ".png" then ".bmp", with an
// ".alpha.png" / ".alpha.bmp" companion giving A when the image has none.
// A missing image prints "Bitmap not found '<key>'.*" once and stays empty.
// Never null; shared by all callers and owned by the registry.
Bitmap* loadNamedBitmap(const char* name);

// Fills the widget's missing unsensible, pressed and highlighted images from
// its normal image; existing images are kept. The new images are never freed.
void deriveStateBitmaps(SWidget* widget);

// The picture of a skin for screens scaled by two or more: the file
// name@2x.png beside the skin, when it is exactly twice the skin's size, or
// for a state image made by deriveStateBitmaps the same shift of its normal
// image's dense picture. Null for any other bitmap or when there is none.
// Loaded on first request and kept for good; the skin's own size still rules
// the layout.
Bitmap* denseSkin(const Bitmap* skin);

// target = source with delta added to R, G and B of every pixel, clamped to
// 0..255 and truncated; alpha is unchanged.
void shiftBrightness(const Bitmap& source, double delta, Bitmap& target);

// A new widget covering the drawing area with white at alpha trunc(a x 255).
SWidget* makeVeil(double alpha);
