#pragma once

// The two looks of a manipulator handle (idle and active), and the four
// corner scale handles, shared by the 3D and the 2D manipulator.

class SWidget;

// The corner scale handles' widget names and active skins, in the order
// the manipulators lay them out about the box's centre (window units, y
// down, before the 2D box's turn): (-r, -r), (-r, r), (r, r), (r, -r).
// Their idle skin is "manipulator_scale".
inline constexpr const char* kScaleHandleNames[4] = {"_manipulator_scale_1", "_manipulator_scale_2",
                                                     "_manipulator_scale_3", "_manipulator_scale_4"};
inline constexpr const char* kScaleHandleSkins[4] = {"manipulator_scale_1", "manipulator_scale_2",
                                                     "manipulator_scale_3", "manipulator_scale_4"};

// Shows a manipulator handle in its active or idle look. The idle and the
// active set of state images of each handle name are kept in one
// process-wide table, filled the first time that handle's look is switched:
// the idle set is the widget's images as constructed, the active set the
// active skin with its derived states.
void setHandleLook(SWidget* handle, bool active, const char* activeSkin);

// Gives a handle its construction images: the active skin with its derived
// state images, then the idle skin as normal image.
void initHandleImages(SWidget* handle, const char* idleSkin, const char* activeSkin);
