// Saving the figure in the real program: with a saved face on body 1 the
// "Save figure" button comes, its dialog takes 6 inches, the desktop's save
// selector takes a path, and a .glb of the figure 6 inches tall lands there.
// A second save whose file cannot be written (a folder sits where its
// temporary file goes) leaves no file and shows a message box.
//
// Where things are is found by building the same screen in this process
// from the same files, as the order test does.

#include "CreatorReport.h"
#include "MainScreenDriver.h"
#include "TempDir.h"
#include "avatar/MainScreen.h"
#include "upload/FigureExport.h"
#include "upload/UploadDialog1.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct SaveSpots {
    Spot button, sixInches, save;
};

// Opens the save dialog, picks 6 inches and presses its save button until
// the desktop's selector is up (the button fades in first); the selector's
// window id goes to *chooser.
bool openSelectorAtSixInches(MainScreenDriver& d, const SaveSpots& spots, std::string* chooser) {
    const std::string display = d.session.x.name();
    const std::string main = mainWindowId(display);
    // The desktop's selector may take seconds to come the first time; the
    // dialog is pressed through again only when it has not come by then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        d.click(spots.button);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        d.click(spots.sixInches);
        d.click(spots.save);
        if (pollUntil([&] { return !(*chooser = fileChooserWindow(display, main)).empty(); }, 15000))
            return true;
    }
    return false;
}

// Whether the screen shows the skin's colour near the right edge of the
// button centred at spot (clear of its label): the button is shown.
bool showsButton(const QuibliSession& s, const Spot& spot, const char* skin) {
    Bitmap b;
    b.load((std::string(QUIBLI_SOURCE_DIR) + "/Resources/" + skin + ".png").c_str());
    unsigned char r, g, bl;
    b.getPixel(b.getWidth() - 12, b.getHeight() / 2, r, g, bl);
    Screenshot shot;
    if (!shot.capture(s.x.name()))
        return false;
    const Screenshot::Pixel p =
        shot.meanAround(s.canvas.x + spot.x + b.getWidth() / 2 - 12, s.canvas.y + spot.y, 1);
    return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - bl) < 40;
}

// Clicks spot once per try until the condition holds, giving each click
// time to take effect: a second click on a chosen item would take it away.
bool clickUntil(MainScreenDriver& d, const Spot& spot, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!waitForSteadyScreen(d.session.x.name(), d.session.canvas))
            return false;
        d.click(spot);
        if (pollUntil(done, 8000))
            return true;
    }
    return false;
}

// Replaces the suggested name in the selector with path and confirms.
bool typeIntoSelector(const std::string& display, const std::string& chooser, const std::string& path) {
    return runWithDisplay({"xdotool", "windowfocus", "--sync", chooser}, display) == 0 &&
           runWithDisplay({"xdotool", "key", "--delay", "100", "ctrl+a"}, display) == 0 &&
           runWithDisplay({"xdotool", "type", "--delay", "5", path}, display) == 0 &&
           runWithDisplay({"xdotool", "key", "Return"}, display) == 0;
}

// The figure's height in the .glb as tinygltf reads it: the y range of
// every node's positions, moved by the node's translation.
double glbHeight(const std::string& path, size_t& nodes) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&model, &error, &warning, path))
        return -1;
    nodes = model.nodes.size();
    double low = 1e9, high = -1e9;
    for (const tinygltf::Node& node : model.nodes) {
        const tinygltf::Accessor& a =
            model.accessors.at(size_t(model.meshes.at(size_t(node.mesh)).primitives.at(0).attributes.at("POSITION")));
        const double y = node.translation.size() == 3 ? node.translation[1] : 0;
        low = std::min(low, a.minValues.at(1) + y);
        high = std::max(high, a.maxValues.at(1) + y);
    }
    return std::abs(low) < 1e-4 ? high - low : -1;
}

}  // namespace

