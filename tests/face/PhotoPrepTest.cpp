// Photo preparation: the sheet, the overlay, the area selector's frame and
// crop, mirroring, dropped files and files that are not good photos.
#include "FaceTestSupport.h"
#include "TempDir.h"
#include "TinyImages.h"

#include "face/photos/ImageAreaSelector.h"
#include "face/photos/PhotoPrep.h"
#include "images/ImageFile.h"
#include "widgets/Effects.h"

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace {

// Tests the face creator's photo preparation. setPhoto scales a photo onto a 512 x 512 sheet of
// kPhotoBackground grey and stores it as image_front.bmp on step 10 or image_side.bmp on step 20,
// recording the photo's own aspect in FaceState. The AreaSelector fixture registers a real
// ImageAreaSelector, so openPhoto goes through its dialog: the frame x0, y0, x1, y1 is held as
// fractions of the picture, crop reads it, and the OK or close button hands the picture on.
// Dropped files bypass the dialog. The bad-file and awkward-name cases also compare the working
// folder before and after to show that no file was created or removed.
std::vector<uint8_t> bytesOf(const Bitmap& b) {
    const uint8_t* d = b.getData();
    return std::vector<uint8_t>(d, d + size_t(b.getWidth()) * b.getHeight() * b.channels());
}

bool isGrey(const Bitmap& b, int x, int y) {
    const Rgba p = pixelAt(b, x, y);
    return p.r == kPhotoBackground && p.g == kPhotoBackground && p.b == kPhotoBackground;
}

using PhotoPrep = FaceCreatorTest;

// 1024 x 768 fits the 512 width at 512 * 768 / 1024 = 384 rows, leaving (512 - 384) / 2 = 64 grey
// rows above and below, so the photo fills rows 64 to 447.
TEST_F(PhotoPrep, LandscapePhotoLiesCentredOnTheGreySheet) {
    setPhoto(solidImage(1024, 768, 10, 100, 200));
    const FaceState& st = faceState();
    EXPECT_TRUE(st.frontPhotoPresent);
    EXPECT_DOUBLE_EQ(st.frontAspect, 1024.0 / 768.0);
    EXPECT_EQ(st.boundImage, "image_front.bmp");
    const Bitmap* sheet = imageStore().find("image_front.bmp");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->getWidth(), 512);
    ASSERT_EQ(sheet->getHeight(), 512);
    // The sheet is opaque, so the photo's pixels keep alpha 255.
    EXPECT_FALSE(sheet->getTransparencyFlag());
    // 512 x 384 with 64 grey rows above and below, in every column.
    for (int x = 0; x < 512; x += 37) {
        SCOPED_TRACE(x);
        // Each edge is probed on both sides of the boundary: rows 63 and 64 at the top, and rows
        // 447 and 448 at the bottom.
        EXPECT_TRUE(isGrey(*sheet, x, 0));
        EXPECT_TRUE(isGrey(*sheet, x, 63));
        EXPECT_FALSE(isGrey(*sheet, x, 64));
        EXPECT_FALSE(isGrey(*sheet, x, 447));
        EXPECT_TRUE(isGrey(*sheet, x, 448));
        EXPECT_TRUE(isGrey(*sheet, x, 511));
    }
    EXPECT_EQ(pixelAt(*sheet, 256, 256), (Rgba{10, 100, 200, 255}));
}

