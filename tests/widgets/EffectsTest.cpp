/*
 * Checks the fade, timed fade-out, shake and modal-message animators by stepping them with
 * runAnimators or runSteps and reading opacity, scale, animator count, widget properties and
 * redraw requests. Time-based cases install fakeClock through setClockSource, so each step sees a
 * chosen number of seconds.
 */
#include "widgets/Effects.h"

#include "OffscreenGL.h"
#include "ToolkitTestSupport.h"

namespace {

class Effects : public ToolkitTest {};

// Read by fakeClock once it is installed; tests set it before each runAnimators call so timed
// animators see exact seconds.
long fakeNow = 0;
long fakeClock() { return fakeNow; }

// Counts callbacks on the widget behind a modal message, to show whether a click got through the
// veil.
int clicks = 0;
void countClick(SWidget*, int) { ++clicks; }

}  // namespace

// Starting at 0.05, one step of 0.1 would go below zero, yet opacity must be exactly 0, so the
// step clamps; it returns true while it changes opacity and false once at the end, with no redraw
// request.
TEST_F(Effects, FadesStepByATenthAndStopAtTheirEnds) {
    SWidget w;
    w.opacity = 0.05;
    // Drains any earlier redraw request so the next check sees only the one fadeOut makes.
    takeRedrawRequest();
    EXPECT_TRUE(fadeOut(&w));  // reaches 0 on this step, done on the next
    EXPECT_EQ(w.opacity, 0);
    EXPECT_TRUE(takeRedrawRequest());
    EXPECT_FALSE(fadeOut(&w));
    EXPECT_FALSE(takeRedrawRequest());  // already at the end: nothing to redraw

    EXPECT_TRUE(fadeIn(&w));
    EXPECT_NEAR(w.opacity, 0.1, 1e-12);
    // Counts the first step, 0 to 0.1; up to 11 are allowed because ten floating-point additions
    // of 0.1 can stop just short of 1 and need one more clamped step.
    int steps = 1;
    while (fadeIn(&w))
        ++steps;
    EXPECT_EQ(w.opacity, 1);
    EXPECT_LE(steps, 11);
    takeRedrawRequest();
    EXPECT_FALSE(fadeIn(&w));
    EXPECT_FALSE(takeRedrawRequest());
}

// The first run stores the start time in "timeFadeOut"; at exactly start plus limit the widget is
// still opaque, and one second later the property is cleared and a fade begins.
TEST_F(Effects, TimedFadeOutsStartAfterTheirLimitInWholeSeconds) {
    struct Case { SAnimator animator; long limit; };
    const Case cases[] = {{timedFadeOut3, 3}, {timedFadeOut7, 7}};
    setClockSource(fakeClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Clears animators left by the previous case, so the count checks see only this case's.
        resetToolkitForTesting();
        SWidget w;
        fakeNow = 1000;
        addAnimator(&w, c.animator, false);
        runAnimators();
        EXPECT_EQ(getProperty(&w, "timeFadeOut"), 1000);
        fakeNow = 1000 + c.limit;
        runAnimators();
        EXPECT_EQ(w.opacity, 1);
        EXPECT_EQ(animatorCount(), 1);
        fakeNow = 1000 + c.limit + 1;
        runAnimators();  // the fade it adds runs in the same step
        EXPECT_NEAR(w.opacity, 0.9, 1e-12);
        EXPECT_EQ(getProperty(&w, "timeFadeOut"), 0);
        // Enough steps for the fade to reach 0 and remove itself, leaving no animators.
        runSteps(11);
        EXPECT_EQ(w.opacity, 0);
        EXPECT_EQ(animatorCount(), 0);
    }
}