TEST(FigureSaveGui, SaveButtonWritesTheGlbWhereTheUserChose) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    TempDir offline;
    linkProgramData(offline.path());
    saveSampleFaceOne(offline.path());
    const MainScreenLayout layout = mainScreenLayout(offline.path());
    MainScreenState& screen = mainScreen();
    ASSERT_NE(screen.saveFigureButton, nullptr);
    screen.saveDialog->prepareSizeMenu(false);
    const SaveSpots spots = {centreOf(screen.saveFigureButton), centreOf(screen.saveDialog->sizeItem("6")),
                             centreOf(&screen.saveDialog->uploadButton)};

    QuibliSession session;
    linkProgramData(session.work.path());
    saveSampleFaceOne(session.work.path());
    std::string why;
    ASSERT_TRUE(session.start(&why)) << why;
    MainScreenDriver d(session);
    ASSERT_TRUE(d.dismissLogo()) << "the start-up logo did not go";
    // Face 1 hides the creator's launch button; on body 1 the save button
    // comes. Both are watched on screen, since fades go on for a while in a
    // slow build.
    std::string launch;
    ASSERT_TRUE(pollUntil([&] {
        return !(launch = lastLine(session.app.output(), "Face creator hidden", {" launch="})).empty();
    }));
    const std::vector<int> at = numbersOf(launch, "launch");
    ASSERT_EQ(at.size(), 2u) << launch;
    const Spot launchButton{at[0], at[1]};
    ASSERT_TRUE(pollUntil([&] { return showsButton(session, launchButton, "button_1"); }));
    ASSERT_TRUE(clickUntil(d, layout.items.at("face").at(1),
                           [&] { return !showsButton(session, launchButton, "button_1"); }))
        << "face 1 was not applied";
    ASSERT_TRUE(d.click(layout.tab[1]));
    ASSERT_TRUE(clickUntil(d, layout.items.at("body").at(1),
                           [&] { return showsButton(session, spots.button, "save_figure_button"); }))
        << "no save button for face 1 on body 1";

    // Somewhere else than the program's folder, with a space in its name.
    TempDir chosen;
    const std::string folder = chosen.file("my figures");
    fs::create_directory(folder);
    const std::string target = folder + "/dressed.glb";
    const std::string display = session.x.name();
    std::string chooser;
    ASSERT_TRUE(openSelectorAtSixInches(d, spots, &chooser)) << "no save selector\n" << session.app.output();
    ASSERT_TRUE(typeIntoSelector(display, chooser, target));
    ASSERT_TRUE(session.app.waitForOutput("Figure saved: " + target)) << session.app.output();
    size_t nodes = 0;
    const double height = glbHeight(target, nodes);
    EXPECT_NEAR(height, 6 * 0.0254, 0.005 * 6 * 0.0254) << "6 inches, standing on 0";
    EXPECT_EQ(nodes, 3u) << "the face's two meshes and the body";
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "dressed.glb");

    // A folder where the save's temporary file goes: the save fails, the
    // user is told in a message box, and no file appears.
    const std::string blocked = folder + "/blocked.glb";
    fs::create_directory(temporaryNameFor(blocked));
    ASSERT_TRUE(openSelectorAtSixInches(d, spots, &chooser)) << "no save selector\n" << session.app.output();
    ASSERT_TRUE(typeIntoSelector(display, chooser, blocked));
    ASSERT_TRUE(session.app.waitForOutput("Figure not saved:")) << session.app.output();
    std::string messageBox;
    const std::string main = mainWindowId(display);
    ASSERT_TRUE(pollUntil([&] { return !(messageBox = fileChooserWindow(display, main)).empty(); }))
        << "no message box";
    std::string title;
    runWithDisplay({"xdotool", "getwindowname", messageBox}, display, &title);
    EXPECT_EQ(title, "Quibli\n");
    EXPECT_FALSE(fs::exists(blocked));
    EXPECT_TRUE(fs::is_empty(temporaryNameFor(blocked)));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path().filename().string()[0] == '.' ? 0 : 1;
    EXPECT_EQ(entries, 1u) << "only the first save's file";
    runWithDisplay({"xdotool", "windowfocus", "--sync", messageBox}, display);
    runWithDisplay({"xdotool", "key", "Return"}, display);
    EXPECT_TRUE(pollUntil([&] { return fileChooserWindow(display, main).empty(); })) << "the message box closes";
    EXPECT_TRUE(session.app.isRunning());
}
