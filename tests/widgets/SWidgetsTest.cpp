/*
 * Exercises the toolkit core without drawing. It covers how a widget's rectangle is resolved from
 * constant, parent, screen and bitmap terms, and how effective values combine up the parent chain.
 * It also covers pointer handling (hit testing, capture, hover, callback codes, modal blocking,
 * redraw requests), state bitmaps, the animator list, string-keyed properties and isA. Toolkit's
 * SetUp and TearDown reset the global toolkit state around each test. Heap widgets are kept in
 * owned so they outlive the toolkit's references to them, and callbacks record into fired, which
 * SetUp clears.
 */
#include "widgets/SWidgets.h"

#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Each fired callback as a (widget, code) pair, in firing order.
std::vector<std::pair<SWidget*, int>> fired;
void record(SWidget* w, int code) { fired.push_back({w, code}); }

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override {
        resetToolkitForTesting();
        fired.clear();
        setScreenSize(200, 100);
    }
    void TearDown() override { resetToolkitForTesting(); }

    // Widgets live as long as the test; the toolkit never frees them.
    template <class T>
    T* own(T* p) {
        // owned is destroyed with the fixture, which happens after TearDown has reset the toolkit,
        // so no widget is freed while the toolkit still refers to it.
        owned.emplace_back(p);
        return p;
    }

    // A leaf of w x h pixels at (x, y) relative to its parent.
    SWidget* leaf(int x, int y, int w, int h) {
        SWidget* s = own(new SWidget());
        s->setX(x);
        s->setY(y);
        s->setWidth(w);
        s->setHeight(h);
        return s;
    }

    std::vector<std::unique_ptr<SCore>> owned;
};

struct Rect {
    int x, y, w, h;
};

Rect rectOf(const SCore& c) { return {c.pixelX(), c.pixelY(), c.pixelWidth(), c.pixelHeight()}; }

// A group that counts how often its size is asked for.
struct CountingGroup : SGroup {
    // These counters are mutable because the methods that count are const.
    mutable int widthQueries = 0;
    mutable int heightQueries = 0;
    int pixelWidth() const override {
        ++widthQueries;
        return SGroup::pixelWidth();
    }
    int pixelHeight() const override {
        ++heightQueries;
        return SGroup::pixelHeight();
    }
};

