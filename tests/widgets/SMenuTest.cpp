#include "widgets/SMenu.h"

#include "widgets/Effects.h"

#include "ToolkitTestSupport.h"

#include <memory>
#include <vector>

namespace {

class Menu : public ToolkitTest {};

// Items are plain widgets sized by their own images.
struct Items {
    std::vector<std::unique_ptr<Bitmap>> images;
    std::vector<std::unique_ptr<SWidget>> widgets;
    SWidget* make(int w, int h) {
        images.push_back(std::make_unique<Bitmap>(solidBitmap(w, h)));
        widgets.push_back(std::make_unique<SWidget>());
        widgets.back()->normalBitmap = images.back().get();
        return widgets.back().get();
    }
};

struct Rect { int x, y, w, h; };

void expectRect(const SCore* c, Rect r) {
    EXPECT_EQ(c->pixelX(), r.x);
    EXPECT_EQ(c->pixelY(), r.y);
    EXPECT_EQ(c->pixelWidth(), r.w);
    EXPECT_EQ(c->pixelHeight(), r.h);
}

}  // namespace

TEST_F(Menu, FlowsItemsIntoRowsAtFullSizeWhenTheyFit) {
    Items it;
    SMenu menu;
    menu.setWidth(300);
    menu.setHeight(200);
    for (int i = 0; i < 4; ++i)
        menu.addItem(it.make(100, 50));
    menu.layout();
    const Rect expected[] = {{32, 32, 100, 50}, {164, 32, 100, 50}, {32, 114, 100, 50}, {164, 114, 100, 50}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectRect(menu.items.children[size_t(i)], expected[i]);
        // Remove button at the item's top-right corner, frame hidden.
        const SCore* button = menu.removeButtons.children[size_t(i)];
        EXPECT_EQ(button->pixelX(), expected[i].x + 100 - 12);
        EXPECT_EQ(button->pixelY(), expected[i].y);
        EXPECT_EQ(button->opacity, 1);
        EXPECT_EQ(menu.selectMarks.children[size_t(i)]->opacity, 0);
    }
}

TEST_F(Menu, ShrinksBySteps) {
    // Five items need three rows at full size; 0.9^6 is the first scale at
    // which 53 x 26 items fit three to a row into two rows.
    Items it;
    SMenu menu;
    menu.setWidth(300);
    menu.setHeight(200);
    for (int i = 0; i < 5; ++i)
        menu.addItem(it.make(100, 50));
    menu.layout();
    const Rect expected[] = {{32, 32, 53, 26}, {117, 32, 53, 26}, {202, 32, 53, 26}, {32, 90, 53, 26}, {117, 90, 53, 26}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        expectRect(menu.items.children[size_t(i)], expected[i]);
    }
}

