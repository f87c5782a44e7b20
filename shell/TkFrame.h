#pragma once

#include <wx/frame.h>

// The main frame: routes idle events and the standard exit and about
// commands to their slots and swallows every other control event.
class TkFrame : public wxFrame {
public:
    TkFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style);

private:
    void onIdle(wxIdleEvent& event);
    void onQuit(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onIgnoredCommand(wxCommandEvent& event);
    void onIgnoredScroll(wxScrollEvent& event);

    wxDECLARE_EVENT_TABLE();
};
