/*
 * Drives the shell's toolkit handlers for resize, draw, timer, idle, key down and pointer events.
 * Each test first stores an event or canvas state through the tk* functions, then calls the
 * handler with no arguments and checks the globals it changed. The global uiBusy gates the
 * handlers: while it is set, resize, draw, timer and idle leave the state alone. The fixture
 * resets the toolkit and uiBusy around every test, so no test depends on another's leftovers.
 */
#include "shell/AppRegistration.h"

#include "OffscreenGL.h"
#include "shell/Tk.h"
#include "shell/TkEvents.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace {

// Counts animator steps and accumulates across tests, so SetUp clears it.
int ticks = 0;
bool countTicks(SCore*) {
    ++ticks;
    return true;
}

class Handlers : public ::testing::Test {
protected:
    void SetUp() override {
        resetToolkitForTesting();
        uiBusy = 0;
        ticks = 0;
    }
    void TearDown() override {
        resetToolkitForTesting();
        uiBusy = 0;
    }
};

// While busy, the handler leaves screenWidth at 704 although the canvas holds 800. Once uiBusy is
// cleared, the stored canvas size is applied.
TEST_F(Handlers, ResizeWhileBusyKeepsTheToolkitSize) {
    setScreenSize(704, 576);
    tkStoreCanvasSize(800, 600);
    uiBusy = 1;
    resizeHandler();
    EXPECT_EQ(screenWidth, 704);
    EXPECT_EQ(tkCanvasWidth(), 800);
    uiBusy = 0;
    resizeHandler();
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 600);
    EXPECT_EQ(uiBusy, 0);
}

