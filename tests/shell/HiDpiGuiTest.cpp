// The real program on a desktop scaled by 2 looks like the one at scale 1
// blown up: the same layout in the window's units, the figure filling the
// same share of the 3D view, and buttons pressed where they are drawn. The
// screenshots of both scales stay in the build tree (hidpi-screens/).
#include "GuiSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kUnitsWide = 704;
constexpr int kUnitsHigh = 576;
// Per channel; edges of scaled skins and text blend differently.
constexpr int kColourTolerance = 40;
// Share of units whose colour is found within one unit (two device pixels
// at scale 2) of the same place in the other picture.
constexpr double kLayoutAgreement = 0.99;

// Where the 3D view shows the figure, clear of the sliders and tips.
struct UnitRect {
    int x, y, w, h;
};
constexpr UnitRect kFigureArea = {100, 200, 240, 360};

// quibli in a fresh working folder on its own X server with the desktop
// scale factor set through GDK_SCALE.
struct ScaledQuibli {
    explicit ScaledQuibli(int s) : scale(s) {}
    int scale;
    TempDir work;
    XvfbDisplay x;
    ChildProgram app;
    ScreenRect canvas;

    bool start(std::string* why) {
        const std::string source = QUIBLI_SOURCE_DIR;
        std::error_code ec;
        std::filesystem::create_directory_symlink(source + "/Resources", work.file("Resources"), ec);
        std::filesystem::create_directory_symlink(source + "/Models", work.file("Models"), ec);
        std::filesystem::create_directory(work.file("Documents"), ec);
        // Room for the window at its scaled size.
        if (!x.start(kUnitsWide * scale + 200, kUnitsHigh * scale + 150)) {
            *why = "Xvfb did not start";
            return false;
        }
        const std::vector<std::string> argv = {"/usr/bin/env", "GDK_SCALE=" + std::to_string(scale),
                                               std::string(QUIBLI_BIN_DIR) + "/quibli"};
        if (!app.start(argv, work.path(), x.name())) {
            *why = "quibli did not start";
            return false;
        }
        if (!pollUntil([&] { return findClientArea(x.name(), "Quibli", canvas) && canvas.width >= kUnitsWide * scale; })) {
            *why = "no Quibli window at scale " + std::to_string(scale) + " (found " + std::to_string(canvas.width) +
                   " x " + std::to_string(canvas.height) + "); output:\n" + app.output() + app.errorOutput();
            return false;
        }
        return true;
    }

    // Clicks the device pixel at the middle of unit (ux, uy).
    bool clickUnit(int ux, int uy) {
        return clickAt(x.name(), canvas.x + ux * scale + scale / 2, canvas.y + uy * scale + scale / 2);
    }
};

bool sameCanvas(const Screenshot& a, const Screenshot& b, const ScreenRect& canvas) {
    for (int y = canvas.y; y < canvas.y + canvas.height; ++y)
        for (int x = canvas.x; x < canvas.x + canvas.width; ++x) {
            const Screenshot::Pixel p = a.at(x, y), q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
        }
    return true;
}

// Captures until three shots in a row agree: fades and slides are over.
bool steadyShot(ScaledQuibli& q, Screenshot& out) {
    Screenshot previous;
    int same = 0;
    return pollUntil([&] {
        Screenshot shot;
        if (!shot.capture(q.x.name()))
            return false;
        same = previous.width() > 0 && sameCanvas(previous, shot, q.canvas) ? same + 1 : 0;
        previous = shot;
        if (same < 2)
            return false;
        out = shot;
        return true;
    });
}

// The canvas as a binary PPM in the build tree, for a look by eye.
void saveCanvas(const Screenshot& shot, const ScreenRect& canvas, const std::string& name) {
    const std::string dir = std::string(QUIBLI_BIN_DIR) + "/../hidpi-screens";
    std::filesystem::create_directories(dir);
    FILE* f = std::fopen((dir + "/" + name + ".ppm").c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", canvas.width, canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const Screenshot::Pixel p = shot.at(canvas.x + x, canvas.y + y);
            const unsigned char rgb[3] = {(unsigned char)p.r, (unsigned char)p.g, (unsigned char)p.b};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}

struct Rgb {
    int r, g, b;
};

// The mean colour of every unit: one device pixel at scale 1, a scale x
// scale block at higher scales.
std::vector<Rgb> unitColours(const Screenshot& shot, const ScreenRect& canvas, int scale) {
    std::vector<Rgb> units(size_t(kUnitsWide) * kUnitsHigh);
    for (int uy = 0; uy < kUnitsHigh; ++uy)
        for (int ux = 0; ux < kUnitsWide; ++ux) {
            Rgb sum{0, 0, 0};
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const Screenshot::Pixel p = shot.at(canvas.x + ux * scale + dx, canvas.y + uy * scale + dy);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                }
            const int n = scale * scale;
            units[size_t(uy) * kUnitsWide + ux] = {sum.r / n, sum.g / n, sum.b / n};
        }
    return units;
}

