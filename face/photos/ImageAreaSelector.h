#pragma once

#include "widgets/SDialog.h"

#include <cstdint>
#include <memory>

class Bitmap;

// The dialog in which the user frames the face on a freshly loaded photo by
// dragging the corners of a rectangle over the picture. The rectangle is
// kept in units of the image (0..1) and may be inverted while dragging. The
// dialog knows nothing of the creator: whoever opens it says what becomes of
// the framed picture.
class ImageAreaSelector : public SDialog {
public:
    // Receives the framed picture when the dialog is closed with a choice.
    using FramedHandler = void (*)(Bitmap photo);

    ImageAreaSelector();

    // Pointer release keeps the group's behaviour.
    void onPress() override;
    void onMove() override;
    void draw() override;

    // Forgets the image, the frame and the handler and sets the dialog up
    // empty.
    void resetSelection();
    // Shows the dialog with image (taken over) for framing; framed receives
    // the result (null: nobody).
    void open(std::unique_ptr<Bitmap> image, FramedHandler framed);
    // Moves the corner nearest to (u, v) there (ties: (x0, y0), (x1, y1),
    // (x0, y1), (x1, y0) in this order) and clamps the frame to 0..1.
    void moveNearestCorner(double u, double v);
    // The framed part of the image as a new three-channel bitmap, or null
    // when the frame covers nearly all of it (or there is no image). Puts
    // the frame in order first.
    std::unique_ptr<Bitmap> crop();

    std::unique_ptr<Bitmap> image;
    FramedHandler framedHandler = nullptr;
    int32_t unused = 0;
    double x0 = 0;
    double y0 = 0;
    double x1 = 1;
    double y1 = 1;
};

// The selector's button callback: "close" takes the whole image, the OK
// button the framed part (or the whole image); the result goes to the
// handler given to open and the dialog closes.
void imageAreaSelected(SWidget* button, int code);

// The one selector, registered by whoever builds it (the screen).
void setImageAreaSelector(ImageAreaSelector* selector);
ImageAreaSelector* imageAreaSelector();
