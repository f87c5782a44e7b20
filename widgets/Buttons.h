#pragma once

#include "widgets/SWidget.h"

// A skinned push button: named, showing the skin image called skin at its
// own size, with the pressed, highlighted and disabled looks derived from
// it, and callback (when not null) added to its callbacks. A missing skin
// gives the skins' stand-in image.
void makeButton(SWidget& button, const char* name, const char* skin, SCallback callback = nullptr);
