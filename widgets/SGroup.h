#pragma once

#include "widgets/SCore.h"

#include <vector>

// A widget that holds others. The first child is the frontmost: it is drawn
// last and asked first. Children are not owned and never removed.
class SGroup : public SCore {
public:
    SGroup() = default;
    ~SGroup() override;

    // Forward to every child, first to last, unless a widget is pressed.
    void onPress() override;
    void onMove() override;
    // Draws the children from the last to the first.
    void draw() override;
    bool isA(const char* className) const override;

    // Appends a child. A widget has at most one parent: adding one that
    // already has a parent stops the program ("c->parent==0").
    virtual void add(SCore* c);

    std::vector<SCore*> children;
};
