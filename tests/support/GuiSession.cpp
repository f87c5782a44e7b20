/*
 * Lets tests drive real programs under a private X server. Every external process, whether Xvfb,
 * the program under test or the short-lived xdotool, xwininfo and import tools, is started with
 * posix_spawn from an argument vector. XvfbDisplay learns its display number through a pipe.
 * ChildProgram keeps standard output and error in temporary files that tests reread at will, while
 * runWithDisplay collects a tool's output through a pipe in an environment aimed at that display.
 * Screenshot parses import's PPM output for pixel checks, and QuibliSession chains the steps: link
 * resources, start the server, start the program, wait for its canvas.
 */
#include "GuiSession.h"
#include "MissingTool.h"

#include <filesystem>

#include "TempDir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kGuiTools[] = {"Xvfb", "xdotool", "xwininfo", "import"};

// The current environment with DISPLAY replaced, and the program asked for
// its state reports, which the checks read.
std::vector<std::string> environmentWithDisplay(const std::string& display) {
    // Existing DISPLAY and QUIBLI_REPORT_STATE entries are dropped so the appended values are the
    // only ones the child sees.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QUIBLI_REPORT_STATE=", 20) != 0)
            env.push_back(*e);
    env.push_back("DISPLAY=" + display);
    env.push_back("QUIBLI_REPORT_STATE=1");
    return env;
}

// The returned pointers point into strings, so strings must stay alive and unresized until the
// spawn call; the trailing nullptr ends the vector as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// The guard skips kill on pid 0 or -1, which would signal a whole process group or every process;
// setting pid to -1 afterwards makes a second call, such as stop followed by the destructor, do
// nothing.
void terminate(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    // Give it a moment to leave on its own, then insist.
    const bool gone = pollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5000);
    if (!gone) {
        kill(pid, SIGKILL);
        // The blocking wait after SIGKILL reaps the process so no zombie is left behind.
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

} // namespace

bool pollUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked once more after each sleep, before the deadline test, so one that
    // becomes true during the last sleep is still reported.
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool guiToolsAvailable() { return guiToolsMissingMessage().empty(); }

// With xdotool and import missing, for example, this yields "GUI tools not installed: xdotool,
// import (install ...)".
std::string guiToolsMissingMessage() {
    std::string missing;
    for (const char* tool : kGuiTools)
        if (!onPath(tool))
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    if (missing.empty())
        return "";
    return "GUI tools not installed: " + missing + " (install xvfb, xdotool, x11-utils, imagemagick)";
}

XvfbDisplay::~XvfbDisplay() { terminate(pid); }

bool XvfbDisplay::start(int width, int height) {
    // The server says which display it took once it listens; the display is
    // used once a client has opened it, and a server that no client can
    // open is replaced rather than failing the test for the machine.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!startServer(width, height))
            return false;
        // xwininfo exits with 0 only after it has opened the display, which proves the server
        // accepts clients.
        if (pollUntil([&] { return runWithDisplay({"xwininfo", "-root"}, display) == 0; }, 10000))
            return true;
        // The unusable server is stopped before the next attempt starts a new one.
        terminate(pid);
    }
    return false;
}

bool XvfbDisplay::startServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Xvfb picks a free display number itself and writes it to this pipe.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: by default the server resets whenever its last client
    // leaves, and a program connecting during that reset cannot open the
    // display; the tests' short-lived xwininfo and xdotool clients would
    // make that happen just as the program under test starts.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, whose number is passed through -displayfd; the read end
    // is closed there.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's write end is closed, the server exiting without writing a number makes
    // read return 0 rather than block.
    close(fds[1]);
    if (rc != 0) {
        pid = -1;
        close(fds[0]);
        return false;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuiTimeoutMs);
    // Reads until a newline arrives, since the number may come in several pieces.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        // Polling 100 ms at a time lets the deadline be rechecked while the server is silent.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        terminate(pid);
        return false;
    }
    // A report of "99\n" gives the display ":99".
    display = ":" + number.substr(0, number.find('\n'));
    return true;
}

ChildProgram::~ChildProgram() { stop(); }

