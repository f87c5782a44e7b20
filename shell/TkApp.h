#pragma once

#include <wx/app.h>

class TkFrame;
class TkGLCanvas;
class TkTimerAnimation;

// The application object. OnInit builds the main window, runs the
// application registration and opens the timer gate; it never fails.
class TkApp : public wxApp {
public:
    bool OnInit() override;
};

// The one main frame and its canvas, null before OnInit.
extern TkFrame* tkMainFrame;
extern TkGLCanvas* tkMainCanvas;
