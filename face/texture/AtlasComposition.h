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

// How far the side photo's colours may be pulled towards the front's, per
// channel: a factor of at most 5 / 3 either way. That covers the white
// balance and exposure of two photos taken apart in ordinary light (a side
// photo a third darker, or warmer by a tungsten bulb), while a side photo
// of something else entirely (a green backdrop filling the balanced zone)
// cannot turn the head another colour.
constexpr double kMinSideGain = 0.6;
constexpr double kMaxSideGain = 1.0 / 0.6;
// Shading and the fit's misregistration alone put the photos' colours up
// to this factor apart; only what lies beyond it is taken for exposure or
// white balance.
constexpr double kSideGainTolerance = 1.04;

struct AtlasComposition {
    // Average front colour on skin where both photos count about equally
    // (the whole zone when it holds too little skin).
    unsigned char skin[3] = {0, 0, 0};
    // Per-channel factor that brings the side photo to the front's colours:
    // the median of the texels' front-to-side ratios on that skin, taken
    // again over the texels near it to drop what the side shows instead
    // (backdrop, hair), without texels either photo clips; less
    // kSideGainTolerance, and
    // limited to kMinSideGain..kMaxSideGain; 1 without a side photo or
    // without such a zone. The front photo keeps its own colours.
    double gains[3] = {1, 1, 1};
};

// Whether a front photo's colour is plausibly skin: the daylight rule of
// Kovac, Peer and Solina (2003) on R, G and B.
bool looksLikeSkin(const unsigned char rgb[3]);

// Composes the atlas out from the front projection and the side projection
// with their weights (grey levels, red channels read). Black in a projection
// means "no photo here". Blurs both weights and fills the side projection's
// holes in place, then scales its channels by the gains; without a side
// photo, side is replaced by the skin colour. Where the front projection is
// not black the two are blended by their squared relative weights, except
// that where the two colours lie far apart (the side showing its backdrop
// or a filled hole) the front takes the side's share; where both weights
// are 0 the side colour stays.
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
