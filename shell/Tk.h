#pragma once

// The shell's plain interface to the rest of the program: one handler slot
// per event kind, the details of the last event, and a few requests on the
// window. No GUI library type appears here. Everything runs on the GUI thread.

using TkHandler = void (*)();

// Each registration stores the handler for the next event on; null stores
// a do-nothing handler.
void tkRegisterIdle(TkHandler handler);
void tkRegisterTimer(TkHandler handler);
void tkRegisterDraw(TkHandler handler);
void tkRegisterResize(TkHandler handler);
void tkRegisterKeyDown(TkHandler handler);
void tkRegisterLeftDown(TkHandler handler);
void tkRegisterLeftUp(TkHandler handler);
void tkRegisterRightDown(TkHandler handler);
void tkRegisterRightUp(TkHandler handler);
void tkRegisterMotion(TkHandler handler);
void tkRegisterDrag(TkHandler handler);
void tkRegisterFilesDropped(TkHandler handler);
void tkRegisterQuit(TkHandler handler);
void tkRegisterAbout(TkHandler handler);

// Last mouse position in canvas pixels (origin top-left, y down), last key
// code, canvas client size, and the first path of the latest drop (null
// when there is none; valid until the next drop).
int tkPointerX();
int tkPointerY();
int tkKeyCode();
// Modifier keys held at the last key-down: sums of the values below.
enum : int { kTkModifierControl = 1, kTkModifierShift = 2, kTkModifierAlt = 4 };
int tkKeyModifiers();
int tkCanvasWidth();
int tkCanvasHeight();
// Device pixels per canvas unit: the desktop's whole scale factor, 1 on an
// ordinary screen. Pointer positions and the canvas size are in units; the
// canvas's GL drawing buffer is its size times this.
int tkCanvasScale();
const char* tkFirstDroppedFile();

// Window requests: the frame title, invalidating the whole canvas, and
// repainting invalid areas now. They do nothing before the window exists.
void tkSetFrameTitle(const char* title);
void tkRefreshCanvas();
void tkUpdateCanvas();
// How many canvas refreshes have been asked for since start, window or not:
// what the handlers decide can be checked without a display.
int tkCanvasRefreshRequests();

// Re-entry guard shared by the registered handlers: set while one runs.
extern int uiBusy;
