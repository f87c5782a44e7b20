// The photo view as the window shows it: drawn by the creator widget into a
// 704 x 576 offscreen canvas and read back, so that a wrong viewport, a
// flipped photo or a wrong page shift shows in the pixels.
#include "FaceTestSupport.h"
#include "TinyImages.h"

#include "face/photos/PhotoPrep.h"

namespace {

// Four quadrants: red, green / blue, yellow.
Bitmap quadrantSheet() {
    Bitmap sheet(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            if (y < 256)
                x < 256 ? sheet.setPixel(x, y, 230, 30, 30) : sheet.setPixel(x, y, 30, 200, 40);
            else
                x < 256 ? sheet.setPixel(x, y, 40, 60, 230) : sheet.setPixel(x, y, 240, 220, 30);
        }
    return sheet;
}

const Rgba kRed{230, 30, 30, 255}, kGreen{30, 200, 40, 255}, kBlue{40, 60, 230, 255}, kYellow{240, 220, 30, 255};

bool near(OffscreenGL::Pixel p, const Rgba& c) { return nearColour(p, c.r, c.g, c.b, 3); }

std::string show(OffscreenGL::Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

using PhotoView = FaceCreatorWidgetTest;

TEST_F(PhotoView, LiesCentredInTheCreatorOverTheRightHalf) {
    paint();
    const ViewRect& v = faceState().view;
    // 352 x 576: the width limits the square to 336, centred both ways.
    EXPECT_EQ(v.left, 360);
    EXPECT_EQ(v.top, 120);
    EXPECT_EQ(v.width, 336);
    EXPECT_EQ(v.height, 336);
    EXPECT_EQ(faceState().canvasWidth, kWindowWidth);
    EXPECT_EQ(faceState().canvasHeight, kWindowHeight);
}

TEST_F(PhotoView, ShowsTheStepsPhotoTheRightWayUpInsideTheView) {
    struct Case {
        const char* what;
        int step;
        bool sideAspectHalf;
        int creatorTop;  // off centre, a viewport counted from the wrong edge shows
    };
    const Case cases[] = {{"front photo", 10, false, 0},
                          {"side photo", 20, false, 0},
                          {"side photo, portrait", 20, true, 0},
                          {"front photo, creator lowered", 10, false, 70},
                          {"side photo, creator lowered", 20, false, 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        creator->setY(c.creatorTop);
        creator->setHeight(kWindowHeight - c.creatorTop);
        resetFaceCreator();
        FaceState& st = faceState();
        if (c.step == kStepSidePhoto) {
            st.frontPhotoPresent = true;
            enterStep(kStepSidePhoto);
        }
        st.step = c.step;
        setPhoto(quadrantSheet());
        if (c.sideAspectHalf)
            st.sideAspect = 0.5;
        paint();
        const ViewRect& v = st.view;
        const int l = v.left, t = v.top, s = v.width;
        EXPECT_EQ(t, c.creatorTop + (kWindowHeight - c.creatorTop - s) / 2);
        // Quadrant centres.
        EXPECT_TRUE(near(gl.pixel(l + s / 4, t + s / 4), kRed)) << show(gl.pixel(l + s / 4, t + s / 4));
        EXPECT_TRUE(near(gl.pixel(l + 3 * s / 4, t + s / 4), kGreen));
        EXPECT_TRUE(near(gl.pixel(l + s / 4, t + 3 * s / 4), kBlue));
        EXPECT_TRUE(near(gl.pixel(l + 3 * s / 4, t + 3 * s / 4), kYellow));
        // The view's edges: the photo reaches them and stops there.
        const int midY = t + s / 4;
        EXPECT_TRUE(near(gl.pixel(l + 1, midY), kRed)) << show(gl.pixel(l + 1, midY));
        EXPECT_FALSE(near(gl.pixel(l - 2, midY), kRed));
        EXPECT_TRUE(near(gl.pixel(l + s - 2, midY), kGreen));
        EXPECT_FALSE(near(gl.pixel(l + s + 1, midY), kGreen));
        const int midX = l + 3 * s / 4 - 30;
        EXPECT_TRUE(near(gl.pixel(midX, t + 1), kGreen)) << show(gl.pixel(midX, t + 1));
        EXPECT_FALSE(near(gl.pixel(midX, t - 2), kGreen));
        EXPECT_TRUE(near(gl.pixel(midX, t + s - 6), kYellow)) << show(gl.pixel(midX, t + s - 6));
        EXPECT_FALSE(near(gl.pixel(midX, t + s + 1), kYellow));
    }
}

TEST_F(PhotoView, ShowsThePlaceholderUntilAPhotoIsLoaded) {
    struct Case {
        int step;
        const char* file;
    };
    const Case cases[] = {{10, "front_empty.png"}, {20, "side_empty.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        resetFaceCreator();
        FaceState& st = faceState();
        if (c.step == kStepSidePhoto) {
            st.frontPhotoPresent = true;
            enterStep(kStepSidePhoto);
        }
        paint();
        // The placeholder as the sheet would hold it.
        Bitmap expected;
        expected.load((resourceFolder() + c.file).c_str());
        ASSERT_EQ(expected.getWidth(), 512);
        applyPhotoOverlay(expected);
        const ViewRect& v = st.view;
        int compared = 0, differentFromGrey = 0;
        for (int vy = 8; vy < v.height - 8; vy += 23)
            for (int vx = 8; vx < v.width - 8; vx += 19) {
                // Sheet pixel under the view pixel's centre; compared only
                // where its neighbourhood is uniform, so filtering cannot
                // blur it.
                const int sx = int((vx + 0.5) * 512 / v.width), sy = int((vy + 0.5) * 512 / v.height);
                const Rgba p = pixelAt(expected, sx, sy);
                bool uniform = true;
                for (int dy = -3; dy <= 3 && uniform; ++dy)
                    for (int dx = -3; dx <= 3 && uniform; ++dx)
                        uniform = pixelAt(expected, sx + dx, sy + dy) == p;
                if (!uniform)
                    continue;
                ++compared;
                if (!(p.r == 242 && p.g == 242 && p.b == 242))
                    ++differentFromGrey;
                const OffscreenGL::Pixel got = gl.pixel(v.left + vx, v.top + vy);
                ASSERT_TRUE(near(got, p)) << vx << "," << vy << " " << show(got) << " vs " << p;
            }
        EXPECT_GT(compared, 100);
        EXPECT_GT(differentFromGrey, 10);
        EXPECT_STREQ(stepTipName(st.step), c.step == 10 ? "faceCreator_tips_1" : "faceCreator_tips_5");
    }
}

TEST_F(PhotoView, MissingPhotoShowsTheGreyFallback) {
    imageStore().clear();
    faceState().frontPhotoPresent = true;
    enterStep(kStepFrontOutline);
    paint();
    const ViewRect& v = faceState().view;
    for (int i = 1; i < 8; ++i) {
        const OffscreenGL::Pixel p = gl.pixel(v.left + v.width * i / 8, v.top + v.height * i / 8);
        EXPECT_TRUE(nearColour(p, 242, 242, 242, 1)) << show(p);
    }
}

TEST_F(PhotoView, PageSlideShiftsThePhotoByOneAndAHalfWidthsPerUnit) {
    FaceState& st = faceState();
    setPhoto(quadrantSheet());
    paint();
    const int l = st.view.left, t = st.view.top, s = st.view.width;
    const int row = t + s / 4;

    // First tick of a forward slide: position 0.2, the photo moves left by
    // 3 x 0.2 half-widths = 0.3 view widths.
    requestNextStep();
    faceCreatorTick();
    ASSERT_DOUBLE_EQ(st.slide.position, 0.2);
    paint();
    const int shift = int(0.3 * s);
    // The red/green boundary, once at s / 2, is now at s / 2 - shift.
    EXPECT_TRUE(near(gl.pixel(l + s / 2 - shift - 4, row), kRed)) << show(gl.pixel(l + s / 2 - shift - 4, row));
    EXPECT_TRUE(near(gl.pixel(l + s / 2 - shift + 4, row), kGreen)) << show(gl.pixel(l + s / 2 - shift + 4, row));
    // The photo's right edge moved in, leaving the view uncovered there.
    EXPECT_TRUE(near(gl.pixel(l + s - shift - 4, row), kGreen));
    EXPECT_FALSE(near(gl.pixel(l + s - shift + 4, row), kGreen));
    // Nothing is drawn left of the view.
    EXPECT_FALSE(near(gl.pixel(l - 3, row), kRed));

    // A backward slide moves the photo the other way.
    st.slide = PageSlide();
    st.step = kStepFrontOutline;
    requestPreviousStep();
    faceCreatorTick();
    ASSERT_DOUBLE_EQ(st.slide.position, -0.2);
    paint();
    const int back = int(0.3 * s);
    EXPECT_TRUE(near(gl.pixel(l + s / 2 + back - 4, row), kRed)) << show(gl.pixel(l + s / 2 + back - 4, row));
    EXPECT_TRUE(near(gl.pixel(l + s / 2 + back + 4, row), kGreen));
    EXPECT_FALSE(near(gl.pixel(l + back - 4, row), kRed));
    EXPECT_TRUE(near(gl.pixel(l + back + 4, row), kRed));
}

}  // namespace
