/*
 * Drives the shell's event entry points directly, with no window, and records each handler the
 * shell fires into calls as a short tagged string. The fixture registers one recording handler per
 * slot and closes timerGate before every test, then clears all seven slots and the gate
 * afterwards. This keeps one test's registrations or gate from leaking into the next, since calls,
 * the gate and the registrations all outlive a single test.
 */
#include "shell/TkEvents.h"

#include "shell/Tk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
void onTimer() { calls.push_back("timer"); }
void onLeftDown() { calls.push_back("leftDown"); }
void onLeftUp() { calls.push_back("leftUp"); }
void onMotion() { calls.push_back("motion"); }
void onDrag() { calls.push_back("drag"); }
// Reads the key code back inside the handler, so the recorded text shows the code was stored
// before the handler ran.
void onKey() { calls.push_back("key " + std::to_string(tkKeyCode())); }
void onDrop() { calls.push_back(std::string("drop ") + tkFirstDroppedFile()); }

class ShellEvents : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        timerGate = false;
        tkRegisterTimer(onTimer);
        tkRegisterLeftDown(onLeftDown);
        tkRegisterLeftUp(onLeftUp);
        tkRegisterMotion(onMotion);
        tkRegisterDrag(onDrag);
        tkRegisterKeyDown(onKey);
        tkRegisterFilesDropped(onDrop);
    }
    void TearDown() override {
        // Passes nullptr to each registration function in turn; the braced list needs all seven to
        // share one function type.
        for (auto reg : {tkRegisterTimer, tkRegisterLeftDown, tkRegisterLeftUp, tkRegisterMotion, tkRegisterDrag,
                         tkRegisterKeyDown, tkRegisterFilesDropped})
            reg(nullptr);
        timerGate = false;
    }
};

// With the gate closed the notification must reach no handler; opening it lets the very same call
// fire the timer slot once.
TEST_F(ShellEvents, TimerIsSwallowedUntilTheGateOpens) {
    tkTimerNotified();
    EXPECT_TRUE(calls.empty());
    timerGate = true;
    tkTimerNotified();
    EXPECT_EQ(calls, std::vector<std::string>{"timer"});
}

TEST_F(ShellEvents, MouseEventsStoreThePositionThenFire) {
    struct Case {
        TkMouse kind;
        bool held;
        const char* expected;  // null: nothing fires
    };
    const Case cases[] = {
        {TkMouse::leftDown, true, "leftDown"}, {TkMouse::move, true, "drag"},      {TkMouse::move, false, "motion"},
        {TkMouse::leftUp, false, "leftUp"},    {TkMouse::rightDown, true, nullptr}, {TkMouse::other, false, nullptr},
    };
    // Each case gets a fresh position, 10, 20, up to 60, so a position left over from the previous
    // case cannot pass the pointer checks.
    int x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(x);
        calls.clear();
        // For a move, held picks the slot: true fires drag, false fires motion.
        tkMouseEvent(c.kind, x, x + 1, c.held);
        EXPECT_EQ(tkPointerX(), x);
        EXPECT_EQ(tkPointerY(), x + 1);
        EXPECT_EQ(calls.size(), c.expected ? 1u : 0u);
        // The size check above has already failed when calls is empty, so indexing is skipped to
        // avoid reading past the end.
        if (c.expected && !calls.empty()) {
            EXPECT_EQ(calls[0], c.expected);
        }
        x += 10;
    }
}

TEST_F(ShellEvents, NullRegistrationStoresTheDoNothingHandler) {
    EXPECT_TRUE(tkIsRegistered(TkSlot::leftDown));
    tkRegisterLeftDown(nullptr);
    EXPECT_FALSE(tkIsRegistered(TkSlot::leftDown));
    tkMouseEvent(TkMouse::leftDown, 1, 1, true);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ShellEvents, KeysAndDropsAreRecordedBeforeFiring) {
    tkKeyDownEvent(65);
    tkFilesDropped({"/a/first.jpg", "/a/second.jpg"});
    EXPECT_EQ(calls, (std::vector<std::string>{"key 65", "drop /a/first.jpg"}));
    tkRegisterFilesDropped(nullptr);
    // The check expects an empty drop to leave no first file, even when no drop handler is
    // registered.
    tkFilesDropped({});
    EXPECT_EQ(tkFirstDroppedFile(), nullptr);
}

} // namespace
