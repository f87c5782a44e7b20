/*
 * Supplies screen positions and GUI actions for tests that drive the program under an X session.
 * mainScreenLayout builds the main screen in this process at 704 x 576 and records widget centres
 * in canvas pixels; MainScreenDriver::click adds the session's canvas origin to turn them into
 * screen coordinates. Changes on screen are detected by sampling mean colours from screenshots
 * over a grid and polling until enough samples differ from an earlier set. The free functions
 * prepare a test home folder, run dressing steps and check what the shop side recorded or
 * received.
 */
#include "MainScreenDriver.h"

#include "avatar/MainScreen.h"
#include "images/Bitmap.h"
#include "upload/UploadDialog1.h"
#include "upload/UploadDialog2.h"
#include "widgets/SMenu.h"
#include "widgets/SPacker.h"
#include "widgets/SSlider.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"

#include "../upload/OrderFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Set by the build as the repository root; every repository path here is built from it.
const std::string kRepo = QUIBLI_SOURCE_DIR;
}

// Integer halves: a widget at x 100 with width 41 gives centre x 120.
Spot centreOf(const SCore* w) {
    return {w->pixelX() + w->pixelWidth() / 2, w->pixelY() + w->pixelHeight() / 2};
}

MainScreenLayout mainScreenLayout(const std::string& folder) {
    // The working directory is folder only during this call; ScopedChdir restores it on return,
    // also when building throws.
    ScopedChdir chdir(folder);
    buildMainScreen(704, 576);
    MainScreenState& s = mainScreen();
    // The control and then its tab strip are arranged before centreOf reads the tabs' pixel
    // positions.
    s.tabControl->arrange();
    s.tabControl->tabs.arrange();
    MainScreenLayout layout;
    for (int i = 0; i < 5; ++i)
        layout.tab[i] = centreOf(s.tabControl->tabs.children[size_t(i)]);
    for (SMenu* menu : {s.faceMenu, s.bodyMenu, s.hairMenu, s.faceAccMenu, s.basisMenu, s.hairColorMenu,
                        s.basisColorMenu}) {
        menu->layout();
        for (SCore* item : menu->items.children)
            layout.items[menu->name][int(getProperty(item, "id"))] = centreOf(item);
    }
    layout.uploadButton = centreOf(s.uploadButton);
    // The left column and its rows are laid out as the first frame does;
    // the launch button takes no room once a face exists.
    s.launchButton->opacity = 0;
    SPacker* column = static_cast<SPacker*>(s.leftColumn);
    column->arrange();
    for (SCore* row : column->children)
        if (SPacker* packer = dynamic_cast<SPacker*>(row))
            packer->arrange();
    const SSlider* zoom = s.zoomSlider;
    // Horizontal centre, three quarters down: a slider at y 400 with height 40 gives y 430.
    layout.startingZoom = {zoom->pixelX() + zoom->pixelWidth() / 2, zoom->pixelY() + zoom->pixelHeight() * 3 / 4};
    s.uploadDialog1->prepareSizeMenu(false);
    layout.fourInches = centreOf(s.uploadDialog1->sizeItem("4"));
    layout.orderButton = centreOf(&s.uploadDialog1->uploadButton);
    layout.shopButton = centreOf(&s.uploadDialog2->shopButton);
    return layout;
}

void linkProgramData(const std::string& dir) {
    // create_directory_symlink throws if a link of that name already exists, so dir must not hold
    // them yet.
    fs::create_directory_symlink(kRepo + "/Resources", dir + "/Resources");
    fs::create_directory_symlink(kRepo + "/Models", dir + "/Models");
}

void saveSampleFaceOne(const std::string& dir) {
    fs::create_directories(dir + "/Documents");
    // Each of the five resource files is copied twice, under prefixes 0 and 1, giving ten files;
    // existing copies are overwritten.
    for (const char* suffix : {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                               "_face_thumbnail.bmp"})
        for (int n = 0; n < 2; ++n)
            fs::copy_file(kRepo + "/Resources/0" + suffix, dir + "/Documents/" + std::to_string(n) + suffix,
                          fs::copy_options::overwrite_existing);
    writeFileBytes(dir + "/Documents/face_list", "1\n");
}

