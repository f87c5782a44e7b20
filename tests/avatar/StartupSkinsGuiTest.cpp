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
        GTEST_SKIP() << guiToolsMissingMessage();

    TempDir work;
    const std::string source = QUIBLI_SOURCE_DIR;
    std::filesystem::create_directory_symlink(source + "/Resources", work.file("Resources"));
    std::filesystem::create_directory_symlink(source + "/Models", work.file("Models"));
    std::filesystem::create_directory(work.file("Documents"));

    XvfbDisplay x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    ChildProgram app;
    ASSERT_TRUE(app.start({std::string(QUIBLI_BIN_DIR) + "/quibli"}, work.path(), x.name()));
    ScreenRect canvas;
    ASSERT_TRUE(pollUntil([&] { return findClientArea(x.name(), "Quibli", canvas) && canvas.width >= 704; }))
        << "no Quibli window; program errors:\n" << app.errorOutput();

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