bool ChildProgram::start(const std::vector<std::string>& args, const std::string& workDir, const std::string& display) {
    // mkstemp fills in the Xs with a unique name and opens the file.
    char pattern[] = "/tmp/quibli-gui-out-XXXXXX";
    const int outFd = mkstemp(pattern);
    if (outFd < 0)
        return false;
    outPath = pattern;
    char errPattern[] = "/tmp/quibli-gui-err-XXXXXX";
    const int errFd = mkstemp(errPattern);
    if (errFd < 0) {
        close(outFd);
        return false;
    }
    errPath = errPattern;
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv = pointers(argStrings);
    std::vector<std::string> envStrings = environmentWithDisplay(display);
    std::vector<char*> envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    // This non-portable file action makes the child start in workDir.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // posix_spawn does no PATH search, so argv[0] must be a path to the binary.
    const int rc = posix_spawn(&pid, argStrings[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own copies of both descriptors, and the files stay on disk for output()
    // and errorOutput() to read.
    close(outFd);
    close(errFd);
    if (rc != 0) {
        pid = -1;
        return false;
    }
    return true;
}

bool ChildProgram::isRunning() {
    if (pid <= 0)
        return false;
    int status = 0;
    // A child that has exited is reaped here and forgotten, so later calls return false at once.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

// The whole file is reread on each call; before start, or after stop, the result is empty.
std::string ChildProgram::output() const { return outPath.empty() ? "" : readFileBytes(outPath); }
std::string ChildProgram::errorOutput() const { return errPath.empty() ? "" : readFileBytes(errPath); }

bool ChildProgram::waitForOutput(const std::string& text, int timeoutMs) const {
    return pollUntil([&] { return output().find(text) != std::string::npos; }, timeoutMs);
}

// Clearing the paths makes later output calls return "" and a repeated stop harmless.
void ChildProgram::stop() {
    terminate(pid);
    if (!outPath.empty())
        std::remove(outPath.c_str());
    if (!errPath.empty())
        std::remove(errPath.c_str());
    outPath.clear();
    errPath.clear();
}

int runWithDisplay(const std::vector<std::string>& args, const std::string& display, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv = pointers(argStrings);
    std::vector<std::string> envStrings = environmentWithDisplay(display);
    std::vector<char*> envp = pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // posix_spawnp searches PATH, so a bare tool name like "xdotool" is enough.
    const int rc = posix_spawnp(&child, argStrings[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write end, the read loop would never see end of file.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    std::string text;
    char buf[65536];
    ssize_t n;
    // Draining the pipe before waitpid keeps a tool with much output from blocking on a full pipe;
    // EINTR restarts the read.
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (out)
        *out = text;
    // A tool killed by a signal yields -1, the same as one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool findClientArea(const std::string& display, const std::string& title, ScreenRect& out) {
    std::string tree;
    if (runWithDisplay({"xwininfo", "-root", "-tree"}, display, &tree) != 0)
        return false;
    // Lines look like:  0x20000a "Quibli": ("quibli" "Quibli")  704x576+0+0  +0+0
    // and the window's children follow, indented further.
    std::istringstream lines(tree);
    std::string line;
    int frameIndent = -1;
    bool found = false;
    long bestArea = 0;
    while (std::getline(lines, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        const bool isWindowLine = line.compare(indent, 2, "0x") == 0;
        if (!isWindowLine)
            continue;
        if (frameIndent < 0) {
            // Matching the quoted title followed by ": (" means a title of "Quibli" does not match
            // a window named "Quibli 2".
            if (line.find(" \"" + title + "\": (") != std::string::npos)
                frameIndent = int(indent);
            continue;
        }
        // A window line indented no deeper than the frame lies outside its subtree, so the search
        // ends there.
        if (int(indent) <= frameIndent)
            break;
        int w, h, rx, ry, ax, ay;
        // For "704x576+0+0  +0+0", the text after the last ')' gives w=704, h=576, the relative
        // offset +0,+0 and the absolute position ax, ay.
        const size_t geometry = line.rfind(')');
        if (geometry == std::string::npos ||
            std::sscanf(line.c_str() + geometry + 1, " %dx%d%d%d %d%d", &w, &h, &rx, &ry, &ax, &ay) != 6)
            continue;
        // The largest descendant wins, so a frame holding one canvas reports that canvas.
        if (long(w) * h > bestArea) {
            bestArea = long(w) * h;
            out = {ax, ay, w, h};
            found = true;
        }
    }
    return found;
}

bool moveTo(const std::string& display, int x, int y) {
    // --sync makes xdotool wait until the pointer has actually moved.
    return runWithDisplay({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, display) == 0;
}

bool clickAt(const std::string& display, int x, int y) {
    return moveTo(display, x, y) && runWithDisplay({"xdotool", "click", "1"}, display) == 0;
}

bool pressAt(const std::string& display, int x, int y) {
    return moveTo(display, x, y) && runWithDisplay({"xdotool", "mousedown", "1"}, display) == 0;
}

bool releaseButton(const std::string& display) { return runWithDisplay({"xdotool", "mouseup", "1"}, display) == 0; }

bool Screenshot::capture(const std::string& display) {
    std::string ppm;
    if (runWithDisplay({"import", "-window", "root", "-depth", "8", "ppm:-"}, display, &ppm) != 0)
        return false;
    // Binary PPM: "P6", width, height, maxval, one whitespace, then RGB.
    std::istringstream header(ppm);
    std::string magic;
    int maxval = 0;
    header >> magic >> w >> h >> maxval;
    if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255)
        return false;
    // The +1 skips the single whitespace byte after maxval; for "P6\n2 1\n255\n" the pixels start
    // at offset 11 and take 6 bytes.
    const size_t start = size_t(header.tellg()) + 1;
    if (ppm.size() < start + size_t(w) * h * 3)
        return false;
    rgb.assign(ppm.begin() + long(start), ppm.begin() + long(start + size_t(w) * h * 3));
    return true;
}

Screenshot::Pixel Screenshot::at(int x, int y) const {
    // Coordinates off the screen give -1 in every channel, which callers test for.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {-1, -1, -1};
    const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

Screenshot::Pixel Screenshot::meanAround(int x, int y, int radius) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const Pixel p = at(x + dx, y + dy);
            // Off-screen pixels are skipped, so at the corner (0,0) with radius 1 only four pixels
            // are averaged.
            if (p.r < 0)
                continue;
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
        }
    if (n == 0)
        return {-1, -1, -1};
    return {int(r / n), int(g / n), int(b / n)};
}

bool Screenshot::sameInside(const Screenshot& other, const ScreenRect& area) const {
    if (w != other.w || h != other.h)
        return false;
    // The area is clipped to the screen; an area entirely outside compares nothing and counts as
    // the same.
    const int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
    const int x1 = std::min(w, area.x + area.width), y1 = std::min(h, area.y + area.height);
    for (int y = y0; y < y1; ++y) {
        // Both shots have the same width, so a row starts at the same offset in both.
        const size_t row = (size_t(y) * w + x0) * 3;
        if (x1 > x0 && std::memcmp(&rgb[row], &other.rgb[row], size_t(x1 - x0) * 3) != 0)
            return false;
    }
    return true;
}

bool waitForSteadyScreen(const std::string& display, const ScreenRect& area, Screenshot* settled, int timeoutMs) {
    Screenshot last;
    // The first capture is compared with an empty shot, fails the size check and leaves same at 0.
    int same = 0;
    const bool steady = pollUntil(
        [&] {
            Screenshot shot;
            if (!shot.capture(display))
                return false;
            same = shot.sameInside(last, area) ? same + 1 : 0;
            last = std::move(shot);
            // same reaching 2 means three identical captures in a row; any change resets the
            // count.
            return same >= 2;
        },
        timeoutMs);
    if (settled)
        *settled = std::move(last);
    return steady;
}

bool QuibliSession::start(std::string* why) {
    const std::string source = QUIBLI_SOURCE_DIR;
    std::error_code ec;
    // Errors are collected in ec and not checked, so an existing link does not stop the start.
    std::filesystem::create_directory_symlink(source + "/Resources", work.file("Resources"), ec);
    std::filesystem::create_directory_symlink(source + "/Models", work.file("Models"), ec);
    std::filesystem::create_directory(work.file("Documents"), ec);
    if (!x.start()) {
        *why = "Xvfb did not start";
        return false;
    }
    if (!app.start({std::string(QUIBLI_BIN_DIR) + "/" + program}, work.path(), x.name())) {
        *why = program + " did not start";
        return false;
    }
    // The window may show before it reaches full size, so the wait continues until the canvas is
    // at least 704 wide.
    if (!pollUntil([&] { return findClientArea(x.name(), "Quibli", canvas) && canvas.width >= 704; })) {
        *why = "no Quibli window; program errors:\n" + app.errorOutput();
        return false;
    }
    return true;
}
