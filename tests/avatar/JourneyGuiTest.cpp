// The whole journey in the real program: from an empty Documents/ the face
// creator is launched (and once cancelled with Escape), a real front photo
// and a real side photo are loaded through the file chooser (the first frame
// confirmed with Enter, the side photo's mirror undone with Ctrl+Z and
// redone), every step is walked to the end, and the face is
// saved as number 1 and worn by the figure; the figure is dressed (body 1,
// hair, an accessory, a base and colours) and ordered at 4 inches from a
// shop on 127.0.0.1, which receives a package that real readers accept;
// after the shop's wait the shop button opens the order's page through the
// desktop opener, here a stand-in first on PATH that records its arguments.
//
// The photos come from a Debian package at test time (fetch_photos.sh).

#include "../upload/OrderFixtures.h"
#include "CreatorReport.h"
#include "FinishedHeadShots.h"
#include "MainScreenDriver.h"
#include "OrderShop.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The viewer once it has stopped moving (the zoom after the creator closes
// is animated).
// The viewer once it has shown the same picture for a while: two equal
// captures in a row can both fall between the frames of a program that a
// loaded machine keeps from drawing.
std::vector<Screenshot::Pixel> settledViewer(MainScreenDriver& d) {
    std::vector<Screenshot::Pixel> last = d.viewer();
    auto since = std::chrono::steady_clock::now();
    int same = 0;
    pollUntil([&] {
        std::vector<Screenshot::Pixel> now = d.viewer();
        if (now.empty() || changedSamples(last, now) != 0) {
            same = 0;
            since = std::chrono::steady_clock::now();
        } else {
            ++same;
        }
        last = now;
        return same >= 3 && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(600);
    });
    return last;
}

}  // namespace