// The second round re-adds shake after the first removed itself and cleared "shakeEffect", so
// cleanup must leave it reusable.
TEST_F(Effects, ShakeScalesThreeTimesAndEndsSmaller) {
    SWidget w;
    const double scales[] = {1.2, 1.0, 0.8};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        addAnimator(&w, shake, false);
        for (double s : scales) {
            runAnimators();
            EXPECT_NEAR(w.scale, s, 1e-12);
        }
        EXPECT_EQ(animatorCount(), 0);
        EXPECT_EQ(getProperty(&w, "shakeEffect"), 0);
    }
}

// A 20-pixel white square at x 100 lights about 20 pixels of row 110; after the three shake steps
// its scale is 0.8, so 20 x 0.8 = 16 pixels stay lit, within one for edge rounding.
TEST_F(Effects, ShakenWidgetIsDrawnAtFourFifthsOfItsSize) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    Bitmap white = solidBitmap(20, 20);
    SWidget w;
    w.normalBitmap = &white;
    w.setX(100);
    w.setY(100);
    topGroup()->add(&w);
    auto litWidth = [&gl]() {
        int n = 0;
        for (int x = 80; x < 140; ++x)
            n += gl.pixel(x, 110).r > 128;
        return n;
    };
    gl.clear(0, 0, 0);
    drawAll();
    const int before = litWidth();
    EXPECT_NEAR(before, 20, 1);
    addAnimator(&w, shake, false);
    runSteps(3);
    gl.clear(0, 0, 0);
    drawAll();
    EXPECT_NEAR(litWidth(), 16, 1);
}

// The logo is centred on the 400 x 300 area (200 - 50, 150 - 25) in front of the veil, and
// "modalWidget" links it to the veil. Clicks are blocked until the timed fade-out, still waiting
// at 503 with a start of 500, runs from 504.
TEST_F(Effects, ModalMessageBlocksTheScreenUntilItFades) {
    setClockSource(fakeClock);
    fakeNow = 500;
    Bitmap image = solidBitmap(20, 20);
    SWidget behind;
    behind.normalBitmap = &image;
    behind.callbacks.push_back(countClick);
    topGroup()->add(&behind);
    SGroup veilGroup;
    SGroup* veil = &veilGroup;
    // The veil covers the whole screen, so the click at (5, 5) lands on it rather than on the
    // widget behind.
    veil->fillScreen();

    SWidget* logo = showModalMessage("logo", veil);
    EXPECT_EQ(logo->pixelX(), 200 - 50);
    EXPECT_EQ(logo->pixelY(), 150 - 25);
    ASSERT_EQ(modalGroup()->children.size(), 2u);
    EXPECT_EQ(modalGroup()->children[0], logo);
    EXPECT_EQ(modalGroup()->children[1], veil);
    EXPECT_EQ(getProperty(logo, "modalWidget"), reinterpret_cast<intptr_t>(veil));

    clicks = 0;
    runAnimators();
    click(5, 5);
    EXPECT_EQ(clicks, 0);
    fakeNow = 503;
    runAnimators();
    EXPECT_TRUE(isModalActive());
    fakeNow = 504;
    runSteps(12);
    EXPECT_EQ(logo->opacity, 0);
    EXPECT_EQ(veil->opacity, 0);
    EXPECT_FALSE(isModalActive());
    click(5, 5);
    EXPECT_EQ(clicks, 1);
}

// A click on the logo swaps both timed fade-outs for plain fades, so the very next step already
// dims logo and veil to 0.9.
TEST_F(Effects, ClickingTheModalMessageFadesItAtOnce) {
    setClockSource(fakeClock);
    fakeNow = 500;
    SGroup veilGroup;
    SGroup* veil = &veilGroup;
    SWidget* logo = showModalMessage("logo", veil);
    runAnimators();
    click(200, 150);
    EXPECT_EQ(animatorCount(), 2);  // the timed fade-outs were replaced
    runAnimators();
    EXPECT_NEAR(logo->opacity, 0.9, 1e-12);
    EXPECT_NEAR(veil->opacity, 0.9, 1e-12);
    runSteps(11);
    EXPECT_FALSE(isModalActive());
}
