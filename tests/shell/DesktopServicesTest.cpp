#include "shell/DesktopServices.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <wx/cursor.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The arguments the recorder received, argv[0] first.
std::vector<std::string> recordedArgs(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

// Points the recorder at a file in dir and removes any earlier record.
std::string prepareRecord(const TempDir& dir) {
    const std::string record = dir.file("argv");
    std::filesystem::remove(record);
    setenv("QUIBLI_ARGV_RECORD", record.c_str(), 1);
    unsetenv("QUIBLI_ARGV_EXIT");
    return record;
}

// Texts that a command interpreter would act on. Each would create the
// file "pwned" in the working directory if anything interpreted it.
const char* const kHostileArguments[] = {
    "a b&c",
    "two  spaces",
    "x; touch pwned",
    "x & touch pwned",
    "x && touch pwned",
    "x | touch pwned",
    "$(touch pwned)",
    "`touch pwned`",
    "\"quoted\" 'single' \\\"",
    "x\" ; touch pwned ; \"",
    "> pwned",
    "http://example.invalid/shop.php?a=1&b=2;touch pwned",
    "-n",
    "",
};

template <typename Predicate>
bool pollUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Sees every message box the code under test opens, through the GUI
// library's own hook for modal dialogs, and answers OK without showing it.
class MessageBoxWatch : public wxModalDialogHook {
public:
    struct Box {
        std::string caption, message;
    };
    MessageBoxWatch() { Register(); }
    ~MessageBoxWatch() override { Unregister(); }
    std::vector<Box> shown;

protected:
    int Enter(wxDialog* dialog) override {
        Box box;
        if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            box.caption = message->GetCaption().utf8_string();
            box.message = message->GetMessage().utf8_string();
        }
        shown.push_back(box);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

TEST(LaunchProgram, ArgumentVectorArrivesUnchanged) {
    TempDir dir;
    ScopedChdir inDir(dir.path());
    const std::string record = prepareRecord(dir);
    std::vector<std::string> argv{ARGV_RECORDER};
    for (const char* a : kHostileArguments)
        argv.push_back(a);
    ASSERT_TRUE(launchProgram(argv, false));
    EXPECT_EQ(recordedArgs(record), argv);
    EXPECT_FALSE(fileExists(dir.file("pwned")));
}

TEST(LaunchProgram, ArgumentsTextArrivesAsOneArgument) {
    TempDir dir;
    ScopedChdir inDir(dir.path());
    for (const char* a : kHostileArguments) {
        SCOPED_TRACE(a);
        const std::string record = prepareRecord(dir);
        ASSERT_TRUE(launchProgram(ARGV_RECORDER, a, false));
        std::vector<std::string> expected{ARGV_RECORDER};
        if (*a)
            expected.push_back(a);
        EXPECT_EQ(recordedArgs(record), expected);
    }
    const std::string record = prepareRecord(dir);
    ASSERT_TRUE(launchProgram(ARGV_RECORDER, nullptr, false));
    EXPECT_EQ(recordedArgs(record), std::vector<std::string>{ARGV_RECORDER});
    EXPECT_FALSE(fileExists(dir.file("pwned")));
}

TEST(LaunchProgram, ProgramPathWithSpacesRuns) {
    TempDir dir;
    const std::string folder = dir.file("dir with  two spaces");
    std::filesystem::create_directory(folder);
    const std::string program = folder + "/rec order";
    std::filesystem::copy_file(ARGV_RECORDER, program);
    const std::string record = prepareRecord(dir);
    ASSERT_TRUE(launchProgram(program.c_str(), "a b&c", false));
    EXPECT_EQ(recordedArgs(record), (std::vector<std::string>{program, "a b&c"}));
}

TEST(LaunchProgram, WaitLimitLetsALongRunnerGo) {
    // The script holds while the file "hold" exists and would end on its own
    // with status 1 after ten seconds; only a launch that stops waiting
    // early reports success. Removing the file (as the folder's removal
    // also does) lets it go at once, so it does not outlive the test.
    TempDir dir;
    const std::string hold = dir.file("hold");
    writeFileBytes(hold, "");
    const std::string script = "i=0; while [ -e \"$0\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; exit 1";
    EXPECT_TRUE(launchProgram({"sh", "-c", script, hold}, false, 100));
    std::filesystem::remove(hold);
    // A quick failure inside the limit is still seen.
    EXPECT_FALSE(launchProgram({"false"}, false, 5000));
}

TEST(OpenWithSystem, DefaultOpenerIsXdgOpen) {
    EXPECT_EQ(systemOpenerProgram(), "xdg-open");
    setSystemOpenerProgram("other");
    EXPECT_EQ(systemOpenerProgram(), "other");
    setSystemOpenerProgram(nullptr);
    EXPECT_EQ(systemOpenerProgram(), "xdg-open");
}

TEST(OpenWithSystem, AddressIsTheOpenersOnlyArgument) {
    TempDir dir;
    ScopedChdir inDir(dir.path());
    setSystemOpenerProgram(ARGV_RECORDER);
    for (const char* a : kHostileArguments) {
        SCOPED_TRACE(a);
        const std::string record = prepareRecord(dir);
        EXPECT_TRUE(openWithSystem(a));
        EXPECT_EQ(recordedArgs(record), (std::vector<std::string>{ARGV_RECORDER, a}));
    }
    setSystemOpenerProgram(nullptr);
    EXPECT_FALSE(fileExists(dir.file("pwned")));
}

TEST(OpenWithSystem, RealOpenerReportsAMissingFile) {
    // The desktop opener must fail for a file that does not exist, which is
    // what makes openWithSystem tell the user. Without the display the
    // opener uses its generic path, so nothing is opened.
    TempDir dir;
    ScopedChdir inDir(dir.path());
    const std::string missing = dir.file("missing $(touch pwned).html");
    ASSERT_TRUE(launchProgram({systemOpenerProgram(), "--version"}, false));
    EXPECT_FALSE(launchProgram({systemOpenerProgram(), missing}, false));
    EXPECT_FALSE(fileExists(dir.file("pwned")));
}

TEST(LaunchProgram, OutcomeAndTheMessageBoxForAFailure) {
    TempDir dir;
    const std::string record = prepareRecord(dir);
    // An opener that neither ends nor fails within the wait: it holds while
    // the file "hold" exists (20 seconds at most) and then exits with
    // status 1, so an opener waited on to the end shows up as a reported
    // failure.
    const std::string hold = dir.file("hold");
    writeFileBytes(hold, "");
    const std::string slowOpener = dir.file("slow opener.sh");
    writeFileBytes(slowOpener, "i=0; while [ -e '" + hold +
                                   "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; exit 1\n");
    const std::string missingPath = dir.file("no such program");
    auto opening = [](const char* opener, std::string address) {
        return [opener, address](bool) {
            setSystemOpenerProgram(opener);
            const bool opened = openWithSystem(address.c_str());
            setSystemOpenerProgram(nullptr);
            return opened;
        };
    };
    struct Case {
        const char* name;
        std::function<bool(bool report)> launch;
        bool result;
        bool alwaysReports;  // openWithSystem tells the user without being asked
    };
    const Case cases[] = {
        {"program that ran and exited with 3",
         [](bool report) {
             setenv("QUIBLI_ARGV_EXIT", "3", 1);
             const bool ok = launchProgram(ARGV_RECORDER, "x", report);
             unsetenv("QUIBLI_ARGV_EXIT");
             return ok;
         },
         false, false},
        {"missing program path", [&](bool report) { return launchProgram(missingPath.c_str(), "x", report); }, false,
         false},
        {"program not on PATH",
         [](bool report) { return launchProgram("quibli-no-such-program-on-path", nullptr, report); }, false, false},
        {"empty program name", [](bool report) { return launchProgram("", "x", report); }, false, false},
        {"null program name", [](bool report) { return launchProgram(nullptr, nullptr, report); }, false, false},
        {"empty argument vector",
         [](bool report) { return launchProgram(std::vector<std::string>{}, report); }, false, false},
        {"false", [](bool report) { return launchProgram("false", nullptr, report); }, false, false},
        {"true", [](bool report) { return launchProgram("true", nullptr, report); }, true, false},
        {"opener that fails", opening("false", "http://shop.invalid/"), false, true},
        {"opener that succeeds", opening("true", "http://shop.invalid/"), true, true},
        {"opener still running after the wait", opening("sh", slowOpener), true, true},
    };
    for (const Case& c : cases)
        for (bool report : {false, true}) {
            if (c.alwaysReports && !report)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << (report ? ", reported" : ", not reported"));
            MessageBoxWatch watch;
            EXPECT_EQ(c.launch(report), c.result);
            if (c.result || !report) {
                EXPECT_TRUE(watch.shown.empty());
                continue;
            }
            ASSERT_EQ(watch.shown.size(), 1u);
            EXPECT_EQ(watch.shown[0].caption, "Quibli");
            EXPECT_EQ(watch.shown[0].message, "An error occured when launching an external application.");
        }
    EXPECT_TRUE(fileExists(record));  // the recorder ran, and its failure was seen
    std::filesystem::remove(hold);
}

TEST(CursorShape, CodesMapToStockCursors) {
    struct Case { int code; int cursor; };
    const Case cases[] = {
        {1, wxCURSOR_ARROW},    {2, wxCURSOR_HAND},   {3, wxCURSOR_CROSS},     {4, wxCURSOR_WAIT},
        {5, wxCURSOR_SIZING},   {6, wxCURSOR_MAGNIFIER}, {7, wxCURSOR_SIZEWE}, {8, wxCURSOR_SIZENS},
        {-1, wxCURSOR_ARROW},   {0, wxCURSOR_ARROW},  {9, wxCURSOR_ARROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(stockCursorForCode(c.code), c.cursor);
    }
}

TEST(FileChooser, FilterHasOneEntryWhoseLabelIsItsPattern) {
    EXPECT_EQ(fileFilterFor("*"), "*.*|*.*");
    EXPECT_EQ(fileFilterFor("png"), "*.png|*.png");
}

namespace {
std::atomic<int> workerCalls{0};
std::atomic<bool> workerOnOtherThread{false};
std::thread::id testThread;
std::atomic<bool> releaseFirst{false};
std::atomic<int> stoppedWorkers{0};

void countCall() {
    workerOnOtherThread = std::this_thread::get_id() != testThread;
    ++workerCalls;
}

void runUntilStopped() {
    while (!isWorkerStopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++stoppedWorkers;
}

void runUntilReleased() {
    while (!releaseFirst && !isWorkerStopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

TEST(Worker, RunsTheFunctionOnceOnAnotherThread) {
    testThread = std::this_thread::get_id();
    workerCalls = 0;
    startWorker(countCall);
    EXPECT_TRUE(isWorkerRunning() || workerCalls == 1);
    ASSERT_TRUE(pollUntil([] { return !isWorkerRunning(); }));
    EXPECT_EQ(workerCalls, 1);
    EXPECT_TRUE(workerOnOtherThread);
    EXPECT_FALSE(isWorkerStopRequested());  // this thread is no worker
    stopWorker();
}

TEST(Worker, StopAsksOnlyTheRememberedWorker) {
    releaseFirst = false;
    stoppedWorkers = 0;
    startWorker(runUntilReleased);
    startWorker(runUntilStopped);  // overwrites the slot
    stopWorker();
    ASSERT_TRUE(pollUntil([] { return stoppedWorkers == 1; }));
    EXPECT_TRUE(isWorkerRunning());  // the first one was forgotten, not stopped
    stopWorker();                    // nothing remembered: no effect
    releaseFirst = true;
    ASSERT_TRUE(pollUntil([] { return !isWorkerRunning(); }));
}
