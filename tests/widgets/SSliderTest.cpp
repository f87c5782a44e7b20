#include "widgets/SSlider.h"

#include "ToolkitTestSupport.h"

#include <vector>

namespace {

class Slider : public ToolkitTest {};

struct Report {
    int code;
    double value;
};
std::vector<Report> reports;

void record(SSlider*, int code, double value) { reports.push_back({code, value}); }

// A slider 101 pixels long at (20, 10) of "top": L = 101, the cursor is 10
// long (e = 5), so position = (offset + 5) / 100.
struct Fixture {
    SSlider slider;
    explicit Fixture(bool horizontal) : slider(horizontal) {
        reports.clear();
        slider.setX(20);
        slider.setY(10);
        if (horizontal)
            slider.setWidth(101);
        else
            slider.setHeight(101);
        topGroup()->add(&slider);
        slider.setCallback(record);
    }
    // Pointer coordinate at distance d along the slider from its start.
    int along(int d) const { return (slider.horizontal ? 20 : 10) + d; }
    int across() const { return (slider.horizontal ? 10 : 20) + 3; }
    void press(int d) { slider.horizontal ? mouseDown(along(d), across()) : mouseDown(across(), along(d)); }
    void move(int d) { slider.horizontal ? mouseMove(along(d), across()) : mouseMove(across(), along(d)); }
    void release(int d) { slider.horizontal ? mouseUp(along(d), across()) : mouseUp(across(), along(d)); }
    int cursorOffset() const {
        return slider.horizontal ? slider.cursor.pixelX() - 20 : slider.cursor.pixelY() - 10;
    }
};

}  // namespace

TEST_F(Slider, CrossSizeComesFromTheTrackImage) {
    Fixture h(true), v(false);
    EXPECT_EQ(h.slider.pixelHeight(), 20);
    EXPECT_EQ(v.slider.pixelWidth(), 20);
    EXPECT_EQ(h.slider.cursor.name, "_slider_cursor");
    EXPECT_EQ(h.slider.background.name, "_slider_background");
    EXPECT_EQ(h.slider.children.front(), &h.slider.cursor);
}

TEST_F(Slider, PressOnTrackCentresCursorAndDragClamps) {
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        resetToolkitForTesting();
        setScreenSize(400, 300);
        Fixture f(horizontal);
        f.slider.setRange(10, 20);

        f.press(60);  // on the track, away from the cursor
        EXPECT_EQ(f.cursorOffset(), 55);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].code, 1);
        EXPECT_NEAR(reports[0].value, 16, 1e-9);

        f.move(80);
        EXPECT_EQ(f.cursorOffset(), 75);
        EXPECT_NEAR(reports.back().value, 18, 1e-9);
        f.move(300);  // far past the end
        EXPECT_EQ(f.cursorOffset(), 101 - 5 - 1);
        EXPECT_NEAR(f.slider.position, 1, 1e-12);
        f.move(-300);
        EXPECT_EQ(f.cursorOffset(), -5);
        EXPECT_EQ(f.slider.position, 0);
        EXPECT_EQ(reports.back().code, 1);
    }
}

TEST_F(Slider, ReleaseIsReportedInsideAndOutsideEvenWithoutAMove) {
    // The toolkit tells a release over the pressed widget (code 2) from one
    // away from it (code 4); the slider reports both as its release, also
    // when the position did not change since the last move.
    struct Case {
        const char* name;
        int releaseAt;  // along the slider; the pointer was last at 80
        double value;
    };
    const Case cases[] = {
        {"inside, where the pointer already is", 80, 18},
        {"outside, past the start", -300, 10},
    };
    for (bool horizontal : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (horizontal ? "horizontal, " : "vertical, ") << c.name);
            resetToolkitForTesting();
            setScreenSize(400, 300);
            Fixture f(horizontal);
            f.slider.setRange(10, 20);
            f.press(60);
            f.move(80);
            if (c.releaseAt < 0)
                f.move(c.releaseAt);
            const size_t before = reports.size();
            f.release(c.releaseAt);
            ASSERT_EQ(reports.size(), before + 1);
            EXPECT_EQ(reports.back().code, 2);
            EXPECT_NEAR(reports.back().value, c.value, 1e-9);
        }
}

TEST_F(Slider, PressOnTheCursorAlsoReachesTheTrack) {
    // The track lies under the cursor and gets the same press, so the
    // cursor's centre moves under the pointer; the drag then follows the
    // cursor, which captured the press.
    Fixture f(true);
    f.slider.setValue(0.5);  // offset trunc(-5 + 0.5 x 101) = 45
    EXPECT_EQ(f.cursorOffset(), 45);
    reports.clear();
    f.press(47);
    EXPECT_EQ(pressedWidget, &f.slider.cursor);
    EXPECT_EQ(f.cursorOffset(), 42);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].value, 0.47, 1e-9);
    f.move(57);
    EXPECT_EQ(f.cursorOffset(), 52);
    EXPECT_NEAR(reports.back().value, 0.57, 1e-9);
}

TEST_F(Slider, SetValueClampsAndReportsOnlyChanges) {
    struct Case { double value; double position; bool reported; };
    const Case cases[] = {{15, 0.5, true}, {15, 0.5, false}, {25, 1, true}, {30, 1, false}, {-5, 0, true}};
    Fixture f(true);
    f.slider.setRange(10, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reports.clear();
        f.slider.setValue(c.value);
        EXPECT_NEAR(f.slider.position, c.position, 1e-12);
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports[0].code, 4);
            EXPECT_NEAR(reports[0].value, 10 + 10 * c.position, 1e-9);
        }
    }
    EXPECT_EQ(f.cursorOffset(), -5);  // clamped to the start
}

TEST_F(Slider, EqualBoundsReportPositionZeroWhenDragged) {
    Fixture f(true);
    f.slider.setRange(3, 3);
    f.press(80);
    f.move(90);
    f.release(90);
    EXPECT_EQ(f.slider.position, 0);
    EXPECT_NEAR(f.slider.getValue(), 3, 1e-12);
}

TEST(SliderDeathTest, AddingToASliderStops) {
    // The slider loads its skins; without the test skins it would enter
    // empty images in the registry for the tests that follow.
    registerTestSkins();
    SSlider slider(true);
    SWidget stray;
    EXPECT_DEATH(slider.add(&stray), "Assertion failed in SWidgets: 0");
}
