/*
 * Checks how pressKey routes Escape, Enter, undo and redo to the frontmost usable key owner: a
 * fully shown dialog in the modal group first, otherwise owners in "top" set up with setKeyButton
 * or setKeyAction. pressKey returns whether anything took the key. Button callbacks append to
 * fired, so each case compares exactly which button ran and with which code.
 */
#include "widgets/KeyDispatch.h"

#include "widgets/Effects.h"
#include "widgets/SDialog.h"

#include "ToolkitTestSupport.h"

#include <string>
#include <vector>

namespace {

class Keys : public ToolkitTest {};

// Cleared right before each press, so it holds only what that one key fired.
std::vector<std::string> fired;  // "<button name> <code>"
// The code is the event code the callback receives: a plain key press records code 2, and a button
// also called on press records code 1 first.
void recordButton(SWidget* button, int code) { fired.push_back(button->name + " " + std::to_string(code)); }

// The 12 steps finish the fade-in, since a dialog that is not fully shown takes no keys.
SDialog* shownDialog(SDialog& dialog, bool yesNo) {
    dialog.setup(nullptr, yesNo, recordButton);
    dialog.show();
    runSteps(12);
    return &dialog;
}

}  // namespace

// A key fires its button only when the button is visible and sensible and the dialog is fully
// shown and not closing; a yes/no dialog binds nothing to Enter, and pressKey is true exactly when
// a button fired.
TEST_F(Keys, DialogKeysPressTheirButtonOnlyWhenItIsUsable) {
    struct Case {
        const char* what;
        bool yesNo;
        void (*change)(SDialog&);
        int key;
        const char* pressed;  // null: nothing fires
    };
    const Case cases[] = {
        {"escape closes", false, nullptr, kKeyEscape, "close 2"},
        {"enter is OK", false, nullptr, kKeyEnter, "ok 2"},
        {"question: escape closes", true, nullptr, kKeyEscape, "close 2"},
        {"question: enter has no default", true, nullptr, kKeyEnter, nullptr},
        {"OK not sensible", false, [](SDialog& d) { d.okButton.isSensible = false; }, kKeyEnter, nullptr},
        {"close hidden", false, [](SDialog& d) { d.closeButton.opacity = 0; }, kKeyEscape, nullptr},
        {"dialog hidden", false, [](SDialog& d) { d.opacity = 0; }, kKeyEnter, nullptr},
        {"dialog closing", false, [](SDialog& d) { d.hide(); }, kKeyEscape, nullptr},
        {"other key", false, nullptr, 'a', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh modal group, and the screen size is set again after the reset.
        resetToolkitForTesting();
        setScreenSize(400, 300);
        SDialog dialog;
        shownDialog(dialog, c.yesNo);
        if (c.change)
            c.change(dialog);
        fired.clear();
        EXPECT_EQ(pressKey(c.key), c.pressed != nullptr);
        EXPECT_EQ(fired, c.pressed ? std::vector<std::string>{c.pressed} : std::vector<std::string>{});
    }
}

// Without setup the close button closes the dialog, so Escape starts its fade-out; once it is gone
// no owner remains and Escape is not taken.
TEST_F(Keys, EscapeClosesTheDialogAsItsCloseButtonDoes) {
    SDialog dialog;
    dialog.show();
    runSteps(12);
    ASSERT_EQ(dialog.opacity, 1);
    EXPECT_TRUE(pressKey(kKeyEscape));
    runSteps(12);
    EXPECT_EQ(dialog.opacity, 0);
    EXPECT_FALSE(isModalActive());
    EXPECT_FALSE(pressKey(kKeyEscape));
}

// front has no recording callback, so its Escape only fades it. It stops owning keys at once,
// before the fade ends, and back then records "close 2".
TEST_F(Keys, FrontmostShownDialogTakesTheKey) {
    SDialog front;  // closes itself (closeDialog)
    SDialog back;
    front.show();  // added first: the frontmost child of "modal"
    shownDialog(back, false);
    EXPECT_EQ(keyOwner(), &front);
    fired.clear();
    EXPECT_TRUE(pressKey(kKeyEscape));  // front fades out ...
    EXPECT_EQ(keyOwner(), &back);       // ... and no longer takes keys
    runSteps(12);
    EXPECT_EQ(front.opacity, 0);
    EXPECT_EQ(back.opacity, 1);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(pressKey(kKeyEscape));
    EXPECT_EQ(fired, std::vector<std::string>{"close 2"});
}

// Both finish and next are bound to Enter; their opacities decide which one is offered, and a
// shown dialog in front takes the key before the wizard.
TEST_F(Keys, OwnersInTopGetKeysOnlyWithoutAModalWidget) {
    // A wizard-like owner in "top" with Next and Finish for Enter, the
    // frontmost usable one wins.
    SGroup wizard;
    SWidget finish, next, cancel;
    finish.name = "finish";
    next.name = "next";
    cancel.name = "cancel";
    // Each button records its presses and joins the wizard, so the wizard can own their keys.
    for (SWidget* b : {&finish, &next, &cancel}) {
        b->callbacks.push_back(recordButton);
        wizard.add(b);
    }
    setKeyButton(&wizard, &finish, kKeyEnter);
    setKeyButton(&wizard, &next, kKeyEnter);
    setKeyButton(&wizard, &cancel, kKeyEscape);
    topGroup()->add(&wizard);

    struct Case {
        const char* what;
        double finishOpacity, nextOpacity;
        bool dialogShown;
        int key;
        const char* pressed;
    };
    const Case cases[] = {
        {"next step", 0, 1, false, kKeyEnter, "next 2"},
        {"last step", 1, 0, false, kKeyEnter, "finish 2"},
        {"neither offered", 0, 0, false, kKeyEnter, nullptr},
        {"cancel", 0, 1, false, kKeyEscape, "cancel 2"},
        {"dialog in front takes escape", 0, 1, true, kKeyEscape, "close 2"},
        {"dialog in front takes enter", 0, 1, true, kKeyEnter, "ok 2"},
    };
    SDialog dialog;
    dialog.setup(nullptr, false, recordButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        finish.opacity = c.finishOpacity;
        next.opacity = c.nextOpacity;
        // Cases run in order on one dialog; it is hidden only if an earlier case showed it.
        if (c.dialogShown)
            dialog.show();
        else if (dialog.parent)
            dialog.opacity = 0;
        // Lets the show or hide settle before the key is pressed.
        runSteps(12);
        fired.clear();
        EXPECT_EQ(pressKey(c.key), c.pressed != nullptr);
        EXPECT_EQ(fired, c.pressed ? std::vector<std::string>{c.pressed} : std::vector<std::string>{});
    }
}

// With press events enabled, a key press calls the callbacks as a click would; while the pointer
// holds a widget, the key is not taken and fires nothing.
TEST_F(Keys, KeyPressesAsAClickWouldAndNeverDuringADrag) {
    SDialog dialog;
    shownDialog(dialog, false);
    dialog.okButton.callbackMode = kCallbackPress | kCallbackReleaseInside | kCallbackDragInside;
    fired.clear();
    // Press then release inside, with no drag event because no pointer moves.
    ASSERT_TRUE(pressKey(kKeyEnter));
    EXPECT_EQ(fired, (std::vector<std::string>{"ok 1", "ok 2"}));

    // While the pointer holds a widget the key waits for nobody: it is lost.
    dialog.buttonRow.arrange();
    // The arrange above gives the close button its real position, so this press lands on it.
    mouseDown(dialog.closeButton.pixelX() + 2, dialog.closeButton.pixelY() + 2);
    fired.clear();
    EXPECT_FALSE(pressKey(kKeyEnter));
    EXPECT_TRUE(fired.empty());
}

// An action's return value becomes pressKey's result, so "nothing to undo" runs undo yet reports
// the key as not taken; a hidden wizard or a dialog in front means no action runs.
TEST_F(Keys, UndoAndRedoRunTheFrontmostOwnersActions) {
    // A wizard in "top" with undo and redo actions that say whether there
    // was a step to take.
    static std::vector<std::string> ran;
    static bool hasStep = true;
    SGroup wizard;
    setKeyAction(&wizard, kKeyUndo, [] { ran.push_back("undo"); return hasStep; });
    setKeyAction(&wizard, kKeyRedo, [] { ran.push_back("redo"); return hasStep; });
    topGroup()->add(&wizard);
    SDialog dialog;
    dialog.setup(nullptr, false, recordButton);

    struct Case {
        const char* what;
        bool dialogShown, stepLeft, wizardShown;
        int key;
        bool taken;
        const char* ran;  // null: no action ran
    };
    const Case cases[] = {
        {"undo", false, true, true, kKeyUndo, true, "undo"},
        {"redo", false, true, true, kKeyRedo, true, "redo"},
        {"nothing to undo", false, false, true, kKeyUndo, false, "undo"},
        {"hidden wizard", false, true, false, kKeyUndo, false, nullptr},
        {"dialog in front", true, true, true, kKeyUndo, false, nullptr},
        {"enter is no action", false, true, true, kKeyEnter, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hasStep = c.stepLeft;
        wizard.opacity = c.wizardShown ? 1 : 0;
        if (c.dialogShown)
            dialog.show();
        else if (dialog.parent)
            dialog.opacity = 0;
        runSteps(12);
        ran.clear();
        fired.clear();
        EXPECT_EQ(pressKey(c.key), c.taken);
        EXPECT_EQ(ran, c.ran ? std::vector<std::string>{c.ran} : std::vector<std::string>{});
        // Actions never press dialog buttons, even while the dialog is set up with recordButton.
        EXPECT_TRUE(fired.empty());
    }
}
