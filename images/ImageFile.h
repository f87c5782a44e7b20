#pragma once

#include <string>

class Bitmap;

// The main program's image-file seam to the desktop image library, and the
// import of large photos through the outside converters.

// Registers the desktop image library's format handlers once; safe to call
// again. Importing calls it on demand.
void initImageHandlers();

// Reads any format the library decodes. On success *pixels is a malloc'd
// block of width x height pixels (R, G, B or R, G, B, A, top row first) that
// the caller owns. Images 1 pixel wide or high fail, and so do JPEG files
// cut short (which decoders would complete with grey); images larger than
// 1368 x 1024 go through the outside converters and arrive halved.
bool importImage(const char* path, int& width, int& height, unsigned char*& pixels, bool& hasAlpha);

// Decodes any format the library reads, whatever its size (no converter
// path); false leaves out untouched.
bool decodeImageFile(const char* path, Bitmap& out);

// Makes a malloc'd block of w x h pixels (R, G, B, and A when hasAlpha, top
// row first) the image's storage; the image owns the block from then on.
void adoptPixelBlock(Bitmap& image, unsigned char* block, int w, int h, bool hasAlpha);

// True for a file that begins like a JPEG but ends before its end-of-image
// marker, walking its segments (so data after the marker does not count).
bool isTruncatedJpeg(const char* path);

// Writes packed R, G, B pixels in the format named by the path's ending
// (".jpg", ".jpeg", ".png", ".bmp", ".gif", ".tif", ".tiff", in lower or
// upper case). Any other ending writes nothing and fails; so does any write,
// flush or close of the file that fails.
bool exportImage(const char* path, int width, int height, const unsigned char* pixels);

// The temporary input name of the converter path for an imported file:
// "Documents/tmp_in" plus the name's extension, reduced to safe characters.
std::string converterInputName(const char* importedPath);

// Where the import looks for pixdown; by default beside the running program.
void setPixdownProgram(const std::string& path);
const std::string& pixdownProgram();
// The JPEG converter, looked up on PATH unless set to a path.
void setJpegConverterProgram(const std::string& path);
const std::string& jpegConverterProgram();

// Copies a file byte for byte; false when either file cannot be opened or a
// write fails.
bool copyFileContents(const char* from, const char* to);

// Runs a program from an argument vector (no shell) and waits for it.
// Returns false when it could not be started.
bool runProgramAndWait(const std::string& program, const char* const* args);
