/*
 * Runs the second order dialog as a three-state machine held in state: uploading, waiting for the
 * shop, done. reset puts the dialog back to uploading. tick runs once per animation step: it
 * bounces the bar while uploading, fills it over kShopWaitSeconds while waiting, then fills it
 * completely and makes the shop button usable. state is set by the upload worker and advanced to
 * done by tick itself. Closing while an upload runs stops the worker, and the shop button runs the
 * order's result action before the dialog fades.
 */
#include "upload/UploadDialog2.h"

#include "images/Bitmap.h"
#include "shell/DesktopServices.h"
#include "upload/DialogFrame.h"
#include "upload/OrderUpload.h"
#include "widgets/Buttons.h"
#include "widgets/Clock.h"
#include "widgets/Effects.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

namespace {

constexpr int kArrowCursor = 1;
// Left edge of the progress background and the x that the bar's positions are measured from.
constexpr int kBarLeft = 60;
constexpr int kBarWidth = 20;
constexpr int kBarTop = 80;
constexpr int kProgressWidth = 220;
// The bar bounces between these positions inside the progress background.
constexpr int kBarLow = 5;
// The bar's x runs from 65 to 255 on screen, and its 20 pixels then end at most at 275, inside the
// 220-pixel background that spans x 60 to 280.
constexpr int kBarHigh = 195;
constexpr int kTitleLeft = 24;
constexpr int kTitleTop = 14;

void makeImage(SWidget& image, const char* skin) {
    image.normalBitmap = loadNamedBitmap(skin);
    image.isSensible = false;
    image.fitBitmap();
}

void closeClicked(SWidget* button, int) {
    UploadDialog2* dialog = static_cast<UploadDialog2*>(button->parent);
    setCursorShape(kArrowCursor);
    // The worker is only stopped while the dialog still shows an upload that is running; once
    // waiting or done, closing just fades the dialog.
    if (dialog->state == UploadDialog2::kUploading && isUploadRunning()) {
        // Only the slot is released: the procedure runs to its end, and the
        // next order waits for it (see startOrder).
        stopUploadWorker();
    }
    addAnimator(dialog, fadeOut, true);
}

void shopClicked(SWidget* button, int) {
    runResultAction();
    addAnimator(button->parent, fadeOut, true);
}

}  // namespace

UploadDialog2::UploadDialog2() {
    makeImage(background, "upload_dialog_2");
    makeButton(closeButton, "close", "close");
    makeButton(shopButton, "shopButton", "upload_shop_button");
    makeImage(progressBackground, "progress_background");
    makeImage(progressBar, "progress_bar");
    sendingTitle = loadNamedBitmap("upload_title_send");
    waitingTitle = loadNamedBitmap("upload_title_wait");
    doneTitle = loadNamedBitmap("upload_title_done");
    title.normalBitmap = sendingTitle;
    title.isSensible = false;
    title.fitBitmap();
    sendingMessage = loadNamedBitmap("upload_mess_send");
    waitingMessage = loadNamedBitmap("upload_mess_bots");
    successMessage = loadNamedBitmap("upload_mess_success");
    message.normalBitmap = sendingMessage;
    message.isSensible = false;
    message.fitBitmap();
    closeButton.callbacks.push_back(closeClicked);
    shopButton.callbacks.push_back(shopClicked);
    // Enter opens the shop only once the button is usable.
    setKeyButton(this, &closeButton, kKeyEscape);
    setKeyButton(this, &shopButton, kKeyEnter);

    add(&closeButton);
    add(&shopButton);
    add(&message);
    add(&title);
    add(&progressBar);
    add(&progressBackground);
    add(&background);

    frameOrderDialog(*this, background, closeButton);
    progressBackground.setX(kBarLeft);
    progressBackground.setY(kBarTop);
    progressBackground.setWidth(kProgressWidth);
    // This position only lasts until reset, called at the end of the constructor, moves the bar to
    // kBarLeft.
    progressBar.setX(90);
    progressBar.setY(kBarTop);
    progressBar.setWidth(kBarWidth);
    shopButton.setX(58);
    shopButton.setY(120);
    message.setX(185);
    message.setY(120);
    title.setX(kTitleLeft);
    title.setY(kTitleTop);

    reset();
}

