#pragma once

#include "widgets/SGroup.h"
#include "widgets/SPacker.h"
#include "widgets/SWidget.h"

class Bitmap;

// A box centred on the drawing area with an optional picture, a close
// button and either an OK button or Yes and No buttons. show puts it into
// the "modal" group (for good) and fades it in; while visible it takes all
// pointer events. Escape presses the close button and Enter the OK button
// while the dialog is the frontmost one (KeyDispatch.h).
class SDialog : public SGroup {
public:
    SDialog();

    // content: the picture (shared, not owned) or null. yesNo: Yes and No
    // instead of OK. callback: fired by all four buttons (named "close",
    // "ok", "yes", "no"); null means closeDialog. A picture larger than
    // 320 x 320 is shrunk by 0.8 until one side is at most 320.
    virtual void setup(Bitmap* content, bool yesNo, SCallback callback);
    virtual void show();
    virtual void hide();

    SWidget background;
    SWidget content;
    SWidget closeButton;
    SWidget okButton;
    SWidget yesButton;
    SWidget noButton;
    SPacker buttonRow;

private:
    void centre();
};

// The default button callback: fades out the dialog the button belongs to.
void closeDialog(SWidget* button, int code);
