/*
 * Checks SDialog's layout, including content shrinking, box size, centring and button placement,
 * and its show, hide and close behaviour in the modal group. recordButton stores the last button
 * and code, so click tests can tell whether a click reached anything.
 */
#include "widgets/SDialog.h"

#include "widgets/Effects.h"

#include "ToolkitTestSupport.h"

namespace {

class Dialog : public ToolkitTest {};

// Reset before each click check; stays null when nothing received the click.
int lastCode = 0;
SWidget* lastButton = nullptr;
void recordButton(SWidget* button, int code) {
    lastButton = button;
    lastCode = code;
}

}  // namespace

// Large content shrinks in steps: 1000 x 500 takes two steps of 0.8 to 640 x 320, and 321 x 321
// one step to 256 x 256. The box adds 64 across and 128 down and is centred, so a 704-wide box
// sits at x 800 - 352.
TEST_F(Dialog, ShrinksLargeContentBySteps) {
    struct Case { int w, h; int shownW, shownH; };
    const Case cases[] = {{1000, 500, 640, 320}, {1000, 200, 1000, 200}, {321, 321, 256, 256}, {320, 900, 320, 900}};
    setScreenSize(1600, 1200);  // room for every box
    SDialog dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Bitmap picture(c.w, c.h);
        dialog.setup(&picture, false, nullptr);
        EXPECT_EQ(dialog.content.pixelWidth(), c.shownW);
        EXPECT_EQ(dialog.content.pixelHeight(), c.shownH);
        EXPECT_EQ(dialog.background.pixelWidth(), c.shownW + 64);
        EXPECT_EQ(dialog.background.pixelHeight(), c.shownH + 128);
        EXPECT_EQ(dialog.pixelWidth(), c.shownW + 64);
        EXPECT_EQ(dialog.pixelX(), 800 - (c.shownW + 64) / 2);
        EXPECT_EQ(dialog.pixelY(), 600 - (c.shownH + 128) / 2);
    }
    // Without content the box takes its own image's size again.
    dialog.setup(nullptr, false, nullptr);
    EXPECT_EQ(dialog.pixelWidth(), 400);
    EXPECT_EQ(dialog.pixelHeight(), 300);
    EXPECT_EQ(dialog.pixelX(), 600);
}

// Close sits 8 in from the top-right corner and is 24 wide. OK, 80 x 40, sits at y 300 - 80 + 12 =
// 232. Yes and no together span 138, with no 78 to the right of yes.
TEST_F(Dialog, PlacesItsButtons) {
    SDialog dialog;  // 400 x 300 box centred on the 400 x 300 area
    dialog.buttonRow.arrange();
    EXPECT_EQ(dialog.closeButton.pixelX(), 400 - 8 - 24);
    EXPECT_EQ(dialog.closeButton.pixelY(), 8);
    EXPECT_EQ(dialog.content.pixelX(), 32);
    EXPECT_EQ(dialog.content.pixelY(), 32);
    // OK alone, centred in a row 64 high whose bottom is 16 above the box's.
    EXPECT_EQ(dialog.okButton.pixelX(), (400 - 80) / 2);
    EXPECT_EQ(dialog.okButton.pixelY(), 300 - 80 + (64 - 40) / 2);

    // A yes/no setup hides OK, shows yes and no, and gives all four buttons the callback and a
    // pressed image.
    dialog.setup(nullptr, true, recordButton);
    dialog.buttonRow.arrange();
    EXPECT_EQ(dialog.okButton.opacity, 0);
    EXPECT_EQ(dialog.yesButton.opacity, 1);
    EXPECT_EQ(dialog.noButton.opacity, 1);
    EXPECT_EQ(dialog.yesButton.pixelX(), (400 - 138) / 2);
    EXPECT_EQ(dialog.noButton.pixelX(), (400 - 138) / 2 + 78);
    for (SWidget* b : {&dialog.closeButton, &dialog.okButton, &dialog.yesButton, &dialog.noButton}) {
        ASSERT_EQ(b->callbacks.size(), 1u);
        EXPECT_EQ(b->callbacks[0], recordButton);
        EXPECT_NE(b->pressedBitmap, nullptr);
    }
}

TEST_F(Dialog, ShownDialogIsModalUntilClosed) {
    setScreenSize(800, 600);  // the 400 x 300 box sits at (200, 150)
    Bitmap image = solidBitmap(20, 20);
    SWidget behind;
    behind.normalBitmap = &image;
    behind.setX(2);
    behind.setY(2);
    behind.callbacks.push_back(recordButton);
    topGroup()->add(&behind);

    SDialog dialog;
    dialog.setup(nullptr, true, nullptr);
    dialog.buttonRow.arrange();
    // Starting from 0 gives show a full fade to run.
    dialog.opacity = 0;
    dialog.show();
    EXPECT_EQ(dialog.parent, modalGroup());
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 1);
    EXPECT_TRUE(isModalActive());

    // Shown again while fully visible: no flicker, no redraw.
    dialog.show();
    takeRedrawRequest();
    runAnimators();
    EXPECT_FALSE(takeRedrawRequest());

    lastButton = nullptr;
    click(5, 5);  // outside the box and behind the modal group
    EXPECT_EQ(lastButton, nullptr);

    // No closes the dialog by default.
    click(dialog.noButton.pixelX() + 3, dialog.noButton.pixelY() + 3);
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 0);
    EXPECT_FALSE(isModalActive());
    click(5, 5);
    EXPECT_EQ(lastButton, &behind);
}

// Closing through the close or OK button and hide all fade the dialog out. After repeated shows,
// the modal group still holds the dialog only once.
TEST_F(Dialog, CloseButtonAndHideFadeTheDialog) {
    SDialog dialog;
    dialog.show();
    closeDialog(&dialog.closeButton, 2);
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 0);
    dialog.show();
    runSteps(12);
    closeDialog(&dialog.okButton, 2);
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 0);
    dialog.show();
    runSteps(12);
    dialog.hide();
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 0);
    EXPECT_EQ(modalGroup()->children.size(), 1u);
}