int changedSamples(const std::vector<Screenshot::Pixel>& a, const std::vector<Screenshot::Pixel>& b) {
    int changed = 0;
    // Only the first min(a.size(), b.size()) samples are compared; a sample counts when its summed
    // channel difference exceeds 30, e.g. (100,100,100) against (110,110,111) sums to 31 and
    // counts.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 30;
    return changed;
}

bool MainScreenDriver::click(const Spot& spot) {
    // An invalid spot clicks nothing and returns false.
    return spot.valid() && clickAt(session.x.name(), session.canvas.x + spot.x, session.canvas.y + spot.y);
}

std::vector<Screenshot::Pixel> MainScreenDriver::viewer() {
    Screenshot shot;
    std::vector<Screenshot::Pixel> samples;
    if (!shot.capture(session.x.name()))
        return samples;
    // Every 16 px from x 130 to the canvas middle and from y 40 to 40 above the bottom, each a
    // mean of radius 2; on a 704 x 576 canvas that is 14 columns by 31 rows, 434 samples. A failed
    // capture gives an empty vector.
    for (int y = 40; y < session.canvas.height - 40; y += 16)
        for (int x = 130; x < session.canvas.width / 2; x += 16)
            samples.push_back(shot.meanAround(session.canvas.x + x, session.canvas.y + y, 2));
    return samples;
}

bool MainScreenDriver::clickChangesFigure(const Spot& spot) {
    // before is taken once; up to four clicks, each followed by up to 4000 ms of waiting for at
    // least three changed samples; a click that cannot be made ends at once with false.
    const std::vector<Screenshot::Pixel> before = viewer();
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!click(spot))
            return false;
        if (pollUntil([&] { return changedSamples(before, viewer()) >= 3; }, 4000))
            return true;
    }
    return false;
}

bool MainScreenDriver::dismissLogo() {
    return pollUntil([&] {
        // Clicks the middle of the 704 x 576 canvas on each poll until fewer than half the samples
        // are near white; an empty sample set never counts as done.
        click({352, 288});
        const std::vector<Screenshot::Pixel> v = viewer();
        int white = 0;
        for (const Screenshot::Pixel& p : v)
            white += p.r > 250 && p.g > 250 && p.b > 250;
        return !v.empty() && white < int(v.size()) / 2;
    });
}

bool MainScreenDriver::waitForStartHintsGone() {
    // The hint's centre colour, its alpha laid over white as the screen
    // shows it, where the main screen puts it: 60 px right of a fifth of the
    // width, 150 px below the middle.
    Bitmap hint;
    hint.load((kRepo + "/Resources/viewer_arrow.png").c_str());
    // A 3 x 3 centre block needs at least three pixels each way.
    if (hint.getWidth() < 3 || hint.getHeight() < 3)
        return false;
    long sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = hint.getHeight() / 2 - 1; y <= hint.getHeight() / 2 + 1; ++y)
        for (int x = hint.getWidth() / 2 - 1; x <= hint.getWidth() / 2 + 1; ++x) {
            unsigned char c[4];
            hint.getPixel(x, y, c[0], c[1], c[2], c[3]);
            for (int k = 0; k < 3; ++k)
                sum[k] += long(c[k] * c[3] / 255.0 + 255 * (1 - c[3] / 255.0) + 0.5);
            ++n;
        }
    // 0.2 * 704 + 60 = 200.8, truncated to 200, plus half the image width reaches the hint's
    // centre; y is likewise 288 + 150 plus half the height.
    const int x = session.canvas.x + int(0.2 * 704 + 60) + hint.getWidth() / 2;
    const int y = session.canvas.y + 576 / 2 + 150 + hint.getHeight() / 2;
    return pollUntil([&] {
        Screenshot shot;
        if (!shot.capture(session.x.name()))
            return false;
        const Screenshot::Pixel p = shot.meanAround(x, y, 1);
        // The hint has left once the summed channel distance from its mean blended colour,
        // integer-divided by n, exceeds 90.
        return std::abs(p.r - sum[0] / n) + std::abs(p.g - sum[1] / n) + std::abs(p.b - sum[2] / n) > 90;
    });
}

