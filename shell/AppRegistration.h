#pragma once

// Run once while the main window is built: sets the title, registers the
// handlers of every slot and builds the screen's widget tree for a 704 x 576
// drawing area.
void registerApplication();

// What the program shows: a builder for the drawing-area size, the tick
// run on every timer and idle event, and the key and file-drop reactions.
struct ApplicationScreen {
    void (*build)(int width, int height);
    void (*step)();
    void (*keyPressed)(int key);
    void (*fileOffered)(const char* path);
};
// The main screen unless useToolkitDemoScreen was called before the
// registration; the toolkit demo program calls it.
const ApplicationScreen& applicationScreen();
void useToolkitDemoScreen();

// The registered handlers, exposed so their guard rules can be exercised
// without a window.
void drawHandler();
void leftDownHandler();
void leftUpHandler();
void pointerMoveHandler();
void resizeHandler();
void idleHandler();
void timerHandler();
// Enter (either key) and Escape without modifiers, and the undo and redo
// keys, go to the toolkit's key dispatch first; every key then reaches the
// screen.
void keyDownHandler();
// The toolkit key for a GUI library key code held with modifiers (sums of
// kTkModifier*), 0 for the keys it ignores.
int toolkitKey(int keyCode, int modifiers);
void filesDroppedHandler();
