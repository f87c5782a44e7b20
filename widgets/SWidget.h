#pragma once

#include "widgets/SCore.h"

#include <vector>

class Bitmap;
class SWidget;

// A widget callback gets the widget and one event code (see SWidgets.h).
using SCallback = void (*)(SWidget* widget, int code);

// A leaf that shows one bitmap. A plain SWidget takes its size from its
// normal bitmap only: all parent and screen factors start at 0. Bitmaps are
// shared, never owned.
class SWidget : public SCore {
public:
    SWidget();
    ~SWidget() override;

    int pixelWidth() const override;
    int pixelHeight() const override;
    int pixelX() const override;
    int pixelY() const override;

    void onRelease() override;
    void onPress() override;
    void onMove() override;
    // Draws the current bitmap as one textured quad; needs a GL context.
    void draw() override;
    bool contains(int px, int py) const override;

    void setX(int v) override;
    void setY(int v) override;
    void setWidth(int v) override;
    void setHeight(int v) override;
    void fillParent() override;
    void fillScreen() override;
    bool isA(const char* className) const override;

    // Sized by the normal bitmap alone.
    virtual void fitBitmap();

    // The bitmap draw would show now (hover, press, sensitivity), or null
    // when the widget is invisible. Falls back to normalBitmap when the
    // state bitmap is missing or empty.
    Bitmap* currentBitmap() const;
    // Calls every callback in list order with code.
    void fireCallbacks(int code);

    double xBitmapWidthFactor = 0;
    double yBitmapHeightFactor = 0;
    double widthBitmapWidthFactor = 1;
    double heightBitmapHeightFactor = 1;
    int callbackMode = 2;
    std::vector<SCallback> callbacks;
    Bitmap* normalBitmap;
    Bitmap* highlightedBitmap = nullptr;
    Bitmap* pressedBitmap = nullptr;
    Bitmap* unsensibleBitmap = nullptr;
    bool drawHighligtedWhenPressedAndOut = false;
    bool acceptHighligth = true;

private:
    double bitmapWidth() const;
    double bitmapHeight() const;
};

// The shared 16 x 16 mid-grey (128, 128, 128) image every SWidget starts
// with; made on first use and never freed.
Bitmap* defaultBitmap();
