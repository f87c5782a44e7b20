#pragma once

// The screen the program shows until the main screen exists: the start-up
// logo on an opaque white sheet in front of a few skinned buttons that
// report their clicks on standard output ("Button '<name>' pressed").

// Builds the tree under "top" and "modal"; skins come from "Resources/".
void buildStartScreen();
// One animation step: runs the toolkit's animators.
void startScreenAnimationStep();
// Key presses are ignored.
void startScreenKeyPressed(int key);
// Dropped files are ignored until there is a photo-loading step.
void startScreenFileOffered(const char* path);

// Placement of the buttons, for the checks that click them: button i of
// kStartScreenButtonCount is centred at (W (i + 1) / 4, 3 H / 4).
constexpr int kStartScreenButtonCount = 3;
extern const char* const kStartScreenButtonNames[kStartScreenButtonCount];
