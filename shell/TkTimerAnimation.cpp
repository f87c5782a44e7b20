/*
 * Each tick of this timer calls tkTimerNotified and does nothing else.
 */
#include "shell/TkTimerAnimation.h"

#include "shell/TkEvents.h"

void TkTimerAnimation::Notify() { tkTimerNotified(); }
