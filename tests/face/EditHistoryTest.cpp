// The undo history as plain data: steps back and forward, the limit, and
// changes that were not the user's.
#include "face/wizard/EditHistory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Values = EditHistory::Values;

TEST(EditHistory, UndoAndRedoWalkTheRecordedStepsExactly) {
    // Values that a rounding or a float store would change.
    const Values steps[] = {{0.1, 1.0 / 3, 2}, {0.1, 1.0 / 3 + 1e-15, 2}, {-0.7, 1e-300, 2}, {-0.7, 1e-300, 0}};
    EditHistory h;
    h.reset(steps[0]);
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(h.record(steps[i]));
    Values out;
    for (int i = 2; i >= 0; --i) {
        SCOPED_TRACE("undo to " + std::to_string(i));
        ASSERT_TRUE(h.undo(out));
        EXPECT_EQ(out, steps[i]);
        EXPECT_EQ(h.current(), steps[i]);
    }
    out = {9};
    EXPECT_FALSE(h.undo(out));
    EXPECT_EQ(out, Values{9});
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE("redo to " + std::to_string(i));
        ASSERT_TRUE(h.redo(out));
        EXPECT_EQ(out, steps[i]);
    }
    EXPECT_FALSE(h.redo(out));
}

TEST(EditHistory, AnEditThatChangedNothingIsNoStepAndANewEditDropsTheRedo) {
    EditHistory h;
    h.reset({1, 2});
    EXPECT_FALSE(h.record({1, 2}));
    EXPECT_EQ(h.undoSteps(), 0u);
    ASSERT_TRUE(h.record({1, 3}));
    ASSERT_TRUE(h.record({1, 4}));
    Values out;
    ASSERT_TRUE(h.undo(out));
    EXPECT_EQ(h.redoSteps(), 1u);
    ASSERT_TRUE(h.record({5, 3}));
    EXPECT_EQ(h.redoSteps(), 0u);
    EXPECT_FALSE(h.redo(out));
    ASSERT_TRUE(h.undo(out));
    EXPECT_EQ(out, (Values{1, 3}));
}

TEST(EditHistory, KeepsAtLeastAHundredStepsAndForgetsTheOldest) {
    struct Case {
        std::size_t limit;
        int edits;
        std::size_t steps;
    };
    const Case cases[] = {{200, 150, 150}, {200, 250, 199}, {101, 101, 100}, {101, 150, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " / " + std::to_string(c.edits));
        EditHistory h(c.limit);
        h.reset({0});
        for (int i = 1; i <= c.edits; ++i)
            h.record({double(i)});
        EXPECT_EQ(h.undoSteps(), c.steps);
        Values out;
        int undone = 0;
        while (h.undo(out))
            ++undone;
        EXPECT_EQ(std::size_t(undone), c.steps);
        EXPECT_EQ(out, Values{double(c.edits) - double(c.steps)});
    }
    // The wizard's history, built with the default limit.
    EditHistory wizards;
    wizards.reset({0});
    for (int i = 1; i <= 150; ++i)
        wizards.record({double(i)});
    EXPECT_GE(wizards.undoSteps(), 100u);
}

TEST(EditHistory, AChangeNotTheUsersOutlivesUndoAndRedo) {
    // Values: the front alignment's offset, a factor, a slider.
    EditHistory h;
    h.reset({0, 1, 0});
    ASSERT_TRUE(h.record({0.2, 1, 0}));  // the user moves the box
    ASSERT_TRUE(h.record({0.2, 1.1, 0}));  // drags a handle
    ASSERT_TRUE(h.record({0.2, 1.1, 0.5}));  // a slider
    Values out;
    ASSERT_TRUE(h.undo(out));  // slider back
    // A placement lands and moves the box and the factor.
    h.absorb({0.4, 1.3, 0});
    EXPECT_EQ(h.current(), (Values{0.4, 1.3, 0}));
    // The box move and the handle drag are empty now and merged; the slider
    // stays redoable and keeps the placement.
    EXPECT_EQ(h.undoSteps(), 0u);
    ASSERT_EQ(h.redoSteps(), 1u);
    EXPECT_FALSE(h.undo(out));
    ASSERT_TRUE(h.redo(out));
    EXPECT_EQ(out, (Values{0.4, 1.3, 0.5}));
    ASSERT_TRUE(h.undo(out));
    EXPECT_EQ(out, (Values{0.4, 1.3, 0}));
}

TEST(EditHistory, AbsorbingKeepsTheStepsItDoesNotEmpty) {
    EditHistory h;
    h.reset({0, 0});
    h.record({1, 0});
    h.record({1, 1});
    h.absorb({1, 7});  // only the second value was changed from outside
    EXPECT_EQ(h.undoSteps(), 1u);
    Values out;
    ASSERT_TRUE(h.undo(out));
    EXPECT_EQ(out, (Values{0, 7}));
}

TEST(EditHistory, ARestoredSnapshotsRemadeValuesStayItsOwn) {
    EditHistory h;
    h.reset({1, 10});
    h.record({2, 20});
    h.record({3, 30});
    Values out;
    ASSERT_TRUE(h.undo(out));
    h.replaceCurrent({2, 21});  // the second value is derived, made again
    EXPECT_EQ(h.current(), (Values{2, 21}));
    ASSERT_TRUE(h.redo(out));
    EXPECT_EQ(out, (Values{3, 30}));
    ASSERT_TRUE(h.undo(out));
    ASSERT_TRUE(h.undo(out));
    EXPECT_EQ(out, (Values{1, 10}));
    // Made equal to its neighbour, it is merged with it.
    h.replaceCurrent({2, 21});
    EXPECT_EQ(h.undoSteps(), 0u);
    EXPECT_EQ(h.redoSteps(), 1u);
}

}  // namespace