bool closeColours(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= kColourTolerance && std::abs(a.g - b.g) <= kColourTolerance &&
           std::abs(a.b - b.b) <= kColourTolerance;
}

// Share of units of the first picture whose colour the second shows at the
// same unit or one of its eight neighbours.
double layoutAgreement(const std::vector<Rgb>& one, const std::vector<Rgb>& other) {
    long found = 0;
    for (int y = 0; y < kUnitsHigh; ++y)
        for (int x = 0; x < kUnitsWide; ++x) {
            const Rgb& c = one[size_t(y) * kUnitsWide + x];
            bool seen = false;
            for (int dy = -1; dy <= 1 && !seen; ++dy)
                for (int dx = -1; dx <= 1 && !seen; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < kUnitsWide && ny < kUnitsHigh)
                        seen = closeColours(c, other[size_t(ny) * kUnitsWide + nx]);
                }
            found += seen;
        }
    return double(found) / (double(kUnitsWide) * kUnitsHigh);
}

// Share of the device pixels of the figure area that show the figure's
// grey, counted at the shot's own resolution.
double figureShare(const Screenshot& shot, const ScreenRect& canvas, int scale) {
    long figure = 0, all = 0;
    for (int y = kFigureArea.y * scale; y < (kFigureArea.y + kFigureArea.h) * scale; ++y)
        for (int x = kFigureArea.x * scale; x < (kFigureArea.x + kFigureArea.w) * scale; ++x) {
            const Screenshot::Pixel p = shot.at(canvas.x + x, canvas.y + y);
            const int lo = std::min(p.r, std::min(p.g, p.b)), hi = std::max(p.r, std::max(p.g, p.b));
            figure += hi - lo < 14 && lo > 120 && hi < 215;
            ++all;
        }
    return double(figure) / double(all);
}

// The launcher's centre from the creator's report, in units.
bool launcherCentre(const ChildProgram& app, int& x, int& y) {
    const std::string out = app.output();
    const size_t at = out.rfind("launch=");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "launch=%d,%d", &x, &y) == 2;
}

std::string lastLine(const std::string& text, const std::string& start) {
    const size_t at = text.rfind(start);
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST(HiDpiGui, ScaleTwoShowsTheScaleOneLayoutAtTwiceTheSize) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    ScaledQuibli one(1), two(2);
    std::string why;
    ASSERT_TRUE(one.start(&why)) << why;
    ASSERT_TRUE(two.start(&why)) << why;
    EXPECT_EQ(two.canvas.width, 2 * one.canvas.width);
    EXPECT_EQ(two.canvas.height, 2 * one.canvas.height);

    struct Screen {
        const char* name;
        const char* report;  // the creator's report line once this screen shows
    };
    const Screen screens[] = {{"main", "Face creator hidden launch="}, {"creator", "Face creator step 10 "}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        if (std::string(s.name) == "creator") {
            // Each presses the launcher where its own report puts it, in
            // units: at scale 2 that is twice as far into the window.
            for (ScaledQuibli* q : {&one, &two}) {
                int ux = 0, uy = 0;
                ASSERT_TRUE(launcherCentre(q->app, ux, uy));
                ASSERT_TRUE(q->clickUnit(ux, uy));
            }
        }
        for (ScaledQuibli* q : {&one, &two})
            ASSERT_TRUE(q->app.waitForOutput(s.report)) << "scale " << q->scale << ":\n" << q->app.output();
        // Both report the same layout in units.
        EXPECT_EQ(lastLine(one.app.output(), s.report), lastLine(two.app.output(), s.report));

        Screenshot shotOne, shotTwo;
        ASSERT_TRUE(steadyShot(one, shotOne));
        ASSERT_TRUE(steadyShot(two, shotTwo));
        saveCanvas(shotOne, one.canvas, std::string(s.name) + "-scale1");
        saveCanvas(shotTwo, two.canvas, std::string(s.name) + "-scale2");

        const std::vector<Rgb> unitsOne = unitColours(shotOne, one.canvas, 1);
        const std::vector<Rgb> unitsTwo = unitColours(shotTwo, two.canvas, 2);
        EXPECT_GE(layoutAgreement(unitsOne, unitsTwo), kLayoutAgreement);
        EXPECT_GE(layoutAgreement(unitsTwo, unitsOne), kLayoutAgreement);

        const double shareOne = figureShare(shotOne, one.canvas, 1);
        const double shareTwo = figureShare(shotTwo, two.canvas, 2);
        EXPECT_GT(shareOne, 0.1);
        EXPECT_NEAR(shareTwo, shareOne, 0.02);
    }
}
