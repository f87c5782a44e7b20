// Drags landmarks in the real program under a private X server: launch the
// face creator, load a plain photo through the file chooser, go to the
// outline step and pull the handle at image right outwards, then go to the
// features step and pull an eye's inner end down. Screenshots before and
// after each drag show the overlay following the handle. The program reports
// the creator's step, its photo view and its offered buttons on standard
// output; handle positions follow from the view and the launch alignment.
#include "CreatorReport.h"
#include "GuiSession.h"
#include "TempDir.h"

#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The photo's one colour; whatever else shows in the view is drawn over it.
constexpr int kPhotoR = 235, kPhotoG = 215, kPhotoB = 40;

bool isPhoto(const Screenshot::Pixel& p) {
    return std::abs(p.r - kPhotoR) <= 10 && std::abs(p.g - kPhotoG) <= 10 && std::abs(p.b - kPhotoB) <= 10;
}

// The feature lines' blue, (0.3, 0.6, 1.0).
bool isFeatureBlue(const Screenshot::Pixel& p) {
    return std::abs(p.r - 77) <= 25 && std::abs(p.g - 153) <= 25 && p.b >= 220;
}

class LandmarkSession : public QuibliSession {
public:
    std::string waitForStep(int step, const std::vector<std::string>& buttons) {
        return waitForCreatorStep(app, step, buttons);
    }
    bool clickButton(const std::string& line, const std::string& name, int dx = 0) {
        return clickReportedButton(*this, line, name, dx);
    }
    // A drag in canvas pixels, in small steps as a hand would make it.
    bool drag(int fromX, int fromY, int toX, int toY) {
        if (!pressAt(x.name(), canvas.x + fromX, canvas.y + fromY))
            return false;
        for (int i = 1; i <= 10; ++i)
            if (!moveTo(x.name(), canvas.x + fromX + (toX - fromX) * i / 10, canvas.y + fromY + (toY - fromY) * i / 10))
                return false;
        return releaseButton(x.name()) && moveTo(x.name(), canvas.x + 2, canvas.y + canvas.height - 2);
    }
    // Pixels of the canvas rectangle (x0, y0)..(x1, y1) that match, in one
    // screenshot; -1 when none could be taken.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) {
        Screenshot shot;
        if (!shot.capture(x.name()))
            return -1;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int xx = x0; xx <= x1; ++xx)
                n += test(shot.at(canvas.x + xx, canvas.y + y)) ? 1 : 0;
        return n;
    }
};

