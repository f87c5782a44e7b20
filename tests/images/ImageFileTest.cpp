/*
 * Tests ImageFile. Standard formats save and load through wxWidgets handlers chosen by the file
 * ending, and thin, cut, junk or unknown files load as empty images. Large JPEGs take an import
 * path that runs an external converter and the pixdown program inside a Documents/ folder. That
 * folder must be empty afterwards whether the import succeeds or fails. The tests also check that
 * converterInputName turns a path into a fixed temporary name with a filtered ending, and that
 * runProgramAndWait passes arguments without a shell.
 */
#include "images/ImageFile.h"

#include "images/Bitmap.h"

#include "TempDir.h"
#include "TinyImages.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Left half red, right half blue, so that a mirrored or swapped result shows.
Bitmap makeHalves(int w, int h) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            x < w / 2 ? image.setPixel(x, y, 230, 20, 20) : image.setPixel(x, y, 20, 20, 230);
    return image;
}

// The tolerance applies to each channel separately.
bool near(const Rgba& p, int r, int g, int b, int tolerance) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// A working folder with Documents/, the layout the import expects.
struct ImportFolder {
    TempDir dir;
    // Members are built in order, so the folder exists before cd changes into it. On destruction
    // cd restores the old directory first, and then dir is removed.
    ScopedChdir cd{dir.path()};
    ImportFolder() {
        std::filesystem::create_directory("Documents");
        setPixdownProgram(QUIBLI_BIN_DIR "/pixdown");
        setJpegConverterProgram("djpeg");
    }
    // Restores the default converter, so a test that points it at a nonexistent program does not
    // affect later tests.
    ~ImportFolder() { setJpegConverterProgram("djpeg"); }
    bool documentsIsEmpty() const { return std::filesystem::is_empty("Documents"); }
};

// Our writer stores R, G, B only; an RGBA fixture comes from the library.
bool writePngWithAlpha(const char* path, const Bitmap& image) {
    // The handlers must be registered before wxImage can save a PNG.
    initImageHandlers();
    const int w = image.getWidth(), h = image.getHeight();
    // The image is created without clearing, but every pixel's RGB and alpha is then set.
    // SetAlpha() with no arguments adds the alpha channel.
    wxImage out(w, h, false);
    out.SetAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba p = pixelAt(image, x, y);
            out.SetRGB(x, y, p.r, p.g, p.b);
            out.SetAlpha(x, y, p.a);
        }
    return out.SaveFile(path, wxBITMAP_TYPE_PNG);
}

}  // namespace

TEST(ImageFile, ConverterInputNameKeepsOnlySafeCharacters) {
    struct Case { const char* path; const char* expected; };
    const Case cases[] = {
        {"photo.jpg", "Documents/tmp_in.jpg"},
        {"/home/a/photo", "Documents/tmp_in"},
        {"my photo.j p g", "Documents/tmp_in.j_p_g"},
        {"a.b/../etc/passwd", "Documents/tmp_in._etc_passwd"},
        {"x.$(touch pwned);&|'\"", "Documents/tmp_in.__touch_pwned______"},
        {"trailing.", "Documents/tmp_in."},
    };
    // Only the text after the last dot is kept as the ending, and spaces, slashes, quotes and
    // shell symbols become underscores. For example, "a.b/../etc/passwd" keeps "/etc/passwd" and
    // gives "._etc_passwd". A path with no dot gives just "tmp_in", and a trailing dot gives
    // "tmp_in.".
    for (const Case& c : cases)
        EXPECT_EQ(converterInputName(c.path), c.expected) << c.path;
}