UploadDialog2::~UploadDialog2() = default;

void UploadDialog2::reset() {
    showPhase(sendingTitle, sendingMessage);
    // With step 2 the first tick gives position 2, which is clamped to kBarLow, 5.
    barPosition = 0;
    barStep = 2;
    state = kUploading;
    shopButton.isSensible = false;
    progressBar.setWidth(kBarWidth);
    progressBar.setX(kBarLeft);
    progressBar.setY(kBarTop);
    // Back to the bar image's own height, which the wait replaced.
    progressBar.height = 0;
    progressBar.heightBitmapHeightFactor = 1;
    waitStart = 0;
    progressBar.opacity = 1;
}

void UploadDialog2::showPhase(Bitmap* titleBitmap, Bitmap* messageBitmap) {
    title.normalBitmap = titleBitmap;
    message.normalBitmap = messageBitmap;
}

void UploadDialog2::coverProgressBackground() { fillProgressBackground(1); }

// The bar grows from the left edge of the progress background; an empty
// bar is hidden rather than drawn as a sliver.
void UploadDialog2::fillProgressBackground(double fill) {
    // Rounded to whole pixels: fill 0.5 gives int(110.5) = 110, fill 1 gives the full 220, and
    // fill 0.001 gives 0, which hides the bar.
    const int barWidth = int(fill * kProgressWidth + 0.5);
    progressBar.setX(kBarLeft);
    progressBar.setY(kBarTop);
    progressBar.setWidth(barWidth);
    progressBar.setHeight(progressBackground.pixelHeight());
    progressBar.opacity = barWidth > 0 ? 1 : 0;
}

double UploadDialog2::waitFill() const {
    if (state == kDone)
        return 1;
    // While uploading, or before tick has recorded when the wait started, no part of the wait has
    // passed.
    if (state != kWaiting || waitStart == 0)
        return 0;
    // Elapsed seconds over the wait's length, clamped to 0..1: 23 seconds into the 46-second wait
    // gives 0.5.
    const double fill = double(clockSeconds() - waitStart) / double(kShopWaitSeconds);
    return fill < 0 ? 0 : fill > 1 ? 1 : fill;
}

void UploadDialog2::tick() {
    if (state == kUploading) {
        shopButton.isSensible = false;
        // The bar moves 2 pixels per tick and turns at each end. For example it climbs 5, 7, ...,
        // 193, then 195 exceeds 194, is held at 195, and the step becomes -2. At the bottom, 3 is
        // raised to 5 and the step turns back to +2.
        barPosition += barStep;
        if (barPosition < kBarLow) {
            barPosition = kBarLow;
            if (barStep < 0)
                barStep = 2;
        }
        if (barPosition > kBarHigh - 1) {
            barPosition = kBarHigh;
            if (barStep > 0)
                barStep = -2;
        }
        progressBar.setX(barPosition + kBarLeft);
        requestRedraw();
        showPhase(sendingTitle, sendingMessage);
        // Keeps the wait's start unset until the first waiting tick, so the wait is timed from
        // when that tick sees the waiting state.
        waitStart = 0;
        return;
    }
    if (state == kWaiting) {
        shopButton.isSensible = false;
        showPhase(waitingTitle, waitingMessage);
        const long now = clockSeconds();
        // The first waiting tick records the start time; later ticks measure from it.
        if (waitStart == 0)
            waitStart = now;
        if (now - waitStart < kShopWaitSeconds) {
            // The bar grows by about 220 / 46, close to 5 pixels per second, so most ticks change
            // no pixel and request no redraw.
            const int before = progressBar.pixelWidth();
            fillProgressBackground(waitFill());
            if (progressBar.pixelWidth() != before)
                requestRedraw();
            return;
        }
        // The shop button is usable on the very tick the wait ends.
        state = kDone;
    }
    if (state == kDone) {
        setCursorShape(kArrowCursor);
        // A redraw is requested only on the tick the button becomes usable; later done ticks
        // repeat the same settings without one.
        if (!shopButton.isSensible)
            requestRedraw();
        shopButton.isSensible = true;
        coverProgressBackground();
        showPhase(doneTitle, successMessage);
    }
}
