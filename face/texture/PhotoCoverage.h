#pragma once

#include "images/Bitmap.h"

// Which texels of a photo sheet show the photo itself. A sheet is the photo
// centred at its proportions on the sheet grey, with the "mask_photo" marks
// written over it; neither the grey border nor the marks are part of the
// person, and the projection into the atlas must treat them as "no photo
// here", just like texture coordinates that fall off the sheet.

// A three-channel image of the sheet's size: white where the sheet shows the
// photo, black on the grey rows or columns framing it, on the marks (the
// pixels where marks, resampled to the photo's rectangle, is not black and
// the sheet has the mark's colour) and on the outermost ring of texels, so
// that a lookup clamped to the edge reads black outside 0..1. An empty marks
// image marks nothing. An empty sheet gives an empty image.
Bitmap photoCoverage(const Bitmap& sheet, const Bitmap& marks);