// The longer side always becomes 512, the other is scaled and centred, and fractions are dropped.
// 7 x 3 gives 512 * 3 / 7 = 219.4, so 219 rows starting at (512 - 219) / 2 = 146. 2 x 3 gives 341
// columns starting at 85. A 100 x 100 photo is scaled up to fill the sheet.
TEST_F(PhotoPrep, SheetsForEveryShape) {
    struct Case {
        int w, h;
        int left, top, width, height;  // where the photo lies on the sheet
    };
    const Case cases[] = {
        {1024, 768, 0, 64, 512, 384}, {300, 600, 128, 0, 256, 512}, {512, 512, 0, 0, 512, 512},
        {100, 100, 0, 0, 512, 512},   {7, 3, 0, 146, 512, 219},      {2, 3, 85, 0, 341, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        setPhoto(solidImage(c.w, c.h, 1, 2, 3));
        const Bitmap* sheet = imageStore().find("image_front.bmp");
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->getWidth(), 512);
        const int cx = c.left + c.width / 2, cy = c.top + c.height / 2;
        EXPECT_EQ(pixelAt(*sheet, cx, cy), (Rgba{1, 2, 3, 255}));
        // Only an axis with grey margins has edges to probe. Square photos have none, so they
        // check just the centre.
        if (c.left > 0) {
            EXPECT_TRUE(isGrey(*sheet, c.left - 1, cy));
            EXPECT_FALSE(isGrey(*sheet, c.left, cy));
            EXPECT_FALSE(isGrey(*sheet, c.left + c.width - 1, cy));
            EXPECT_TRUE(isGrey(*sheet, c.left + c.width, cy));
        }
        if (c.top > 0) {
            EXPECT_TRUE(isGrey(*sheet, cx, c.top - 1));
            EXPECT_FALSE(isGrey(*sheet, cx, c.top));
            EXPECT_FALSE(isGrey(*sheet, cx, c.top + c.height - 1));
            EXPECT_TRUE(isGrey(*sheet, cx, c.top + c.height));
        }
        // The aspect comes from the original width and height, not from the sheet.
        EXPECT_DOUBLE_EQ(faceState().frontAspect, double(c.w) / c.h);
    }
}

// The mask_photo skin, scaled to the photo's 512 x 384, is written over the sheet. Its non-black
// pixels replace the photo exactly, and black ones leave the photo's colour.
TEST_F(PhotoPrep, OverlayMarksReplaceThePhotoWhereTheMaskIsNotBlack) {
    Bitmap photo = solidImage(512, 384, 10, 100, 200);
    setPhoto(photo);
    const Bitmap* sheet = imageStore().find("image_front.bmp");
    ASSERT_NE(sheet, nullptr);
    Bitmap mask = *loadNamedBitmap("mask_photo");
    ASSERT_GT(mask.getWidth(), 0) << "the skin is part of the repository";
    mask.resizeHQ(512, 384);
    int marked = 0, plain = 0;
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) {
            const Rgba m = pixelAt(mask, x, y);
            // The 64-row offset skips the grey band above the landscape photo.
            const Rgba s = pixelAt(*sheet, x, y + 64);
            if (m.r || m.g || m.b) {
                ++marked;
                ASSERT_EQ(s, m) << x << "," << y;
            } else {
                ++plain;
                ASSERT_EQ(s, (Rgba{10, 100, 200, 255})) << x << "," << y;
            }
        }
    // Both counts are bounded from below, so a mask that is empty or that covers almost the whole
    // photo (196608 pixels) fails.
    EXPECT_GT(marked, 100);
    EXPECT_GT(plain, 100000);
}

