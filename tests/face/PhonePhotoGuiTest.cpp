// Photos as a phone takes them, chosen in the real program: a portrait photo
// stored lying on its side with EXIF orientation 6 shows upright in the area
// selector, and a text file named like a photo brings up the photo alert
// instead of doing nothing. The program reports the creator's buttons and
// the selector's picture on standard output.
#include "CreatorReport.h"
#include "GuiSession.h"
#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool isRed(Screenshot::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool isBlue(Screenshot::Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; }
// The red of the alert's warning sign (the skins' red, 229, 72, 77).
bool isWarningRed(Screenshot::Pixel p) {
    return std::abs(p.r - 229) <= 24 && std::abs(p.g - 72) <= 24 && std::abs(p.b - 77) <= 24;
}

struct Session : QuibliSession {
    std::string mainWindow;

    bool clickReported(const std::string& line, const std::string& name, int dx = 0) {
        const std::vector<int> at = numbersOf(line, name);
        return at.size() == 2 && clickAt(x.name(), canvas.x + at[0] + dx, canvas.y + at[1]) &&
               moveTo(x.name(), canvas.x + 2, canvas.y + canvas.height - 2);
    }
    // Waits for the creator to offer the load button at step 10.
    std::string frontPhotoStep() {
        std::string line;
        pollUntil([&] { return !(line = lastLine(app.output(), "Face creator step 10 ", {" loadImage="})).empty(); });
        return line;
    }
    // Presses the load button and types path into the file chooser.
    bool choose(const std::string& stepLine, const std::string& path, int dx) {
        // A press while the selector is still fading out is taken by it, so
        // the button is pressed again until the chooser comes.
        std::string chooser;
        bool opened = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
            if (!clickReported(stepLine, "loadImage", dx + 2 * attempt))
                return false;
            opened = pollUntil(
                [&] {
                    std::string ids;
                    runWithDisplay({"xdotool", "search", "--onlyvisible", "--class", "quibli"}, x.name(), &ids);
                    std::istringstream in(ids);
                    for (std::string id; in >> id;)
                        if (id != mainWindow)
                            chooser = id;
                    return !chooser.empty();
                },
                6000);
        }
        return opened && runWithDisplay({"xdotool", "windowfocus", "--sync", chooser}, x.name()) == 0 &&
               runWithDisplay({"xdotool", "key", "ctrl+l"}, x.name()) == 0 &&
               runWithDisplay({"xdotool", "type", "--delay", "5", path}, x.name()) == 0 &&
               runWithDisplay({"xdotool", "key", "Return"}, x.name()) == 0;
    }
};

// Samples of the warning red in the middle half of the canvas.
int warningRedInMiddle(Session& s) {
    Screenshot shot;
    if (!shot.capture(s.x.name()))
        return 0;
    int count = 0;
    for (int y = s.canvas.height / 4; y < 3 * s.canvas.height / 4; y += 2)
        for (int x = s.canvas.width / 4; x < 3 * s.canvas.width / 4; x += 2)
            count += isWarningRed(shot.at(s.canvas.x + x, s.canvas.y + y));
    return count;
}

