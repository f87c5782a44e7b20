#pragma once

// The shell's side of the handler slots: the event routing fires them and
// records event details. Plain logic, no GUI library types, so that routing
// rules can be checked without a display.

#include <string>
#include <vector>

enum class TkSlot {
    idle,
    timer,
    draw,
    resize,
    keyDown,
    leftDown,
    leftUp,
    rightDown,
    rightUp,
    motion,
    drag,
    filesDropped,
    quit,
    about,
};
constexpr int kTkSlotCount = 14;

void tkFire(TkSlot slot);
// Whether a real handler (not the do-nothing one) sits in the slot.
bool tkIsRegistered(TkSlot slot);

// Set once the main window is complete; timer notifications before that
// are swallowed.
extern bool timerGate;
void tkTimerNotified();

// Mouse routing: the position is stored first, then left and right presses
// and releases and moves fire their slots; everything else only moves the
// stored position.
enum class TkMouse { leftDown, leftUp, rightDown, rightUp, move, other };
void tkMouseEvent(TkMouse kind, int x, int y, bool anyButtonHeld);
void tkKeyDownEvent(int keyCode, int modifiers = 0);
void tkStoreCanvasSize(int w, int h, int scale = 1);
void tkFilesDropped(const std::vector<std::string>& paths);
