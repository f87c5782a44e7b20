#pragma once

// The clock animations read, in whole seconds. Tests install their own
// source to step time without sleeping; null restores the system clock.
using ClockSource = long (*)();

long clockSeconds();
void setClockSource(ClockSource source);
