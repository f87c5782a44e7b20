/*
 * Resolves a widget's rectangle on every call: its own value plus screen-size and parent-size
 * terms, plus the parent's position, then rounded. Nothing is cached, so a change to any ancestor
 * shows at once. The effective draw values combine the widget's own value with the parent chain
 * the same way. The setters and fill helpers rewrite related terms together, so that old factors
 * do not linger.
 */
#include "widgets/SCore.h"

#include "widgets/SGroup.h"
#include "widgets/SWidgets.h"

#include <cstring>

SCore::~SCore() = default;

bool SCore::effectiveSensible() const {
    if (!isSensible)
        return false;
    // The walk stops at the first insensible widget on the way up.
    return parent ? parent->effectiveSensible() : true;
}

double SCore::effectiveOpacity() const { return opacity * (parent ? parent->effectiveOpacity() : 1.0); }
double SCore::effectiveScale() const { return scale * (parent ? parent->effectiveScale() : 1.0); }
double SCore::effectiveUnrollLeft() const { return unrollLeft * (parent ? parent->effectiveUnrollLeft() : 1.0); }
double SCore::effectiveUnrollRight() const { return unrollRight * (parent ? parent->effectiveUnrollRight() : 1.0); }
double SCore::effectiveAngle() const { return angle + (parent ? parent->effectiveAngle() : 0.0); }

// 2.5 gives 3 and -1.5 gives -1, but -0.7 gives 0.
int SCore::roundPixel(double v) { return int(v + 0.5); }

// A parent factor of exactly 0 must not query the parent: deep trees would
// otherwise pay for a walk to the root on every term.
double SCore::widthTerms() const {
    // Width 10 with screen factor 0.5 on an 800-wide screen, and parent factor 1 on a 200-wide
    // parent, gives 10 + 400 + 200 = 610.
    double v = width + widthScreenWidthFactor * screenWidth;
    if (widthParentWidthFactor != 0)
        v += widthParentWidthFactor * (parent ? parent->pixelWidth() : screenWidth);
    return v;
}

double SCore::heightTerms() const {
    double v = height + heightScreenHeightFactor * screenHeight;
    if (heightParentHeightFactor != 0)
        v += heightParentHeightFactor * (parent ? parent->pixelHeight() : screenHeight);
    return v;
}

double SCore::xTerms() const {
    double v = x + xScreenWidthFactor * screenWidth;
    if (xParentWidthFactor != 0)
        v += xParentWidthFactor * (parent ? parent->pixelWidth() : screenWidth);
    if (parent)
        v += parent->pixelX();
    return v;
}

double SCore::yTerms() const {
    double v = y + yScreenHeightFactor * screenHeight;
    if (yParentHeightFactor != 0)
        v += yParentHeightFactor * (parent ? parent->pixelHeight() : screenHeight);
    if (parent)
        v += parent->pixelY();
    return v;
}

int SCore::pixelWidth() const { return roundPixel(widthTerms()); }
int SCore::pixelHeight() const { return roundPixel(heightTerms()); }
int SCore::pixelX() const { return roundPixel(xTerms()); }
int SCore::pixelY() const { return roundPixel(yTerms()); }

void SCore::onRelease() {}
void SCore::onPress() {}
void SCore::onMove() {}
void SCore::draw() {}

bool SCore::contains(int px, int py) const {
    const int left = pixelX();
    const int top = pixelY();
    // The test is half-open on the right and bottom, so a zero width or height contains no point.
    return left <= px && px < left + pixelWidth() && top <= py && py < top + pixelHeight();
}

void SCore::setX(int v) {
    x = v;
    // Zeroing the factors leaves v, plus the parent's position, as the whole term.
    xParentWidthFactor = 0;
    xScreenWidthFactor = 0;
}

void SCore::setY(int v) {
    y = v;
    yParentHeightFactor = 0;
    yScreenHeightFactor = 0;
}

void SCore::setWidth(int v) {
    width = v;
    widthParentWidthFactor = 0;
    widthScreenWidthFactor = 0;
}

void SCore::setHeight(int v) {
    height = v;
    heightParentHeightFactor = 0;
    heightScreenHeightFactor = 0;
}

void SCore::fillParent() {
    setX(0);
    setY(0);
    width = 0;
    height = 0;
    // Zero size with parent factor 1 gives exactly the parent's size, or the screen's size at the
    // root.
    widthParentWidthFactor = 1;
    heightParentHeightFactor = 1;
    widthScreenWidthFactor = 0;
    heightScreenHeightFactor = 0;
}

void SCore::fillScreen() {
    setX(0);
    setY(0);
    width = 0;
    height = 0;
    widthParentWidthFactor = 0;
    heightParentHeightFactor = 0;
    // The size ignores the parent, but the position still adds the parent's pixelX and pixelY.
    widthScreenWidthFactor = 1;
    heightScreenHeightFactor = 1;
}

// Only the exact string "SCore" matches here.
bool SCore::isA(const char* className) const { return std::strcmp(className, "SCore") == 0; }
