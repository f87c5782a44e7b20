#include "shell/AppRegistration.h"

#include "OffscreenGL.h"
#include "shell/Tk.h"
#include "shell/TkEvents.h"
#include "widgets/SWidgets.h"

#include <gtest/gtest.h>

namespace {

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

TEST_F(Handlers, PointerHandlersUseTheStoredPosition) {
    setScreenSize(200, 100);
    SWidget w;
    w.setX(10);
    w.setY(10);
    topGroup()->add(&w);
    int fired = 0;
    static int* counter = nullptr;
    counter = &fired;
    w.callbacks.push_back([](SWidget*, int) { ++*counter; });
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