TEST(PhonePhotoGui, SidewaysPhonePhotoShowsUprightAndATextFileShowsTheAlert) {
#if defined(__SANITIZE_ADDRESS__)
    // Two trips through the desktop's file chooser in a sanitizer build
    // outlast the polls; the optimised configuration runs it.
    GTEST_SKIP() << "runs in the optimised configuration";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    for (const char* tool : {"cjpeg", "jpegtran", "exiftool"})
        if (!onPath(tool))
            SKIP_FOR_MISSING_TOOL(std::string(tool) + " is not installed");

    Session s;
    std::string why;
    ASSERT_TRUE(s.start(&why)) << why;
    runWithDisplay({"xdotool", "search", "--onlyvisible", "--name", "^Quibli$"}, s.x.name(), &s.mainWindow);
    s.mainWindow = s.mainWindow.substr(0, s.mainWindow.find('\n'));

    // Upright the photo is portrait, red above blue; the phone stored it a
    // quarter turn to the left and tagged it to be turned back.
    {
        std::ofstream ppm(s.work.file("upright.ppm"), std::ios::binary);
        ppm << "P6\n240 320\n255\n";
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                const unsigned char red[3] = {235, 20, 20}, blue[3] = {20, 20, 235};
                ppm.write(reinterpret_cast<const char*>(y < 160 ? red : blue), 3);
            }
    }
    const std::string phone = s.work.file("Documents/phone photo.jpg");
    ASSERT_EQ(runProgram({"cjpeg", "-quality", "95", "-outfile", s.work.file("upright.jpg"), s.work.file("upright.ppm")}),
              0);
    ASSERT_EQ(runProgram({"jpegtran", "-rotate", "270", "-outfile", phone, s.work.file("upright.jpg")}), 0);
    ASSERT_EQ(runProgram({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", phone}), 0);
    const std::string notes = s.work.file("Documents/notes.jpg");
    std::ofstream(notes) << "Shopping list: milk, eggs.\n";

    std::string hidden;
    ASSERT_TRUE(pollUntil([&] { return !(hidden = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty(); }))
        << s.app.output();
    ASSERT_TRUE(s.clickReported(hidden, "launch"));
    std::string step = s.frontPhotoStep();
    ASSERT_FALSE(step.empty()) << s.app.output();

    ASSERT_TRUE(s.choose(step, phone, 0));
    std::string selector;
    ASSERT_TRUE(pollUntil([&] { return !(selector = lastLine(s.app.output(), "Area selector picture=", {})).empty(); }))
        << s.app.output();
    const std::vector<int> picture = numbersOf(selector, "picture");
    ASSERT_EQ(picture.size(), 4u) << selector;
    const int px = picture[0], py = picture[1], pw = picture[2], ph = picture[3];
    EXPECT_LT(pw, ph) << "the photo is shown lying on its side: " << selector;
    Screenshot shot;
    Screenshot::Pixel top{}, bottom{};
    EXPECT_TRUE(pollUntil([&] {
        if (!shot.capture(s.x.name()))
            return false;
        top = shot.meanAround(s.canvas.x + px + pw / 2, s.canvas.y + py + ph / 4, 2);
        bottom = shot.meanAround(s.canvas.x + px + pw / 2, s.canvas.y + py + 3 * ph / 4, 2);
        return isRed(top) && isBlue(bottom);
    })) << "top " << top.r << "," << top.g << "," << top.b << " bottom " << bottom.r << "," << bottom.g << ","
        << bottom.b;
    ASSERT_TRUE(s.clickReported(selector, "ok"));
    ASSERT_TRUE(s.app.waitForOutput("Area selector closed\n"));

    // A text file: the program says so, and the photo stays. The baseline
    // waits for the selector's red-and-blue photo to finish fading out.
    ASSERT_TRUE(waitForSteadyScreen(s.x.name(), s.canvas));
    const int before = warningRedInMiddle(s);
    step = s.frontPhotoStep();
    ASSERT_FALSE(step.empty());
    ASSERT_TRUE(s.choose(step, notes, 6));
    EXPECT_TRUE(s.app.waitForOutput("Photo '" + notes + "' cannot be used: not an image")) << s.app.output();
    // The alert's picture: its warning sign, in the skins' red, in the
    // middle of the window, where nothing of that colour was before.
    int shown = 0;
    EXPECT_TRUE(pollUntil([&] { return (shown = warningRedInMiddle(s)) > before + 30; }))
        << "no alert on the screen: " << shown << " red samples, " << before << " before";
    EXPECT_EQ(s.app.output().find("Bitmap not found"), std::string::npos) << s.app.output();
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

}  // namespace
