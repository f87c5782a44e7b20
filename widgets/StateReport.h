#pragma once

// Whether the screens should write their state reports (what they show and
// where their buttons are) on standard output, for the checks that drive
// the program from outside. Off in normal use; the environment setting
// QUIBLI_REPORT_STATE=1 turns it on. Read once per process.

#include <cstdlib>
#include <cstring>

inline bool stateReportRequested() {
    static const bool requested = [] {
        const char* value = std::getenv("QUIBLI_REPORT_STATE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return requested;
}
