// The alignment box in the real program: launch the face creator, load a
// front photo through the file chooser and the area selector, then drag the
// box's centre, a corner and its rotation handle with the pointer. The
// generic head's wire overlay, read from screenshots, follows every drag.

#include "GuiSession.h"

#include "images/BmpFile.h"
#include "geometry/Angles.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// The overlay's outline is opaque grey 0.5 (its inner wire a light veil);
// the photo is plain blue and the space beside it light grey, so overlay
// pixels are the mid greys.
bool isOverlay(Screenshot::Pixel p) {
    const int hi = std::max(p.r, std::max(p.g, p.b)), lo = std::min(p.r, std::min(p.g, p.b));
    return hi - lo <= 12 && lo >= 104 && hi <= 152;
}

// Mean position, spread and principal-axis angle of the overlay pixels in
// the view rectangle.
struct Shape {
    int count = 0;
    double x = 0, y = 0;
    double sx = 0, sy = 0;
    double angle = 0;  // degrees, of the long axis from the vertical, clockwise
};

Shape overlayShape(const Screenshot& shot, int left, int top, int side) {
    Shape s;
    double sumX = 0, sumY = 0, xx = 0, yy = 0, xy = 0;
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            if (isOverlay(shot.at(x, y))) {
                ++s.count;
                sumX += x;
                sumY += y;
                xx += double(x) * x;
                yy += double(y) * y;
                xy += double(x) * y;
            }
    if (s.count == 0)
        return s;
    s.x = sumX / s.count;
    s.y = sumY / s.count;
    const double vx = xx / s.count - s.x * s.x, vy = yy / s.count - s.y * s.y, cxy = xy / s.count - s.x * s.y;
    s.sx = std::sqrt(vx);
    s.sy = std::sqrt(vy);
    // The long axis of the covariance ellipse; y grows downwards, so a
    // positive angle leans the top to the right (clockwise).
    s.angle = -0.5 * std::atan2(2 * cxy, vy - vx) * 180 / kPi;
    return s;
}

// "key=a,b[,c]" from a report line.
bool readNumbers(const std::string& line, const std::string& key, int* out, int count) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return false;
    const char* p = line.c_str() + at + key.size() + 2;
    for (int i = 0; i < count; ++i) {
        char* end;
        out[i] = int(std::strtol(p, &end, 10));
        if (end == p)
            return false;
        p = end + 1;
    }
    return true;
}

// The last line of the program's output that starts with prefix.
std::string lastLine(const ChildProgram& app, const std::string& prefix) {
    const std::string out = app.output();
    size_t at = out.rfind("\n" + prefix);
    if (at == std::string::npos)
        return out.compare(0, prefix.size(), prefix) == 0 ? out.substr(0, out.find('\n')) : std::string();
    ++at;
    return out.substr(at, out.find('\n', at) - at);
}

bool drag(const std::string& display, int fromX, int fromY, int toX, int toY) {
    // One motion event for the whole way: the pointer leaves the 16-pixel
    // handle in a single step.
    return pressAt(display, fromX, fromY) && moveTo(display, toX, toY) && releaseButton(display);
}

