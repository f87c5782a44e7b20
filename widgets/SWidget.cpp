/*
 * A leaf widget whose size and position combine the SCore terms with multiples of its bitmap's
 * size. Its pointer handlers update the shared pressedWidget and hoveredWidget and fire the
 * callbacks whose event bits are set in callbackMode. currentBitmap picks the widget's look from
 * the same state. Setting an explicit pixel value drops the matching bitmap factor, and fitBitmap
 * makes the size follow the bitmap.
 */
#include "widgets/SWidget.h"

#include "images/Bitmap.h"
#include "widgets/SWidgets.h"

#include <cstring>

// Built once on first use: a single grey pixel scaled to 16 x 16, shared by every widget that has
// no picture of its own.
Bitmap* defaultBitmap() {
    static Bitmap* shared = [] {
        Bitmap* b = new Bitmap(1, 1);
        b->setPixel(0, 0, 128, 128, 128);
        b->resize(16, 16);
        return b;
    }();
    return shared;
}

SWidget::SWidget() : normalBitmap(defaultBitmap()) {
    xParentWidthFactor = 0;
    yParentHeightFactor = 0;
    xScreenWidthFactor = 0;
    yScreenHeightFactor = 0;
    widthParentWidthFactor = 0;
    heightParentHeightFactor = 0;
    widthScreenWidthFactor = 0;
    heightScreenHeightFactor = 0;
    x = 0;
    y = 0;
    width = 0;
    height = 0;
}

SWidget::~SWidget() = default;

// A missing bitmap counts as size 0, so the bitmap factors then add nothing.
double SWidget::bitmapWidth() const { return normalBitmap ? normalBitmap->getWidth() : 0; }
double SWidget::bitmapHeight() const { return normalBitmap ? normalBitmap->getHeight() : 0; }

// After fitBitmap on a bitmap 64 pixels wide, the terms are 0 and the factor is 1, giving 64.
int SWidget::pixelWidth() const {
    double v = widthTerms();
    if (widthBitmapWidthFactor != 0 && normalBitmap)
        v += widthBitmapWidthFactor * bitmapWidth();
    return roundPixel(v);
}

int SWidget::pixelHeight() const {
    double v = heightTerms();
    if (heightBitmapHeightFactor != 0 && normalBitmap)
        v += heightBitmapHeightFactor * bitmapHeight();
    return roundPixel(v);
}

int SWidget::pixelX() const { return roundPixel(xTerms() + xBitmapWidthFactor * bitmapWidth()); }
int SWidget::pixelY() const { return roundPixel(yTerms() + yBitmapHeightFactor * bitmapHeight()); }

bool SWidget::contains(int px, int py) const { return SCore::contains(px, py); }

void SWidget::fireCallbacks(int code) {
    // A callback may append callbacks; they run in the same round.
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i])
            callbacks[i](this, code);
}

void SWidget::onPress() {
    const bool visible = effectiveOpacity() != 0;
    const bool inside = contains(pointerX, pointerY);
    // Groups ask their front child first, so the first visible widget under the pointer captures
    // the press; groups visited afterwards stop forwarding presses.
    if (!pressedWidget && visible && inside) {
        pressedWidget = this;
        hoveredWidget = this;
    }
    // Insensible widgets still capture the press above, hiding it from the
    // widgets behind them; they just do not fire.
    if (effectiveSensible() && visible && !callbacks.empty() && inside && (callbackMode & kCallbackPress))
        fireCallbacks(kCallbackPress);
}

void SWidget::onMove() {
    const bool visible = effectiveOpacity() != 0;
    const bool inside = contains(pointerX, pointerY);
    if (!hoveredWidget && visible && inside)
        hoveredWidget = this;
    // Drag callbacks go only to the widget holding the press, with the code telling whether the
    // pointer is inside or outside it.
    if (pressedWidget != this || !effectiveSensible() || !visible || callbacks.empty())
        return;
    if (inside && (callbackMode & kCallbackDragInside))
        fireCallbacks(kCallbackDragInside);
    else if (!inside && (callbackMode & kCallbackDragOutside))
        fireCallbacks(kCallbackDragOutside);
}

// Release does not check pressedWidget: any sensible, visible widget with callbacks fires, and the
// code depends on where the pointer is.
void SWidget::onRelease() {
    if (!effectiveSensible() || effectiveOpacity() == 0 || callbacks.empty())
        return;
    const bool inside = contains(pointerX, pointerY);
    if (inside && (callbackMode & kCallbackReleaseInside))
        fireCallbacks(kCallbackReleaseInside);
    else if (!inside && (callbackMode & kCallbackReleaseOutside))
        fireCallbacks(kCallbackReleaseOutside);
}

Bitmap* SWidget::currentBitmap() const {
    if (effectiveOpacity() == 0)
        return nullptr;
    // Precedence: insensible first, then pressed (highlighted instead when the pointer has left
    // and drawHighligtedWhenPressedAndOut is set), then hovered with acceptHighligth, then normal.
    // A missing or empty state bitmap falls back to normalBitmap.
    Bitmap* chosen;
    if (!effectiveSensible())
        chosen = unsensibleBitmap;
    else if (pressedWidget == this)
        chosen = (drawHighligtedWhenPressedAndOut && !contains(pointerX, pointerY)) ? highlightedBitmap : pressedBitmap;
    else if (hoveredWidget == this && acceptHighligth)
        chosen = highlightedBitmap;
    else
        chosen = normalBitmap;
    if (!chosen || chosen->getWidth() == 0 || chosen->getHeight() == 0)
        chosen = normalBitmap;
    return chosen;
}

// An explicit pixel value replaces any bitmap-relative term. For example, a setX on SDialog's
// close button would drop its minus one bitmap width.
void SWidget::setX(int v) {
    SCore::setX(v);
    xBitmapWidthFactor = 0;
}

void SWidget::setY(int v) {
    SCore::setY(v);
    yBitmapHeightFactor = 0;
}

void SWidget::setWidth(int v) {
    SCore::setWidth(v);
    widthBitmapWidthFactor = 0;
}

void SWidget::setHeight(int v) {
    SCore::setHeight(v);
    heightBitmapHeightFactor = 0;
}

// The bitmap factors are cleared so the bitmap's size does not add to the parent's.
void SWidget::fillParent() {
    SCore::fillParent();
    widthBitmapWidthFactor = 0;
    heightBitmapHeightFactor = 0;
}

void SWidget::fillScreen() {
    SCore::fillScreen();
    widthBitmapWidthFactor = 0;
    heightBitmapHeightFactor = 0;
}

bool SWidget::isA(const char* className) const {
    return std::strcmp(className, "SWidget") == 0 || SCore::isA(className);
}

// Every other size term is zeroed, so the size tracks the bitmap, even when normalBitmap is
// replaced later.
void SWidget::fitBitmap() {
    width = 0;
    height = 0;
    widthParentWidthFactor = 0;
    heightParentHeightFactor = 0;
    widthScreenWidthFactor = 0;
    heightScreenHeightFactor = 0;
    widthBitmapWidthFactor = 1;
    heightBitmapHeightFactor = 1;
}
