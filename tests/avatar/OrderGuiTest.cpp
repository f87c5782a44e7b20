// Ordering a dressed figure in the real program: a saved face on body 1 with
// hair, an accessory, a base and colours is ordered at 4 inches from a shop
// on 127.0.0.1; the shop receives a package that real readers accept, and
// after the shop's wait the shop button opens the order's page through the
// desktop opener, here a stand-in first on PATH that records its arguments.
//
// Where things are is found by building the same screen in this process
// from the same files, as the figure test does.

#include "avatar/MainScreen.h"
#include "images/Bitmap.h"
#include "upload/UploadDialog1.h"
#include "upload/UploadDialog2.h"
#include "widgets/SMenu.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"

#include "../upload/OrderFixtures.h"
#include "GuiSession.h"
#include "LoopbackHttpServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kRepo = QUIBLI_SOURCE_DIR;

struct Spot {
    int x = -1, y = -1;
    bool valid() const { return x >= 0; }
};

Spot centreOf(const SCore* w) {
    return {w->pixelX() + w->pixelWidth() / 2, w->pixelY() + w->pixelHeight() / 2};
}

struct Layout {
    Spot tab[5];
    std::map<std::string, std::map<int, Spot>> items;  // menu name -> id -> centre
    Spot uploadButton, fourInches, orderButton, shopButton;
};

Layout screenLayout(const std::string& folder) {
    ScopedChdir chdir(folder);
    buildMainScreen(704, 576);
    MainScreenState& s = mainScreen();
    s.tabControl->arrange();
    s.tabControl->tabs.arrange();
    Layout layout;
    for (int i = 0; i < 5; ++i)
        layout.tab[i] = centreOf(s.tabControl->tabs.children[size_t(i)]);
    for (SMenu* menu : {s.faceMenu, s.bodyMenu, s.hairMenu, s.faceAccMenu, s.basisMenu, s.hairColorMenu,
                        s.basisColorMenu}) {
        menu->layout();
        for (SCore* item : menu->items.children)
            layout.items[menu->name][int(getProperty(item, "id"))] = centreOf(item);
    }
    layout.uploadButton = centreOf(s.uploadButton);
    s.uploadDialog1->prepareSizeMenu(false);
    layout.fourInches = centreOf(s.uploadDialog1->sizeItem("4"));
    layout.orderButton = centreOf(&s.uploadDialog1->uploadButton);
    layout.shopButton = centreOf(&s.uploadDialog2->shopButton);
    return layout;
}

// A saved face 1 (a copy of the sample face) in Documents/.
void saveFaceOne(const std::string& dir) {
    fs::create_directories(dir + "/Documents");
    for (const char* suffix : {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                               "_face_thumbnail.bmp"})
        for (int n = 0; n < 2; ++n)
            fs::copy_file(kRepo + "/Resources/0" + suffix, dir + "/Documents/" + std::to_string(n) + suffix,
                          fs::copy_options::overwrite_existing);
    writeFileBytes(dir + "/Documents/face_list", "1\n");
}

void linkData(const std::string& dir) {
    fs::create_directory_symlink(kRepo + "/Resources", dir + "/Resources");
    fs::create_directory_symlink(kRepo + "/Models", dir + "/Models");
}

int changedSamples(const std::vector<Screenshot::Pixel>& a, const std::vector<Screenshot::Pixel>& b) {
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 30;
    return changed;
}

class Driver {
public:
    explicit Driver(QuibliSession& s) : session(s) {}

    bool click(const Spot& spot) {
        return spot.valid() && clickAt(session.x.name(), session.canvas.x + spot.x, session.canvas.y + spot.y);
    }

    // Mean colours over a grid of the viewer (the left half of the canvas).
    std::vector<Screenshot::Pixel> viewer() {
        Screenshot shot;
        std::vector<Screenshot::Pixel> samples;
        if (!shot.capture(session.x.name()))
            return samples;
        for (int y = 40; y < session.canvas.height - 40; y += 16)
            for (int x = 130; x < session.canvas.width / 2; x += 16)
                samples.push_back(shot.meanAround(session.canvas.x + x, session.canvas.y + y, 2));
        return samples;
    }

    // Clicks spot until the figure changes (a page may still be fading in).
    bool clickChangesFigure(const Spot& spot) {
        const std::vector<Screenshot::Pixel> before = viewer();
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click(spot))
                return false;
            if (pollUntil([&] { return changedSamples(before, viewer()) >= 3; }, 4000))
                return true;
        }
        return false;
    }

    // The start-up logo covers everything with white until it is clicked.
    bool dismissLogo() {
        return pollUntil([&] {
            click({352, 288});
            const std::vector<Screenshot::Pixel> v = viewer();
            int white = 0;
            for (const Screenshot::Pixel& p : v)
                white += p.r > 250 && p.g > 250 && p.b > 250;
            return !v.empty() && white < int(v.size()) / 2;
        });
    }

    QuibliSession& session;
};

}  // namespace

