/*
 * Drives UploadDialog2 by hand. A fixture loads the program's skins, fixes the drawing area and
 * swaps the toolkit clock for clockNow, so each tick sees a time the test chose. One test follows
 * the wait after the worker ends, and the other checks the three title bitmaps.
 */
#include <gtest/gtest.h>

#include <memory>

#include "images/Bitmap.h"
#include "upload/UploadDialog2.h"
#include "widgets/Clock.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

namespace {

// The toolkit reads this through testClock once SetUp installs it; SetUp starts it at 70000 and
// the wait test moves it forward.
long clockNow = 0;
long testClock() { return clockNow; }

// The order dialogs with the program's skins in a 704 x 576 drawing area and
// a clock the test sets.
class UploadDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setSkinFolder(QUIBLI_SOURCE_DIR "/Resources/");
        resetToolkitForTesting();
        setScreenSize(704, 576);
        clockNow = 70000;
        setClockSource(testClock);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so later tests do not tick on clockNow.
        setClockSource(nullptr);
        resetToolkitForTesting();
        setSkinFolder("");
    }
};

}  // namespace

TEST_F(UploadDialogTest, WaitFillsTheBarOverItsLength) {
    UploadDialog2 dialog;
    const int fullWidth = dialog.progressBackground.pixelWidth();
    ASSERT_EQ(fullWidth, 220);
    dialog.tick();
    EXPECT_EQ(dialog.title.normalBitmap, dialog.sendingTitle);

    // The worker's end: the first waiting tick starts the wait.
    dialog.state = UploadDialog2::kWaiting;
    dialog.tick();
    struct Case {
        long after;
        double fill;
        int barWidth;
        bool shopUsable;
    };
    // The wait lasts 46 clock units. After 23 the fill is 0.5 and the bar is 110 of 220 pixels;
    // after 45 the fill is 45/46, or 215.2 pixels, shown as 215. Only at 46 does the shop button
    // turn usable, with the done title and the success message.
    const Case cases[] = {{0, 0, 0, false}, {23, 0.5, 110, false}, {45, 45.0 / 46, 215, false}, {46, 1, 220, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        clockNow = 70000 + c.after;
        dialog.tick();
        EXPECT_NEAR(dialog.waitFill(), c.fill, 1e-9);
        EXPECT_EQ(dialog.progressBar.pixelWidth(), c.barWidth);
        EXPECT_EQ(dialog.progressBar.opacity, c.barWidth > 0 ? 1 : 0);
        EXPECT_EQ(dialog.progressBar.pixelX(), dialog.progressBackground.pixelX());
        EXPECT_EQ(dialog.progressBar.pixelHeight(), dialog.progressBackground.pixelHeight());
        EXPECT_EQ(dialog.shopButton.isSensible, c.shopUsable);
        EXPECT_EQ(dialog.title.normalBitmap, c.shopUsable ? dialog.doneTitle : dialog.waitingTitle);
        EXPECT_EQ(dialog.message.normalBitmap, c.shopUsable ? dialog.successMessage : dialog.waitingMessage);
    }

    // A new order starts over with the sending title and a bouncing bar.
    dialog.reset();
    EXPECT_EQ(dialog.title.normalBitmap, dialog.sendingTitle);
    EXPECT_EQ(dialog.waitFill(), 0);
    EXPECT_EQ(dialog.progressBar.pixelWidth(), 20);
}

TEST_F(UploadDialogTest, TitlesDifferAndSitInTheBand) {
    UploadDialog2 dialog;
    for (Bitmap* title : {dialog.sendingTitle, dialog.waitingTitle, dialog.doneTitle}) {
        ASSERT_GT(title->getWidth(), 0);
        EXPECT_LE(dialog.title.pixelX() - dialog.pixelX() + title->getWidth(), dialog.pixelWidth());
    }
    EXPECT_NE(dialog.sendingTitle, dialog.waitingTitle);
    EXPECT_NE(dialog.waitingTitle, dialog.doneTitle);
}
