/*
 * Checks SSwitch, a group that shows one of its children at a time. setIndex and selectByName
 * leave the index unchanged for requests outside the children or for unknown names. The first
 * arrange of a switch with no choice yet picks page 0. A later change of page cross-fades the
 * opacities through animators, and with animated false the change is shown at once. An empty
 * switch keeps index -1.
 */
#include "widgets/SSwitch.h"

#include "widgets/Effects.h"

#include "OffscreenGL.h"
#include "ToolkitTestSupport.h"

namespace {

class Switch : public ToolkitTest {};

struct ThreePages {
    SGroup pages[3];
    SSwitch sw;
    ThreePages() {
        const char* names[3] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            pages[i].name = names[i];
            sw.add(&pages[i]);
        }
    }
};

}  // namespace

TEST_F(Switch, SetIndexKeepsToTheChildren) {
    struct Case { int request; int expected; };
    // Applied in order to one switch of three pages.
    const Case cases[] = {{1, 1}, {3, 1}, {5, 1}, {-1, 1}, {2, 2}, {0, 0}};
    ThreePages p;
    EXPECT_EQ(p.sw.getIndex(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        p.sw.setIndex(c.request);
        EXPECT_EQ(p.sw.getIndex(), c.expected);
    }
    p.sw.selectByName("three");
    EXPECT_EQ(p.sw.getIndex(), 2);
    p.sw.selectByName("none");
    EXPECT_EQ(p.sw.getIndex(), 2);
}

TEST_F(Switch, FirstDrawChoosesTheFirstPageAndCrossFades) {
    ThreePages p;
    p.sw.arrange();
    EXPECT_EQ(p.sw.getIndex(), 0);
    // The first choice also fades in, so steps are run before page 0 reaches opacity 1.
    runSteps(12);
    EXPECT_EQ(p.pages[0].opacity, 1);
    EXPECT_EQ(p.pages[1].opacity, 0);
    EXPECT_EQ(p.pages[2].opacity, 0);

    p.sw.setIndex(2);
    p.sw.arrange();
    // One runAnimators call moves each opacity by 0.1. The twelve steps that follow exceed the ten
    // a full fade needs, after which no animator is left.
    runAnimators();
    EXPECT_NEAR(p.pages[0].opacity, 0.9, 1e-9);  // both pages visible meanwhile
    EXPECT_NEAR(p.pages[2].opacity, 0.1, 1e-9);
    runSteps(12);
    EXPECT_EQ(p.pages[0].opacity, 0);
    EXPECT_EQ(p.pages[2].opacity, 1);
    EXPECT_EQ(animatorCount(), 0);
}

TEST_F(Switch, UnanimatedSwitchShowsThePageAtOnce) {
    ThreePages p;
    p.sw.animated = false;
    p.sw.setIndex(1);
    p.sw.arrange();
    EXPECT_EQ(p.pages[0].opacity, 0);
    EXPECT_EQ(p.pages[1].opacity, 1);
    EXPECT_EQ(p.pages[2].opacity, 0);
    EXPECT_EQ(animatorCount(), 0);
}

TEST_F(Switch, EmptySwitchDrawsNothingAndChoosesNothing) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    SSwitch sw;
    // Drawing with no children picks no page and starts no animator.
    sw.draw();
    EXPECT_EQ(sw.getIndex(), -1);
    EXPECT_EQ(animatorCount(), 0);
}