// Only the front step (10) and the side step (20) store a sheet. On other steps nothing is stored
// and both aspects stay at 1.0. The 40 x 80 photo gives an aspect of 0.5.
TEST_F(PhotoPrep, PhotosGoOnlyToThePhotoSteps) {
    struct Case {
        int step;
        const char* stored;  // null: nothing
    };
    const Case cases[] = {{10, "image_front.bmp"}, {20, "image_side.bmp"}, {12, nullptr},
                          {13, nullptr},           {23, nullptr},          {50, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Resetting and clearing make the store start empty, so the size check counts only this
        // case's sheet.
        resetFaceCreator();
        imageStore().clear();
        FaceState& st = faceState();
        st.step = c.step;
        setPhoto(solidImage(40, 80, 9, 9, 9));
        EXPECT_EQ(imageStore().size(), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_NE(imageStore().find(c.stored), nullptr);
        }
        EXPECT_EQ(st.frontPhotoPresent, c.step == 10);
        EXPECT_EQ(st.sidePhotoPresent, c.step == 20);
        EXPECT_DOUBLE_EQ(st.frontAspect, c.step == 10 ? 0.5 : 1.0);
        EXPECT_DOUBLE_EQ(st.sideAspect, c.step == 20 ? 0.5 : 1.0);
    }
}

// mirrorSidePhoto flips the stored side sheet in place, so column x takes the old column 511 - x.
// It asks for a redraw and binds the side image. Noise is used so that no column matches its
// mirror by chance.
TEST_F(PhotoPrep, MirroringOnceMirrorsAndTwiceRestores) {
    FaceState& st = faceState();
    st.step = kStepSidePhoto;
    imageStore().put("image_side.bmp", makeNoise(512, 512, false));
    const Bitmap original = *imageStore().find("image_side.bmp");
    // Cleared first, so the check below shows that the mirror itself set it.
    st.redrawRequest = false;
    mirrorSidePhoto();
    EXPECT_TRUE(st.redrawRequest);
    EXPECT_EQ(st.boundImage, "image_side.bmp");
    const Bitmap& mirrored = *imageStore().find("image_side.bmp");
    for (int y = 0; y < 512; y += 51)
        for (int x = 0; x < 512; x += 7)
            ASSERT_EQ(pixelAt(mirrored, x, y), pixelAt(original, 511 - x, y)) << x << "," << y;
    mirrorSidePhoto();
    // A second flip must give back every byte, not just the probed pixels.
    EXPECT_EQ(bytesOf(*imageStore().find("image_side.bmp")), bytesOf(original));
}

// Registers a fresh selector as the program's area selector for each test. Opacity 0 makes the
// dialog start hidden, so a fade can be observed.
class AreaSelector : public FaceCreatorTest {
protected:
    std::unique_ptr<ImageAreaSelector> selector;

    void SetUp() override {
        FaceCreatorTest::SetUp();
        selector.reset(new ImageAreaSelector());
        selector->opacity = 0;
        setImageAreaSelector(selector.get());
    }
    void TearDown() override {
        // Unregistered here because the unique_ptr member is destroyed after TearDown returns, and
        // the program would otherwise keep a pointer to a deleted selector.
        setImageAreaSelector(nullptr);
        FaceCreatorTest::TearDown();
    }
    void setFrame(double a, double b, double c, double d) {
        selector->x0 = a;
        selector->y0 = b;
        selector->x1 = c;
        selector->y1 = d;
    }
    // Lets the dialog's fade run to its end.
    static void settle() {
        for (int i = 0; i < 15; ++i)
            runAnimators();
    }
};

// moveNearestCorner moves the corner closest to (u, v) to that point, clamped to 0..1. A tie goes
// to (x0, y0) before (x1, y1), and to (x1, y1) before a mixed corner. It never reorders the frame,
// so in the last case x1 ends up left of x0.
TEST_F(AreaSelector, NearestCornerMovesAndTiesGoToTheEarlierCorner) {
    struct Case {
        const char* what;
        double frame[4];
        double u, v;
        double expect[4];
    };
    const Case cases[] = {
        {"top left", {0, 0, 1, 1}, 0.2, 0.1, {0.2, 0.1, 1, 1}},
        {"bottom right", {0, 0, 1, 1}, 0.7, 0.8, {0, 0, 0.7, 0.8}},
        {"bottom left", {0, 0, 1, 1}, 0.1, 0.9, {0.1, 0, 1, 0.9}},
        {"top right", {0, 0, 1, 1}, 0.9, 0.2, {0, 0.2, 0.9, 1}},
        {"all four tie: the first", {0, 0, 1, 1}, 0.5, 0.5, {0.5, 0.5, 1, 1}},
        {"bottom pair tie: (x1, y1)", {0, 0, 1, 1}, 0.5, 1.0, {0, 0, 0.5, 1}},
        {"top pair tie: (x0, y0)", {0, 0, 1, 1}, 0.5, 0.0, {0.5, 0, 1, 1}},
        {"right pair tie: (x1, y1)", {0, 0, 1, 1}, 1.0, 0.5, {0, 0, 1, 0.5}},
        {"clamped", {0.2, 0.2, 0.8, 0.8}, -0.3, 1.4, {0, 0.2, 0.8, 1}},
        {"past the other corner: inverted", {0.3, 0.2, 0.3, 0.6}, 0.1, 0.6, {0.3, 0.2, 0.1, 0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFrame(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
        selector->moveNearestCorner(c.u, c.v);
        EXPECT_DOUBLE_EQ(selector->x0, c.expect[0]);
        EXPECT_DOUBLE_EQ(selector->y0, c.expect[1]);
        EXPECT_DOUBLE_EQ(selector->x1, c.expect[2]);
        EXPECT_DOUBLE_EQ(selector->y1, c.expect[3]);
    }
}

// crop puts the frame in order first. It returns null when the frame reaches within a tenth of
// every edge. Edges are rounded to pixels: on 100 x 50, y0 = 0.05 gives row 2.5, rounded to 3, and
// y1 = 0.95 gives 47.5, rounded to 48, so the height is 45. A zero-size frame still yields 1 x 1.
TEST_F(AreaSelector, CropOrdersTheFrameAndSkipsNearlyWholeFrames) {
    struct Case {
        const char* what;
        double frame[4];
        bool none;
        int x, y, w, h;
    };
    const Case cases[] = {
        {"whole", {0, 0, 1, 1}, true, 0, 0, 0, 0},
        {"within a tenth of every edge", {0.05, 0.05, 0.95, 0.95}, true, 0, 0, 0, 0},
        {"inverted and nearly whole", {0.95, 0.99, 0.01, 0.02}, true, 0, 0, 0, 0},
        {"left edge a tenth in", {0.1, 0.05, 0.95, 0.95}, false, 10, 3, 85, 45},
        {"inverted both ways", {0.8, 0.9, 0.2, 0.1}, false, 20, 5, 60, 40},
        {"a point", {0.5, 0.5, 0.5, 0.5}, false, 50, 25, 1, 1},
        {"one quadrant", {0.5, 0.5, 1, 1}, false, 50, 25, 50, 25},
    };
    // Noise makes any misplaced source pixel show up in the comparison.
    const Bitmap noise = makeNoise(100, 50, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selector->image.reset(new Bitmap(noise));
        setFrame(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
        std::unique_ptr<Bitmap> part = selector->crop();
        EXPECT_LE(selector->x0, selector->x1);
        EXPECT_LE(selector->y0, selector->y1);
        if (c.none) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->getWidth(), c.w);
        ASSERT_EQ(part->getHeight(), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(pixelAt(*part, x, y), pixelAt(noise, c.x + x, c.y + y)) << x << "," << y;
    }
    // With no picture loaded there is nothing to crop, whatever the frame.
    selector->image.reset();
    setFrame(0.2, 0.2, 0.6, 0.6);
    EXPECT_EQ(selector->crop(), nullptr);
}

// Sheet example: 200 x 100 becomes 512 x 256 at row 128, so the probe (128, 200) reads picture
// pixel (50, 28), which lies in the top-left quadrant (200, 200, 90). The cropped 100 x 50
// quadrant is a single colour (20, 20, 90). Closing with the close button still stores the whole
// picture.
TEST_F(AreaSelector, FramingWithThePointerAndClosing) {
    // A 200 x 100 picture of four quadrants, framed to its bottom right
    // quadrant by dragging the top-left corner to the centre.
    TempDir dir;
    Bitmap quadrants(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            quadrants.setPixel(x, y, x < 100 ? 200 : 20, y < 50 ? 200 : 20, 90);
    const std::string path = dir.file("four quadrants.png");
    ASSERT_TRUE(quadrants.save(path.c_str(), false));

    struct Case {
        const char* what;
        bool drag;
        bool viaOk;
        Rgba probe;  // the sheet at (128, 200)
        double aspect;
    };
    const Case cases[] = {
        {"framed, OK", true, true, {20, 20, 90, 255}, 2.0},
        {"framed, close button", true, false, {200, 200, 90, 255}, 2.0},
        {"not framed, OK", false, true, {200, 200, 90, 255}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetFaceCreator();
        openPhoto(path.c_str());
        ASSERT_NE(selector->image, nullptr);
        EXPECT_EQ(selector->content.name, "message");
        settle();
        // After the fade the dialog is fully shown and holds the modal focus.
        ASSERT_EQ(selector->opacity, 1.0);
        ASSERT_TRUE(isModalActive());
        const int px = selector->content.pixelX(), py = selector->content.pixelY();
        const int pw = selector->content.pixelWidth(), ph = selector->content.pixelHeight();
        // The 200-pixel-wide picture is shown at its natural width, so pointer pixels map directly
        // onto the frame.
        ASSERT_EQ(pw, 200);
        if (c.drag) {
            // Pressing just inside the top-left corner, moving in ten steps and releasing at the
            // centre drags corner (x0, y0) to (0.5, 0.5).
            ASSERT_TRUE(mouseDown(px + 1, py + 1));
            EXPECT_EQ(pressedWidget, selector.get());
            for (int i = 1; i <= 10; ++i)
                mouseMove(px + 1 + (pw / 2 - 1) * i / 10, py + 1 + (ph / 2 - 1) * i / 10);
            mouseUp(px + pw / 2, py + ph / 2);
            EXPECT_DOUBLE_EQ(selector->x0, 0.5);
            EXPECT_DOUBLE_EQ(selector->y0, 0.5);
        }
        SWidget& button = c.viaOk ? selector->okButton : selector->closeButton;
        const int bx = button.pixelX() + button.pixelWidth() / 2, by = button.pixelY() + button.pixelHeight() / 2;
        mouseDown(bx, by);
        mouseUp(bx, by);
        // Either button drops the picture and resets the frame to the whole picture, ready for the
        // next opening.
        EXPECT_EQ(selector->image, nullptr);
        EXPECT_DOUBLE_EQ(selector->x0, 0);
        EXPECT_DOUBLE_EQ(selector->x1, 1);
        settle();
        EXPECT_EQ(selector->opacity, 0);
        EXPECT_FALSE(isModalActive());
        const FaceState& st = faceState();
        EXPECT_TRUE(st.frontPhotoPresent);
        const Bitmap* sheet = imageStore().find("image_front.bmp");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(pixelAt(*sheet, 128, 200), c.probe);
        // The framed quadrant is 100 x 50 like the whole picture: aspect 2.
        EXPECT_DOUBLE_EQ(st.frontAspect, c.aspect);
    }
}

// A dropped file is taken only on steps 10 and 20, and only while no slide is running. It never
// opens the selector or starts an animation.
TEST_F(AreaSelector, DroppedFilesAreTakenOnPhotoStepsWithoutTheSelector) {
    TempDir dir;
    const std::string path = dir.file("dropped.png");
    ASSERT_TRUE(solidImage(64, 32, 30, 60, 90).save(path.c_str(), false));
    struct Case {
        int step;
        bool sliding;
        const char* stored;
    };
    const Case cases[] = {{13, false, nullptr}, {12, false, nullptr},         {20, false, "image_side.bmp"},
                          {10, false, "image_front.bmp"}, {20, true, nullptr}, {50, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        resetFaceCreator();
        imageStore().clear();
        FaceState& st = faceState();
        st.step = c.step;
        st.slide.active = c.sliding;
        offerDroppedFile(path.c_str());
        EXPECT_EQ(selector->image, nullptr);
        EXPECT_EQ(animatorCount(), 0);
        EXPECT_EQ(imageStore().size(), c.stored ? 1 : 0);
        if (c.stored) {
            const Bitmap* sheet = imageStore().find(c.stored);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(pixelAt(*sheet, 256, 256), (Rgba{30, 60, 90, 255}));
            EXPECT_TRUE(c.step == 10 ? st.frontPhotoPresent : st.sidePhotoPresent);
        }
        // Only step 10 may mark the front photo as present.
        EXPECT_FALSE(c.step == 10 ? false : st.frontPhotoPresent);
    }
}

// What a working folder holds, every entry below it.
std::set<std::string> listing(const std::string& dir) {
    // Every path below the folder, at any depth, so an added or removed temporary file anywhere
    // changes the set.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        names.insert(e.path().string());
    return names;
}

// Covers a truncated JPEG, text named as a PNG, an empty file, 1 x 1 pictures, a 300 x 1 line, a
// folder with a photo name, a missing file, a truncated large JPEG, an empty path and a folder.
// All three entry points must leave the store and the folder unchanged.
TEST_F(AreaSelector, BadFilesStoreNothingAndLeaveTheWizardUsable) {
    TempDir work;
    // Relative paths, and the Documents folder, resolve inside the temporary folder.
    ScopedChdir cd(work.path());
    std::filesystem::create_directory("Documents");
    std::filesystem::create_directory("photos");
    setPixdownProgram(QUIBLI_BIN_DIR "/pixdown");

    ASSERT_TRUE(makeNoise(64, 48, false).save("photos/whole.jpg", false));
    const std::string jpeg = readFileBytes("photos/whole.jpg");
    writeFileBytes("photos/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    writeFileBytes("photos/text.png", "this is not a picture\n");
    writeFileBytes("photos/empty.jpg", "");
    ASSERT_TRUE(solidImage(1, 1, 5, 5, 5).save("photos/dot.png", false));
    ASSERT_TRUE(solidImage(1, 1, 5, 5, 5).save("photos/dot.bmp", true));
    ASSERT_TRUE(solidImage(300, 1, 5, 5, 5).save("photos/line.png", false));
    std::filesystem::create_directory("photos/folder.jpg");
    // Large enough for the outside converters, then cut.
    ASSERT_TRUE(makeNoise(1500, 1100, false).save("photos/big.jpg", false));
    const std::string big = readFileBytes("photos/big.jpg");
    writeFileBytes("photos/big-cut.jpg", big.substr(0, big.size() / 2));

    // The fixture's store already holds a placeholder front sheet. A failed load must leave its
    // bytes untouched.
    const Bitmap placeholder = *imageStore().find("image_front.bmp");
    const int stored = imageStore().size();
    const std::set<std::string> before = listing(".");
    for (const char* name : {"photos/cut.jpg", "photos/text.png", "photos/empty.jpg", "photos/dot.png",
                             "photos/dot.bmp", "photos/line.png", "photos/folder.jpg", "photos/missing.png",
                             "photos/big-cut.jpg", "", "photos"}) {
        SCOPED_TRACE(name);
        openPhoto(name);
        EXPECT_EQ(selector->image, nullptr);
        EXPECT_EQ(animatorCount(), 0);
        setPhotoFromFile(name);
        offerDroppedFile(name);
        EXPECT_FALSE(faceState().frontPhotoPresent);
        EXPECT_EQ(imageStore().size(), stored);
        EXPECT_EQ(imageStore().find("image_side.bmp"), nullptr);
        EXPECT_EQ(bytesOf(*imageStore().find("image_front.bmp")), bytesOf(placeholder));
        EXPECT_EQ(listing("."), before);
    }
    // Null paths must be accepted without effect.
    openPhoto(nullptr);
    setPhotoFromFile(nullptr);

    // Still usable: a good photo goes through.
    setPhotoFromFile("photos/whole.jpg");
    EXPECT_TRUE(faceState().frontPhotoPresent);
    EXPECT_DOUBLE_EQ(faceState().frontAspect, 64.0 / 48.0);
}

// The names include spaces, quotes, shell syntax and non-ASCII text, and they go through both the
// plain path and the outside-converter path. If a name reached a shell, the touch commands would
// add files, which the listing comparison would catch.
TEST_F(AreaSelector, PhotosWithAwkwardNamesLoadOnBothPaths) {
    TempDir work;
    ScopedChdir cd(work.path());
    std::filesystem::create_directory("Documents");
    std::filesystem::create_directory("in");
    setPixdownProgram(QUIBLI_BIN_DIR "/pixdown");
    setJpegConverterProgram("djpeg");

    struct Case {
        const char* name;
        int w, h;  // above 1368 x 1024 the converters halve it
    };
    const Case cases[] = {
        {"in/my photo.jpg", 300, 200},
        {"in/it's \"me\".jpg", 300, 200},
        {"in/$(touch pwned) `touch pwned2`.jpg", 300, 200},
        {"in/Zoë Ångström \xe6\x97\xa5.jpg", 300, 200},
        {"in/big photo; rm -rf x.jpg", 1600, 1200},
        {"in/big $(touch pwned).JPG", 1600, 1200},
        {"in/big \xc3\xa9t\xc3\xa9 'q'.jpeg", 1600, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap halves(c.w, c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                x < c.w / 2 ? halves.setPixel(x, y, 230, 20, 20) : halves.setPixel(x, y, 20, 20, 230);
        ASSERT_TRUE(halves.save(c.name, false));
        const std::set<std::string> before = listing(".");

        resetFaceCreator();
        openPhoto(c.name);
        ASSERT_NE(selector->image, nullptr);
        // The large ones arrive reduced, at their proportions.
        EXPECT_EQ(selector->image->getWidth() == c.w, c.w <= 1368);
        EXPECT_EQ(selector->image->getWidth() * c.h, selector->image->getHeight() * c.w);
        settle();
        const int bx = selector->okButton.pixelX() + 5, by = selector->okButton.pixelY() + 5;
        mouseDown(bx, by);
        mouseUp(bx, by);
        settle();
        EXPECT_TRUE(faceState().frontPhotoPresent);
        EXPECT_DOUBLE_EQ(faceState().frontAspect, double(c.w) / c.h);
        const Bitmap* sheet = imageStore().find("image_front.bmp");
        ASSERT_NE(sheet, nullptr);
        // The left half is red and the right half blue. On the 512 x 384 sheet, columns 100 and
        // 412 fall well inside each half.
        const Rgba left = pixelAt(*sheet, 100, 256), right = pixelAt(*sheet, 412, 256);
        EXPECT_GT(left.r, 200);
        EXPECT_GT(right.b, 200);
        EXPECT_EQ(listing("."), before);
        // Loading through the converters must leave nothing behind in Documents.
        EXPECT_TRUE(std::filesystem::is_empty("Documents"));
    }
}

}  // namespace
