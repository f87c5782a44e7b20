#pragma once

#include <cstdint>

// An owned image buffer of 8-bit channels: R, G, B, or R, G, B, A when the
// transparency flag is set. Rows are stored top row first. Every pixel
// accessor is bounds-checked; storage grows but never shrinks.
//
// In the main program each object carries a construction serial so that the
// texture cache can tell a new object apart from a destroyed one that lived
// at the same address. The pixdown build has no such field.
class Bitmap {
public:
    Bitmap();
    Bitmap(int w, int h);
    Bitmap(const Bitmap& other);
    ~Bitmap();
    Bitmap& operator=(const Bitmap& other);

    // Three-channel access: get sets r = g = b = 0 first and copies the
    // channels only inside the image; set writes R, G, B and keeps A.
    void getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b) const;
    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b);
    // Four-channel access: outside the image get yields (0, 0, 0, 255); a
    // three-channel image reads A as 255 and drops A on set.
    void getPixel(int x, int y, unsigned char& r, unsigned char& g, unsigned char& b, unsigned char& a) const;
    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b, unsigned char a);

    // Fills dest (keeping its size and format) from the window of this image
    // whose top-left corner is (x, y); parts outside read as opaque black.
    // dest may be this image: the window is then read as it was before.
    void extract(Bitmap& dest, int x, int y) const;
    // Writes src into this image with its top-left corner at (x, y), without
    // blending; positions outside this image are skipped. src may be this
    // image: it is then written as it was before the call.
    void add(const Bitmap& src, int x, int y);
    // Moves other's storage into this object; other becomes empty.
    void takePlace(Bitmap& other);
    // Sets the size (0 x 0 if either side is 0), grows storage when needed,
    // then clears to black.
    void reallocate(int w, int h);

    unsigned char* getData() { return data; }
    const unsigned char* getData() const { return data; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getCapacity() const { return capacity; }
    int channels() const { return transparencyFlag ? 4 : 3; }

    // Every pixel black: zero bytes, and A = 255 for four channels.
    void clear();
    void setTransparencyFlag(bool flag);
    bool getTransparencyFlag() const { return transparencyFlag; }
    // Four channels, with A taken from the mask's R (0 outside the mask).
    void generateTransparency(const Bitmap& mask);
    // dest becomes the left-right (splitX) or top-bottom (splitY) mirror;
    // dest may be this image, which is then mirrored in place.
    void splitX(Bitmap& dest) const;
    void splitY(Bitmap& dest) const;
    // Swaps rows and columns in place.
    void transpose();
    // Nearest-pixel resampling to w x h.
    void resize(int w, int h);
    // Area-weighted resampling to w x h; each target pixel is the truncated
    // average of the source area it covers.
    void resizeHQ(int w, int h);

    // Reads an image file; on any failure the image ends up empty. The main
    // program reads its own BMP layout itself and everything else through the
    // desktop image library (large photos through the outside converters).
    void load(const char* path);
    // own: the program's own BMP layout (scrambled in the main program, plain
    // in pixdown). Otherwise a standard format chosen by the path's ending.
    // Returns true when a file was written.
    bool save(const char* path, bool own);
    // True when the file exists and looks like a 24-bit uncompressed BMP.
    static bool is24BitUncompressedBMP(const char* path);

#ifdef BITMAP_WITH_SERIAL
    int32_t getSerial() const { return serial; }
    // The serial the next constructed Bitmap will get.
    static int32_t peekNextSerial();
#endif

private:
    friend bool decodeImageFile(const char* path, Bitmap& out);
    friend void adoptPixelBlock(Bitmap& image, unsigned char* block, int w, int h, bool hasAlpha);
    // Takes ownership of a malloc'd block holding w x h pixels of the current
    // channel count.
    void adoptPixels(unsigned char* block, int w, int h);

#ifdef BITMAP_WITH_SERIAL
    int32_t serial;
#endif
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* data = nullptr;
    bool transparencyFlag = false;
    int32_t capacity = 0;
};
