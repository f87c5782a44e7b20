// Starting the real program with the committed resources: every skin image
// it looks up while building its screen is found.

#include "GuiSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool isColourful(Screenshot::Pixel p) {
    int hi = std::max(p.r, std::max(p.g, p.b)), lo = std::min(p.r, std::min(p.g, p.b));
    return hi - lo > 60;
}

TEST(StartupSkins, ProgramStartsWithoutAMissingBitmap) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    QuibliSession session;
    std::string why;
    ASSERT_TRUE(session.start(&why)) << why;
    const XvfbDisplay& x = session.x;
    ChildProgram& app = session.app;
    const ScreenRect& canvas = session.canvas;

    // The screen is built before the first paint, so once the start-up logo
    // shows in colour every skin lookup has happened.
    Screenshot shot;
    ASSERT_TRUE(pollUntil([&] {
        if (!shot.capture(x.name()))
            return false;
        int colourful = 0;
        for (int yy = canvas.y; yy < canvas.y + canvas.height; yy += 4)
            for (int xx = canvas.x; xx < canvas.x + canvas.width; xx += 4)
                colourful += isColourful(shot.at(xx, yy));
        return colourful > 200;
    })) << "the canvas never showed the logo";
    EXPECT_EQ(app.output().find("Bitmap not found"), std::string::npos) << app.output();
    EXPECT_TRUE(app.isRunning());
}

}  // namespace