TEST_F(Toolkit, ResolvesRectanglesFromAllTerms) {
    // Drawing area 200 x 100; parent group at (20, 10), 100 x 50.
    struct Case {
        const char* what;
        void (*setup)(SWidget&);
        Rect expected;
    };
    // A default widget is 16 x 16 from its bitmap, placed at the parent's 20, 10. Its width and
    // height start as 1 x the bitmap size, so screen factors add to it: 0.5 x 200 + 16 = 116 and
    // 0.5 x 100 + 16 = 66.
    const Case cases[] = {
        {"bitmap size only", [](SWidget&) {}, {20, 10, 16, 16}},
        {"constant terms", [](SWidget& w) { w.setX(5); w.setY(6); w.setWidth(7); w.setHeight(8); }, {25, 16, 7, 8}},
        {"parent factors", [](SWidget& w) {
             // 20 + 0.5 x 100 = 70, 10 + 0.5 x 50 = 35, 0.25 x 100 = 25 and 0.5 x 50 = 25. The
             // bitmap factors are zeroed so that only the parent term counts.
             w.xParentWidthFactor = 0.5; w.yParentHeightFactor = 0.5;
             w.widthParentWidthFactor = 0.25; w.heightParentHeightFactor = 0.5; w.widthBitmapWidthFactor = 0;
             w.heightBitmapHeightFactor = 0; }, {70, 35, 25, 25}},
        {"screen factors", [](SWidget& w) {
             w.xScreenWidthFactor = 0.1; w.yScreenHeightFactor = 0.1;
             w.widthScreenWidthFactor = 0.5; w.heightScreenHeightFactor = 0.5; }, {40, 20, 116, 66}},
        {"bitmap factors", [](SWidget& w) {
             // Half the 16-pixel bitmap is subtracted: 20 - 8 = 12 and 10 - 8 = 2.
             w.xBitmapWidthFactor = -0.5; w.yBitmapHeightFactor = -0.5; }, {12, 2, 16, 16}},
        // Adding 0.5 before truncating moves a negative whole number one
        // pixel toward zero: 10 - 16 = -6 resolves to -5.
        {"negative whole numbers", [](SWidget& w) { w.yBitmapHeightFactor = -1; }, {20, -5, 16, 16}},
        {"halves round up", [](SWidget& w) { w.x = 2.5; w.width = 0.5; w.widthBitmapWidthFactor = 0; }, {23, 10, 1, 16}},
        {"negative values truncate toward zero after adding 0.5", [](SWidget& w) {
             // 20 - 22.7 = -2.7, and adding 0.5 gives -2.2, which truncates to -2; the width of
             // -2.7 likewise gives -2.
             w.x = -22.7; w.width = -2.7; w.widthBitmapWidthFactor = 0; }, {-2, 10, -2, 16}},
        {"fillParent", [](SWidget& w) { w.fillParent(); }, {20, 10, 100, 50}},
        {"fillScreen", [](SWidget& w) { w.fillScreen(); }, {20, 10, 200, 100}},
        {"fitBitmap after fillParent", [](SWidget& w) { w.fillParent(); w.fitBitmap(); }, {20, 10, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh parent and widget per case keep one case's factors from reaching the next.
        // fillScreen, for one, keeps the parent's 20, 10 origin yet takes the screen's 200 x 100
        // size.
        SGroup parent;
        parent.setX(20);
        parent.setY(10);
        parent.setWidth(100);
        parent.setHeight(50);
        SWidget w;
        parent.add(&w);
        c.setup(w);
        const Rect r = rectOf(w);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST_F(Toolkit, SettersZeroTheFactorsOfTheirTerm) {
    SWidget w;
    w.xParentWidthFactor = w.xScreenWidthFactor = w.xBitmapWidthFactor = 1;
    w.widthParentWidthFactor = w.widthScreenWidthFactor = w.widthBitmapWidthFactor = 1;
    w.yScreenHeightFactor = 1;
    // setX zeroes every x factor and setWidth zeroes every width factor.
    w.setX(3);
    w.setWidth(4);
    EXPECT_EQ(w.xParentWidthFactor + w.xScreenWidthFactor + w.xBitmapWidthFactor, 0);
    EXPECT_EQ(w.widthParentWidthFactor + w.widthScreenWidthFactor + w.widthBitmapWidthFactor, 0);
    EXPECT_EQ(w.yScreenHeightFactor, 1) << "the other coordinate keeps its factors";
    SGroup g;
    g.xParentWidthFactor = 1;
    g.setX(3);
    EXPECT_EQ(g.xParentWidthFactor, 0);
    EXPECT_EQ(g.widthParentWidthFactor, 1) << "a group starts with parent size factors 1";
}

TEST_F(Toolkit, ZeroParentFactorsNeverQueryTheParent) {
    CountingGroup parent;
    SWidget w;
    // pixelWidth and pixelHeight are overridden here, so the counters see each size query the
    // child makes of its parent.
    parent.add(&w);
    w.setWidth(10);
    w.setHeight(10);
    (void)w.pixelWidth();
    (void)w.pixelHeight();
    EXPECT_EQ(parent.widthQueries, 0);
    EXPECT_EQ(parent.heightQueries, 0);
    // A nonzero width factor causes a single width query, and the zero height factor still causes
    // none.
    w.widthParentWidthFactor = 0.5;
    (void)w.pixelWidth();
    EXPECT_EQ(parent.widthQueries, 1);
    EXPECT_EQ(parent.heightQueries, 0);
}

TEST_F(Toolkit, FillParentUnderTopCoversTheDrawingArea) {
    SWidget w;
    topGroup()->add(&w);
    w.fillParent();
    // The screen size changes after fillParent and still shows up, because the rectangle is worked
    // out on each query.
    setScreenSize(300, 200);
    const Rect r = rectOf(w);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 300);
    EXPECT_EQ(r.h, 200);
}

TEST_F(Toolkit, EffectiveValuesCombineAlongTheParentChain) {
    SGroup outer, inner;
    SWidget w;
    outer.add(&inner);
    inner.add(&w);
    outer.opacity = 0.5;
    inner.opacity = 0.5;
    w.opacity = 0.8;
    outer.scale = 2;
    w.scale = 0.25;
    outer.angle = 30;
    w.angle = 15;
    outer.unrollLeft = 0.5;
    inner.unrollRight = 0.25;
    // Opacity and scale multiply (0.5 x 0.5 x 0.8 = 0.2, 2 x 0.25 = 0.5), angles add (30 + 15),
    // and an unroll set on an ancestor reaches the leaf.
    EXPECT_DOUBLE_EQ(w.effectiveOpacity(), 0.2);
    EXPECT_DOUBLE_EQ(w.effectiveScale(), 0.5);
    EXPECT_DOUBLE_EQ(w.effectiveAngle(), 45);
    EXPECT_DOUBLE_EQ(w.effectiveUnrollLeft(), 0.5);
    EXPECT_DOUBLE_EQ(w.effectiveUnrollRight(), 0.25);
    EXPECT_TRUE(w.effectiveSensible());
    // One insensible ancestor is enough to make the leaf insensible.
    inner.isSensible = false;
    EXPECT_FALSE(w.effectiveSensible());
}

TEST_F(Toolkit, HitTestUsesTheUnrotatedUnzoomedRectangle) {
    SWidget* w = leaf(10, 20, 30, 40);
    w->angle = 45;
    w->scale = 0.1;
    struct Case {
        int x, y;
        bool inside;
    };
    // The rectangle covers x 10 to 39 and y 20 to 59: the left and top edges are inside, while 40
    // and 60 are outside, whatever the angle and scale.
    const Case cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 30, false}, {11, 21, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(w->contains(c.x, c.y), c.inside);
    }
}

TEST_F(Toolkit, ClickFiresReleaseInsideOnlyByDefault) {
    SWidget* w = leaf(10, 10, 20, 20);
    w->callbacks.push_back(record);
    topGroup()->add(w);
    // mouseDown returns true when a widget takes the press. The default callbackMode 2 fires
    // nothing on press and code 2 on a release inside.
    EXPECT_TRUE(mouseDown(15, 15));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(isPressed(w));
    EXPECT_TRUE(mouseUp(15, 15));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], std::make_pair(w, 2));
    EXPECT_EQ(pressedWidget, nullptr);
}

