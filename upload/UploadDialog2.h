#pragma once

#include "widgets/SGroup.h"
#include "widgets/SWidget.h"

#include <atomic>

class Bitmap;

// The second order dialog: progress while the worker uploads, the wait while
// the shop prepares the order, then the shop button. Centred on the drawing
// area at the size of its background. Escape closes it, Enter opens the
// shop once the shop button is usable.
class UploadDialog2 : public SGroup {
public:
    enum State : int { kUploading = 0, kWaiting = 1, kDone = 2 };
    // How long the shop needs after an upload before its page shows the order.
    static constexpr long kShopWaitSeconds = 46;

    UploadDialog2();
    ~UploadDialog2() override;

    // Back to the start of an upload: sending message, bar at the left
    // moving right, shop button not sensible.
    void reset();
    // One animation step, run while the dialog is fully shown. While the
    // shop prepares the order the bar fills the progress background over the
    // wait's length, read from clockSeconds.
    void tick();
    // How much of the wait has passed, 0 to 1 (0 before the wait starts, 1
    // once it is over).
    double waitFill() const;

    SWidget background;
    SWidget closeButton;
    SWidget shopButton;
    SWidget progressBackground;
    SWidget progressBar;
    SWidget message;
    // The title in the card's band says what the dialog is doing: sending,
    // waiting for the shop, done.
    SWidget title;
    Bitmap* sendingTitle;
    Bitmap* waitingTitle;
    Bitmap* doneTitle;
    Bitmap* sendingMessage;
    Bitmap* waitingMessage;
    Bitmap* successMessage;

    // Written by the upload worker when it ends, hence atomic.
    std::atomic<int> state{kUploading};
    int barPosition = 0;
    int barStep = 2;
    long waitStart = 0;  // seconds; 0 = the wait has not started

private:
    void coverProgressBackground();
    void fillProgressBackground(double fill);
    void showPhase(Bitmap* titleBitmap, Bitmap* messageBitmap);
};
