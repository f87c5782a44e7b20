#pragma once

#include "widgets/SGroup.h"
#include "widgets/SWidget.h"

class SSlider;

// Told about value changes: code 1 while the user presses or drags, 2 when
// the user releases, 4 after setValue.
using SSliderCallback = void (*)(SSlider* slider, int code, double value);

// A track with a draggable cursor mapping a position 0..1 onto min..max.
// Sealed: its two children are the cursor (in front) and the track.
class SSlider : public SGroup {
public:
    explicit SSlider(bool isHorizontal);

    // Adding to a slider is a programming error ("0").
    void add(SCore* c) override;
    bool isA(const char* className) const override;

    void setRange(double newMin, double newMax);
    double getValue() const;
    // Moves the cursor to v, clamped to the range, and reports code 4 unless
    // the position stays the same.
    void setValue(double v);
    void setCallback(SSliderCallback f) { callback = f; }

    // The pointer handler of the cursor and the track, for any event code.
    void handlePointer(SWidget* source, int code);

    bool horizontal;
    double min = 0;
    double max = 1;
    int lastPointerX = -1;
    int lastPointerY = -1;
    double position = 0;
    SSliderCallback callback = nullptr;
    SWidget cursor;
    SWidget background;
    bool sealed = false;

private:
    int length() const;
    int halfCursor() const;
    double cursorOffset() const;
    void setCursorOffset(int offset);
    void placeCursor(double p);
};
