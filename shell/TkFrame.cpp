/*
 * Implements the main frame's event routing and the window requests declared in Tk.h. Each request
 * checks the global frame or canvas pointer, so calls made before OnInit do nothing. The refresh
 * counter is raised before that check, so it counts requests even without a window.
 */
#include "shell/TkFrame.h"

#include "shell/Tk.h"
#include "shell/TkApp.h"
#include "shell/TkEvents.h"
#include "shell/TkGLCanvas.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

// First matching entry wins: exit and about come before the catch-all.
wxBEGIN_EVENT_TABLE(TkFrame, wxFrame)
    EVT_IDLE(TkFrame::onIdle)
    EVT_MENU(wxID_EXIT, TkFrame::onQuit)
    EVT_MENU(wxID_ABOUT, TkFrame::onAbout)
    EVT_MENU(wxID_ANY, TkFrame::onIgnoredCommand)
    EVT_BUTTON(wxID_ANY, TkFrame::onIgnoredCommand)
    EVT_COMBOBOX(wxID_ANY, TkFrame::onIgnoredCommand)
    EVT_CHECKBOX(wxID_ANY, TkFrame::onIgnoredCommand)
    EVT_TEXT(wxID_ANY, TkFrame::onIgnoredCommand)
    EVT_COMMAND(wxID_ANY, wxEVT_SPINCTRL, TkFrame::onIgnoredCommand)
    EVT_SCROLL(TkFrame::onIgnoredScroll)
wxEND_EVENT_TABLE()

TkFrame::TkFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, style) {}

void TkFrame::onIdle(wxIdleEvent&) { tkFire(TkSlot::idle); }

void TkFrame::onQuit(wxCommandEvent&) {
    tkFire(TkSlot::quit);
    // The quit handler runs first, while the window still exists; passing true forces the close so
    // it cannot be vetoed.
    Close(true);
}

void TkFrame::onAbout(wxCommandEvent&) { tkFire(TkSlot::about); }
// Handling these events here, with an empty body, keeps them from being passed on further.
void TkFrame::onIgnoredCommand(wxCommandEvent&) {}
void TkFrame::onIgnoredScroll(wxScrollEvent&) {}

void tkSetFrameTitle(const char* title) {
    if (tkMainFrame)
        tkMainFrame->SetTitle(wxString::FromUTF8(title ? title : ""));
}

namespace {
int refreshRequests = 0;
}  // namespace

int tkCanvasRefreshRequests() { return refreshRequests; }

void tkRefreshCanvas() {
    ++refreshRequests;
    // Invalidates the whole canvas; the repaint happens later through the event loop unless
    // tkUpdateCanvas forces it.
    if (tkMainCanvas)
        tkMainCanvas->Refresh(true);
}

void tkUpdateCanvas() {
    // Repaints invalidated areas right away instead of waiting for the event loop.
    if (tkMainCanvas)
        tkMainCanvas->Update();
}
