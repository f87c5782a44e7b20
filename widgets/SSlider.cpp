/*
 * A slider keeps its state in position, from 0 to 1, and reports min + (max - min) * position. The
 * cursor and the track both pass the pointer events they fire to handlePointer. handlePointer
 * moves the cursor and derives position from where it lands. setValue goes the other way, from
 * value to position to cursor offset. The cursor's centre marks the position along the track.
 */
#include "widgets/SSlider.h"

#include "images/Bitmap.h"
#include "widgets/SAssert.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <string>

namespace {

void sliderPointerHandler(SWidget* source, int code) {
    if (source->parent && source->parent->isA("SSlider"))
        static_cast<SSlider*>(source->parent)->handlePointer(source, code);
}

double clampUnit(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

SSlider::SSlider(bool isHorizontal) : horizontal(isHorizontal) {
    SGroup::add(&cursor);
    SGroup::add(&background);
    sealed = true;

    cursor.name = "_slider_cursor";
    cursor.normalBitmap = loadNamedBitmap(horizontal ? "slider_horizontal_cursor" : "slider_vertical_cursor");
    cursor.callbacks.push_back(sliderPointerHandler);
    cursor.callbackMode = 31;
    if (horizontal)
        cursor.setX(0);
    else
        cursor.setY(0);
    deriveStateBitmaps(&cursor);

    background.name = "_slider_background";
    background.fillParent();
    background.callbacks.push_back(sliderPointerHandler);
    background.callbackMode = 31;
    background.normalBitmap =
        loadNamedBitmap(horizontal ? "slider_horizontal_background" : "slider_vertical_background");

    placeCursor(position);

    // Only the cross size is fixed, to the track bitmap's size; the length along the track is left
    // to the builder.
    if (horizontal) {
        height = background.normalBitmap->getHeight();
        heightParentHeightFactor = 0;
        heightScreenHeightFactor = 0;
    } else {
        width = background.normalBitmap->getWidth();
        widthParentWidthFactor = 0;
        widthScreenWidthFactor = 0;
    }
}

void SSlider::add(SCore* c) {
    if (sealed)
        S_ASSERT(0);
    SGroup::add(c);
}

bool SSlider::isA(const char* className) const {
    return std::string(className) == "SSlider" || SGroup::isA(className);
}

void SSlider::setRange(double newMin, double newMax) {
    min = newMin;
    max = newMax;
}

double SSlider::getValue() const { return min + (max - min) * position; }

int SSlider::length() const { return horizontal ? pixelWidth() : pixelHeight(); }

int SSlider::halfCursor() const { return (horizontal ? cursor.pixelWidth() : cursor.pixelHeight()) / 2; }

double SSlider::cursorOffset() const { return horizontal ? cursor.x : cursor.y; }

void SSlider::setCursorOffset(int offset) {
    if (horizontal) {
        cursor.setX(offset);
        cursor.setY(0);
    } else {
        cursor.setY(offset);
        cursor.setX(0);
    }
}

// Centres the cursor on p: with length 200 and a 20-pixel cursor, p = 0.5 gives offset 90, so the
// cursor spans 90 to 110.
void SSlider::placeCursor(double p) { setCursorOffset(int(-halfCursor() + p * length())); }

void SSlider::setValue(double v) {
    // Equal bounds leave no range to map onto; min itself, clamped, serves
    // as the position.
    double p = (min != max) ? (v - min) / (max - min) : min;
    p = clampUnit(p);
    // An unchanged position returns early and fires no callback. A value of 15 in the range 0..10
    // clamps to position 1.
    if (p == position)
        return;
    requestRedraw();
    placeCursor(p);
    position = p;
    if (callback)
        callback(this, 4, getValue());
}

void SSlider::handlePointer(SWidget* source, int code) {
    const int L = length();
    const int e = halfCursor();
    const int origin = horizontal ? pixelX() : pixelY();
    const int pointer = horizontal ? pointerX : pointerY;
    const int last = horizontal ? lastPointerX : lastPointerY;
    int offset = int(cursorOffset());
    // A press on the track jumps the cursor's centre under the pointer, and a press on the cursor
    // leaves it where it is. Other codes move it by the pointer's travel since the last event,
    // which is recorded next.
    if (code == 1) {
        if (source == &background)
            offset = pointer - origin - e;
    } else {
        offset += pointer - last;
    }
    lastPointerX = pointerX;
    lastPointerY = pointerY;
    // Clamps the cursor's centre to 0 .. L - 1, the span mapped onto 0 .. 1 below.
    if (offset + e >= L)
        offset = L - e - 1;
    if (offset + e <= 0)
        offset = -e;
    setCursorOffset(offset);

    // t is the cursor's start relative to the slider's start, so t + e is its centre. With e = 10
    // and L = 201, t = 90 gives 100 / 200 = 0.5.
    const int t = (horizontal ? cursor.pixelX() : cursor.pixelY()) - origin;
    // A track of one pixel or less has no positions to tell apart.
    const double w = (min != max && L > 1) ? clampUnit(double(t + e) / (L - 1)) : 0;
    // Release codes report even without a change, so the owner always hears the end of a drag, as
    // code 2.
    const bool isRelease = code == 2 || code == 4;
    if (w == position && !isRelease)
        return;
    position = w;
    if (callback)
        callback(this, isRelease ? 2 : 1, getValue());
    requestRedraw();
}
