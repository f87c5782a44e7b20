#pragma once

#include "widgets/SGroup.h"
#include "widgets/SMenu.h"
#include "widgets/SWidget.h"

// The first order dialog: the figurine height in inches, chosen from a size
// menu, and the button that starts the order. Centred on the drawing area at
// the size of its background. Escape closes it, Enter starts the order.
class UploadDialog1 : public SGroup {
public:
    UploadDialog1();
    ~UploadDialog1() override;

    // Offers 2 and 3 inches for body 0 (chosen: 2) and 4 and 6 inches for
    // every other body (chosen: 4); the chosen item is the only selected one
    // and is not sensible.
    void prepareSizeMenu(bool zeroBody);
    // The menu item named name ("2", "3", "4", "6"), or null.
    SWidget* sizeItem(const char* name);

    SWidget background;
    SWidget closeButton;
    SWidget uploadButton;
    SMenu sizeMenu;
    SWidget sizeItems[4];
    double chosenInches = 4;
};
