// The registered timer handler on a real frame and GL canvas, in this
// process, on a private X server: a pending redraw request must become a
// repaint of the canvas, seen as the draw slot firing.
#include "shell/AppRegistration.h"
#include "shell/Tk.h"
#include "shell/TkApp.h"
#include "shell/TkEvents.h"
#include "shell/TkFrame.h"
#include "shell/TkGLCanvas.h"
#include "widgets/SWidgets.h"

#include "GuiSession.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

int draws = 0;
void countDraw() { ++draws; }

// Runs the GUI library's pending events for about ms milliseconds.
void pumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pumps until the draw count has stayed the same for quietMs, or timeoutMs.
void pumpUntilQuiet(int quietMs, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int seen = -1;
    while (seen != draws && std::chrono::steady_clock::now() < end) {
        seen = draws;
        pumpFor(quietMs);
    }
}

}  // namespace

TEST(TimerRefresh, PendingRedrawRequestRepaintsTheCanvas) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    XvfbDisplay x;
    ASSERT_TRUE(x.start(320, 240));
    setenv("DISPLAY", x.name().c_str(), 1);

    int argc = 1;
    char name[] = "timer_refresh_test";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());

    // Only paint events draw; idle events stay out of the way so that the
    // timer alone can turn the request into a refresh.
    tkRegisterDraw(countDraw);
    tkRegisterIdle(nullptr);
    tkMainFrame = new TkFrame("timer refresh", wxDefaultPosition, wxSize(200, 150), wxDEFAULT_FRAME_STYLE);
    tkMainCanvas = new TkGLCanvas(tkMainFrame);
    tkMainFrame->Show(true);
    pumpUntilQuiet(400, 10000);
    ASSERT_TRUE(tkMainCanvas->hasContext());
    ASSERT_GT(draws, 0) << "the canvas never painted after being shown";

    struct Case {
        const char* name;
        bool request;
        bool repainted;
    };
    const Case cases[] = {{"no request: nothing repaints", false, false}, {"a request repaints", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uiBusy = 0;
        if (c.request)
            requestRedraw();
        const int before = draws;
        timerHandler();
        EXPECT_FALSE(takeRedrawRequest()) << "the timer takes the request";
        if (c.repainted) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (draws == before && std::chrono::steady_clock::now() < end)
                pumpFor(20);
            EXPECT_GT(draws, before);
        } else {
            pumpFor(300);
            EXPECT_EQ(draws, before);
        }
    }

    tkRegisterDraw(nullptr);
    tkMainFrame->Destroy();
    tkMainFrame = nullptr;
    tkMainCanvas = nullptr;
    pumpFor(50);
    wxEntryCleanup();
}
