#include "shell/TkGLCanvas.h"

#include "shell/Tk.h"
#include "shell/TkEvents.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(TkGLCanvas, wxGLCanvas)
    EVT_SIZE(TkGLCanvas::onSize)
    EVT_PAINT(TkGLCanvas::onPaint)
    EVT_ERASE_BACKGROUND(TkGLCanvas::onEraseBackground)
    EVT_ENTER_WINDOW(TkGLCanvas::onEnterWindow)
    EVT_MOUSE_EVENTS(TkGLCanvas::onMouse)
    EVT_KEY_DOWN(TkGLCanvas::onKeyDown)
wxEND_EVENT_TABLE()

namespace {

// The paint handler swaps buffers and the screens clear depth, so both a
// double-buffered colour buffer and a depth buffer are required.
wxGLAttributes canvasAttributes() {
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

} // namespace

TkGLCanvas::TkGLCanvas(wxWindow* parent)
    : wxGLCanvas(parent, canvasAttributes(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE) {
    context = std::make_unique<wxGLContext>(this);
    if (!context->IsOK())
        context.reset();
}

TkGLCanvas::~TkGLCanvas() = default;

void TkGLCanvas::onSize(wxSizeEvent& event) {
    event.Skip();
    // The client size counts the desktop's units; on a dense screen the GL
    // buffer behind it has scale times as many pixels each way.
    const wxSize size = GetClientSize();
    const int scale = std::max(1, int(std::lround(GetContentScaleFactor())));
    tkStoreCanvasSize(size.GetWidth(), size.GetHeight(), scale);
    // Making the context current needs a realised window.
    if (!context || !IsShownOnScreen())
        return;
    SetCurrent(*context);
    if (tkIsRegistered(TkSlot::resize))
        tkFire(TkSlot::resize);
    else
        glViewport(0, 0, size.GetWidth() * scale, size.GetHeight() * scale);
}

void TkGLCanvas::paintNow() {
    if (!context)
        return;
    SetCurrent(*context);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    tkFire(TkSlot::draw);
    glFlush();
    SwapBuffers();
}

void TkGLCanvas::onPaint(wxPaintEvent&) {
    if (painting)
        return;
    painting = true;
    {
        wxPaintDC dc(this);
        paintNow();
    }
    painting = false;
}

// Erasing would flash the background colour; repaint in place instead. A
// paint device context is only valid inside a paint event, and GL needs
// none, so the erase path draws without one.
void TkGLCanvas::onEraseBackground(wxEraseEvent&) {
    if (painting)
        return;
    painting = true;
    paintNow();
    painting = false;
}

void TkGLCanvas::onEnterWindow(wxMouseEvent& event) {
    SetFocus();
    onMouse(event);
}

void TkGLCanvas::onMouse(wxMouseEvent& event) {
    TkMouse kind = TkMouse::other;
    // The second press of a quick double click arrives as a double-click
    // event, not as a press; it is a press all the same, or a button clicked
    // twice in a row would see only one of its presses and both releases.
    if (event.LeftDown() || event.LeftDClick())
        kind = TkMouse::leftDown;
    else if (event.LeftUp())
        kind = TkMouse::leftUp;
    else if (event.RightDown() || event.RightDClick())
        kind = TkMouse::rightDown;
    else if (event.RightUp())
        kind = TkMouse::rightUp;
    else if (event.Moving() || event.Dragging())
        kind = TkMouse::move;
    tkMouseEvent(kind, event.GetX(), event.GetY(), event.Dragging());
}

void TkGLCanvas::onKeyDown(wxKeyEvent& event) {
    int modifiers = 0;
    if (event.ControlDown())
        modifiers |= kTkModifierControl;
    if (event.ShiftDown())
        modifiers |= kTkModifierShift;
    if (event.AltDown())
        modifiers |= kTkModifierAlt;
    tkKeyDownEvent(event.GetKeyCode(), modifiers);
}
