// File operations of the Bitmap in the pixdown build: only the built-in BMP
// reader, and the own layout written plain.
#include "images/Bitmap.h"
#include "images/BmpFile.h"

void Bitmap::load(const char* path) { readOwnBmp(path, *this); }

bool Bitmap::save(const char* path, bool) { return writeOwnBmp(path, *this, false); }

bool Bitmap::is24BitUncompressedBMP(const char* path) { return isOwnBmpCompatible(path); }
