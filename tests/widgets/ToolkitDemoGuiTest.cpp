// Drives the toolkit demo of the real program under a private X server:
// a menu item is selected and another removed, a slider is dragged, a
// yes/no dialog is opened and answered, a button shakes and a picture fades.
// The program reports each reaction on standard output; the screenshots
// check what the user sees.
#include "GuiSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
    int x = 0, y = 0;
};

// "Demo layout a=1,2 b=3,4" -> {a: (1, 2), b: (3, 4)}, in canvas pixels.
std::map<std::string, Point> parseLayout(const std::string& output) {
    std::map<std::string, Point> points;
    const size_t start = output.find("Demo layout ");
    if (start == std::string::npos)
        return points;
    std::istringstream line(output.substr(start + 12, output.find('\n', start) - start - 12));
    std::string entry;
    while (line >> entry) {
        const size_t eq = entry.find('='), comma = entry.find(',');
        if (eq == std::string::npos || comma == std::string::npos)
            continue;
        points[entry.substr(0, eq)] = {std::atoi(entry.c_str() + eq + 1), std::atoi(entry.c_str() + comma + 1)};
    }
    return points;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The ids of the mapped windows titled exactly title.
std::vector<std::string> visibleWindows(const std::string& display, const std::string& title) {
    std::string out;
    runWithDisplay({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, display, &out);
    std::vector<std::string> ids;
    std::istringstream lines(out);
    for (std::string id; lines >> id;)
        ids.push_back(id);
    return ids;
}

// The first mapped window of the program that is not in known.
std::string newProgramWindow(const std::string& display, const std::vector<std::string>& known) {
    std::string out;
    runWithDisplay({"xdotool", "search", "--onlyvisible", "--class", "quibli"}, display, &out);
    std::istringstream lines(out);
    for (std::string id; lines >> id;)
        if (std::find(known.begin(), known.end(), id) == known.end())
            return id;
    return std::string();
}

bool isWhite(Screenshot::Pixel p) { return p.r >= 245 && p.g >= 245 && p.b >= 245; }

std::string describe(Screenshot::Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class DemoSession : public QuibliSession {
public:
    DemoSession() : QuibliSession("quibli_toolkit_demo") {}
    std::map<std::string, Point> layout;

    // Screen position of a layout point.
    Point at(const std::string& name) const {
        const Point p = layout.at(name);
        return {canvas.x + p.x, canvas.y + p.y};
    }
    // Clicks dx pixels right of a layout point and moves the pointer away.
    bool click(const std::string& name, int dx = 0) {
        const Point p = at(name);
        return clickAt(x.name(), p.x + dx, p.y) && moveTo(x.name(), canvas.x + 2, canvas.y + canvas.height - 2);
    }
    // Waits until text has appeared count times on standard output.
    bool waitForCount(const std::string& text, int count) {
        return pollUntil([&] { return countOf(app.output(), text) >= count; });
    }
    Screenshot::Pixel pixelAt(const std::string& name) {
        Screenshot shot;
        const Point p = at(name);
        return shot.capture(x.name()) ? shot.meanAround(p.x, p.y, 1) : Screenshot::Pixel{-1, -1, -1};
    }
};

TEST(ToolkitDemoGui, MenuSliderDialogAndEffectsReactToThePointer) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    DemoSession s;
    std::string why;
    ASSERT_TRUE(s.start(&why)) << why;
    ASSERT_TRUE(s.app.waitForOutput("Demo layout ")) << s.app.output();
    s.layout = parseLayout(s.app.output());
    for (const char* name : {"tab1", "tab2", "item1", "remove0", "item3", "sliderStart", "ask", "yes", "no", "shake",
                             "fade", "picture"})
        ASSERT_EQ(s.layout.count(name), 1u) << name << " missing from the layout line";

    // The start-up logo is modal; a click on it lets the screen through.
    ASSERT_TRUE(s.app.waitForOutput("Modal active\n"));
    if (s.app.output().find("Modal inactive") == std::string::npos) {
        ASSERT_TRUE(clickAt(s.x.name(), s.canvas.x + s.canvas.width / 2, s.canvas.y + s.canvas.height / 2));
    }
    ASSERT_TRUE(s.waitForCount("Modal inactive\n", 1)) << s.app.output();
    ASSERT_TRUE(s.app.waitForOutput("Tab page 0 shown\n"));

    // Menu: select one item, remove another; the rest flow to the left, so
    // the last item's old place turns white.
    EXPECT_FALSE(isWhite(s.pixelAt("item3")));
    ASSERT_TRUE(s.click("item1"));
    EXPECT_TRUE(s.app.waitForOutput("Menu item 'help' selected\n")) << s.app.output();
    ASSERT_TRUE(s.click("remove0"));
    EXPECT_TRUE(s.app.waitForOutput("Menu item 'button_1' removed\n")) << s.app.output();
    Screenshot::Pixel p{};
    EXPECT_TRUE(pollUntil([&] { return isWhite(p = s.pixelAt("item3")); })) << "still " << describe(p);
    EXPECT_EQ(s.app.output().find("Menu item 'button_1' selected"), std::string::npos);

    // Slider 320 pixels of travel for 0..100: pressed 10 pixels in, the
    // cursor centres there; dragged 190 further it reads 62.5.
    ASSERT_TRUE(s.click("tab1"));
    ASSERT_TRUE(s.app.waitForOutput("Tab page 1 shown\n")) << s.app.output();
    const Point track = s.at("sliderStart");
    ASSERT_TRUE(pressAt(s.x.name(), track.x + 10, track.y));
    for (int dx : {50, 100, 150, 200})
        ASSERT_TRUE(moveTo(s.x.name(), track.x + dx, track.y));
    ASSERT_TRUE(releaseButton(s.x.name()));
    EXPECT_TRUE(s.app.waitForOutput("Slider 'horizontal' code 2 value 62.50\n")) << s.app.output();
    EXPECT_TRUE(s.app.output().find("Slider 'horizontal' code 1 value 3.1") != std::string::npos) << s.app.output();

    // Dialog: it covers the page while open, takes the answer and goes.
    ASSERT_TRUE(s.click("tab2"));
    ASSERT_TRUE(s.app.waitForOutput("Tab page 2 shown\n")) << s.app.output();
    EXPECT_TRUE(isWhite(s.pixelAt("yes")));
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        const int opened = countOf(s.app.output(), "Dialog opened\n");
        const int modal = countOf(s.app.output(), "Modal active\n");
        const int released = countOf(s.app.output(), "Modal inactive\n");
        ASSERT_TRUE(s.click("ask"));
        ASSERT_TRUE(s.waitForCount("Dialog opened\n", opened + 1));
        ASSERT_TRUE(s.waitForCount("Modal active\n", modal + 1)) << s.app.output();
        EXPECT_TRUE(pollUntil([&] { return !isWhite(p = s.pixelAt(answer)); })) << "button shows " << describe(p);
        ASSERT_TRUE(s.click(answer));
        EXPECT_TRUE(s.app.waitForOutput(std::string("Dialog answered ") + answer + "\n")) << s.app.output();
        EXPECT_TRUE(s.waitForCount("Modal inactive\n", released + 1)) << s.app.output();
    }
    EXPECT_TRUE(pollUntil([&] { return isWhite(p = s.pixelAt("yes")); })) << "dialog still shows " << describe(p);
    // The note shown after an answer goes by itself after 3 to 4 seconds.
    EXPECT_TRUE(s.app.waitForOutput("Note hidden\n")) << s.app.output();

    ASSERT_TRUE(s.click("shake"));
    EXPECT_TRUE(s.app.waitForOutput("Shake finished scale 0.8\n")) << s.app.output();

    EXPECT_FALSE(isWhite(s.pixelAt("picture")));
    ASSERT_TRUE(s.click("fade"));
    EXPECT_TRUE(s.app.waitForOutput("Picture opacity 0\n")) << s.app.output();
    EXPECT_TRUE(pollUntil([&] { return isWhite(p = s.pixelAt("picture")); })) << "picture still " << describe(p);
    // Away from the first click, which would otherwise make a double click
    // whose second press never reaches the toolkit.
    ASSERT_TRUE(s.click("fade", 30));
    EXPECT_TRUE(s.app.waitForOutput("Picture opacity 1\n")) << s.app.output();

    // A document the desktop cannot open: the failure is told in one
    // message box (a second window titled like the frame), and only once it
    // is closed does the program go on.
    const std::vector<std::string> before = visibleWindows(s.x.name(), "Quibli");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(s.click("open"));
    std::vector<std::string> windows;
    ASSERT_TRUE(pollUntil([&] { return (windows = visibleWindows(s.x.name(), "Quibli")).size() >= 2; }));
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_EQ(s.app.output().find("Open with system returned"), std::string::npos);
    for (const std::string& id : windows) {
        if (id == before[0])
            continue;
        ASSERT_EQ(runWithDisplay({"xdotool", "windowfocus", "--sync", id}, s.x.name()), 0);
        ASSERT_EQ(runWithDisplay({"xdotool", "key", "Return"}, s.x.name()), 0);
    }
    EXPECT_TRUE(s.app.waitForOutput("Open with system returned false\n")) << s.app.output();
    EXPECT_EQ(visibleWindows(s.x.name(), "Quibli").size(), 1u);
    EXPECT_EQ(countOf(s.app.output(), "Open with system returned"), 1);

    // The file selector answers even when cancelled, with an empty path; a
    // chosen path arrives as it is, spaces, ampersand, dollar and all.
    const std::string photo = s.work.file("Documents/photo one & $(two).png");
    writeFileBytes(photo, "not really a photo");
    ASSERT_TRUE(s.click("choose"));
    std::string selector;
    ASSERT_TRUE(pollUntil([&] { return !(selector = newProgramWindow(s.x.name(), before)).empty(); }));
    ASSERT_EQ(runWithDisplay({"xdotool", "windowfocus", "--sync", selector}, s.x.name()), 0);
    ASSERT_EQ(runWithDisplay({"xdotool", "key", "Escape"}, s.x.name()), 0);
    EXPECT_TRUE(s.app.waitForOutput("File chosen ''\n")) << s.app.output();

    ASSERT_TRUE(pollUntil([&] { return newProgramWindow(s.x.name(), before).empty(); }));
    ASSERT_TRUE(s.click("choose", 30));
    ASSERT_TRUE(pollUntil([&] { return !(selector = newProgramWindow(s.x.name(), before)).empty(); }));
    ASSERT_EQ(runWithDisplay({"xdotool", "windowfocus", "--sync", selector}, s.x.name()), 0);
    ASSERT_EQ(runWithDisplay({"xdotool", "key", "ctrl+l"}, s.x.name()), 0);
    ASSERT_EQ(runWithDisplay({"xdotool", "type", "--delay", "5", photo}, s.x.name()), 0);
    ASSERT_EQ(runWithDisplay({"xdotool", "key", "Return"}, s.x.name()), 0);
    EXPECT_TRUE(s.app.waitForOutput("File chosen '" + photo + "'\n")) << s.app.output();
    EXPECT_EQ(countOf(s.app.output(), "File chosen"), 2);

    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

}  // namespace
