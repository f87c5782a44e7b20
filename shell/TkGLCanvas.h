#pragma once

#include <wx/glcanvas.h>

#include <memory>

// The OpenGL canvas that fills the frame: double-buffered with a depth
// buffer. Paint runs the draw slot between clearing and swapping; mouse,
// key and size events go to their slots.
class TkGLCanvas : public wxGLCanvas {
public:
    explicit TkGLCanvas(wxWindow* parent);
    ~TkGLCanvas() override;

    bool hasContext() const { return context != nullptr; }

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void onEnterWindow(wxMouseEvent& event);
    void onMouse(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    // Clears, fires draw and swaps; the caller holds whatever device context
    // the platform needs.
    void paintNow();

    std::unique_ptr<wxGLContext> context;
    bool painting = false;  // the paint guard

    wxDECLARE_EVENT_TABLE();
};
