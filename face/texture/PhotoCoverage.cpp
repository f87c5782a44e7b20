/*
 * Builds a mask the size of the sheet that is white only where the sheet shows the photo itself.
 * This excludes the surrounding all-grey rows and columns, the sheet's outermost pixel ring, and
 * pixels whose colour exactly matches a non-black mark.
 */
#include "face/texture/PhotoCoverage.h"

#include "face/photos/PhotoPrep.h"

#include <algorithm>

namespace {

bool isSheetGrey(const Bitmap& sheet, int x, int y) {
    unsigned char r, g, b;
    sheet.getPixel(x, y, r, g, b);
    return r == kPhotoBackground && g == kPhotoBackground && b == kPhotoBackground;
}

bool isGreyRow(const Bitmap& sheet, int y) {
    for (int x = 0; x < sheet.getWidth(); ++x)
        if (!isSheetGrey(sheet, x, y))
            return false;
    return true;
}

bool isGreyColumn(const Bitmap& sheet, int x) {
    for (int y = 0; y < sheet.getHeight(); ++y)
        if (!isSheetGrey(sheet, x, y))
            return false;
    return true;
}

}  // namespace

Bitmap photoCoverage(const Bitmap& sheet, const Bitmap& marks) {
    const int w = sheet.getWidth(), h = sheet.getHeight();
    Bitmap coverage(w, h);
    if (w == 0 || h == 0)
        return coverage;
    // The photo's rectangle: the sheet less the whole grey rows and columns
    // around it. A photo row that happens to be all sheet grey is lost to
    // the hole filling, which puts much the same colour there.
    int top = 0, bottom = h - 1, left = 0, right = w - 1;
    // Example: on a 10-row sheet whose rows 0, 1 and 9 are entirely grey, top stops at 2 and
    // bottom at 8.
    while (top <= bottom && isGreyRow(sheet, top))
        ++top;
    while (bottom >= top && isGreyRow(sheet, bottom))
        --bottom;
    while (left <= right && isGreyColumn(sheet, left))
        ++left;
    while (right >= left && isGreyColumn(sheet, right))
        --right;
    // A sheet that is grey throughout has no photo rectangle, so nothing is set white.
    if (top > bottom || left > right)
        return coverage;

    Bitmap sized;
    const bool hasMarks = marks.getWidth() > 0 && marks.getHeight() > 0;
    if (hasMarks) {
        sized = marks;
        sized.setTransparencyFlag(false);
        // The marks are stretched to the photo rectangle, so mark pixel (0, 0) lines up with sheet
        // pixel (left, top).
        sized.resizeHQ(right - left + 1, bottom - top + 1);
    }
    // Clamping to 1 and h - 2 (likewise w - 2) leaves the sheet's outermost ring unset, whatever
    // the rectangle.
    for (int y = std::max(top, 1); y <= std::min(bottom, h - 2); ++y)
        for (int x = std::max(left, 1); x <= std::min(right, w - 2); ++x) {
            if (hasMarks) {
                unsigned char mr, mg, mb, sr, sg, sb;
                sized.getPixel(x - left, y - top, mr, mg, mb);
                sheet.getPixel(x, y, sr, sg, sb);
                // A pixel stays uncovered as a mark only where the stretched mark is not black and
                // the sheet has exactly its colour.
                if ((mr | mg | mb) != 0 && mr == sr && mg == sg && mb == sb)
                    continue;
            }
            coverage.setPixel(x, y, 255, 255, 255);
        }
    return coverage;
}
