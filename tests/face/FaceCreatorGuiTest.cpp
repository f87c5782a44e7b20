// Drives the face creator in the real program under a private X server:
// launch it from its button, load a photo of four coloured quadrants
// through the file chooser, frame one quadrant in the area selector,
// confirm, and see that quadrant fill the photo view; then go forward to
// the side photo step and back. The program reports the creator's step and
// the click points of its offered buttons on standard output.
#include "CreatorReport.h"
#include "GuiSession.h"
#include "TempDir.h"

#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool near(Screenshot::Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
}

class CreatorSession : public QuibliSession {
public:
    std::string waitForStep(int step, const std::vector<std::string>& buttons) {
        return waitForCreatorStep(app, step, buttons);
    }
    bool clickButton(const std::string& line, const std::string& name, int dx = 0) {
        return clickReportedButton(*this, line, name, dx);
    }
    // The share of a 16 x 16 grid over the square (inset by 4 pixels) whose
    // pixels are near (r, g, b). The steps draw their wire frames and
    // handles over the photo, so no single pixel stands for it.
    double shareNear(int left, int top, int side, int r, int g, int b) {
        Screenshot shot;
        if (!shot.capture(x.name()))
            return -1;
        int hits = 0;
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                const int px = canvas.x + left + 4 + (side - 8) * i / 15, py = canvas.y + top + 4 + (side - 8) * j / 15;
                hits += near(shot.at(px, py), r, g, b);
            }
        return hits / 256.0;
    }
};

TEST(FaceCreatorGui, FramedQuadrantOfALoadedPhotoFillsThePhotoView) {
    if (!guiToolsAvailable())
        GTEST_SKIP() << guiToolsMissingMessage();

    CreatorSession s;
    std::string why;
    ASSERT_TRUE(s.start(&why)) << why;
    const std::string mainWindow = mainWindowId(s.x.name());

    // A 200 x 200 photo of four quadrants, its name with a space.
    Bitmap quadrants(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (y < 100)
                x < 100 ? quadrants.setPixel(x, y, 230, 30, 30) : quadrants.setPixel(x, y, 30, 200, 40);
            else
                x < 100 ? quadrants.setPixel(x, y, 40, 60, 230) : quadrants.setPixel(x, y, 240, 220, 30);
        }
    const std::string photo = s.work.file("Documents/four quadrants.png");
    ASSERT_TRUE(quadrants.save(photo.c_str(), false));

    // The launch button is reported once the start-up logo has gone.
    std::string hidden;
    ASSERT_TRUE(pollUntil([&] { return !(hidden = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty(); }))
        << s.app.output();
    ASSERT_TRUE(s.clickButton(hidden, "launch"));
    std::string line = s.waitForStep(10, {"loadImage", "cancel"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    EXPECT_EQ(line.find(" next="), std::string::npos) << "next offered without a photo: " << line;
    const std::vector<int> view = numbersOf(line, "view");
    ASSERT_EQ(view.size(), 3u) << line;
    const int left = view[0], top = view[1], side = view[2];

    // The placeholder shows: no yellow in the view yet.
    EXPECT_LT(s.shareNear(left, top, side, 240, 220, 30), 0.05);

    ASSERT_TRUE(s.clickButton(line, "loadImage"));
    ASSERT_TRUE(chooseFile(s.x.name(), mainWindow, photo));

    std::string selector;
    ASSERT_TRUE(pollUntil([&] { return !(selector = lastLine(s.app.output(), "Area selector picture=", {})).empty(); }))
        << s.app.output();
    const std::vector<int> picture = numbersOf(selector, "picture");
    ASSERT_EQ(picture.size(), 4u) << selector;
    const int px = picture[0], py = picture[1], pw = picture[2], ph = picture[3];
    ASSERT_EQ(pw, 200);
    ASSERT_EQ(ph, 200);

    // Drag the top-left corner to the picture's centre: the frame then holds
    // the bottom right (yellow) quadrant.
    ASSERT_TRUE(pressAt(s.x.name(), s.canvas.x + px + 2, s.canvas.y + py + 2));
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(moveTo(s.x.name(), s.canvas.x + px + 2 + (pw / 2 - 2) * i / 8,
                           s.canvas.y + py + 2 + (ph / 2 - 2) * i / 8));
    ASSERT_TRUE(releaseButton(s.x.name()));
    ASSERT_TRUE(s.clickButton(selector, "ok"));
    ASSERT_TRUE(s.app.waitForOutput("Area selector closed\n"));

    line = s.waitForStep(10, {"loadImage", "next"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    // Yellow wherever the photo lies (the head's wire frame and the marks
    // of the overlay aside), none of the other quadrants' colours, and no
    // yellow around the view.
    double yellow = 0;
    EXPECT_TRUE(pollUntil([&] { return (yellow = s.shareNear(left, top, side, 240, 220, 30)) > 0.6; })) << yellow;
    EXPECT_EQ(s.shareNear(left, top, side, 230, 30, 30), 0.0);
    EXPECT_EQ(s.shareNear(left, top, side, 30, 200, 40), 0.0);
    EXPECT_EQ(s.shareNear(left, top, side, 40, 60, 230), 0.0);
    EXPECT_EQ(s.shareNear(left + side / 2, top - 60, 50, 240, 220, 30), 0.0);

    // Forward to the side photo step: 10, 12, 13, then 20.
    int dx = -12;
    for (int step : {12, 13, 20}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(s.clickButton(line, "next", dx));
        dx = -dx;
        line = s.waitForStep(step, {"next", "previous"});
        ASSERT_FALSE(line.empty()) << s.app.output();
    }
    EXPECT_NE(line.find(" loadImage="), std::string::npos) << line;
    // The side placeholder, not the front photo.
    EXPECT_TRUE(pollUntil([&] { return (yellow = s.shareNear(left, top, side, 240, 220, 30)) < 0.05; })) << yellow;

    // And back: the front photo again.
    ASSERT_TRUE(s.clickButton(line, "previous"));
    line = s.waitForStep(13, {"next", "previous"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    EXPECT_TRUE(pollUntil([&] { return (yellow = s.shareNear(left, top, side, 240, 220, 30)) > 0.6; })) << yellow;

    EXPECT_EQ(s.app.output().find("Bitmap not found"), std::string::npos) << s.app.output();
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

}  // namespace