TEST_F(Toolkit, ReleaseOutsideFiresOnlyWithBit4) {
    struct Case {
        int mode;
        std::vector<int> codes;
    };
    // Bit 2 alone fires nothing here, since the release is outside. With all bits set, the press,
    // the two moves and the outside release give 1, 8, 16 and 4 in that order.
    const Case cases[] = {{2, {}}, {2 | 4, {4}}, {1 | 2 | 4 | 8 | 16, {1, 8, 16, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        resetToolkitForTesting();
        setScreenSize(200, 100);
        fired.clear();
        SWidget* w = leaf(10, 10, 20, 20);
        w->callbackMode = c.mode;
        w->callbacks.push_back(record);
        topGroup()->add(w);
        mouseDown(15, 15);
        EXPECT_TRUE(mouseMove(16, 16)) << "a press is held";
        mouseMove(100, 80);
        EXPECT_TRUE(isPressed(w)) << "moving off keeps the capture";
        // While the press is captured, hoveredWidget stays the pressed widget even though the
        // pointer is off it.
        EXPECT_EQ(hoveredWidget, w);
        mouseUp(100, 80);
        std::vector<int> codes;
        for (auto& f : fired)
            codes.push_back(f.second);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(Toolkit, InsensibleWidgetCapturesThePressWithoutFiring) {
    SWidget* back = leaf(0, 0, 100, 100);
    back->callbacks.push_back(record);
    SWidget* front = leaf(10, 10, 20, 20);
    front->callbacks.push_back(record);
    // Modes 1 and 2 would fire on press and on release, so an empty fired shows that insensibility
    // alone holds them back.
    front->callbackMode = 1 | 2;
    front->isSensible = false;
    SGroup* behind = own(new SGroup());
    behind->add(back);
    // front is added first and so is hit before the group behind it.
    topGroup()->add(front);
    topGroup()->add(behind);
    EXPECT_TRUE(mouseDown(15, 15));
    EXPECT_EQ(pressedWidget, front);
    EXPECT_TRUE(mouseUp(15, 15));
    EXPECT_TRUE(fired.empty());
    // The point 50, 50 lies in back only.
    mouseDown(50, 50);
    mouseUp(50, 50);
    ASSERT_EQ(fired.size(), 1u) << "outside the insensible widget the one behind reacts";
    EXPECT_EQ(fired[0].first, back);
}

TEST_F(Toolkit, InvisibleWidgetsAreNeitherPressedNorHovered) {
    SGroup* hidden = own(new SGroup());
    hidden->opacity = 0;
    SWidget* child = leaf(0, 0, 50, 50);
    child->callbacks.push_back(record);
    hidden->add(child);
    SWidget* back = leaf(0, 0, 50, 50);
    back->callbacks.push_back(record);
    // hidden is first and covers the same area, but at opacity 0 its child is skipped by both
    // hover and press.
    topGroup()->add(hidden);
    topGroup()->add(back);
    mouseMove(5, 5);
    EXPECT_EQ(hoveredWidget, back);
    mouseDown(5, 5);
    EXPECT_EQ(pressedWidget, back);
    mouseUp(5, 5);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, back);
}

TEST_F(Toolkit, SecondPressWithoutReleaseChangesNothing) {
    SWidget* a = leaf(0, 0, 10, 10);
    SWidget* b = leaf(50, 50, 10, 10);
    topGroup()->add(a);
    topGroup()->add(b);
    EXPECT_TRUE(mouseDown(5, 5));
    needsRedraw = false;
    // A press while another is held returns false and keeps the capture, yet it still asks for a
    // redraw and updates the pointer position.
    EXPECT_FALSE(mouseDown(55, 55));
    EXPECT_EQ(pressedWidget, a);
    EXPECT_TRUE(needsRedraw);
    EXPECT_EQ(pointerX, 55);
}

TEST_F(Toolkit, ReleaseWithoutPressClearsCapture) {
    SWidget* a = leaf(0, 0, 10, 10);
    topGroup()->add(a);
    // The capture is set by hand with no mouseDown: mouseUp returns false but still clears it.
    pressedWidget = a;
    EXPECT_FALSE(mouseUp(5, 5));
    EXPECT_EQ(pressedWidget, nullptr);
}

TEST_F(Toolkit, VisibleModalWidgetBlocksTopEverywhere) {
    SWidget* button = leaf(0, 0, 50, 50);
    button->callbacks.push_back(record);
    topGroup()->add(button);
    SWidget* dialog = leaf(100, 50, 20, 20);
    modalGroup()->add(dialog);
    EXPECT_TRUE(isModalActive());
    // While a visible modal widget exists, nothing under top hovers, takes a press or fires, even
    // at a point outside the dialog.
    mouseMove(5, 5);
    EXPECT_EQ(hoveredWidget, nullptr);
    EXPECT_FALSE(mouseDown(5, 5));
    mouseUp(5, 5);
    EXPECT_TRUE(fired.empty());
    // Hiding the only modal widget lifts the block with no other call.
    dialog->opacity = 0;
    EXPECT_FALSE(isModalActive());
    EXPECT_TRUE(mouseDown(6, 6));
    mouseUp(6, 6);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Toolkit, FirstChildIsHitFirst) {
    SWidget* front = leaf(0, 0, 50, 50);
    SWidget* back = leaf(0, 0, 50, 50);
    topGroup()->add(front);
    topGroup()->add(back);
    mouseMove(10, 10);
    EXPECT_EQ(hoveredWidget, front);
}

TEST_F(Toolkit, MoveRequestsRedrawOnlyWhenHoverChanges) {
    topGroup()->add(leaf(0, 0, 50, 50));
    struct Case {
        int x, y;
        bool redraw;
    };
    // (10, 10) enters the leaf and (100, 90) leaves it, and only those two change the hover.
    // mouseMove returns false because no press is held.
    const Case cases[] = {{10, 10, true}, {20, 20, false}, {100, 90, true}, {110, 90, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        needsRedraw = false;
        EXPECT_FALSE(mouseMove(c.x, c.y));
        EXPECT_EQ(takeRedrawRequest(), c.redraw);
        EXPECT_FALSE(takeRedrawRequest()) << "taking clears the request";
    }
}

TEST_F(Toolkit, CurrentBitmapFollowsState) {
    Bitmap normal(4, 4), highlighted(4, 4), pressed(4, 4), unsensible(4, 4), empty;
    enum State { idle, hovered, pressedIn, pressedOut, insensible, invisible };
    struct Case {
        State state;
        bool highlightWhenOut;
        bool acceptHighlight;
        Bitmap* expected;
    };
    // Hover shows the highlighted bitmap only when acceptHighligth is set. A press shows the
    // pressed bitmap both in and out, unless drawHighligtedWhenPressedAndOut makes the out case
    // highlighted. An insensible widget shows the unsensible bitmap even when pressed, and an
    // invisible widget has none.
    const Case cases[] = {
        {idle, false, true, &normal},
        {hovered, false, true, &highlighted},
        {hovered, false, false, &normal},
        {pressedIn, false, true, &pressed},
        {pressedOut, false, true, &pressed},
        {pressedOut, true, true, &highlighted},
        {pressedIn, true, true, &pressed},
        {insensible, false, true, &unsensible},
        {invisible, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        // Resetting per case leaves no capture or hover from the previous case.
        resetToolkitForTesting();
        setScreenSize(200, 100);
        SWidget* w = leaf(0, 0, 10, 10);
        topGroup()->add(w);
        w->normalBitmap = &normal;
        w->highlightedBitmap = &highlighted;
        w->pressedBitmap = &pressed;
        w->unsensibleBitmap = &unsensible;
        w->drawHighligtedWhenPressedAndOut = c.highlightWhenOut;
        w->acceptHighligth = c.acceptHighlight;
        switch (c.state) {
        case idle: mouseMove(100, 50); break;
        case hovered: mouseMove(5, 5); break;
        case pressedIn: mouseDown(5, 5); break;
        case pressedOut: mouseDown(5, 5); mouseMove(100, 50); break;
        case insensible: w->isSensible = false; mouseDown(5, 5); break;
        case invisible: w->opacity = 0; break;
        }
        EXPECT_EQ(w->currentBitmap(), c.expected);
    }
}

TEST_F(Toolkit, MissingOrEmptyStateBitmapFallsBackToNormal) {
    Bitmap normal(4, 4), empty;
    SWidget* w = leaf(0, 0, 10, 10);
    topGroup()->add(w);
    w->normalBitmap = &normal;
    mouseMove(5, 5);
    EXPECT_EQ(w->currentBitmap(), &normal) << "no highlighted image";
    // A default-constructed Bitmap counts as no image, the same as a null highlightedBitmap.
    w->highlightedBitmap = &empty;
    EXPECT_EQ(w->currentBitmap(), &normal) << "empty highlighted image";
}

TEST_F(Toolkit, PlainWidgetStartsWithTheSharedGreyBitmap) {
    SWidget a, b;
    ASSERT_EQ(a.normalBitmap, b.normalBitmap);
    EXPECT_EQ(a.normalBitmap, defaultBitmap());
    EXPECT_EQ(a.normalBitmap->getWidth(), 16);
    EXPECT_EQ(a.normalBitmap->getHeight(), 16);
    unsigned char r, g, bl;
    // (15, 15) is the last pixel of the 16 x 16 image.
    a.normalBitmap->getPixel(15, 15, r, g, bl);
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(bl, 128);
    EXPECT_EQ(a.callbackMode, 2);
    EXPECT_TRUE(a.acceptHighligth);
    EXPECT_FALSE(a.drawHighligtedWhenPressedAndOut);
}

// Call counts: [0] for countTwice, [1] for other, [2] for third and [3] for spawner.
int steps[4];
// Returns true on its first call only, so it runs twice and is then dropped.
bool countTwice(SCore*) { return ++steps[0] < 2; }
bool other(SCore*) { return ++steps[1] < 100; }
bool third(SCore*) { return ++steps[2] < 100; }
SCore* spawnTarget = nullptr;
// Registers third on spawnTarget during the walk, then finishes by returning false.
bool spawner(SCore*) {
    ++steps[3];
    addAnimator(spawnTarget, third, false);
    return false;
}

TEST_F(Toolkit, AnimatorsRunUntilTheyReturnFalse) {
    steps[0] = steps[1] = steps[2] = steps[3] = 0;
    SWidget a, b;
    addAnimator(&a, countTwice, false);
    addAnimator(&a, countTwice, false);
    EXPECT_EQ(animatorCount(), 1) << "a registered pair is not added again";
    addAnimator(&b, other, false);
    runAnimators();
    runAnimators();
    // After three walks, countTwice has run twice and been removed; other still returns true, so
    // it has run three times and stays until removed.
    runAnimators();
    EXPECT_EQ(steps[0], 2);
    EXPECT_EQ(steps[1], 3);
    EXPECT_EQ(animatorCount(), 1);
    removeAnimator(&b, other);
    EXPECT_EQ(animatorCount(), 0);
}

TEST_F(Toolkit, ReplacingOverwritesTheWidgetsFirstEntry) {
    steps[0] = steps[1] = steps[2] = 0;
    SWidget a;
    addAnimator(&a, countTwice, false);
    addAnimator(&a, other, false);
    // With replace set, the widget's first entry, countTwice, becomes third while other keeps its
    // place, so the count stays 2.
    addAnimator(&a, third, true);
    EXPECT_EQ(animatorCount(), 2);
    runAnimators();
    EXPECT_EQ(steps[0], 0) << "the first entry now runs third";
    EXPECT_EQ(steps[1], 1);
    EXPECT_EQ(steps[2], 1);
    addAnimator(&a, other, true);
    EXPECT_EQ(animatorCount(), 2) << "the exact pair is present: nothing changes";
}

TEST_F(Toolkit, AnimatorAddedDuringTheWalkRunsInTheSameWalk) {
    steps[2] = steps[3] = 0;
    SWidget a, b;
    spawnTarget = &b;
    addAnimator(&a, spawner, false);
    // The walk reaches the entry that spawner appended, so third runs once in this same call and,
    // because it returns true, remains.
    runAnimators();
    EXPECT_EQ(steps[3], 1);
    EXPECT_EQ(steps[2], 1);
    EXPECT_EQ(animatorCount(), 1) << "the spawner finished, the spawned one stays";
}

TEST_F(Toolkit, PropertiesAreWholeStringKeyed) {
    SWidget w;
    EXPECT_EQ(getProperty(&w, "index"), 0);
    // Keys match whole strings, so "indexes" and "inde" are keys apart from "index". Setting a key
    // again overwrites its value, and an unknown key reads 0.
    setProperty(&w, "index", 3);
    setProperty(&w, "indexes", 5);
    setProperty(&w, "index", 7);
    EXPECT_EQ(getProperty(&w, "index"), 7);
    EXPECT_EQ(getProperty(&w, "indexes"), 5);
    EXPECT_EQ(getProperty(&w, "inde"), 0);
    // Values are intptr_t, so a pointer can be stored and read back.
    setProperty(&w, "owner", reinterpret_cast<intptr_t>(&w));
    EXPECT_EQ(reinterpret_cast<SWidget*>(getProperty(&w, "owner")), &w);
}

TEST_F(Toolkit, AddCallbackDeepReachesEveryLeaf) {
    SGroup outer;
    SGroup* inner = own(new SGroup());
    SWidget* a = own(new SWidget());
    SWidget* b = own(new SWidget());
    outer.add(a);
    outer.add(inner);
    inner->add(b);
    // addCallbackDeep goes through nested groups to each leaf; on a leaf it adds directly, and it
    // adds again even where the callback is already present.
    addCallbackDeep(&outer, record);
    EXPECT_EQ(a->callbacks.size(), 1u);
    EXPECT_EQ(b->callbacks.size(), 1u);
    addCallbackDeep(a, record);
    EXPECT_EQ(a->callbacks.size(), 2u);
}

TEST_F(Toolkit, IsAAnswersForTheClassAndItsBases) {
    SCore core;
    SGroup group;
    SWidget widget;
    // isA matches the object's own class name and its bases' names, but not those of sibling
    // classes.
    EXPECT_TRUE(core.isA("SCore"));
    EXPECT_FALSE(core.isA("SGroup"));
    EXPECT_TRUE(group.isA("SGroup"));
    EXPECT_TRUE(group.isA("SCore"));
    EXPECT_FALSE(group.isA("SWidget"));
    EXPECT_TRUE(widget.isA("SWidget"));
    EXPECT_TRUE(widget.isA("SCore"));
    EXPECT_FALSE(widget.isA("SGroup"));
}

TEST(ToolkitDeathTest, AddingAChildTwiceStops) {
    SGroup a, b;
    SWidget w;
    a.add(&w);
    // A widget that already has a parent stops on the assertion c->parent==0 when added to a
    // second group.
    EXPECT_DEATH(b.add(&w), "SWidgets: c->parent==0");
}

} // namespace
