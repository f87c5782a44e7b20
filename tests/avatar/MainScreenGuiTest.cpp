// The real program's main screen under a private X server: the default
// figure in the left half, turned by a drag, shown from the side, framed by
// the zoom slider; the tab buttons switch pages; the arrows leave.
#include "GuiSession.h"
#include "TempDir.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kW = 704;
constexpr int kH = 576;
// The viewer is the left half; the column of controls covers its first 130
// pixels.
constexpr int kFigureLeft = 130;

using Clock = std::chrono::steady_clock;

Bitmap skin(const std::string& name) {
    Bitmap b;
    b.load((std::string(QUIBLI_SOURCE_DIR) + "/Resources/" + name + ".png").c_str());
    return b;
}

// The default figure is drawn flat in the default grey (200, 200, 200).
bool isFigure(Screenshot::Pixel p) {
    return std::abs(p.r - 200) <= 3 && std::abs(p.g - 200) <= 3 && std::abs(p.b - 200) <= 3;
}

struct Silhouette {
    std::vector<bool> mask;  // kW / 2 x kH, canvas pixels
    int count = 0, left = kW, right = -1, top = kH, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Silhouette silhouetteOf(const Screenshot& shot, const ScreenRect& canvas) {
    Silhouette s;
    s.mask.assign(size_t(kW / 2) * kH, false);
    for (int y = 0; y < kH; ++y)
        for (int x = kFigureLeft; x < kW / 2; ++x)
            if (isFigure(shot.at(canvas.x + x, canvas.y + y))) {
                s.mask[size_t(y) * (kW / 2) + x] = true;
                ++s.count;
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
                s.top = std::min(s.top, y);
                s.bottom = std::max(s.bottom, y);
            }
    return s;
}

int difference(const Silhouette& a, const Silhouette& b) {
    if (a.mask.size() != b.mask.size())
        return kW * kH;
    int n = 0;
    for (size_t i = 0; i < a.mask.size(); ++i)
        n += a.mask[i] != b.mask[i];
    return n;
}

std::string describe(const Silhouette& s) {
    return std::to_string(s.count) + " pixels in x " + std::to_string(s.left) + ".." + std::to_string(s.right) +
           ", y " + std::to_string(s.top) + ".." + std::to_string(s.bottom);
}

// Mean colour of a skin's centre patch drawn opaque on white.
Screenshot::Pixel skinCentre(const Bitmap& b) {
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = b.getHeight() / 2 - 1; y <= b.getHeight() / 2 + 1; ++y)
        for (int x = b.getWidth() / 2 - 1; x <= b.getWidth() / 2 + 1; ++x) {
            unsigned char c[4];
            b.getPixel(x, y, c[0], c[1], c[2], c[3]);
            for (int k = 0; k < 3; ++k)
                sum[k] += long(c[k] * c[3] / 255.0 + 255 * (1 - c[3] / 255.0) + 0.5);
            ++n;
        }
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// Sum over the skin's pixels of the colour distance between the screen at
// (left, top) and the skin drawn on the mid-grey band behind the tabs.
long distanceToSkin(const Screenshot& shot, int left, int top, const Bitmap& b) {
    long sum = 0;
    for (int y = 0; y < b.getHeight(); y += 2)
        for (int x = 0; x < b.getWidth(); x += 2) {
            unsigned char c[4];
            b.getPixel(x, y, c[0], c[1], c[2], c[3]);
            const Screenshot::Pixel p = shot.at(left + x, top + y);
            const int got[3] = {p.r, p.g, p.b};
            for (int k = 0; k < 3; ++k)
                sum += std::abs(got[k] - int(c[k] * c[3] / 255.0 + 128 * (1 - c[3] / 255.0) + 0.5));
        }
    return sum;
}

bool near(Screenshot::Pixel a, Screenshot::Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class MainScreenGui : public ::testing::Test {
protected:
    QuibliSession session;
    Clock::time_point started;
    Screenshot shot;

    bool capture() { return shot.capture(session.x.name()); }
    Silhouette figure() { return silhouetteOf(shot, session.canvas); }
    // Waits until the figure holds still (two equal captures in a row).
    Silhouette settledFigure() {
        Silhouette last, now;
        pollUntil([&] {
            if (!capture())
                return false;
            now = figure();
            const bool same = now.count > 0 && difference(now, last) == 0;
            last = now;
            return same;
        });
        return now;
    }
    bool click(int x, int y) {
        const ScreenRect& c = session.canvas;
        return clickAt(session.x.name(), c.x + x, c.y + y) && moveTo(session.x.name(), c.x + kW - 2, c.y + kH - 2);
    }
};

TEST_F(MainScreenGui, DefaultFigureTurnsZoomsAndTheTabsSwitch) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    std::string why;
    started = Clock::now();
    ASSERT_TRUE(session.start(&why)) << why;
    const ScreenRect& canvas = session.canvas;
    const std::string& display = session.x.name();

    // The logo sits on a white sheet first; a click on it lets the screen
    // through. The figure appears in the left half.
    ASSERT_TRUE(pollUntil([&] { return capture(); }));
    ASSERT_TRUE(clickAt(display, canvas.x + kW / 2, canvas.y + kH / 2));
    ASSERT_TRUE(moveTo(display, canvas.x + kW - 2, canvas.y + kH - 2));
    // The start-up arrows lie over the figure for their first seconds; on a
    // slow machine they would leave between two of the captures compared
    // below, so the figure is taken once they have gone.
    const Bitmap viewerArrow = skin("viewer_arrow");
    const Screenshot::Pixel arrowColour = skinCentre(viewerArrow);
    const int arrowX = int(0.2 * kW + 60) + viewerArrow.getWidth() / 2;
    const int arrowY = kH / 2 + 150 + viewerArrow.getHeight() / 2;
    auto arrowShown = [&] { return near(shot.meanAround(canvas.x + arrowX, canvas.y + arrowY, 1), arrowColour, 30); };
    pollUntil([&] { return capture() && arrowShown(); }, 10000);
    ASSERT_TRUE(pollUntil([&] { return capture() && !arrowShown(); }, 20000)) << "the arrows stayed";
    Silhouette front;
    ASSERT_TRUE(pollUntil([&] {
        if (!capture())
            return false;
        front = figure();
        return front.count > 2000;
    })) << "no default figure in the left half: " << describe(figure());
    front = settledFigure();
    EXPECT_GT(front.height(), kH / 2) << describe(front);
    EXPECT_GE(front.left, kFigureLeft);
    EXPECT_LT(front.right, kW / 2);
    // Nothing of the figure's grey leaks into the right half.
    int rightHalf = 0;
    for (int y = 80; y < kH - 40; y += 2)
        for (int x = kW / 2 + 4; x < kW; x += 2)
            rightHalf += isFigure(shot.at(canvas.x + x, canvas.y + y));
    EXPECT_LT(rightHalf, 20);

    // The side-view button turns the figure a quarter: the side is narrower.
    const Bitmap axisSkin = skin("viewer_axis");
    const int axisX = 70 + axisSkin.getWidth() / 2, axisY = 10 + axisSkin.getHeight() / 2;
    ASSERT_TRUE(click(axisX, axisY));
    Silhouette side;
    EXPECT_TRUE(pollUntil([&] {
        side = capture() ? figure() : Silhouette();
        return side.count > 0 && difference(side, front) > front.count / 4;
    })) << "side " << describe(side) << ", front " << describe(front);
    side = settledFigure();
    // The column of controls hides part of the figure, so compare areas.
    EXPECT_LT(side.count, front.count * 4 / 5) << "side " << describe(side) << ", front " << describe(front);
    // Pressed again it returns to the front view.
    ASSERT_TRUE(click(axisX, axisY));
    Silhouette back;
    EXPECT_TRUE(pollUntil([&] {
        back = capture() ? figure() : Silhouette();
        return back.count > 0 && difference(back, front) < front.count / 50;
    })) << "back " << describe(back) << ", front " << describe(front);

    // A drag across the figure turns it.
    const int dragY = front.top + front.height() / 2;
    ASSERT_TRUE(pressAt(display, canvas.x + 200, canvas.y + dragY));
    for (int k = 1; k <= 6; ++k)
        ASSERT_TRUE(moveTo(display, canvas.x + 200 + 10 * k, canvas.y + dragY));
    ASSERT_TRUE(releaseButton(display));
    ASSERT_TRUE(moveTo(display, canvas.x + kW - 2, canvas.y + kH - 2));
    Silhouette turned;
    EXPECT_TRUE(pollUntil([&] {
        turned = capture() ? figure() : Silhouette();
        return turned.count > 0 && difference(turned, front) > front.count / 10;
    })) << "turned " << describe(turned) << ", front " << describe(front);
    // After a drag the side-view button goes to the front view first.
    ASSERT_TRUE(click(axisX, axisY));
    EXPECT_TRUE(pollUntil([&] {
        back = capture() ? figure() : Silhouette();
        return back.count > 0 && difference(back, front) < front.count / 50;
    })) << "back " << describe(back) << ", front " << describe(front);

    // The zoom slider: the upper end of its track (zoom 0) frames the model
    // origin closely, so the figure grows; the lower end (zoom 1) shows it
    // smaller than at the start (zoom 0.75).
    const Bitmap launch = skin("button_1"), zoomLabel = skin("zoom");
    const int columnHeight = launch.getHeight() + 16 + 128 + 16 + 128;
    const int zoomTop = (kH - columnHeight) / 2 + launch.getHeight() + 16 + 128 + 16;
    const Bitmap track = skin("slider_vertical_background");
    const int trackX = 10 + zoomLabel.getWidth() + track.getWidth() / 2;
    struct Case {
        const char* what;
        int y;
        bool larger;
    };
    const Case zoomCases[] = {{"zoom 0", zoomTop + 4, true}, {"zoom 1", zoomTop + 124, false}};
    for (const Case& c : zoomCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(click(trackX, c.y));
        Silhouette framed;
        EXPECT_TRUE(pollUntil([&] {
            framed = capture() ? figure() : Silhouette();
            return framed.count > 0 &&
                   (c.larger ? framed.count > front.count * 6 / 5 : framed.count < front.count * 19 / 20);
        })) << "framed " << describe(framed) << ", at start " << describe(front);
    }

    // Each tab button makes its page current and shows the current look.
    int tabX = kW / 2;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const Bitmap normal = skin("tab_" + std::to_string(i));
        const Bitmap current = skin("tab_current_" + std::to_string(i));
        const int cx = tabX + normal.getWidth() / 2, cy = normal.getHeight() / 2;
        if (i > 1) {
            ASSERT_TRUE(click(cx, cy));
        }
        long toNormal = 0, toCurrent = 0;
        EXPECT_TRUE(pollUntil([&] {
            if (!capture())
                return false;
            toNormal = distanceToSkin(shot, canvas.x + tabX, canvas.y, normal);
            toCurrent = distanceToSkin(shot, canvas.x + tabX, canvas.y, current);
            return toCurrent * 2 < toNormal;
        })) << "the button looks like tab_" << i << " (" << toNormal << ") rather than tab_current_" << i << " ("
            << toCurrent << ")";
        tabX += normal.getWidth();
    }
    EXPECT_TRUE(session.app.isRunning());
}

