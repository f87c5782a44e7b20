#pragma once

// Helpers for tests that drive the real program under a private X server:
// start Xvfb, start a program with its standard output captured, wait for a
// line, find a window's client area, move and click the pointer with
// xdotool, and read screenshot pixels taken with ImageMagick's import.
//
// Typical use:
//   if (!guiToolsAvailable()) SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());  // fails in CI
//   XvfbDisplay x;  ASSERT_TRUE(x.start());
//   ChildProgram app; ASSERT_TRUE(app.start({binary}, workDir, x.name()));
//   ScreenRect canvas; ASSERT_TRUE(pollUntil([&] { return findClientArea(x.name(), "Quibli", canvas); }));
//   clickAt(x.name(), canvas.x + 10, canvas.y + 10);
//   EXPECT_TRUE(app.waitForOutput("Button 'help' pressed"));

#include "MissingTool.h"
#include "TempDir.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

// Generous upper bound for anything a GUI test waits for.
constexpr int kGuiTimeoutMs = 30000;

// Polls condition every 50 ms until it holds or timeoutMs has passed.
bool pollUntil(const std::function<bool()>& condition, int timeoutMs = kGuiTimeoutMs);

// True when Xvfb, xdotool, xwininfo and import are all on PATH; otherwise
// the message names what is missing.
bool guiToolsAvailable();
std::string guiToolsMissingMessage();

// A private X server on a free display number, killed on destruction.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool start(int width = 1024, int height = 768);
    // ":N", usable as DISPLAY.
    const std::string& name() const { return display; }

private:
    bool startServer(int width, int height);

    pid_t pid = -1;
    std::string display;
};

// A program started from an argument vector (no shell) in a working
// directory with DISPLAY set; standard output and error go to files that the
// test reads. Terminated and reaped on destruction.
class ChildProgram {
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool start(const std::vector<std::string>& argv, const std::string& workDir, const std::string& display);
    bool isRunning();
    std::string output() const;
    std::string errorOutput() const;
    // Polls the captured standard output for text.
    bool waitForOutput(const std::string& text, int timeoutMs = kGuiTimeoutMs) const;
    void stop();

private:
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};

// Runs a tool from an argument vector with DISPLAY set and returns its exit
// status (-1 when it could not run); its standard output goes to *out.
int runWithDisplay(const std::vector<std::string>& argv, const std::string& display, std::string* out = nullptr);

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The screen rectangle of the largest child window of the top-level window
// titled exactly title (for a frame holding one canvas: the canvas).
bool findClientArea(const std::string& display, const std::string& title, ScreenRect& out);

// Pointer actions in screen coordinates.
bool moveTo(const std::string& display, int x, int y);
bool clickAt(const std::string& display, int x, int y);
bool pressAt(const std::string& display, int x, int y);
bool releaseButton(const std::string& display);

// A screenshot of the whole screen, read from import's PPM output.
class Screenshot {
public:
    struct Pixel {
        int r, g, b;
    };
    bool capture(const std::string& display);
    Pixel at(int x, int y) const;
    // Mean colour of the (2 radius + 1)^2 square around (x, y).
    Pixel meanAround(int x, int y, int radius) const;
    // True when both shots have the same size and the same pixels inside area.
    bool sameInside(const Screenshot& other, const ScreenRect& area) const;
    int width() const { return w; }
    int height() const { return h; }

private:
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgb;
};

// Waits until the screen rectangle shows the same pixels on three captures
// in a row, some 100 ms apart: fades, slides and the first frames after a
// click are over. Returns false when it is still changing after timeoutMs.
// A test takes its baseline or measurement after this, never after a fixed
// sleep. The settled picture is left in *settled when given.
bool waitForSteadyScreen(const std::string& display, const ScreenRect& area, Screenshot* settled = nullptr,
                         int timeoutMs = kGuiTimeoutMs);

// The real quibli on a private display, run in a fresh working directory
// that links the repository's Resources/ and Models/ and has an empty
// Documents/. start() waits for the 704 x 576 canvas; on failure *why says
// what went wrong.
class QuibliSession {
public:
    // The program in the build's bin folder: "quibli" or the toolkit demo,
    // "quibli_toolkit_demo".
    explicit QuibliSession(const std::string& programName = "quibli") : program(programName) {}
    std::string program;
    TempDir work;
    XvfbDisplay x;
    ChildProgram app;
    ScreenRect canvas;

    bool start(std::string* why);
};
