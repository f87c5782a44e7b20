#pragma once

// Reading what the face creator reports on standard output while a test
// drives the real program (see reportFaceCreator in face/FaceCreator.h):
//   "Face creator step <n> view=<left>,<top>,<side> <button>=<x>,<y> ..."
//   "Area selector picture=<x>,<y>,<w>,<h> ok=<x>,<y>"
// and picking a file in the toolkit's file chooser by typing its path.

#include "GuiSession.h"

#include <sstream>
#include <string>
#include <vector>

// The last line of output that starts with prefix and holds every one of
// needed, or "".
inline std::string lastLine(const std::string& output, const std::string& prefix,
                            const std::vector<std::string>& needed) {
    std::istringstream lines(output);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool all = true;
        for (const std::string& n : needed)
            all = all && line.find(n) != std::string::npos;
        if (all)
            found = line;
    }
    return found;
}

// The numbers of "name=a,b" (or "name=a,b,c,d") in line.
inline std::vector<int> numbersOf(const std::string& line, const std::string& name) {
    std::vector<int> values;
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos)
        return values;
    std::istringstream in(line.substr(at + name.size() + 2));
    for (int v; in >> v;) {
        values.push_back(v);
        if (in.peek() != ',')
            break;
        in.get();
    }
    return values;
}

// Waits for the creator to settle on step with the given buttons offered
// and returns its report line ("" when it did not).
inline std::string waitForCreatorStep(const ChildProgram& app, int step, const std::vector<std::string>& buttons,
                                      int timeoutMs = kGuiTimeoutMs) {
    std::vector<std::string> needed;
    for (const std::string& b : buttons)
        needed.push_back(" " + b + "=");
    const std::string prefix = "Face creator step " + std::to_string(step) + " ";
    std::string line;
    pollUntil([&] { return !(line = lastLine(app.output(), prefix, needed)).empty(); }, timeoutMs);
    return line;
}

// Clicks a reported button, dx pixels off its centre (successive clicks on
// one spot would make a double click), and moves the pointer away.
inline bool clickReportedButton(const QuibliSession& s, const std::string& line, const std::string& name,
                                int dx = 0) {
    const std::vector<int> at = numbersOf(line, name);
    if (at.size() != 2)
        return false;
    return clickAt(s.x.name(), s.canvas.x + at[0] + dx, s.canvas.y + at[1]) &&
           moveTo(s.x.name(), s.canvas.x + 2, s.canvas.y + s.canvas.height - 2);
}

// The program's main window ("Quibli").
inline std::string mainWindowId(const std::string& display) {
    std::string out;
    runWithDisplay({"xdotool", "search", "--onlyvisible", "--name", "^Quibli$"}, display, &out);
    return out.substr(0, out.find('\n'));
}

// Types a key, named as xdotool names them ("Escape", "Return", "ctrl+z"),
// into the main window. Without a window manager nobody gives the window
// the keyboard focus, so it is given here first.
inline bool typeKeyInMainWindow(const std::string& display, const std::string& key) {
    const std::string window = mainWindowId(display);
    return !window.empty() && runWithDisplay({"xdotool", "windowfocus", "--sync", window}, display) == 0 &&
           runWithDisplay({"xdotool", "key", key}, display) == 0;
}

// The first mapped program window other than the main one.
inline std::string fileChooserWindow(const std::string& display, const std::string& mainWindow) {
    std::string out;
    runWithDisplay({"xdotool", "search", "--onlyvisible", "--class", "quibli"}, display, &out);
    std::istringstream ids(out);
    for (std::string id; ids >> id;)
        if (id != mainWindow)
            return id;
    return std::string();
}

// Waits for the file chooser, types path into its location field and
// confirms.
inline bool chooseFile(const std::string& display, const std::string& mainWindow, const std::string& path) {
    std::string chooser;
    return pollUntil([&] { return !(chooser = fileChooserWindow(display, mainWindow)).empty(); }) &&
           runWithDisplay({"xdotool", "windowfocus", "--sync", chooser}, display) == 0 &&
           runWithDisplay({"xdotool", "key", "ctrl+l"}, display) == 0 &&
           runWithDisplay({"xdotool", "type", "--delay", "5", path}, display) == 0 &&
           runWithDisplay({"xdotool", "key", "Return"}, display) == 0;
}
