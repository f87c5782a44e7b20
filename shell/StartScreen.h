#pragma once

// The screen the program shows until the main screen exists: the start-up
// logo on an opaque white sheet in front of a few skinned buttons that
// report their clicks on standard output ("Button '<name>' pressed"), one of
// which ("launchFaceCreator") launches the face creator over the right half.
// The creator's state is reported whenever it changes, one line each:
//   "Face creator step <n> view=<left>,<top>,<side> <button>=<x>,<y> ..."
//       (the offered buttons' centres, once no page slide runs)
//   "Face creator hidden"
//   "Area selector picture=<x>,<y>,<w>,<h> ok=<x>,<y>" / "Area selector closed"

// Builds the tree under "top" and "modal"; skins come from "Resources/".
void buildStartScreen();
// One animation step: runs the toolkit's animators and the face creator's
// tick.
void startScreenAnimationStep();
// Key presses are ignored.
void startScreenKeyPressed(int key);
// A dropped file goes to the face creator, which takes it as a photo on
// its photo steps only.
void startScreenFileOffered(const char* path);

// Placement of the buttons, for the checks that click them: button i of
// kStartScreenButtonCount is centred at (W (i + 1) / 4, 3 H / 4).
constexpr int kStartScreenButtonCount = 3;
extern const char* const kStartScreenButtonNames[kStartScreenButtonCount];
