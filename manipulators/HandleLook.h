#pragma once

// The two looks of a manipulator handle (idle and active), shared by the 3D
// and the 2D manipulator.

class SWidget;

// Shows a manipulator handle in its active or idle look. The idle and the
// active set of state images of each handle name are kept in one
// process-wide table, filled the first time that handle's look is switched:
// the idle set is the widget's images as constructed, the active set the
// active skin with its derived states.
void setHandleLook(SWidget* handle, bool active, const char* activeSkin);

// Gives a handle its construction images: the active skin with its derived
// state images, then the idle skin as normal image.
void initHandleImages(SWidget* handle, const char* idleSkin, const char* activeSkin);
