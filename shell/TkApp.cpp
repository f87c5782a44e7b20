#include "shell/TkApp.h"

#include "shell/AppRegistration.h"
#include "shell/DesktopServices.h"
#include "shell/TkDragAndDropManager.h"
#include "shell/TkEvents.h"
#include "shell/TkFrame.h"
#include "shell/TkGLCanvas.h"
#include "shell/TkTimerAnimation.h"

#include "images/ImageFile.h"

#include <cstdio>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/sizer.h>

// The icon is drawn by the skin generator beside the other skins.
#include "Resources/quibli_icon.xpm"

TkFrame* tkMainFrame = nullptr;
TkGLCanvas* tkMainCanvas = nullptr;

namespace {
constexpr int kFrameWidth = 704;
constexpr int kFrameHeight = 576;
constexpr int kTimerPeriodMs = 10;
constexpr int kArrowCursor = 1;
} // namespace

bool TkApp::OnInit() {
    // Diagnostics go to standard output; whole lines reach a pipe or file
    // as they are printed instead of when the buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The timer needs the application object; it ticks from here on but its
    // notifications are swallowed until the gate opens below.
    static TkTimerAnimation timer;
    timer.Start(kTimerPeriodMs, wxTIMER_CONTINUOUS);

    initImageHandlers();

    tkMainFrame = new TkFrame(wxString(), wxDefaultPosition, wxSize(kFrameWidth, kFrameHeight),
                              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
    tkMainFrame->SetIcon(wxIcon(quibli_icon_xpm));
    tkMainFrame->SetBackgroundColour(*wxWHITE);
    wxMenuBar* menuBar = new wxMenuBar();
    tkMainFrame->SetMenuBar(menuBar);
    tkMainFrame->SetMinSize(wxSize(kFrameWidth, kFrameHeight));

    tkMainCanvas = new TkGLCanvas(tkMainFrame);
    tkMainFrame->SetDropTarget(new TkDragAndDropManager());

    wxBoxSizer* vertical = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* horizontal = new wxBoxSizer(wxHORIZONTAL);

    registerApplication();

    setCursorShape(kArrowCursor);
    tkMainFrame->SetMenuBar(menuBar);

    horizontal->Add(tkMainCanvas, 1, wxEXPAND);
    vertical->Add(horizontal, 1, wxEXPAND);
    tkMainFrame->SetSizer(vertical);

    tkMainFrame->Show(true);
    tkMainFrame->Enable(true);
    timerGate = true;
    return true;
}
