#pragma once

#include "images/Bitmap.h"

// The per-pixel work on the face texture atlas: composing the projected
// photos into one atlas and the tone adjustment of the final step. None of
// it needs a GL context.

// Replaces every pixel that is not black (R = G = B = 0) by the truncated
// average of the 11 x 11 square centred on it, per channel, samples outside
// the image counting as black. Black pixels stay black.
void blurWeights(Bitmap& image);

// Fills black pixels with the last non-black colour seen along scan lines,
// in ten passes outwards from and inwards to the middle row and column, so
// the side projection has no black gaps left.
void fillHoles(Bitmap& image);

// Fades rows from 70 % of the height downwards linearly into the skin
// colour; the last row becomes the skin colour.
void fadeNeck(Bitmap& atlas, const unsigned char skin[3]);

struct AtlasComposition {
    // Average front colour where both photos count about equally.
    unsigned char skin[3] = {0, 0, 0};
    // Per-channel ratio of the side to the front photo in that zone, limited
    // to 0.7..1.3; 1 without a side photo or without such a zone.
    double gains[3] = {1, 1, 1};
};

// Composes the atlas out from the front projection and the side projection
// with their weights (grey levels, red channels read). Blurs both weights and
// fills the side projection's holes in place; without a side photo, side is
// replaced by the skin colour. Where the front projection is not black the
// two are blended by their squared relative weights; where both weights are
// 0 the side colour stays.
AtlasComposition composeAtlas(const Bitmap& front, Bitmap& frontWeight, Bitmap& side, Bitmap& sideWeight,
                              bool hasSidePhoto, Bitmap& out);

// The slider values of the final step with the flash cache that keeps
// brightness and contrast changes from repeating the flash blend.
struct AtlasAdjustment {
    double brightness = 0;      // -1..1
    double contrast = 0;        // -1..1
    double flashReduction = 0;  // 0..1
    // Channels above it count as flash highlights.
    unsigned char flashReference[3] = {128, 128, 128};
    // The source clamped to the reference, and blended with the source by
    // the flash reduction value flashMadeFor (-1 when invalid).
    Bitmap flashClamped;
    Bitmap flashBlended;
    double flashMadeFor = -1.0;

    void emptyFlashCache();
    // Sliders at 0, reference grey, cache empty.
    void reset();
};

// destination <- source with the flash reduction, brightness and contrast of
// settings applied to R, G and B; alpha is kept. A source of another size
// than the cached one refreshes the cache.
void adjust(const Bitmap& source, Bitmap& destination, AtlasAdjustment& settings);

// adjust, except that pixels that are the view background (242, 242, 242) or
// pure white in thumbnail keep that colour.
void adjustThumbnail(const Bitmap& thumbnail, Bitmap& destination, AtlasAdjustment& settings);
