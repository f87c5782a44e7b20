#include "shell/AppRegistration.h"

#include "avatar/MainScreen.h"
#include "shell/DesktopServices.h"
#include "shell/StartScreen.h"
#include "shell/Tk.h"
#include "shell/ToolkitDemo.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>
#include <cstdio>

namespace {
constexpr int kInitialWidth = 704;
constexpr int kInitialHeight = 576;
constexpr int kArrowCursor = 1;
constexpr int kWaitCursor = 4;
// The GUI library's codes: Return and Escape are their ASCII codes, the
// keypad's Enter has one of its own.
constexpr int kReturnKeyCode = 13;
constexpr int kEscapeKeyCode = 27;
constexpr int kNumpadEnterKeyCode = 370;

// The toolkit demo: the start screen's buttons with the demo's controls
// above them, for checking the toolkit in the real program.
void buildToolkitDemoScreen(int width, int height) {
    buildStartScreen();
    buildToolkitDemo();
    setScreenSize(width, height);
}

const ApplicationScreen kMainScreen = {buildMainScreen, animationStep, mainScreenKeyPressed, mainScreenFileOffered};
const ApplicationScreen kToolkitDemoScreen = {buildToolkitDemoScreen, startScreenAnimationStep, startScreenKeyPressed,
                                              startScreenFileOffered};
const ApplicationScreen* screen = &kMainScreen;
} // namespace

void useToolkitDemoScreen() { screen = &kToolkitDemoScreen; }

const ApplicationScreen& applicationScreen() { return *screen; }

void drawHandler() {
    if (uiBusy)
        return;
    uiBusy = 1;
    // The scale is known from the canvas's first size event even when that
    // came before the window could take a viewport.
    setPixelScale(tkCanvasScale());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawAll();
    uiBusy = 0;
}

void leftDownHandler() {
    setCursorShape(kWaitCursor);
    mouseDown(tkPointerX(), tkPointerY());
    setCursorShape(kArrowCursor);
}

void leftUpHandler() {
    setCursorShape(kWaitCursor);
    mouseUp(tkPointerX(), tkPointerY());
    setCursorShape(kArrowCursor);
}

void pointerMoveHandler() { mouseMove(tkPointerX(), tkPointerY()); }

void resizeHandler() {
    if (uiBusy)
        return;
    uiBusy = 1;
    setPixelScale(tkCanvasScale());
    setScreenSize(tkCanvasWidth(), tkCanvasHeight());
    uiBusy = 0;
    tkUpdateCanvas();
    tkRefreshCanvas();
}

void idleHandler() {
    if (uiBusy)
        return;
    if (takeRedrawRequest())
        tkRefreshCanvas();
    uiBusy = 1;
    screen->step();
    uiBusy = 0;
}

void timerHandler() {
    if (uiBusy)
        return;
    uiBusy = 1;
    if (takeRedrawRequest())
        tkRefreshCanvas();
    screen->step();
    uiBusy = 0;
}

// Enter and Escape without modifiers; Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo (the GUI library gives letters as their capitals). Anything else is
// no toolkit key: 0.
int toolkitKey(int keyCode, int modifiers) {
    if (modifiers == 0) {
        if (keyCode == kReturnKeyCode || keyCode == kNumpadEnterKeyCode)
            return kKeyEnter;
        if (keyCode == kEscapeKeyCode)
            return kKeyEscape;
    } else if (modifiers == kTkModifierControl) {
        if (keyCode == 'Z')
            return kKeyUndo;
        if (keyCode == 'Y')
            return kKeyRedo;
    } else if (modifiers == (kTkModifierControl | kTkModifierShift) && keyCode == 'Z') {
        return kKeyRedo;
    }
    return 0;
}

const char* keyName(int key) {
    switch (key) {
    case kKeyEnter:
        return "Enter";
    case kKeyEscape:
        return "Escape";
    case kKeyUndo:
        return "Undo";
    default:
        return "Redo";
    }
}

void keyDownHandler() {
    // The keys press the frontmost dialog's default or close button, or run
    // its undo and redo.
    const int key = toolkitKey(tkKeyCode(), tkKeyModifiers());
    if (key && pressKey(key))
        printf("Key %s pressed\n", keyName(key));
    screen->keyPressed(tkKeyCode() & 0xff);
}

void filesDroppedHandler() {
    if (const char* path = tkFirstDroppedFile())
        screen->fileOffered(path);
}

void registerApplication() {
    tkSetFrameTitle("Quibli");
    tkRegisterFilesDropped(filesDroppedHandler);
    // The tree is built while the drawing area is still 0 x 0.
    screen->build(kInitialWidth, kInitialHeight);
    tkRegisterDraw(drawHandler);
    tkRegisterLeftDown(leftDownHandler);
    tkRegisterLeftUp(leftUpHandler);
    tkRegisterMotion(pointerMoveHandler);
    tkRegisterDrag(pointerMoveHandler);
    tkRegisterResize(resizeHandler);
    tkRegisterIdle(idleHandler);
    tkRegisterTimer(timerHandler);
    tkRegisterKeyDown(keyDownHandler);
}
