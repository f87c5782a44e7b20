#pragma once

#include "widgets/SGroup.h"

// Lines its children up in a row (or a column) at every draw. Children of
// opacity 0 take no room. The packing freezes each child's size in pixels
// and places it relative to the packer, so a child's own layout factors are
// lost once it is packed.
class SPacker : public SGroup {
public:
    // Places the children; draw does this first. Needs no GL context.
    void arrange();
    void draw() override;

    bool horizontal = true;
    // Negative: left (top), 0: centred, positive: right (bottom).
    int hAlign = -1;
    int vAlign = -1;
    int spacing = 8;
};