TEST(LandmarksGui, OverlayFollowsADraggedOutlineHandleAndFeatureEnd) {
    if (!guiToolsAvailable())
        GTEST_SKIP() << guiToolsMissingMessage();

    LandmarkSession s;
    std::string why;
    ASSERT_TRUE(s.start(&why)) << why;
    const std::string mainWindow = mainWindowId(s.x.name());

    Bitmap plain(120, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            plain.setPixel(x, y, kPhotoR, kPhotoG, kPhotoB);
    const std::string photo = s.work.file("Documents/plain.png");
    ASSERT_TRUE(plain.save(photo.c_str(), false));

    std::string hidden;
    ASSERT_TRUE(pollUntil([&] { return !(hidden = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty(); }))
        << s.app.output();
    ASSERT_TRUE(s.clickButton(hidden, "launch"));
    std::string line = s.waitForStep(10, {"loadImage"});
    ASSERT_FALSE(line.empty()) << s.app.output();

    ASSERT_TRUE(s.clickButton(line, "loadImage"));
    ASSERT_TRUE(chooseFile(s.x.name(), mainWindow, photo));
    std::string selector;
    ASSERT_TRUE(pollUntil([&] { return !(selector = lastLine(s.app.output(), "Area selector picture=", {})).empty(); }))
        << s.app.output();
    ASSERT_TRUE(s.clickButton(selector, "ok"));
    // The selector fades out; until it is gone it takes the clicks.
    ASSERT_TRUE(pollUntil([&] { return lastLine(s.app.output(), "Area selector", {}) == "Area selector closed"; }))
        << s.app.output();

    line = s.waitForStep(10, {"next"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    // Successive clicks on one spot would make a double click.
    ASSERT_TRUE(s.clickButton(line, "next", -12));
    line = s.waitForStep(12, {"next", "previous"});
    ASSERT_FALSE(line.empty()) << s.app.output() << s.app.errorOutput() << s.app.isRunning();
    const std::vector<int> view = numbersOf(line, "view");
    ASSERT_EQ(view.size(), 3u) << line;
    const int left = view[0], top = view[1], side = view[2];

    // Step 12: handle 0 lies right of the photo centre at
    // (side / 4) x 0.518 x 1.5 with the launch alignment.
    const int cx = left + side / 2, cy = top + side / 2;
    const int handleX = cx + static_cast<int>(side / 4.0 * 0.518 * 1.5);
    // The band the handle is pulled across, clear of the head before.
    const int bandX0 = handleX + 12, bandX1 = handleX + 28, bandY0 = cy - 10, bandY1 = cy + 10;
    auto notPhoto = [](const Screenshot::Pixel& p) { return !isPhoto(p); };
    // The baseline is taken once the page has finished sliding in.
    ASSERT_TRUE(waitForSteadyScreen(s.x.name(), ScreenRect{s.canvas.x + left, s.canvas.y + top, side, side}));
    int before = -1;
    ASSERT_TRUE(pollUntil([&] {
        // The sprite ring around the handle shows over the photo.
        return s.count(handleX - 7, cy - 7, handleX + 7, cy + 7, notPhoto) > 10 &&
               (before = s.count(bandX0, bandY0, bandX1, bandY1, notPhoto)) >= 0;
    })) << "no handle at " << handleX << "," << cy;
    EXPECT_LT(before, 10);

    ASSERT_TRUE(s.drag(handleX, cy, handleX + 40, cy));
    int after = -1;
    EXPECT_TRUE(pollUntil([&] {
        after = s.count(bandX0, bandY0, bandX1, bandY1, notPhoto);
        return after > before + 40;
    })) << "overlay did not follow: " << before << " -> " << after;
    // The handle sits where it was dropped.
    EXPECT_GT(s.count(handleX + 33, cy - 7, handleX + 47, cy + 7, notPhoto), 10);

    // Step 13: the inner end of the eye at image right, (0.0537, 0.0847) on
    // the head, lies at photo (0.0805, 0.1271).
    ASSERT_TRUE(s.clickButton(line, "next", 12));
    line = s.waitForStep(13, {"next", "previous"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    const int endX = left + static_cast<int>(side * (1 + 0.0536723 * 1.5) / 2);
    const int endY = top + static_cast<int>(side * (1 - 0.0847458 * 1.5) / 2);
    const int startX = left + static_cast<int>(side * (1 + 0.146893 * 1.5) / 2);
    const int startY = top + static_cast<int>(side * (1 - 0.0819209 * 1.5) / 2);
    const int newEndY = endY + 40;
    // The middle of the eye line now and where it will be.
    const int oldMidX = (startX + endX) / 2, oldMidY = (startY + endY) / 2;
    const int newMidY = (startY + newEndY) / 2;
    int blueOld = -1, blueNew = -1;
    ASSERT_TRUE(pollUntil([&] {
        blueOld = s.count(oldMidX - 2, oldMidY - 2, oldMidX + 2, oldMidY + 2, isFeatureBlue);
        return blueOld > 0;
    })) << "no eye line at " << oldMidX << "," << oldMidY;
    blueNew = s.count(oldMidX - 2, newMidY - 2, oldMidX + 2, newMidY + 2, isFeatureBlue);
    EXPECT_EQ(blueNew, 0);

    ASSERT_TRUE(s.drag(endX, endY, endX, newEndY));
    EXPECT_TRUE(pollUntil([&] {
        blueOld = s.count(oldMidX - 2, oldMidY - 2, oldMidX + 2, oldMidY + 2, isFeatureBlue);
        blueNew = s.count(oldMidX - 2, newMidY - 2, oldMidX + 2, newMidY + 2, isFeatureBlue);
        return blueOld == 0 && blueNew > 0;
    })) << "eye line did not follow: old " << blueOld << " new " << blueNew;

    EXPECT_EQ(s.app.output().find("Bitmap not found"), std::string::npos) << s.app.output();
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

}  // namespace