bool MainScreenDriver::orderFourInches(const MainScreenLayout& layout) {
    // Each attempt repeats the whole sequence, with 400 ms for the dialog to appear, and succeeds
    // once the program prints "Upload started" within 1500 ms.
    return pollUntil([&] {
        click(layout.uploadButton);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        click(layout.fourInches);
        click(layout.orderButton);
        return session.app.waitForOutput("Upload started", 1500);
    });
}

void dressFigure(MainScreenDriver& d, const MainScreenLayout& layout, const std::vector<DressingStep>& steps) {
    for (const DressingStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.tab >= 0) {
            // ASSERT_TRUE returns only from dressFigure, so callers must check for fatal failures
            // themselves.
            ASSERT_TRUE(d.click(layout.tab[step.tab]));
        }
        // at() throws std::out_of_range for a menu or id the layout lacks.
        ASSERT_TRUE(d.clickChangesFigure(layout.items.at(step.menu).at(step.id)))
            << step.what << " did not change the figure";
    }
}

void expectShopPageAfterItsWait(MainScreenDriver& d, const MainScreenLayout& layout,
                                std::chrono::steady_clock::time_point uploaded, const std::string& record,
                                const std::string& shopHostAndPort) {
    // The shop button is not usable until the shop has had its 46 seconds.
    ASSERT_TRUE(pollUntil(
        [&] {
            // Each poll, for up to 80000 ms, presses the button again; the record's appearance
            // ends the wait.
            d.click(layout.shopButton);
            return std::filesystem::exists(record);
        },
        80000));
    const auto opened = std::chrono::steady_clock::now();
    // Whole seconds are truncated, so 45.9 s counts as 45 and passes.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(opened - uploaded).count(), 45);
    const std::string url = "http://" + shopHostAndPort + "/SW/shop.php?identifier=4&identifier2=ab12";
    // The record must hold "xdg-open" and the URL, each followed by a NUL byte.
    EXPECT_EQ(readFileBytes(record), std::string("xdg-open") + '\0' + url + '\0');
}

void checkReceivedPackage(const std::string& zipPath, const std::string& folder, int parts) {
    std::map<std::string, ZipEntry> entries;
    ASSERT_TRUE(readZip(zipPath, entries));
    std::string sceneName;
    for (const auto& entry : entries)
        if (entry.first.size() > 4 && entry.first.compare(entry.first.size() - 4, 4, ".wrl") == 0)
            sceneName = entry.first;
    ASSERT_FALSE(sceneName.empty());
    const std::string id = sceneName.substr(0, sceneName.size() - 4);
    // One entry per part plus the scene itself.
    EXPECT_EQ(entries.size(), size_t(parts) + 1);
    fs::create_directories(folder);
    for (const auto& entry : entries)
        writeFileBytes(folder + "/" + entry.first, entry.second.bytes);
    std::string scene;
    // Only standard output goes into scene; kNotRun means tovrmlx3d could not start, and the scene
    // checks are skipped.
    const int status = runForOutput({"tovrmlx3d", folder + "/" + sceneName}, scene);
    if (status != kNotRun) {
        EXPECT_EQ(status, 0) << scene;
        EXPECT_EQ(countOf(scene, "Shape {"), size_t(parts));
    }
    for (int i = 0; i < parts; ++i) {
        SCOPED_TRACE(i);
        int width = 0, height = 0;
        std::string problem;
        // Each part's texture must decode as a JPEG larger than 1 x 1.
        EXPECT_TRUE(decodeJpegSize(folder + "/" + textureFileName(id, i), width, height, problem)) << problem;
        EXPECT_GT(width, 1);
        EXPECT_GT(height, 1);
    }
}