TEST(ImageFile, StandardFormatsRoundTrip) {
    TempDir dir;
    struct Case { const char* name; bool lossless; };
    // Endings are matched both all-lowercase and all-uppercase (f.BMP, f.JPG), while the mixed
    // f.Jpg below is refused.
    const Case cases[] = {{"f.png", true}, {"f.BMP", true}, {"f.tif", true}, {"f.jpeg", false}, {"f.JPG", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap image = makeHalves(16, 8);
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(image.save(path.c_str(), false));
        Bitmap back;
        back.load(path.c_str());
        ASSERT_EQ(back.getWidth(), 16);
        ASSERT_EQ(back.getHeight(), 8);
        // Quality 100 keeps flat colour areas within a step or two.
        const int tolerance = c.lossless ? 0 : 3;
        EXPECT_TRUE(near(pixelAt(back, 2, 2), 230, 20, 20, tolerance)) << pixelAt(back, 2, 2);
        EXPECT_TRUE(near(pixelAt(back, 13, 5), 20, 20, 230, tolerance)) << pixelAt(back, 13, 5);
    }
    const std::string jpeg = readFileBytes(dir.file("f.jpeg"));
    // Every JPEG begins with the start-of-image marker FF D8.
    EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
}

TEST(ImageFile, UnknownEndingsWriteNothing) {
    TempDir dir;
    Bitmap image = makeHalves(4, 4);
    // Only the last ending counts, so "f.png.tmp" is refused. A refused save must not leave a file
    // behind.
    for (const char* name : {"f.Jpg", "f.txt", "f", "f.png.tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(image.save(dir.file(name).c_str(), false));
        EXPECT_FALSE(fileExists(dir.file(name)));
    }
    Bitmap emptyAlpha;
    emptyAlpha.setTransparencyFlag(true);
    // An empty image with the transparency flag set cannot be saved as PNG.
    EXPECT_FALSE(emptyAlpha.save(dir.file("e.png").c_str(), false));
    EXPECT_FALSE(image.save(dir.file("missing/f.png").c_str(), false));
}

TEST(ImageFile, PngAlphaLoadsAsFourChannels) {
    TempDir dir;
    const std::string path = dir.file("alpha.png");
    initImageHandlers();
    // Write an RGBA PNG through the library directly: our writer stores RGB.
    {
        int w = 3, h = 2;
        unsigned char rgb[18] = {0};
        rgb[0] = 200;
        // rgb holds 3 bytes per pixel for 3 x 2 pixels. Only the first pixel's red is nonzero, so
        // pixel (0, 0) must read back with red 200.
        ASSERT_TRUE(exportImage(path.c_str(), w, h, rgb));
    }
    Bitmap opaque;
    opaque.load(path.c_str());
    EXPECT_FALSE(opaque.getTransparencyFlag());
    EXPECT_EQ(pixelAt(opaque, 0, 0).r, 200);

    Bitmap rgba = makeLetterF(true);
    Bitmap mask(6, 5);
    mask.setPixel(1, 1, 99, 0, 0);
    // The test expects pixel (1, 1), the only nonzero mask pixel, to keep its colour, and pixel
    // (0, 0), black in the mask, to come back with alpha 0.
    rgba.generateTransparency(mask);
    const std::string alphaPath = dir.file("rgba.png");
    ASSERT_TRUE(writePngWithAlpha(alphaPath.c_str(), rgba));
    Bitmap back;
    back.load(alphaPath.c_str());
    ASSERT_TRUE(back.getTransparencyFlag());
    EXPECT_EQ(pixelAt(back, 1, 1), pixelAt(rgba, 1, 1));
    EXPECT_EQ(pixelAt(back, 0, 0).a, 0);
}

TEST(ImageFile, TooThinOrBrokenImagesFail) {
    TempDir dir;
    struct Case { const char* name; int w, h; };
    // Images one pixel wide or one pixel tall save fine, but loading them yields an empty image.
    const Case cases[] = {{"wide.png", 10, 1}, {"tall.png", 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap image(c.w, c.h);
        ASSERT_TRUE(image.save(dir.file(c.name).c_str(), false));
        Bitmap back(5, 5);
        back.load(dir.file(c.name).c_str());
        EXPECT_EQ(back.getWidth(), 0);
    }
    std::string png = readFileBytes(dir.file("wide.png"));
    writeFileBytes(dir.file("cut.png"), png.substr(0, png.size() / 2));
    writeFileBytes(dir.file("garbage.jpg"), std::string(1000, 'j'));
    // A JPEG cut anywhere in its scan data, under any name.
    ASSERT_TRUE(makeNoise(64, 48, false).save(dir.file("whole.jpg").c_str(), false));
    const std::string jpeg = readFileBytes(dir.file("whole.jpg"));
    // One copy is cut two thirds of the way into the scan, and one drops just the final two bytes,
    // the end-of-image marker FF D9. JPEG bytes under a .png name with a space must also fail.
    writeFileBytes(dir.file("cut.jpg"), jpeg.substr(0, jpeg.size() * 2 / 3));
    writeFileBytes(dir.file("cut-near-end.jpg"), jpeg.substr(0, jpeg.size() - 2));
    writeFileBytes(dir.file("cut jpeg.png"), jpeg.substr(0, jpeg.size() / 2));
    for (const char* name : {"cut.png", "garbage.jpg", "missing.png", "cut.jpg", "cut-near-end.jpg", "cut jpeg.png"}) {
        SCOPED_TRACE(name);
        Bitmap back(5, 5);
        back.load(dir.file(name).c_str());
        EXPECT_EQ(back.getWidth(), 0);
        EXPECT_EQ(back.getHeight(), 0);
    }
}

TEST(ImageFile, WholeJpegsLoadEvenWithDataAfterTheirEnd) {
    TempDir dir;
    const Bitmap image = makeHalves(64, 48);
    ASSERT_TRUE(Bitmap(image).save(dir.file("whole.jpg").c_str(), false));
    const std::string jpeg = readFileBytes(dir.file("whole.jpg"));
    // The appended bytes begin with FF DA, a start-of-scan marker, placed after the image's end,
    // yet the load still succeeds.
    writeFileBytes(dir.file("trailing.jpg"), jpeg + std::string("\xff\xda trailing bytes", 17));
    // Progressive: many scans, each with its own start marker.
    ASSERT_TRUE(Bitmap(image).save(dir.file("source.bmp").c_str(), false));
    const std::string progressive = dir.file("progressive.jpg"), source = dir.file("source.bmp");
    const char* args[] = {"cjpeg", "-progressive", "-outfile", progressive.c_str(), source.c_str(), nullptr};
    ASSERT_TRUE(runProgramAndWait("cjpeg", args));
    const std::string bytes = readFileBytes(progressive);
    // Cutting 40 bytes off a progressive JPEG loses part of its later scans, and the load must
    // fail rather than return a partial picture.
    writeFileBytes(dir.file("progressive-cut.jpg"), bytes.substr(0, bytes.size() - 40));
    Bitmap cut(3, 3);
    cut.load(dir.file("progressive-cut.jpg").c_str());
    EXPECT_EQ(cut.getWidth(), 0);
    for (const char* name : {"whole.jpg", "trailing.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        Bitmap back;
        back.load(dir.file(name).c_str());
        EXPECT_EQ(back.getWidth(), 64);
        EXPECT_TRUE(near(pixelAt(back, 5, 20), 230, 20, 20, 12));
    }
}

TEST(ImageFile, LargePhotosArriveHalved) {
    struct Case { int w, h; bool grey; int expectedW, expectedH; };
    const Case cases[] = {
        {1368, 1024, false, 1368, 1024},  // at the limit: read directly
        {1369, 1024, false, 684, 512},
        {4000, 3000, false, 500, 375},
        {2000, 1100, false, 500, 275},
        {3000, 600, false, 0, 0},  // stays wider than the limit after the halving
        {1500, 1100, true, 375, 275},  // a one-component JPEG
    };
    // Each case gets a fresh ImportFolder, since the converter path works inside Documents/ and
    // must leave it empty. The expected sizes show the halving: 1369 x 1024 arrives at 684 x 512,
    // 4000 x 3000 at 500 x 375, and 2000 x 1100 at 500 x 275.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.grey ? " grey" : ""));
        ImportFolder folder;
        Bitmap photo = makeHalves(c.w, c.h);
        if (c.grey) {
            ASSERT_TRUE(photo.save("photo.bmp", false));
            const char* args[] = {"cjpeg", "-grayscale", "-outfile", "photo.jpg", "photo.bmp", nullptr};
            ASSERT_TRUE(runProgramAndWait("cjpeg", args));
        } else {
            ASSERT_TRUE(photo.save("photo.jpg", false));
        }
        Bitmap image;
        image.load("photo.jpg");
        EXPECT_EQ(image.getWidth(), c.expectedW);
        EXPECT_EQ(image.getHeight(), c.expectedH);
        if (c.expectedW > 0) {
            // Luma of the red and the blue half.
            const Rgba left = c.grey ? Rgba{83, 83, 83, 255} : Rgba{230, 20, 20, 255};
            const Rgba right = c.grey ? Rgba{44, 44, 44, 255} : Rgba{20, 20, 230, 255};
            const Rgba l = pixelAt(image, c.expectedW / 8, c.expectedH / 2);
            const Rgba r = pixelAt(image, c.expectedW * 7 / 8, c.expectedH / 2);
            EXPECT_TRUE(near(l, left.r, left.g, left.b, 8)) << l;
            EXPECT_TRUE(near(r, right.r, right.g, right.b, 8)) << r;
        }
        EXPECT_TRUE(folder.documentsIsEmpty());
    }
}

TEST(ImageFile, LargeImportFailsCleanlyWithoutConverter) {
    ImportFolder folder;
    Bitmap photo = makeHalves(1500, 1100);
    ASSERT_TRUE(photo.save("big.jpg", false));
    ASSERT_TRUE(photo.save("big.png", false));

    Bitmap png(4, 4);
    png.load("big.png");  // not a JPEG: the converter writes nothing
    EXPECT_EQ(png.getWidth(), 0);

    // A converter that cannot be started makes the large JPEG fail, still without leaving files in
    // Documents/.
    setJpegConverterProgram("/nonexistent/djpeg");
    Bitmap jpeg(4, 4);
    jpeg.load("big.jpg");
    EXPECT_EQ(jpeg.getWidth(), 0);
    EXPECT_TRUE(folder.documentsIsEmpty());
}

TEST(ImageFile, ProgramsRunWithoutShell) {
    TempDir dir;
    const std::string out = dir.file("args");
    const std::string hostile = "a b; touch " + dir.file("pwned") + " $(touch " + dir.file("pwned2") + ") 'q\"";
    // The script writes its first argument verbatim to its second. If the arguments passed through
    // a shell, the ";" and "$(...)" in hostile would create the pwned files and the written text
    // would differ.
    const char* args[] = {"sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", hostile.c_str(), out.c_str(), nullptr};
    ASSERT_TRUE(runProgramAndWait("sh", args));
    EXPECT_EQ(readFileBytes(out), hostile);
    EXPECT_FALSE(fileExists(dir.file("pwned")));
    EXPECT_FALSE(fileExists(dir.file("pwned2")));
    const char* none[] = {"x", nullptr};
    // A program that cannot be run makes the call return false.
    EXPECT_FALSE(runProgramAndWait("/nonexistent/program", none));
}
