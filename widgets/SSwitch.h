#pragma once

#include "widgets/SGroup.h"

// Shows one child at a time. Animated switches cross-fade: at every draw the
// current child gets fadeIn and all others fadeOut.
class SSwitch : public SGroup {
public:
    // Takes effect only for 0 <= i < number of children.
    void setIndex(int i);
    int getIndex() const { return index; }
    // setIndex of the first child with that name; nothing when none has it.
    void selectByName(const char* childName);

    // Picks the first child when none is chosen yet and starts the fades (or
    // sets the opacities at once). draw does this first. Needs no GL context.
    void arrange();
    void draw() override;

    bool animated = true;
    // -1 until the first draw chooses child 0.
    int index = -1;
};
