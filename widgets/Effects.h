#pragma once

// The toolkit's animators and the modal message. Animators keep their state
// in the widget (opacity, scale and the properties "timeFadeOut" and
// "shakeEffect"), so any widget can run any of them; each returns true to
// stay registered (see addAnimator in SWidgets.h).

class SCore;
class SWidget;

// opacity += 0.1 up to 1 with a redraw request; done at 1. A widget already
// at 1 stops at once without a redraw request.
bool fadeIn(SCore* widget);
// opacity -= 0.1 down to 0 with a redraw request; done on the step after
// the one that reaches 0, at once when already at 0.
bool fadeOut(SCore* widget);
// The first step remembers the clock (clockSeconds, whole seconds); once
// more than 3 (or 7) seconds have passed, adds fadeOut for the widget and is
// done.
bool timedFadeOut3(SCore* widget);
bool timedFadeOut7(SCore* widget);
// Three steps setting scale to 1.2, 1.0 and 0.8, each with a redraw
// request. The scale stays at 0.8 afterwards.
bool shake(SCore* widget);

// Centres the skin image name on the drawing area in front of companion,
// both in the "modal" group, and fades both out after 3 to 4 seconds or at
// once when the image is clicked. Companion must not have a parent yet.
// Returns the image widget, which lives until the process ends.
SWidget* showModalMessage(const char* imageName, SCore* companion);
