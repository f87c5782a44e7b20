#pragma once

#include <string>
#include <vector>

// Desktop services the shell offers the rest of the program as plain
// functions: cursor, file chooser, message box, outside programs and the one
// background worker. All of them are called from the GUI thread.

// Sets the main frame's cursor to a stock shape: 1 arrow, 2 pointing hand,
// 3 cross, 4 wait, 5 sizing, 6 magnifier, 7 size west-east, 8 size
// north-south; any other code gives the arrow. Does nothing without a frame.
void setCursorShape(int code);
// The GUI library's stock cursor id (a wxStockCursor value) for a code.
int stockCursorForCode(int code);

// Shows the modal open-file selector for existing files, filtered on
// "*." + extension, and calls callback exactly once: with the chosen path,
// or with "" when the user cancels. The text is only valid during the call.
void chooseFileToOpen(const char* extension, const char* name, void (*callback)(const char* path));
// The selector's filter for an extension: "*.ext|*.ext".
std::string fileFilterFor(const char* extension);

// Shows the modal save-file selector, which asks before replacing a file,
// with filter as "label|pattern" pairs joined by "|" and name as the
// suggested file name; calls callback exactly once, with the chosen path or
// "" when the user cancels. The text is only valid during the call.
void chooseFileToSave(const char* filter, const char* name, void (*callback)(const char* path));

// Shows a modal message box with the information icon: Yes and No when bit
// value 2 of buttons is set, otherwise OK. Returns 1 for OK or Yes, 2 for No
// and -1 for any other answer. Null texts are taken as empty.
int showMessage(const char* caption, const char* message, int buttons);

// What the user is told when an outside program cannot be run.
extern const char* const kLaunchFailureMessage;

// Runs argv[0] (looked up on PATH when it has no slash) with exactly these
// arguments, without a shell, and waits for it. True when it started and
// exited with status 0. On failure and when report is set, tells the user
// through showMessage. With waitLimitMs >= 0 a program still running after
// that long counts as launched, and is reaped in the background.
bool launchProgram(const std::vector<std::string>& argv, bool report, int waitLimitMs = -1);
// The same with one optional argument: a non-empty arguments text reaches
// the program as a single argument, spaces and all, and is never parsed.
bool launchProgram(const char* program, const char* arguments, bool report);

// Opens a document or web address with the desktop's opener program, the
// address being its one argument; reports a failure to the user. Openers
// fail fast, but without a desktop environment one may run the browser
// itself until it closes: after kOpenerWaitMs it counts as opened, so the
// window never freezes behind a browser.
constexpr int kOpenerWaitMs = 5000;
bool openWithSystem(const char* address);
// The opener program, "xdg-open" unless set (empty or null restores it).
void setSystemOpenerProgram(const char* program);
const std::string& systemOpenerProgram();

// Runs function once on a new detached thread and remembers it as the
// worker; a second call overwrites the slot (the first thread keeps running).
void startWorker(void (*function)());
// Asks the remembered worker to stop and forgets it. The function is not
// interrupted; it may poll isWorkerStopRequested to end early.
void stopWorker();
// Inside a worker function: whether stopWorker was called for this worker.
bool isWorkerStopRequested();
// Whether any worker function is still running.
bool isWorkerRunning();