TEST_F(MainScreenGui, ArrowsLeaveSevenToEightSecondsAfterStart) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    std::string why;
    started = Clock::now();
    ASSERT_TRUE(session.start(&why)) << why;
    const ScreenRect& canvas = session.canvas;
    ASSERT_TRUE(clickAt(session.x.name(), canvas.x + kW / 2, canvas.y + kH / 2));  // past the logo
    ASSERT_TRUE(moveTo(session.x.name(), canvas.x + kW - 2, canvas.y + kH - 2));

    // The middle of each arrow's picture: (64, H/2 - 173) and (0.2 W + 60, H/2 + 150).
    const Bitmap frontArrow = skin("front_arrow"), viewerArrow = skin("viewer_arrow");
    struct Arrow {
        int x, y;
        Screenshot::Pixel colour;
    };
    const Arrow arrows[] = {
        {64 + frontArrow.getWidth() / 2, kH / 2 - 173 + frontArrow.getHeight() / 2, skinCentre(frontArrow)},
        {int(0.2 * kW + 60) + viewerArrow.getWidth() / 2, kH / 2 + 150 + viewerArrow.getHeight() / 2,
         skinCentre(viewerArrow)},
    };
    auto shown = [&](const Arrow& a) { return near(shot.meanAround(canvas.x + a.x, canvas.y + a.y, 1), a.colour, 30); };
    ASSERT_TRUE(pollUntil([&] { return capture() && shown(arrows[0]) && shown(arrows[1]); }))
        << "the arrows never showed";
    const double seenAt = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_LT(seenAt, 7.0);
    ASSERT_TRUE(pollUntil([&] { return capture() && !shown(arrows[0]) && !shown(arrows[1]); }, 20000))
        << "the arrows stayed";
    const double goneAt = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_GT(goneAt, 6.0);
    EXPECT_LT(goneAt, 12.0) << "gone about nine seconds after start at the latest";
}

}  // namespace
