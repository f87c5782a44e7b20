/*
 * Wraps the GUI library's cursors, file selectors and message boxes, process spawning and one
 * background worker behind plain functions. Dialogs and the cursor use the application's top
 * window when there is one. launchProgram spawns with posix_spawnp, then either waits without
 * limit or polls waitpid until a deadline, handing a child still running to a detached reaper
 * thread. The opener name lives in a function-local static that setSystemOpenerProgram overwrites.
 * Workers share a global running count, and each start gets its own stop flag that stopWorker sets
 * and each worker thread reads through a thread-local pointer.
 */
#include "shell/DesktopServices.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>

// Passed to posix_spawnp so the child gets the parent's current environment.
extern char** environ;

const char* const kLaunchFailureMessage = "An error occured when launching an external application.";

namespace {

const char* const kProductName = "Quibli";
const char* const kDefaultOpener = "xdg-open";

// Null text becomes an empty wxString, which is how the header's "null taken as empty" rules are
// kept.
wxString fromText(const char* text) {
    return text ? wxString::FromUTF8(text) : wxString();
}

// Null before the application object exists or while it has no top window; setCursorShape then
// does nothing.
wxWindow* mainFrame() {
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// A function-local static is initialised on first use, so the default name is in place whenever a
// caller first asks.
std::string& openerProgram() {
    static std::string program = kDefaultOpener;
    return program;
}

// The worker slot is touched only by the GUI thread. Each started thread
// owns its function and a shared stop flag, so overwriting or forgetting the
// slot never races with a running worker.
struct WorkerSlot {
    std::shared_ptr<std::atomic<bool>> stopFlag;
};
WorkerSlot workerSlot;
// Raised in startWorker and lowered when a worker thread ends, so it counts threads whose slot was
// overwritten too.
std::atomic<int> runningWorkers{0};
// Set only inside worker threads; on the GUI thread it stays empty and isWorkerStopRequested
// returns false.
thread_local std::shared_ptr<std::atomic<bool>> currentStopFlag;

}  // namespace

// Codes 2 to 8 have their own case; 1, 0, 9 and every other value fall to the arrow.
int stockCursorForCode(int code) {
    switch (code) {
    case 2: return wxCURSOR_HAND;
    case 3: return wxCURSOR_CROSS;
    case 4: return wxCURSOR_WAIT;
    case 5: return wxCURSOR_SIZING;
    case 6: return wxCURSOR_MAGNIFIER;
    case 7: return wxCURSOR_SIZEWE;
    case 8: return wxCURSOR_SIZENS;
    default: return wxCURSOR_ARROW;
    }
}

void setCursorShape(int code) {
    wxWindow* frame = mainFrame();
    if (!frame)
        return;
    frame->SetCursor(wxCursor(static_cast<wxStockCursor>(stockCursorForCode(code))));
}

std::string fileFilterFor(const char* extension) {
    // A null extension yields "*."; "png" gives the pattern "*.png", repeated as label and
    // pattern: "*.png|*.png".
    const std::string pattern = std::string("*.") + (extension ? extension : "");
    return pattern + "|" + pattern;
}

void chooseFileToOpen(const char* extension, const char* name, void (*callback)(const char* path)) {
    const wxString chosen = wxFileSelector(wxString(), wxString(), fromText(name), fromText(extension),
                                           wxString::FromUTF8(fileFilterFor(extension)),
                                           wxFD_OPEN | wxFD_FILE_MUST_EXIST, mainFrame());
    // The path is held in a local string, so the pointer handed to the callback is valid only
    // until this function returns.
    const std::string path = chosen.utf8_string();
    if (callback)
        callback(path.c_str());
}

void chooseFileToSave(const char* filter, const char* name, void (*callback)(const char* path)) {
    const wxString chosen = wxFileSelector(wxString(), wxString(), fromText(name), wxString(), fromText(filter),
                                           wxFD_SAVE | wxFD_OVERWRITE_PROMPT, mainFrame());
    const std::string path = chosen.utf8_string();
    if (callback)
        callback(path.c_str());
}

int showMessage(const char* caption, const char* message, int buttons) {
    // Only bit value 2 matters: buttons 3 or 2 give Yes/No, while 0 or 1 give OK.
    const long style = ((buttons & 2) ? wxYES_NO : wxOK) | wxICON_INFORMATION | wxCENTRE;
    wxMessageDialog dialog(nullptr, fromText(message), fromText(caption), style);
    switch (dialog.ShowModal()) {
    case wxID_OK:
    case wxID_YES:
        return 1;
    case wxID_NO:
        return 2;
    default:
        // Closing a Yes/No box with Escape lands here; it must not stop the
        // program, so the broken expectation is only written out.
        std::fprintf(stderr, "Tk: unexpected message box answer\n");
        return -1;
    }
}

bool launchProgram(const std::vector<std::string>& argv, bool report, int waitLimitMs) {
    bool ok = false;
    // An empty argv or empty program name skips spawning, leaving ok false so a report is still
    // shown.
    if (!argv.empty() && !argv[0].empty()) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0) {
            int status = 0;
            pid_t waited;
            if (waitLimitMs >= 0) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimitMs);
                for (;;) {
                    // With WNOHANG, 0 means still running and pid means it ended; EINTR is
                    // retried, and any other error (-1) ends the loop.
                    waited = waitpid(pid, &status, WNOHANG);
                    if (waited < 0 && errno == EINTR)
                        continue;
                    if (waited != 0 || std::chrono::steady_clock::now() >= deadline)
                        break;
                    // Polls every 10 ms; with kOpenerWaitMs of 5000 that is about 500 polls before
                    // giving up waiting.
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // The child outlived the deadline: a detached thread waits for it so it does not
                // stay a zombie, and the launch counts as a success without a report.
                if (waited == 0) {
                    std::thread([pid] {
                        int ignored;
                        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                        }
                    }).detach();
                    return true;
                }
            } else {
                do {
                    waited = waitpid(pid, &status, 0);
                } while (waited < 0 && errno == EINTR);
            }
            // Only a normal exit with status 0 succeeds; a nonzero status, a signal or a waitpid
            // error gives false.
            ok = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    if (!ok && report)
        showMessage(kProductName, kLaunchFailureMessage, 0);
    return ok;
}

