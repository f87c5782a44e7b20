#pragma once

#include <wx/timer.h>

// The 10 ms animation timer. Notifications reach the timer slot only once
// the main window is complete.
class TkTimerAnimation : public wxTimer {
public:
    void Notify() override;
};
