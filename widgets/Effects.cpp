/*
 * Animators that keep their progress in the widget's opacity, scale and properties, and that stay
 * registered until they return false. The timed fades only watch the clock, and once their limit
 * has passed they hand over to fadeOut. The modal message registers the timed fade for both its
 * image and its companion, and its click callback skips the wait by adding fadeOut at once.
 */
#include "widgets/Effects.h"

#include "widgets/Clock.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

namespace {

const char* const kTimeFadeOut = "timeFadeOut";
const char* const kShakeEffect = "shakeEffect";
const char* const kModalWidget = "modalWidget";

// A stored start of 0 means "not started", so the clock must not read 0.
bool timedFadeOut(SCore* widget, long limit) {
    const long now = clockSeconds();
    const long start = long(getProperty(widget, kTimeFadeOut));
    if (start == 0) {
        setProperty(widget, kTimeFadeOut, now);
        return true;
    }
    // With limit 3 and a start of 100, the wait goes on through 103 and hands over at 104.
    if (now - start <= limit)
        return true;
    addAnimator(widget, fadeOut, false);
    requestRedraw();
    // Cleared so that a later run of this animator on the same widget starts a new wait.
    setProperty(widget, kTimeFadeOut, 0);
    return false;
}

void closeModalMessage(SWidget* image, int) {
    addAnimator(image, fadeOut, true);
    // This is the companion pointer stored by showModalMessage, so it fades together with the
    // image.
    if (SCore* companion = reinterpret_cast<SCore*>(getProperty(image, kModalWidget)))
        addAnimator(companion, fadeOut, true);
}

}  // namespace

bool fadeIn(SCore* widget) {
    if (widget->opacity >= 1)
        return false;
    widget->opacity += 0.1;
    if (widget->opacity > 1)
        widget->opacity = 1;
    requestRedraw();
    return widget->opacity < 1;
}

bool fadeOut(SCore* widget) {
    if (widget->opacity <= 0)
        return false;
    widget->opacity -= 0.1;
    if (widget->opacity < 0)
        widget->opacity = 0;
    requestRedraw();
    // Unlike fadeIn, the end is only tested before a step: the step that
    // reaches 0 keeps the fade registered, and the next one ends it.
    return true;
}

bool timedFadeOut3(SCore* widget) { return timedFadeOut(widget, 3); }
bool timedFadeOut7(SCore* widget) { return timedFadeOut(widget, 7); }

bool shake(SCore* widget) {
    const intptr_t k = getProperty(widget, kShakeEffect) + 1;
    setProperty(widget, kShakeEffect, k);
    // k = 1, 2 and 3 give scales of 1.2, 1.0 and 0.8.
    widget->scale = 1 + 0.2 * (1 - double(k - 1));
    requestRedraw();
    if (k < 3)
        return true;
    setProperty(widget, kShakeEffect, 0);
    return false;
}

SWidget* showModalMessage(const char* imageName, SCore* companion) {
    SWidget* image = new SWidget;
    image->normalBitmap = loadNamedBitmap(imageName);
    image->setX(0);
    image->setY(0);
    // Together with the bitmap factors of -0.5, this puts the image's centre on the screen's
    // centre.
    image->xScreenWidthFactor = 0.5;
    image->yScreenHeightFactor = 0.5;
    image->xBitmapWidthFactor = -0.5;
    image->yBitmapHeightFactor = -0.5;
    image->fitBitmap();
    setProperty(image, kModalWidget, reinterpret_cast<intptr_t>(companion));
    modalGroup()->add(image);
    modalGroup()->add(companion);
    addAnimator(image, timedFadeOut3, false);
    addAnimator(companion, timedFadeOut3, false);
    image->callbacks.push_back(closeModalMessage);
    return image;
}
