/*
 * Checks STab, which places its buttons in the tabs row at the top and its pages below them in the
 * remaining height. Arranging sets two properties on each leaf of each button, "index" with the
 * button's position and "STab" with the tab's address, and gives the leaf one callback. Clicking a
 * leaf selects the page with that index. The current button loses isSensible only from the second
 * draw on, so after the first draw every button still reacts. Children go into tabs and pages, and
 * add on the tab itself stops with an assertion.
 */
#include "widgets/STab.h"

#include "OffscreenGL.h"
#include "ToolkitTestSupport.h"

#include <algorithm>

namespace {

class Tab : public ToolkitTest {};

// Three buttons (the middle one made of two leaves in a group) over three
// pages, filling a 300 x 200 area at (40, 20) of "top".
struct ThreeTabs {
    // The 30-high bitmap makes button2 the tallest, which sets the height of the row.
    Bitmap small = solidBitmap(40, 20), tall = solidBitmap(40, 30);
    SWidget button0, leafA, leafB, button2;
    SGroup button1;
    SGroup page[3];
    STab tab;
    ThreeTabs() {
        button0.normalBitmap = &small;
        leafA.normalBitmap = &small;
        leafB.normalBitmap = &small;
        // At x 40 the second 40-wide leaf sits beside the first, filling the 80 x 20 group that
        // forms button1.
        leafB.setX(40);
        button1.setWidth(80);
        button1.setHeight(20);
        button1.add(&leafA);
        button1.add(&leafB);
        button2.normalBitmap = &tall;
        tab.tabs.add(&button0);
        tab.tabs.add(&button1);
        tab.tabs.add(&button2);
        for (SGroup& p : page)
            tab.pages.add(&p);
        tab.setX(40);
        tab.setY(20);
        tab.setWidth(300);
        tab.setHeight(200);
        topGroup()->add(&tab);
    }
};

}  // namespace

TEST_F(Tab, FirstDrawLeavesEveryButtonSensibleSecondDrawMarksTheCurrentOne) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    ThreeTabs t;
    t.tab.draw();
    EXPECT_TRUE(t.button0.isSensible);
    EXPECT_TRUE(t.button1.isSensible);
    EXPECT_TRUE(t.button2.isSensible);
    EXPECT_EQ(t.tab.pages.getIndex(), 0);

    // Only this second draw marks page 0's button as current by clearing its isSensible.
    t.tab.draw();
    EXPECT_FALSE(t.button0.isSensible);
    EXPECT_TRUE(t.button1.isSensible);
    EXPECT_TRUE(t.button2.isSensible);
}

TEST_F(Tab, LaysOutButtonsOnTopAndPagesBelow) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    ThreeTabs t;
    t.tab.draw();
    // Tallest button 30: the row is 30 high, centred, buttons at the bottom.
    EXPECT_EQ(t.tab.tabs.pixelHeight(), 30);
    EXPECT_EQ(t.tab.tabs.pixelWidth(), 300);
    // The run is 176 wide, so centring it in 300 puts button0 at 40 + 62 = 102. The 20-high
    // button0 sits at the bottom of the 30-high row, 10 below its top.
    const int run = 40 + 8 + 80 + 8 + 40;
    EXPECT_EQ(t.button0.pixelX(), 40 + (300 - run) / 2);
    EXPECT_EQ(t.button0.pixelY(), 20 + 10);
    EXPECT_EQ(t.button2.pixelY(), 20);
    // The pages take what the row leaves: 200 - 30 = 170 high, starting right under it.
    EXPECT_EQ(t.tab.pages.pixelY(), 20 + 30);
    EXPECT_EQ(t.tab.pages.pixelHeight(), 170);
    EXPECT_EQ(t.tab.pages.pixelWidth(), 300);
}

TEST_F(Tab, ClickingAButtonShowsItsPage) {
    OffscreenGL gl(400, 300);
    ASSERT_TRUE(gl.isOk());
    ThreeTabs t;
    t.tab.draw();
    t.tab.draw();
    // The second leaf of the grouped button selects page 1.
    click(t.leafB.pixelX() + 2, t.leafB.pixelY() + 2);
    EXPECT_EQ(t.tab.pages.getIndex(), 1);
    EXPECT_TRUE(t.button0.isSensible);
    EXPECT_FALSE(t.button1.isSensible);
    // Clearing isSensible on the grouped button also reaches its leaves through effectiveSensible.
    EXPECT_FALSE(t.leafB.effectiveSensible());

    // The current button cannot be clicked; another one can.
    click(t.leafA.pixelX() + 2, t.leafA.pixelY() + 2);
    EXPECT_EQ(t.tab.pages.getIndex(), 1);
    click(t.button2.pixelX() + 2, t.button2.pixelY() + 2);
    EXPECT_EQ(t.tab.pages.getIndex(), 2);
}

TEST_F(Tab, TagsEveryLeafOnceWithItsButtonIndex) {
    ThreeTabs t;
    t.tab.arrange();
    // A second arrange must not tag or hook a leaf again, so each leaf keeps a single callback.
    t.tab.arrange();
    struct Case { SWidget* leaf; int index; };
    const Case cases[] = {{&t.button0, 0}, {&t.leafA, 1}, {&t.leafB, 1}, {&t.button2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(getProperty(c.leaf, "index"), c.index);
        // The tab's address is stored as an intptr_t property value.
        EXPECT_EQ(getProperty(c.leaf, "STab"), reinterpret_cast<intptr_t>(&t.tab));
        EXPECT_EQ(c.leaf->callbacks.size(), 1u);
    }
}

TEST(TabDeathTest, AddingToTheTabItselfStops) {
    STab tab;
    SWidget stray;
    // STab's children belong in tabs and pages, so adding straight to the tab asserts.
    EXPECT_DEATH(tab.add(&stray), "Assertion failed in SWidgets: 0");
}