TEST_F(Menu, GivesUpAfterThirtyThreeTries) {
    // Room for 100 pixels between the margins. 2940 x 0.9^32 = 100.95 fits
    // at the last try; 3000 x 0.9^32 = 103.0 would only fit at a 34th.
    struct Case { int width; bool moved; int laidWidth; };
    const Case cases[] = {{2940, true, 100}, {3000, false, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Items it;
        SMenu menu;
        menu.setWidth(164);
        menu.setHeight(1000);
        SWidget* item = it.make(c.width, 10);
        item->setX(7);
        item->setY(9);
        menu.addItem(item);
        menu.layout();
        EXPECT_EQ(item->pixelX(), c.moved ? 32 : 7);
        EXPECT_EQ(item->pixelY(), c.moved ? 32 : 9);
        EXPECT_EQ(item->pixelWidth(), c.laidWidth);
        EXPECT_EQ(menu.itemStates[0].width, c.laidWidth);
        // Buttons follow the laid-out values: the item's unmoved origin is 0, 0.
        EXPECT_EQ(menu.removeButtons.children[0]->pixelX(), (c.moved ? 32 : 0) + c.laidWidth - 12);
    }
}

TEST_F(Menu, SingleSelectKeepsOneItemAndFramesIt) {
    Items it;
    SMenu menu;
    menu.multiSelect = false;
    menu.setWidth(300);
    menu.setHeight(200);
    SWidget* a = it.make(100, 50);
    SWidget* b = it.make(100, 50);
    menu.addItem(a);
    menu.addItem(b);
    menu.select(a);
    menu.select(b);
    EXPECT_FALSE(menu.isSelected(a));
    EXPECT_TRUE(menu.isSelected(b));
    menu.layout();
    EXPECT_EQ(menu.selectMarks.children[0]->opacity, 0);
    EXPECT_EQ(menu.selectMarks.children[1]->opacity, 1);
    // The frame is 8 pixels plus a margin larger than the item, centred.
    expectRect(menu.selectMarks.children[1], {164 - 16 - 4, 32 - 16 - 4, 100 + 32 + 8, 50 + 32 + 8});

    menu.multiSelect = true;
    menu.select(a);
    EXPECT_TRUE(menu.isSelected(a));
    EXPECT_TRUE(menu.isSelected(b));
}

TEST_F(Menu, ClickSelectsAndShakesThenTheFrameCatchesClicks) {
    Items it;
    SMenu menu;
    menu.setWidth(300);
    menu.setHeight(200);
    topGroup()->add(&menu);
    SWidget* a = it.make(100, 50);
    menu.addItem(a);
    menu.layout();

    click(40, 60);
    EXPECT_TRUE(menu.isSelected(a));
    runAnimators();  // the item and its frame shake
    EXPECT_NEAR(a->scale, 1.2, 1e-12);
    EXPECT_NEAR(menu.selectMarks.children[0]->scale, 1.2, 1e-12);
    // The visible frame is in front of the item and, though insensible,
    // captures the next click; only the owner can deselect now.
    click(40, 60);
    EXPECT_TRUE(menu.isSelected(a));
    EXPECT_EQ(pressedWidget, nullptr);
    menu.onSelect(&menu, a);  // what a click reaching the item would do
    EXPECT_FALSE(menu.isSelected(a));
}

TEST_F(Menu, RemovedItemFadesOutAndTakesNoRoom) {
    Items it;
    SMenu menu;
    menu.setWidth(300);
    menu.setHeight(200);
    topGroup()->add(&menu);
    SWidget* a = it.make(100, 50);
    SWidget* b = it.make(100, 50);
    menu.addItem(a);
    menu.addItem(b);
    menu.layout();
    const SCore* removeA = menu.removeButtons.children[0];
    click(removeA->pixelX() + 2, removeA->pixelY() + 2);
    EXPECT_FALSE(menu.isSelected(a));  // the button, not the item, took the click
    runSteps(12);
    EXPECT_EQ(a->opacity, 0);
    menu.layout();
    EXPECT_EQ(b->pixelX(), 32);
    EXPECT_EQ(menu.removeButtons.children[0]->opacity, 0);
    EXPECT_EQ(menu.selectMarks.children[0]->opacity, 0);
    EXPECT_EQ(menu.removeButtons.children[1]->opacity, 1);

    menu.setRemovable(b, false);
    EXPECT_FALSE(menu.isRemovable(b));
    menu.layout();
    EXPECT_EQ(menu.removeButtons.children[1]->opacity, 0);
}

TEST_F(Menu, MeasuresEachItemOnce) {
    Items it;
    SMenu menu;
    menu.setWidth(400);
    menu.setHeight(300);
    SWidget* a = it.make(100, 50);
    menu.addItem(a);
    menu.layout();
    // A new image for the first item is not measured again; the new item is.
    Bitmap bigger = solidBitmap(150, 60);
    a->normalBitmap = &bigger;
    a->fitBitmap();
    SWidget* b = it.make(80, 40);
    menu.addItem(b);
    menu.layout();
    expectRect(a, {32, 32, 100, 50});
    expectRect(b, {164, 32, 80, 40});
}

TEST_F(Menu, IgnoresForeignItems) {
    Items it;
    SMenu menu;
    SWidget* foreign = it.make(10, 10);
    menu.select(foreign);
    menu.deselect(foreign);
    menu.setRemovable(foreign, false);
    EXPECT_FALSE(menu.isSelected(foreign));
    EXPECT_FALSE(menu.isRemovable(foreign));
    EXPECT_TRUE(menu.isA("SMenu"));
    EXPECT_TRUE(menu.isA("SGroup"));
    EXPECT_FALSE(menu.isA("SWidget"));
}

TEST(MenuDeathTest, AddingToAMenuStops) {
    SMenu menu;
    SWidget stray;
    EXPECT_DEATH(menu.add(&stray), "Assertion failed in SWidgets: 0");
}
