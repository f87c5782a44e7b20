#include "widgets/Clock.h"

#include <ctime>

namespace {
ClockSource source = nullptr;
}

// Seconds come from the installed source if there is one, otherwise from std::time.
long clockSeconds() { return source ? source() : long(std::time(nullptr)); }

void setClockSource(ClockSource s) { source = s; }