TEST(AlignmentBoxGui, DraggingTheBoxMovesTheHeadOverlay) {
    if (!guiToolsAvailable())
        GTEST_SKIP() << guiToolsMissingMessage();

    // A second try when the first program does not come up on its display.
    auto started = std::make_unique<QuibliSession>();
    std::string why;
    if (!started->start(&why))
        started = std::make_unique<QuibliSession>();
    QuibliSession& session = *started;
    ASSERT_TRUE(why.empty() || session.start(&why)) << why;
    const std::string& display = session.x.name();
    ChildProgram& app = session.app;
    const ScreenRect& canvas = session.canvas;

    // A plain blue portrait photo.
    Bitmap photo(240, 320);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            photo.setPixel(x, y, 40, 90, 200);
    const std::string photoPath = session.work.file("front.bmp");
    ASSERT_TRUE(writeOwnBmp(photoPath.c_str(), photo, false));

    // The launch button is reported once the start-up logo has gone.
    int launch[2];
    ASSERT_TRUE(pollUntil([&] { return readNumbers(lastLine(app, "Face creator hidden"), "launch", launch, 2); }))
        << app.output();
    ASSERT_TRUE(clickAt(display, canvas.x + launch[0], canvas.y + launch[1]));
    ASSERT_TRUE(app.waitForOutput("Face creator step 10")) << app.output();
    int view[3], load[2];
    ASSERT_TRUE(pollUntil([&] {
        const std::string line = lastLine(app, "Face creator step 10");
        return readNumbers(line, "view", view, 3) && readNumbers(line, "loadImage", load, 2);
    })) << app.output();

    // The file chooser is a new top-level window of the program; with no
    // window manager it has to be given the keyboard.
    auto programWindows = [&] {
        std::string tree;
        runWithDisplay({"xwininfo", "-root", "-tree"}, display, &tree);
        std::vector<std::string> ids;
        std::istringstream lines(tree);
        std::string line;
        while (std::getline(lines, line))
            if (line.find("(\"quibli\" \"Quibli\")") != std::string::npos) {
                std::istringstream words(line);
                std::string id;
                words >> id;
                ids.push_back(id);
            }
        return ids;
    };
    const std::vector<std::string> windowsBefore = programWindows();
    std::string chooser;
    ASSERT_TRUE(clickAt(display, canvas.x + load[0], canvas.y + load[1]));
    ASSERT_TRUE(pollUntil([&] {
        for (const std::string& id : programWindows())
            if (std::find(windowsBefore.begin(), windowsBefore.end(), id) == windowsBefore.end())
                chooser = id;
        return !chooser.empty();
    }, 10000)) << "no file chooser";
    ASSERT_TRUE(pollUntil([&] {
        runWithDisplay({"xdotool", "windowfocus", "--sync", chooser}, display);
        runWithDisplay({"xdotool", "key", "--delay", "100", "ctrl+l", "ctrl+a"}, display);
        runWithDisplay({"xdotool", "type", "--delay", "10", photoPath}, display);
        runWithDisplay({"xdotool", "key", "--delay", "100", "Return"}, display);
        return app.waitForOutput("Area selector picture=", 3000);
    })) << app.output();
    int ok[2];
    ASSERT_TRUE(pollUntil([&] { return readNumbers(lastLine(app, "Area selector picture="), "ok", ok, 2); }))
        << app.output();
    ASSERT_TRUE(pollUntil([&] {
        clickAt(display, canvas.x + ok[0], canvas.y + ok[1]);
        return app.waitForOutput("Area selector closed\n", 700) &&
               lastLine(app, "Face creator step 10").find(" next=") != std::string::npos;
    })) << app.output();

    // The box of a launched creator: the front alignment's defaults put it
    // on the photo centre, 80 / 332 of the view times 1.5 wide, with the
    // manipulator's 2-pixel margin.
    const int left = canvas.x + view[0], top = canvas.y + view[1], side = view[2];
    const double half = int(side * 80 / 332.0 + 0.5) / 2.0 * 1.5 + 2;
    int cx = left + side / 2, cy = top + side / 2 - 1;

    // The overlay as the screen shows it once two screenshots in a row
    // agree and it meets the condition.
    auto settledShape = [&](Shape& out, const std::function<bool(const Shape&)>& condition) {
        Shape previous;
        return pollUntil([&] {
            Screenshot shot;
            if (!shot.capture(display))
                return false;
            const Shape now = overlayShape(shot, left, top, side);
            const bool same = previous.count > 0 && std::fabs(now.x - previous.x) < 0.25 &&
                              std::fabs(now.y - previous.y) < 0.25 && std::fabs(now.sx - previous.sx) < 0.25 &&
                              std::fabs(now.angle - previous.angle) < 0.1;
            previous = now;
            if (!same || now.count < 500 || !condition(now))
                return false;
            out = now;
            return true;
        });
    };

    Shape first;
    ASSERT_TRUE(settledShape(first, [](const Shape&) { return true; })) << "no wire overlay over the photo";
    EXPECT_NEAR(first.x, cx, 6);

    // 1. The centre, 36 right and 20 up in one motion.
    ASSERT_TRUE(drag(display, cx, cy, cx + 36, cy - 20));
    Shape moved;
    ASSERT_TRUE(settledShape(moved, [&](const Shape& now) { return std::fabs(now.x - first.x) > 10; }))
        << "the overlay did not follow the box";
    EXPECT_NEAR(moved.x - first.x, 36, 2);
    EXPECT_NEAR(moved.y - first.y, -20, 2);
    cx += 36;
    cy -= 20;

    // 2. Corner 3 (bottom right) pushed 16 pixels in along the diagonal:
    // every point of the overlay comes closer to the centre by the same
    // factor as the corner. (Shrinking keeps the head and neck inside the
    // view, where growing would cut them off.)
    const int corner = int(half);
    ASSERT_TRUE(drag(display, cx + corner, cy + corner, cx + corner - 16, cy + corner - 16));
    Shape scaled;
    const double factor = (corner - 16.0) / corner;
    ASSERT_TRUE(settledShape(scaled, [&](const Shape& now) { return now.sx < moved.sx * 0.95; }))
        << "the overlay did not shrink with the box";
    EXPECT_NEAR(scaled.sx, moved.sx * factor, 2);
    EXPECT_NEAR(scaled.sy, moved.sy * factor, 2);
    // The mean of the overlay's pixels (its outline, mostly) comes closer
    // to the centre by the same factor.
    EXPECT_NEAR(scaled.x, cx + (moved.x - cx) * factor, 2);
    EXPECT_NEAR(scaled.y, cy + (moved.y - cy) * factor, 2);

    // 3. The rotation handle, 20 pixels above the smaller box, swung 20
    // degrees clockwise about the centre.
    const double arm = (half - 2) * factor + 2 + 20;
    const double a = 20 * kPi / 180;
    ASSERT_TRUE(drag(display, cx, int(cy - arm + 0.5), int(cx + 1.5 * arm * std::sin(a) + 0.5),
                     int(cy - 1.5 * arm * std::cos(a) + 0.5)));
    Shape turned;
    ASSERT_TRUE(settledShape(turned, [&](const Shape& now) { return std::fabs(now.angle - scaled.angle) > 5; }))
        << "the overlay did not turn with the box";
    EXPECT_NEAR(turned.angle - scaled.angle, 20, 1);
    // The mean turns about the centre with it (y grows downwards, so the
    // usual rotation turns clockwise). The outline is a thin set of pixels,
    // and the box's own lines and handles cover other parts of it once it
    // has turned, so the mean is only good to a few pixels.
    const double ox = scaled.x - cx, oy = scaled.y - cy;
    EXPECT_NEAR(turned.x, cx + ox * std::cos(a) - oy * std::sin(a), 5);
    EXPECT_NEAR(turned.y, cy + ox * std::sin(a) + oy * std::cos(a), 5);
    EXPECT_TRUE(app.isRunning());
}

}  // namespace