TEST_F(Handlers, ResizeKeepsUnitsAndTakesTheScreensScale) {
    struct Case { int w, h, scale; int expectedScale; };
    // The last case stores a scale of 0 and expects 1, so a zero scale is read as 1.
    const Case cases[] = {{704, 576, 2, 2}, {800, 600, 1, 1}, {704, 576, 3, 3}, {704, 576, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        tkStoreCanvasSize(c.w, c.h, c.scale);
        resizeHandler();
        EXPECT_EQ(screenWidth, c.w);
        EXPECT_EQ(screenHeight, c.h);
        EXPECT_EQ(pixelScale(), c.expectedScale);
    }
    tkStoreCanvasSize(0, 0);
}

// The screen is 32x24 at scale 2, so the viewport must cover 64x48 device pixels even though
// resizeHandler never ran.
TEST_F(Handlers, DrawTakesTheCanvasScaleEvenWithoutAResize) {
    OffscreenGL gl(64, 48);
    ASSERT_TRUE(gl.isOk());
    setScreenSize(32, 24);
    tkStoreCanvasSize(32, 24, 2);
    drawHandler();
    EXPECT_EQ(pixelScale(), 2);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    tkStoreCanvasSize(0, 0);
}

// While busy, neither the timer nor the idle handler steps the animator. Once uiBusy is cleared,
// each call steps it once and consumes the pending redraw.
TEST_F(Handlers, TimerAndIdleStepOnlyWhenNotBusy) {
    SWidget w;
    addAnimator(&w, countTicks, false);
    uiBusy = 1;
    timerHandler();
    idleHandler();
    EXPECT_EQ(ticks, 0);
    uiBusy = 0;
    requestRedraw();
    timerHandler();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(needsRedraw) << "the timer turns the request into a refresh";
    requestRedraw();
    idleHandler();
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(needsRedraw);
    EXPECT_EQ(uiBusy, 0);
}

// A pending redraw request becomes a canvas refresh on the next timer tick,
// and only then; a busy tick leaves the request for a later one.
TEST_F(Handlers, TimerTurnsAPendingRedrawIntoOneRefresh) {
    struct Case { const char* what; bool request; bool busy; int refreshes; bool stillPending; };
    const Case cases[] = {
        {"no request", false, false, 0, false},
        {"a request", true, false, 1, false},
        {"a request while busy", true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drains any request left by the previous case, so each case starts with none pending.
        takeRedrawRequest();
        if (c.request)
            requestRedraw();
        uiBusy = c.busy;
        const int before = tkCanvasRefreshRequests();
        timerHandler();
        EXPECT_EQ(tkCanvasRefreshRequests() - before, c.refreshes);
        EXPECT_EQ(takeRedrawRequest(), c.stillPending);
        uiBusy = 0;
    }
}

TEST_F(Handlers, EnterAndEscapeKeysPressTheDialogsButtons) {
    setScreenSize(200, 100);
    SGroup dialog;
    SWidget ok, close;
    // Static so the capture-less callback lambdas can append to it.
    static std::string pressed;
    for (SWidget* b : {&ok, &close}) {
        dialog.add(b);
        b->callbacks.push_back([](SWidget* w, int) { pressed += w->name; });
    }
    ok.name = "ok";
    close.name = "close";
    setKeyButton(&dialog, &ok, kKeyEnter);
    setKeyButton(&dialog, &close, kKeyEscape);
    modalGroup()->add(&dialog);
    struct Case {
        int keyCode;  // the GUI library's
        int modifiers;
        const char* pressed;
    };
    // Both 13 and 370 are expected to press ok. With Control or Shift held, or for key 32, no
    // button is pressed.
    const Case cases[] = {
        {13, 0, "ok"},    {370, 0, "ok"}, {27, 0, "close"}, {13, kTkModifierControl, ""},
        {27, kTkModifierShift, ""}, {'Z', kTkModifierControl, ""}, {32, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyCode << " with " << c.modifiers);
        pressed.clear();
        tkKeyDownEvent(c.keyCode, c.modifiers);
        keyDownHandler();
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST_F(Handlers, ControlZUndoesAndControlShiftZOrControlYRedo) {
    setScreenSize(200, 100);
    SGroup wizard;
    static std::string ran;
    setKeyAction(&wizard, kKeyUndo, [] { ran += "undo"; return true; });
    setKeyAction(&wizard, kKeyRedo, [] { ran += "redo"; return true; });
    topGroup()->add(&wizard);
    struct Case {
        int keyCode;  // the GUI library's: letters as capitals
        int modifiers;
        const char* ran;
    };
    const int control = kTkModifierControl, shift = kTkModifierShift, alt = kTkModifierAlt;
    // Only Control alone with Z undoes. Control+Shift+Z and Control alone with Y redo. Extra Alt,
    // Shift with Y, a missing Control, or Control with 13 runs nothing.
    const Case cases[] = {
        {'Z', control, "undo"},       {'Z', control | shift, "redo"}, {'Y', control, "redo"},
        {'Z', 0, ""},                 {'Z', shift, ""},               {'Z', control | alt, ""},
        {'Y', control | shift, ""},   {'Y', 0, ""},                   {13, control, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyCode << " with " << c.modifiers);
        ran.clear();
        tkKeyDownEvent(c.keyCode, c.modifiers);
        keyDownHandler();
        EXPECT_EQ(ran, c.ran);
    }
}

TEST_F(Handlers, PointerHandlersUseTheStoredPosition) {
    setScreenSize(200, 100);
    SWidget w;
    w.setX(10);
    w.setY(10);
    topGroup()->add(&w);
    int fired = 0;
    // Static so the capture-less callback can reach the local fired through it.
    static int* counter = nullptr;
    counter = &fired;
    w.callbacks.push_back([](SWidget*, int) { ++*counter; });
    // The stored position (12, 12) lies inside the widget placed at (10, 10). The button handlers
    // take no coordinates, so press and release must pick it up from the stored event.
    tkMouseEvent(TkMouse::other, 12, 12, false);
    leftDownHandler();
    EXPECT_TRUE(isPressed(&w));
    leftUpHandler();
    EXPECT_EQ(fired, 1);
    tkMouseEvent(TkMouse::other, 150, 90, false);
    pointerMoveHandler();
    EXPECT_EQ(pointerX, 150);
}

TEST_F(Handlers, DrawClearsToWhiteAndDrawsTheTreeUnlessBusy) {
    OffscreenGL gl(64, 48);
    ASSERT_TRUE(gl.isOk());
    setScreenSize(64, 48);
    SWidget w;  // the 16 x 16 grey default image at (0, 0)
    topGroup()->add(&w);
    // The black clear makes an untouched frame detectable: a busy draw must leave (30, 30) black,
    // and a normal draw must clear it to white.
    gl.clear(0, 0, 0);
    uiBusy = 1;
    drawHandler();
    EXPECT_TRUE(nearColour(gl.pixel(30, 30), 0, 0, 0, 0)) << "busy: nothing drawn";
    uiBusy = 0;
    drawHandler();
    EXPECT_TRUE(nearColour(gl.pixel(30, 30), 255, 255, 255, 0));
    EXPECT_TRUE(nearColour(gl.pixel(8, 8), 128, 128, 128, 2));
    EXPECT_EQ(uiBusy, 0);
}

} // namespace
