#pragma once

#include "widgets/SGroup.h"
#include "widgets/SPacker.h"
#include "widgets/SSwitch.h"

// A row of tab buttons over a switch of pages. The builder adds the i-th
// button to tabs and the i-th page to pages; the STab itself is sealed.
// Clicking a button shows its page; the current page's button is made
// insensible so it shows its unsensible look and cannot be clicked.
class STab : public SGroup {
public:
    STab();

    // Adding to the tab itself is a programming error ("0").
    void add(SCore* c) override;
    // Tags the buttons, sets their sensitivity and lays out the button row
    // and the pages. draw does this first. Needs no GL context.
    void arrange();
    void draw() override;

    SPacker tabs;
    SSwitch pages;
    bool sealed = false;
};