TEST(OrderGui, OrderADressedFigureAndOpenItsShopPage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the order waits 46 s for the shop; it runs in the optimised configuration only";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    TempDir offline;
    linkData(offline.path());
    saveFaceOne(offline.path());
    const Layout layout = screenLayout(offline.path());
    const auto& items = layout.items;
    ASSERT_TRUE(items.at("face").count(1));

    // The shop, and the desktop opener's stand-in first on PATH.
    TempDir tools;
    fs::copy_file(ARGV_RECORDER, tools.file("xdg-open"));
    const std::string record = tools.file("opened");
    LoopbackHttpServer::Options options;
    options.scenario = "ok_with_id";
    options.identifier = "4";
    options.saveFileTo = tools.file("received.zip");
    options.acceptWaitSeconds = 300;
    LoopbackHttpServer shop(options);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (tools.path() + ":" + oldPath).c_str(), 1);
    setenv("QUIBLI_SHOP_HOST", shop.hostAndPort().c_str(), 1);
    setenv("QUIBLI_ARGV_RECORD", record.c_str(), 1);

    QuibliSession session;
    linkData(session.work.path());
    saveFaceOne(session.work.path());
    std::string why;
    const bool started = session.start(&why);
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("QUIBLI_SHOP_HOST");
    unsetenv("QUIBLI_ARGV_RECORD");
    ASSERT_TRUE(started) << why;
    Driver d(session);
    ASSERT_TRUE(d.dismissLogo()) << "the start-up logo did not go";

    EXPECT_TRUE(d.clickChangesFigure(items.at("face").at(1))) << "face 1";
    struct Step { const char* what; int tab; const char* menu; int id; };
    const Step steps[] = {
        {"body 1", 1, "body", 1},          {"hair 2", 2, "hair", 2},
        {"accessory 0", 3, "face_acc", 0}, {"base 0", 4, "basis", 0},
        {"base colour 2", -1, "basis_color", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tab >= 0) {
            ASSERT_TRUE(d.click(layout.tab[s.tab]));
        }
        ASSERT_TRUE(d.clickChangesFigure(items.at(s.menu).at(s.id))) << s.what << " did not change the figure";
    }

    // The upload button fades in for a saved face on a catalogue body; its
    // dialog offers 4 inches for body 1.
    ASSERT_TRUE(pollUntil([&] {
        d.click(layout.uploadButton);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        d.click(layout.fourInches);
        d.click(layout.orderButton);
        return session.app.waitForOutput("Upload started", 1500);
    })) << session.app.output();
    ASSERT_TRUE(session.app.waitForOutput("Upload done")) << session.app.output();
    const auto uploaded = std::chrono::steady_clock::now();
    ASSERT_EQ(shop.verdict(), "CHECK ok");

    // Face 1 and 2, hair, accessory, body, base: one shape and one JPEG each.
    std::map<std::string, ZipEntry> entries;
    ASSERT_TRUE(readZip(tools.file("received.zip"), entries));
    std::string sceneName;
    for (const auto& entry : entries)
        if (entry.first.size() > 4 && entry.first.compare(entry.first.size() - 4, 4, ".wrl") == 0)
            sceneName = entry.first;
    ASSERT_FALSE(sceneName.empty());
    const std::string id = sceneName.substr(0, sceneName.size() - 4);
    EXPECT_EQ(entries.size(), 7u);
    const std::string unpacked = tools.file("unpacked");
    fs::create_directories(unpacked);
    for (const auto& entry : entries)
        writeFileBytes(unpacked + "/" + entry.first, entry.second.bytes);
    std::string scene;
    const int status = runForOutput({"tovrmlx3d", unpacked + "/" + sceneName}, scene);
    if (status != kNotRun) {
        EXPECT_EQ(status, 0) << scene;
        EXPECT_EQ(countOf(scene, "Shape {"), 6u);
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        int width = 0, height = 0;
        std::string problem;
        EXPECT_TRUE(decodeJpegSize(unpacked + "/" + textureFileName(id, i), width, height, problem)) << problem;
        EXPECT_GT(width, 1);
        EXPECT_GT(height, 1);
    }

    // The shop button is not usable until the shop has had its 46 seconds.
    ASSERT_TRUE(pollUntil(
        [&] {
            d.click(layout.shopButton);
            return fs::exists(record);
        },
        80000));
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(opened - uploaded).count(), 45);
    const std::string url = "http://" + shop.hostAndPort() + "/SW/shop.php?identifier=4&identifier2=ab12";
    EXPECT_EQ(readFileBytes(record), std::string("xdg-open") + '\0' + url + '\0');
    EXPECT_FALSE(fs::exists(session.work.file("Documents/out_data")));
}
