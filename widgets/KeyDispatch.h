#pragma once

// Keys as shortcuts for buttons. A dialog (or any part of the tree that acts
// like one) marks itself as a key owner and names, for Enter and Escape, the
// buttons below it that the key presses, and for undo and redo the action
// they run. A key goes to the frontmost owner
// that is shown, looked for in "modal" while it is active and in "top"
// otherwise, like the pointer; it presses that owner's button only while the
// button is visible and sensible, exactly as a click would. No GL, no window.

class SCore;
class SWidget;

// The toolkit's key codes; the shell maps the window system's codes to them.
enum : int {
    kKeyEnter = 13,
    kKeyEscape = 27,
    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y.
    kKeyUndo = 1001,
    kKeyRedo = 1002,
};

// Makes owner a key owner and button (a widget below owner) one that key
// presses there. An owner may give one key several buttons (Next and Finish):
// the frontmost one that is visible and sensible is pressed.
void setKeyButton(SCore* owner, SWidget* button, int key);

// Makes owner a key owner whose action runs for key; the action says whether
// it did anything. A key with a button and an action presses the button.
using KeyAction = bool (*)();
void setKeyAction(SCore* owner, int key, KeyAction action);

// The frontmost key owner that is shown and not fading out, or null.
SCore* keyOwner();

// The button that key would press now, or null: the key owner's button for
// key when it is visible and sensible.
SWidget* keyTarget(int key);

// Presses keyTarget(key) as a click would (its callbacks with the press and
// release codes its callbackMode asks for) and requests a redraw; without
// such a button, runs the key owner's action for key. Returns whether a
// button was pressed or the action did something; nothing happens while the
// pointer holds a widget.
bool pressKey(int key);
