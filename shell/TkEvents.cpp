/*
 * Keeps the fourteen handler slots and the details of the latest event in file-level state. The
 * GUI classes call tkMouseEvent, tkKeyDownEvent, tkStoreCanvasSize and tkFilesDropped, which
 * record details before firing the matching slot, so a handler can read them back through the
 * getters. Slots start as doNothing and registration never stores null, so tkFire needs no null
 * check and tkIsRegistered compares against doNothing.
 */
#include "shell/TkEvents.h"

#include "shell/Tk.h"

namespace {

void doNothing() {}

// One entry per TkSlot enumerator, indexed by int(slot).
TkHandler slots[kTkSlotCount] = {doNothing, doNothing, doNothing, doNothing, doNothing, doNothing, doNothing,
                                 doNothing, doNothing, doNothing, doNothing, doNothing, doNothing, doNothing};

int pointerXValue = 0;
int pointerYValue = 0;
int keyCodeValue = 0;
int keyModifiersValue = 0;
int canvasWidthValue = 0;
int canvasHeightValue = 0;
// Starts at 1 so that sizes multiplied by the scale are never zero before the first resize.
int canvasScaleValue = 1;
// Replaced whole on each drop; the pointer from tkFirstDroppedFile points into it and lasts until
// then.
std::vector<std::string> droppedFiles;

void store(TkSlot slot, TkHandler handler) { slots[int(slot)] = handler ? handler : doNothing; }

} // namespace

int uiBusy = 0;
// False until TkApp::OnInit sets it after the main window is complete.
bool timerGate = false;

void tkRegisterIdle(TkHandler h) { store(TkSlot::idle, h); }
void tkRegisterTimer(TkHandler h) { store(TkSlot::timer, h); }
void tkRegisterDraw(TkHandler h) { store(TkSlot::draw, h); }
void tkRegisterResize(TkHandler h) { store(TkSlot::resize, h); }
void tkRegisterKeyDown(TkHandler h) { store(TkSlot::keyDown, h); }
void tkRegisterLeftDown(TkHandler h) { store(TkSlot::leftDown, h); }
void tkRegisterLeftUp(TkHandler h) { store(TkSlot::leftUp, h); }
void tkRegisterRightDown(TkHandler h) { store(TkSlot::rightDown, h); }
void tkRegisterRightUp(TkHandler h) { store(TkSlot::rightUp, h); }
void tkRegisterMotion(TkHandler h) { store(TkSlot::motion, h); }
void tkRegisterDrag(TkHandler h) { store(TkSlot::drag, h); }
void tkRegisterFilesDropped(TkHandler h) { store(TkSlot::filesDropped, h); }
void tkRegisterQuit(TkHandler h) { store(TkSlot::quit, h); }
void tkRegisterAbout(TkHandler h) { store(TkSlot::about, h); }

void tkFire(TkSlot slot) { slots[int(slot)](); }
bool tkIsRegistered(TkSlot slot) { return slots[int(slot)] != doNothing; }

int tkPointerX() { return pointerXValue; }
int tkPointerY() { return pointerYValue; }
int tkKeyCode() { return keyCodeValue; }
int tkKeyModifiers() { return keyModifiersValue; }
int tkCanvasWidth() { return canvasWidthValue; }
int tkCanvasHeight() { return canvasHeightValue; }
int tkCanvasScale() { return canvasScaleValue; }
const char* tkFirstDroppedFile() { return droppedFiles.empty() ? nullptr : droppedFiles.front().c_str(); }

void tkTimerNotified() {
    if (timerGate)
        tkFire(TkSlot::timer);
}

void tkMouseEvent(TkMouse kind, int x, int y, bool anyButtonHeld) {
    pointerXValue = x;
    pointerYValue = y;
    switch (kind) {
    case TkMouse::leftDown: tkFire(TkSlot::leftDown); break;
    case TkMouse::leftUp: tkFire(TkSlot::leftUp); break;
    case TkMouse::rightDown: tkFire(TkSlot::rightDown); break;
    case TkMouse::rightUp: tkFire(TkSlot::rightUp); break;
    // A move with a button held fires drag, otherwise motion.
    case TkMouse::move: tkFire(anyButtonHeld ? TkSlot::drag : TkSlot::motion); break;
    // Only the stored position changes.
    case TkMouse::other: break;
    }
}

void tkKeyDownEvent(int keyCode, int modifiers) {
    keyCodeValue = keyCode;
    keyModifiersValue = modifiers;
    tkFire(TkSlot::keyDown);
}

void tkStoreCanvasSize(int w, int h, int scale) {
    canvasWidthValue = w;
    canvasHeightValue = h;
    // A scale of 0 or below is stored as 1.
    canvasScaleValue = scale < 1 ? 1 : scale;
}

void tkFilesDropped(const std::vector<std::string>& paths) {
    // Stored before firing so the handler can read tkFirstDroppedFile; an empty list makes it
    // return null.
    droppedFiles = paths;
    tkFire(TkSlot::filesDropped);
}