TEST(JourneyGui, TwoPhotosBecomeAFaceOnADressedFigureThatIsOrdered) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the order waits 46 s for the shop; it runs in the optimised configuration only";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    const std::string photos = QUIBLI_PHOTO_CACHE;
    std::string fetchLog;
    const int fetched =
        runForOutput({"sh", std::string(QUIBLI_SOURCE_DIR) + "/tests/support/fetch_photos.sh", photos}, fetchLog);
    if (fetched != 0)
        SKIP_FOR_MISSING_TOOL("the real photos could not be fetched (apt-get download kphotoalbum): " + fetchLog);
    const std::string front = photos + "/front.jpg", side = photos + "/side.jpg";

    // Where the menus sit once face 1 exists, laid out from the same files.
    TempDir offline;
    linkProgramData(offline.path());
    saveSampleFaceOne(offline.path());
    const MainScreenLayout layout = mainScreenLayout(offline.path());
    const auto& items = layout.items;
    ASSERT_TRUE(items.at("face").count(1));

    // The shop, and the desktop opener's stand-in.
    OrderShop shop;

    QuibliSession s;
    const std::string documents = s.work.file("Documents");
    fs::create_directory(documents);
    ASSERT_TRUE(fs::is_empty(documents));
    std::string why;
    const bool started = shop.start(s, &why);
    ASSERT_TRUE(started) << why;
    MainScreenDriver d(s);
    ASSERT_TRUE(d.dismissLogo()) << "the start-up logo did not go";
    const std::string mainWindow = mainWindowId(s.x.name());

    // Launch the creator.
    std::string line;
    ASSERT_TRUE(pollUntil([&] { return !(line = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty(); }))
        << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "launch"));

    // Escape cancels the creator as its Cancel button does; it starts again
    // from the launcher.
    ASSERT_FALSE(waitForCreatorStep(s.app, 10, {"loadImage", "cancel"}).empty()) << s.app.output();
    const size_t hiddenAtStart = countOf(s.app.output(), "Face creator hidden launch=");
    ASSERT_TRUE(typeKeyInMainWindow(s.x.name(), "Escape"));
    ASSERT_TRUE(s.app.waitForOutput("Key Escape pressed")) << s.app.output();
    ASSERT_TRUE(pollUntil([&] {
        return countOf(s.app.output(), "Face creator hidden launch=") > hiddenAtStart;
    })) << s.app.output();
    const size_t launchesBefore = countOf(s.app.output(), "Face creator step 10 ");
    line = lastLine(s.app.output(), "Face creator hidden", {" launch="});
    ASSERT_TRUE(clickReportedButton(s, line, "launch"));
    ASSERT_TRUE(pollUntil([&] { return countOf(s.app.output(), "Face creator step 10 ") > launchesBefore; }))
        << s.app.output();

    // A photo at steps 10 and 20: the chooser, then the selector confirmed
    // as it frames the photo.
    struct PhotoStep {
        int step;
        const std::string& file;
    };
    int dx = -12;
    for (const PhotoStep& p : {PhotoStep{10, front}, PhotoStep{20, side}}) {
        SCOPED_TRACE(p.step);
        line = waitForCreatorStep(s.app, p.step, {"loadImage", "cancel"});
        ASSERT_FALSE(line.empty()) << s.app.output();
        const size_t selectorsBefore = countOf(s.app.output(), "Area selector picture=");
        ASSERT_TRUE(clickReportedButton(s, line, "loadImage"));
        ASSERT_TRUE(chooseFile(s.x.name(), mainWindow, p.file));
        std::string selector;
        ASSERT_TRUE(pollUntil([&] { return countOf(s.app.output(), "Area selector picture=") > selectorsBefore; }))
            << s.app.output();
        selector = lastLine(s.app.output(), "Area selector picture=", {" ok="});
        if (p.step == 10) {
            // Enter confirms the frame as the OK button does.
            ASSERT_TRUE(typeKeyInMainWindow(s.x.name(), "Return"));
            ASSERT_TRUE(s.app.waitForOutput("Key Enter pressed")) << s.app.output();
        } else {
            ASSERT_TRUE(clickReportedButton(s, selector, "ok"));
        }
        ASSERT_TRUE(pollUntil([&] {
            const std::string out = s.app.output();
            return out.rfind("Area selector closed") != std::string::npos &&
                   out.rfind("Area selector closed") > out.rfind("Area selector picture=");
        })) << s.app.output();
        line = waitForCreatorStep(s.app, p.step, {"loadImage", "next"});
        ASSERT_FALSE(line.empty()) << s.app.output();
        if (p.step == 20) {
            // The profile looks left; the fitting wants it looking right.
            ASSERT_NE(line.find(" mirror="), std::string::npos) << line;
            const std::vector<int> view = numbersOf(line, "view");
            ASSERT_EQ(view.size(), 3u) << line;
            auto photoView = [&] {
                Screenshot shot;
                std::vector<Screenshot::Pixel> samples;
                if (shot.capture(s.x.name()))
                    for (int y = 1; y < 8; ++y)
                        for (int x = 1; x < 8; ++x)
                            samples.push_back(shot.meanAround(s.canvas.x + view[0] + view[2] * x / 8,
                                                              s.canvas.y + view[1] + view[2] * y / 8, 2));
                return samples;
            };
            // The baseline waits for the selector's fade and the placed
            // head's first frames to be over.
            ASSERT_TRUE(waitForSteadyScreen(s.x.name(), ScreenRect{s.canvas.x + view[0], s.canvas.y + view[1],
                                                                   view[2], view[2]}));
            const std::vector<Screenshot::Pixel> unmirrored = photoView();
            ASSERT_TRUE(clickReportedButton(s, line, "mirror"));
            EXPECT_TRUE(pollUntil([&] { return changedSamples(unmirrored, photoView()) >= 5; }))
                << "the mirror did not change the photo view";
            // Ctrl+Z takes the mirror back, Ctrl+Shift+Z makes it again.
            std::string edits;
            ASSERT_TRUE(pollUntil([&] {
                return !(edits = lastLine(s.app.output(), "Face creator edits", {" mirrored=1"})).empty();
            })) << s.app.output();
            const std::vector<int> back = numbersOf(edits, "back");
            ASSERT_EQ(back.size(), 1u) << edits;
            const std::string undone =
                "Face creator edits back=" + std::to_string(back[0] - 1) + " forward=1 mirrored=0";
            ASSERT_TRUE(typeKeyInMainWindow(s.x.name(), "ctrl+z"));
            ASSERT_TRUE(s.app.waitForOutput("Key Undo pressed")) << s.app.output();
            ASSERT_TRUE(s.app.waitForOutput(undone)) << s.app.output();
            EXPECT_TRUE(pollUntil([&] { return changedSamples(unmirrored, photoView()) <= 1; }))
                << "the undo did not bring the unmirrored photo back";
            const size_t redoneBefore = countOf(s.app.output(), edits);
            ASSERT_TRUE(typeKeyInMainWindow(s.x.name(), "ctrl+shift+z"));
            ASSERT_TRUE(s.app.waitForOutput("Key Redo pressed")) << s.app.output();
            ASSERT_TRUE(pollUntil([&] { return countOf(s.app.output(), edits) > redoneBefore; })) << s.app.output();
            EXPECT_TRUE(pollUntil([&] { return changedSamples(unmirrored, photoView()) >= 5; }))
                << "the redo did not mirror the photo again";
        }
        // Forward: 10, 12, 13, then 20; 20, 22, 23, then 50.
        for (int next : p.step == 10 ? std::vector<int>{12, 13, 20} : std::vector<int>{22, 23, 50}) {
            SCOPED_TRACE(next);
            ASSERT_TRUE(clickReportedButton(s, line, "next", dx));
            dx = -dx;
            line = waitForCreatorStep(s.app, next, {"next"}, 60000);
            ASSERT_FALSE(line.empty()) << s.app.output();
        }
    }

    // Step 50 offers finish (a next button); the library takes the head and
    // the creator fades out.
    const std::vector<Screenshot::Pixel> defaultFace = d.viewer();
    const size_t hiddenBefore = countOf(s.app.output(), "Face creator hidden");
    // A click that comes while the step's entry still renders may be lost;
    // clicking again is harmless until the creator starts to fade.
    ASSERT_TRUE(pollUntil(
        [&] {
            clickReportedButton(s, line, "next", dx);
            dx = -dx;
            return pollUntil([&] { return countOf(s.app.output(), "Face creator hidden") > hiddenBefore; }, 8000);
        },
        60000))
        << s.app.output();
    EXPECT_EQ(readFileBytes(documents + "/face_list"), "1\n");
    for (const char* suffix : {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                               "_face_thumbnail.bmp"}) {
        SCOPED_TRACE(suffix);
        EXPECT_TRUE(fs::is_regular_file(documents + "/1" + suffix));
        EXPECT_GT(fs::file_size(documents + "/1" + suffix), 0u);
    }
    // The finished head from the front and turned by 90 degrees, kept for a
    // person to look at.
    keepFinishedHeadShots(documents, 1, QUIBLI_SCREENSHOT_DIR, "JourneyGui_finished_head");

    // The figure wears face 1: the sample face changes it, and face 1
    // brings back what the creator left.
    const std::string shots = QUIBLI_SCREENSHOT_DIR;
    fs::create_directories(shots);
    ASSERT_TRUE(d.waitForStartHintsGone()) << "the start-up hints stayed over the figure";
    const std::vector<Screenshot::Pixel> created = settledViewer(d);
    runWithDisplay({"import", "-window", "root", shots + "/JourneyGui_created.png"}, s.x.name());
    ASSERT_TRUE(d.clickChangesFigure(items.at("face").at(0))) << "the figure already wore the sample face";
    ASSERT_TRUE(d.clickChangesFigure(items.at("face").at(1)));
    const int changed = changedSamples(created, settledViewer(d));
    if (changed > 2)
        runWithDisplay({"import", "-window", "root", shots + "/JourneyGui_face1_chosen_again.png"}, s.x.name());
    EXPECT_LE(changed, 2) << "face 1 is not the face the creator left (screens kept in " << shots << ")";

    // Back to the whole figure, then dress it.
    ASSERT_TRUE(d.clickChangesFigure(layout.startingZoom)) << "the zoom slider did not frame the figure again";
    ASSERT_NO_FATAL_FAILURE(dressFigure(d, layout,
                                        {{"body 1", 1, "body", 1},
                                         {"hair 2", 2, "hair", 2},
                                         {"accessory 0", 3, "face_acc", 0},
                                         {"base 0", 4, "basis", 0},
                                         {"base colour 2", -1, "basis_color", 2},
                                         {"hair colour 1", 2, "hair_color", 1}}));

    // Order 4 inches; the shop checks the package as it arrives.
    ASSERT_TRUE(d.orderFourInches(layout)) << s.app.output();
    ASSERT_TRUE(s.app.waitForOutput("Upload done")) << s.app.output();
    const auto uploaded = std::chrono::steady_clock::now();
    ASSERT_EQ(shop.server.verdict(), "CHECK ok");
    // Face 1 and 2, hair, accessory, body, base: one shape and one JPEG each.
    checkReceivedPackage(shop.received, shop.tools.file("unpacked"), 6);

    ASSERT_NO_FATAL_FAILURE(expectShopPageAfterItsWait(d, layout, uploaded, shop.record, shop.server.hostAndPort()));
    EXPECT_FALSE(fs::exists(documents + "/out_data"));
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}
