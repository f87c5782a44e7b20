/*
 * Checks pixdown's size rule, then runs the built pixdown binary in a temporary directory and
 * inspects the Documents/tmp_out.bmp it rewrites. runPixdown spawns the program with the temporary
 * directory as its working directory and fails the test unless it exits with status 0.
 * nearestPixels builds the expected image from the source independently, and the output is
 * compared with it byte for byte after re-encoding. The last test feeds a missing or unreadable
 * file and expects a single black pixel in its place.
 */
#include "pixdown/Pixdown.h"

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/FileMgr.h"

#include "TempDir.h"
#include "TinyImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

// Runs the real pixdown in dir with hostile-looking arguments it must ignore.
void runPixdown(const std::string& dir) {
    // The child is spawned while the working directory is dir, so relative paths such as
    // Documents/tmp_out.bmp resolve inside the temporary directory.
    ScopedChdir cd(dir);
    const char* const args[] = {"pixdown", "Documents/other.bmp", "--help", nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, QUIBLI_BIN_DIR "/pixdown", nullptr, nullptr, const_cast<char* const*>(args), environ),
              0);
    int status = 0;
    // A crash or a kill by signal fails WIFEXITED, and any non-zero exit fails the next assertion.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// The nearest-pixel rule written out on its own, in integers: target column
// j takes source column round(j x W / w), i.e. floor((2 j W + w) / 2 w),
// held inside the image; rows likewise.
Bitmap nearestPixels(const Bitmap& source, int w, int h) {
    const long W = source.getWidth(), H = source.getHeight();
    Bitmap out(w, h);
    for (long i = 0; i < h; ++i)
        for (long j = 0; j < w; ++j) {
            // Products are formed in long rather than int. Example: W = 1025, w = 512, j = 511
            // gives (1047550 + 512) / 1024 = 1023, and j = 0 gives 512 / 1024 = 0; the min keeps
            // the index at most W - 1.
            const long sx = std::min(W - 1, (2 * j * W + w) / (2L * w));
            const long sy = std::min(H - 1, (2 * i * H + h) / (2L * h));
            const Rgba p = pixelAt(source, int(sx), int(sy));
            out.setPixel(int(j), int(i), p.r, p.g, p.b);
        }
    return out;
}

}  // namespace

// The expected sizes match halving both sides with integer division while both exceed 512:
// 4000x3000 goes 2000x1500, 1000x750, 500x375, and 65535 is halved seven times to 511. 512x4000
// and 3000x400 stay as they are.
TEST(Pixdown, HalvesUntilOneSideFits) {
    struct Case { int w, h, expectedW, expectedH; };
    const Case cases[] = {
        {4000, 3000, 500, 375}, {2000, 1100, 500, 275}, {1025, 600, 512, 300}, {513, 513, 256, 256},
        {512, 4000, 512, 4000}, {3000, 400, 3000, 400}, {1, 1, 1, 1}, {65535, 65535, 511, 511},
    };
    for (const Case& c : cases) {
        int w, h;
        pixdownTargetSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << "x" << c.h;
    }
}

TEST(Pixdown, RewritesTheFileInPlace) {
    struct Case { int w, h; bool scrambledInput; int expectedW, expectedH; };
    // The 6x5 case must come out unchanged, and the scrambled case must still yield a plain file.
    const Case cases[] = {{1025, 600, false, 512, 300}, {700, 530, true, 350, 265}, {6, 5, false, 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        TempDir dir;
        std::filesystem::create_directory(dir.file("Documents"));
        const std::string path = dir.file("Documents/tmp_out.bmp");
        const Bitmap source = makeNoise(c.w, c.h, false);
        ASSERT_TRUE(writeOwnBmp(path.c_str(), source, c.scrambledInput));
        runPixdown(dir.path());

        // The output must be neither crypted nor anything other than a 24-bit uncompressed BMP,
        // whatever form the input took.
        EXPECT_FALSE(FileMgr::isCrypted(path.c_str()));
        EXPECT_TRUE(Bitmap::is24BitUncompressedBMP(path.c_str()));
        Bitmap result;
        result.load(path.c_str());
        const Bitmap expected = nearestPixels(source, c.expectedW, c.expectedH);
        ASSERT_EQ(result.getWidth(), c.expectedW);
        ASSERT_EQ(result.getHeight(), c.expectedH);
        // Comparing the encodings checks every pixel, not only the size.
        EXPECT_EQ(encodeOwnBmp(result), encodeOwnBmp(expected));
    }
}

TEST(Pixdown, UnreadableInputBecomesOneBlackPixel) {
    struct Case { const char* name; const char* content; };
    // The missing case writes no file at all, and the garbage case writes text that is no bitmap.
    const Case cases[] = {{"missing", nullptr}, {"garbage", "not a bitmap at all, but long enough for a header....."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.file("Documents"));
        const std::string path = dir.file("Documents/tmp_out.bmp");
        if (c.content)
            writeFileBytes(path, c.content);
        runPixdown(dir.path());
        const std::string bytes = readFileBytes(path);
        // 58 bytes is the 54-byte BMP header plus one row holding a 3-byte pixel padded to 4
        // bytes, all zero for black.
        ASSERT_EQ(bytes.size(), 58u);
        EXPECT_EQ(bytes.substr(54), std::string(4, '\0'));
        Bitmap result;
        result.load(path.c_str());
        EXPECT_EQ(result.getWidth(), 1);
        EXPECT_EQ(result.getHeight(), 1);
    }
}
