#pragma once

// The toolkit-wide state and operations of the widget tree: drawing-area
// size, the three fixed groups, pointer dispatch with capture and hover, the
// redraw request, the animator registry and widget properties. Everything
// here runs on the GUI thread; nothing but drawAll touches GL.

#include "widgets/SCore.h"
#include "widgets/SGroup.h"
#include "widgets/SWidget.h"

#include <cstdint>

// Callback event codes; a widget's callbackMode is any sum of them.
enum : int {
    kCallbackPress = 1,
    kCallbackReleaseInside = 2,
    kCallbackReleaseOutside = 4,
    kCallbackDragInside = 8,
    kCallbackDragOutside = 16,
};

// An animator runs once per animation step with its widget and returns
// true to stay registered.
using SAnimator = bool (*)(SCore* widget);

extern int screenWidth;
extern int screenHeight;
extern bool needsRedraw;
// Last pointer position, (-1, -1) before the first event, and whether the
// button is held.
extern int pointerX;
extern int pointerY;
extern bool mouseButtonDown;
// The widget that captured the current press and the frontmost widget under
// the pointer. Widgets with pointer handlers of their own set both when they
// take a press, as SWidget::onPress does.
extern SCore* pressedWidget;
extern SCore* hoveredWidget;

// The three groups with static lifetime: "root" holds "modal" then "top".
SGroup* rootGroup();
SGroup* modalGroup();
SGroup* topGroup();

// Stores the drawing-area size and requests a redraw.
void setScreenSize(int w, int h);

// Device pixels per drawing-area unit: 1 on an ordinary screen, the
// desktop's whole scale factor on a dense one. Layout, hit tests and pointer
// positions stay in drawing-area units whatever it is; only GL's viewport,
// scissor and read-back rectangles count device pixels. Values below 1
// count as 1; a change requests a redraw.
void setPixelScale(int scale);
int pixelScale();

// GL helpers taking drawing-area units (x, y from the bottom-left, as GL
// counts them): set the viewport or scissor box to the rectangle times
// pixelScale, and read the current viewport back divided by it. They need a
// current GL context.
void setUnitViewport(int x, int y, int w, int h);
void setUnitScissor(int x, int y, int w, int h);
void getUnitViewport(int viewport[4]);
// glLineWidth for a line this many units wide.
void setUnitLineWidth(float units);
void requestRedraw();
// Returns whether a redraw was requested and clears the request.
bool takeRedrawRequest();

// Draws the whole tree into the current GL context, whose viewport it sets
// to the drawing area times pixelScale. Does nothing while the drawing area
// is 0 x 0. The first call links "modal" and "top" into "root".
void drawAll();

// Pointer dispatch in drawing-area pixels. mouseDown: true when a widget
// captured the press; mouseUp: true when a pressed widget got the release;
// mouseMove: true while a widget is pressed.
bool mouseDown(int x, int y);
bool mouseUp(int x, int y);
bool mouseMove(int x, int y);

// True when a child of "modal" has an own opacity other than 0; "top" then
// receives no pointer events.
bool isModalActive();

bool isPressed(const SCore* widget);
bool containsPointer(const SCore* widget);

// Registers (widget, animator) unless the pair is present; with replace, a
// widget that already has an animator gets its first entry overwritten.
void addAnimator(SCore* widget, SAnimator animator, bool replace);
void removeAnimator(SCore* widget, SAnimator animator);
// Whether the pair is registered.
bool hasAnimator(const SCore* widget, SAnimator animator);
// Runs every registered animator once in order and drops those that
// returned false. Animators added during the walk run in the same walk.
void runAnimators();
// Number of registered entries (for tests and diagnostics).
int animatorCount();

// Pointer-sized values by whole-string key; 0 when absent.
intptr_t getProperty(const SCore* widget, const char* key);
void setProperty(SCore* widget, const char* key, intptr_t value);

// Appends the callback to every SWidget at or below widget.
void addCallbackDeep(SCore* widget, SCallback callback);

// Restores the start-up state of the module (pointer, capture, hover,
// redraw request, animators, size; empties the three groups without
// touching their former children). For tests only.
void resetToolkitForTesting();
