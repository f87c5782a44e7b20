/*
 * A framing dialog: open takes over a loaded bitmap and shows it, a press on the picture captures
 * the pointer and each move drags the nearest frame corner, and draw outlines the frame in screen
 * pixels. Its button callback reaches the dialog through the registered selector, crops or keeps
 * the whole image, hands it to the stored handler, then resets and closes.
 */
#include "face/photos/ImageAreaSelector.h"

#include "images/Bitmap.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

namespace {

ImageAreaSelector* theSelector = nullptr;

double clampUnit(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

void setImageAreaSelector(ImageAreaSelector* selector) { theSelector = selector; }
ImageAreaSelector* imageAreaSelector() { return theSelector; }

ImageAreaSelector::ImageAreaSelector() { resetSelection(); }

void ImageAreaSelector::resetSelection() {
    x0 = 0;
    y0 = 0;
    x1 = 1;
    y1 = 1;
    setup(nullptr, false, nullptr);
    image.reset();
    framedHandler = nullptr;
    content.name = "message";
}

void ImageAreaSelector::open(std::unique_ptr<Bitmap> loaded, FramedHandler framed) {
    resetSelection();
    // The raw pointer is taken while loaded still owns the bitmap; the move below keeps the same
    // object, so the pointer stays valid.
    setup(loaded.get(), false, imageAreaSelected);
    image = std::move(loaded);
    framedHandler = framed;
    show();
}

// Only a press landing on the picture captures the pointer; the immediate onMove puts a corner
// under it at once.
void ImageAreaSelector::onPress() {
    if (pressedWidget)
        return;
    SDialog::onPress();
    if (pressedWidget != &content)
        return;
    pressedWidget = this;
    hoveredWidget = this;
    onMove();
}

void ImageAreaSelector::onMove() {
    if (pressedWidget != this || !mouseButtonDown) {
        SDialog::onMove();
        return;
    }
    const int px = content.pixelX(), py = content.pixelY();
    const int w = content.pixelWidth(), h = content.pixelHeight();
    // The pointer in units of the picture, 0 on a zero-size picture; values outside 0..1 are
    // clamped after the move.
    const double u = w == 0 ? 0 : double(pointerX - px) / w;
    const double v = h == 0 ? 0 : double(pointerY - py) / h;
    moveNearestCorner(u, v);
    requestRedraw();
}

void ImageAreaSelector::moveNearestCorner(double u, double v) {
    // From frame (0, 0)-(1, 1), pointer (0.8, 0.1) is 0.05 from (x1, y0) against 0.65 or more for
    // the others, so x1 = 0.8, y0 = 0.1.
    double* corners[4][2] = {{&x0, &y0}, {&x1, &y1}, {&x0, &y1}, {&x1, &y0}};
    int nearest = 0;
    double best = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = *corners[i][0] - u, dy = *corners[i][1] - v;
        const double d = dx * dx + dy * dy;
        if (i == 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    *corners[nearest][0] = u;
    *corners[nearest][1] = v;
    x0 = clampUnit(x0);
    y0 = clampUnit(y0);
    x1 = clampUnit(x1);
    y1 = clampUnit(y1);
}

std::unique_ptr<Bitmap> ImageAreaSelector::crop() {
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // A frame reaching within 0.1 of every edge counts as the whole image, and the callback then
    // passes the image itself.
    if (x0 < 0.1 && y0 < 0.1 && x1 > 0.9 && y1 > 0.9)
        return nullptr;
    if (!image)
        return nullptr;
    const int iw = image->getWidth(), ih = image->getHeight();
    // Rounded, at least one pixel: a 1000-wide image framed 0.2..0.7 gives 500 columns from column
    // 200.
    const int W = std::max(1, int(0.5 + iw * (x1 - x0)));
    const int H = std::max(1, int(0.5 + ih * (y1 - y0)));
    std::unique_ptr<Bitmap> part(new Bitmap(W, H));
    image->extract(*part, int(0.5 + iw * x0), int(0.5 + ih * y0));
    return part;
}

void ImageAreaSelector::draw() {
    SDialog::draw();
    if (opacity != 1.0)
        return;
    const double px = content.pixelX(), py = content.pixelY();
    const double w = content.pixelWidth(), h = content.pixelHeight();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenWidth - 1, screenHeight - 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    setUnitLineWidth(3);
    glColor3f(1, 1, 1);
    glBegin(GL_LINE_LOOP);
    glVertex2d(px + w * x0, py + h * y0);
    glVertex2d(px + w * x1, py + h * y0);
    glVertex2d(px + w * x1, py + h * y1);
    glVertex2d(px + w * x0, py + h * y1);
    glEnd();
    glLineWidth(1);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void imageAreaSelected(SWidget* button, int code) {
    ImageAreaSelector* selector = theSelector;
    if (selector && selector->image) {
        std::unique_ptr<Bitmap> part;
        if (button->name != "close")
            part = selector->crop();
        if (selector->framedHandler)
            selector->framedHandler(part ? *part : *selector->image);
    }
    if (selector)
        selector->resetSelection();
    closeDialog(button, code);
}