bool launchProgram(const char* program, const char* arguments, bool report) {
    // A null program becomes "", which the vector overload treats as a failure.
    std::vector<std::string> argv{program ? program : ""};
    if (arguments && *arguments)
        argv.push_back(arguments);
    return launchProgram(argv, report);
}

bool openWithSystem(const char* address) {
    // A null address is passed as an empty argument instead of being dropped.
    return launchProgram({openerProgram(), address ? address : ""}, true, kOpenerWaitMs);
}

void setSystemOpenerProgram(const char* program) {
    openerProgram() = (program && *program) ? program : kDefaultOpener;
}

const std::string& systemOpenerProgram() {
    return openerProgram();
}

void startWorker(void (*function)()) {
    // Each start gets a fresh flag, so stopping a later worker never touches an earlier one that
    // still holds its own.
    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    workerSlot.stopFlag = stopFlag;
    // Counted before the thread exists so that a caller polling
    // isWorkerRunning right after startWorker never sees a gap.
    ++runningWorkers;
    try {
        std::thread([function, stopFlag] {
            // Makes the flag visible to isWorkerStopRequested inside function without passing it
            // as an argument.
            currentStopFlag = stopFlag;
            if (function)
                function();
            currentStopFlag.reset();
            // Lowered only after function returns, so isWorkerRunning stays true for the whole
            // run.
            --runningWorkers;
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be made: the function never runs.
        --runningWorkers;
        std::fprintf(stderr, "Tk: the worker thread could not be started\n");
    }
}

void stopWorker() {
    if (!workerSlot.stopFlag)
        return;
    // The thread's own copy of the shared pointer keeps the flag alive after the slot drops it; a
    // second stopWorker call finds the slot empty and returns.
    workerSlot.stopFlag->store(true);
    workerSlot.stopFlag.reset();
}

bool isWorkerStopRequested() {
    return currentStopFlag && currentStopFlag->load();
}

bool isWorkerRunning() {
    return runningWorkers.load() > 0;
}
