// Dressing the figure in the real program: a saved face, body 1, hair 2, an
// accessory, base 0, a base colour and a hair colour, each click changing
// the figure on the screen; then the program is ended and started again and
// the saved face is still offered in the face menu.
//
// Where each tab button and menu item sits is found by building the same
// screen in this process from the same files and laying it out, so the test
// clicks what the program shows without hard-coding pixel positions.

#include "avatar/FaceLibrary.h"
#include "avatar/MainScreen.h"
#include "images/Bitmap.h"
#include "widgets/SMenu.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"

#include "GuiSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kRepo = QUIBLI_SOURCE_DIR;
const char* const kSuffixes[5] = {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                                  "_face_thumbnail.bmp"};

struct Spot {
    int x = -1, y = -1;
    bool valid() const { return x >= 0; }
};

Spot centreOf(const SCore* w) {
    return {w->pixelX() + w->pixelWidth() / 2, w->pixelY() + w->pixelHeight() / 2};
}

// Where things are on a 704 x 576 main screen built from the files of
// folder (Resources/, Models/, Documents/).
struct Layout {
    Spot tab[5];
    std::map<std::string, std::map<int, Spot>> items;  // menu name -> id -> centre
};

void layOutMenu(SMenu* menu, Layout& layout) {
    menu->layout();
    for (SCore* item : menu->items.children)
        layout.items[menu->name][int(getProperty(item, "id"))] = centreOf(item);
}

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
                        s.basisColorMenu})
        layOutMenu(menu, layout);
    return layout;
}

// A work folder like QuibliSession's, with the sample face and a saved
// face 1 (a copy of it) in Documents/.
void prepareFolder(const std::string& dir) {
    fs::create_directory_symlink(kRepo + "/Resources", dir + "/Resources");
    fs::create_directory_symlink(kRepo + "/Models", dir + "/Models");
    fs::create_directories(dir + "/Documents");
    for (int n = 0; n < 2; ++n)
        for (const char* suffix : kSuffixes)
            fs::copy_file(kRepo + "/Resources/0" + suffix, dir + "/Documents/" + std::to_string(n) + suffix,
                          fs::copy_options::overwrite_existing);
    writeFileBytes(dir + "/Documents/face_list", "1\n");
}

// Mean colours over a grid of the viewer (the left half of the canvas), or
// of the page under the tabs (the right half).
std::vector<Screenshot::Pixel> samplesOf(const Screenshot& shot, const ScreenRect& canvas, bool page) {
    std::vector<Screenshot::Pixel> samples;
    const int x0 = page ? canvas.width / 2 + 8 : 130, x1 = page ? canvas.width - 8 : canvas.width / 2;
    for (int y = page ? 70 : 40; y < canvas.height - 40; y += 16)
        for (int x = x0; x < x1; x += 16)
            samples.push_back(shot.meanAround(canvas.x + x, canvas.y + y, 2));
    return samples;
}

int difference(const std::vector<Screenshot::Pixel>& a, const std::vector<Screenshot::Pixel>& b) {
    int changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 30;
    return changed;
}

class Driver {
public:
    Driver(QuibliSession& s) : session(s) {}

    bool click(const Spot& spot) {
        return spot.valid() && clickAt(session.x.name(), session.canvas.x + spot.x, session.canvas.y + spot.y);
    }

    std::vector<Screenshot::Pixel> samples(bool page) {
        Screenshot shot;
        if (!shot.capture(session.x.name()))
            return {};
        return samplesOf(shot, session.canvas, page);
    }
    std::vector<Screenshot::Pixel> viewer() { return samples(false); }

    // Clicks a tab button until its page shows, so that a click meant for
    // the page never lands on the page before.
    bool switchTo(const Spot& tab) {
        // Compared with a settled screen, so that the end of the last fade
        // is not taken for the page changing.
        if (!waitForSteadyScreen(session.x.name(), session.canvas))
            return false;
        const std::vector<Screenshot::Pixel> before = samples(true);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click(tab))
                return false;
            if (pollUntil([&] { return difference(before, samples(true)) >= 3; }, 4000))
                return true;
        }
        return false;
    }

    // Clicks spot until the figure changes (a click may land while its
    // page is still fading in), at most a few times.
    bool clickChangesFigure(const Spot& spot) {
        if (!waitForSteadyScreen(session.x.name(), session.canvas))
            return false;
        const std::vector<Screenshot::Pixel> before = viewer();
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click(spot))
                return false;
            if (pollUntil([&] { return difference(before, viewer()) >= 3; }, 4000))
                return true;
        }
        return false;
    }

    // Waits until the screen shows, at the item's centre, the centre colour
    // of the item's thumbnail: the menu holding it is the one in front.
    bool showsSwatch(const char* menu, int id, const Spot& spot) {
        Bitmap thumbnail;
        thumbnail.load((kRepo + "/Models/" + std::to_string(id) + "_" + menu + "_thumbnail.bmp").c_str());
        unsigned char r, g, b;
        thumbnail.getPixel(thumbnail.getWidth() / 2, thumbnail.getHeight() / 2, r, g, b);
        Screenshot::Pixel p{0, 0, 0};
        const bool shown = pollUntil([&] {
            Screenshot shot;
            if (!shot.capture(session.x.name()))
                return false;
            p = shot.meanAround(session.canvas.x + spot.x, session.canvas.y + spot.y, 1);
            return std::abs(p.r - r) + std::abs(p.g - g) + std::abs(p.b - b) < 30;
        });
        if (!shown && getenv("FIGURE_SHOT"))
            runWithDisplay({"import", "-window", "root", getenv("FIGURE_SHOT")}, session.x.name());
        if (!shown)
            std::printf("%s %d: the screen shows (%d, %d, %d) where the thumbnail has (%d, %d, %d)\n", menu, id, p.r,
                        p.g, p.b, r, g, b);
        return shown;
    }

    QuibliSession& session;
};

bool startAgain(QuibliSession& session) {
    session.app.stop();
    if (!session.app.start({std::string(QUIBLI_BIN_DIR) + "/quibli"}, session.work.path(), session.x.name()))
        return false;
    return pollUntil([&] { return findClientArea(session.x.name(), "Quibli", session.canvas) &&
                                  session.canvas.width >= 704; });
}

// The start-up logo covers everything with white until it is clicked away.
// Then the first ticks put the default figure in place and fade the order
// button out (the built-in face cannot be ordered): only after that do
// clicks on the menus count.
bool dismissLogo(Driver& d) {
    const bool logoGone = pollUntil([&] {
        d.click({352, 288});
        const std::vector<Screenshot::Pixel> v = d.viewer();
        int white = 0;
        for (const Screenshot::Pixel& p : v)
            white += p.r > 250 && p.g > 250 && p.b > 250;
        return !v.empty() && white < int(v.size()) / 2;
    });
    return logoGone && pollUntil([&] {
        Screenshot shot;
        if (!shot.capture(d.session.x.name()))
            return false;
        // The middle of the orange order button, its right edge 10 pixels
        // left of the middle of the canvas.
        const Screenshot::Pixel p = shot.meanAround(d.session.canvas.x + 352 - 40, d.session.canvas.y + 52, 2);
        return p.r - p.b < 100;
    });
}

}  // namespace

TEST(FigureGui, DressTheFigureAndFindTheSavedFaceAfterARestart) {
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());

    TempDir offline;
    prepareFolder(offline.path());
    const Layout layout = screenLayout(offline.path());
    const auto& items = layout.items;
    ASSERT_TRUE(items.at("face").count(1));
    for (const char* menu : {"body", "hair", "face_acc", "basis", "hair_color", "basis_color"})
        ASSERT_FALSE(items.at(menu).empty()) << menu;

    QuibliSession session;
    prepareFolder(session.work.path());
    std::string why;
    ASSERT_TRUE(session.start(&why)) << why;
    Driver d(session);
    ASSERT_TRUE(dismissLogo(d)) << "the start-up logo did not go";

    // The saved face on the faces page (page 0 at start).
    EXPECT_TRUE(d.clickChangesFigure(items.at("face").at(1))) << "face 1";
    struct Step {
        const char* what;
        int tab;  // -1: stay
        const char* menu;
        int id;
    };
    const Step steps[] = {
        {"body 1", 1, "body", 1},           {"hair 2", 2, "hair", 2},
        {"accessory 0", 3, "face_acc", 0},  {"base 0", 4, "basis", 0},
        {"base colour 2", -1, "basis_color", 2},
        // Back on the hair page the hair is the target again and its colour
        // menu replaces the base colours.
        {"hair colour 1", 2, "hair_color", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tab >= 0) {
            ASSERT_TRUE(d.switchTo(layout.tab[s.tab])) << "page " << s.tab << " did not show";
        }
        const bool colour = std::string(s.menu).find("_color") != std::string::npos;
        if (colour) {
            EXPECT_TRUE(d.showsSwatch(s.menu, s.id, items.at(s.menu).at(s.id))) << s.menu << " not shown";
        }
        EXPECT_TRUE(d.clickChangesFigure(items.at(s.menu).at(s.id))) << s.what << " did not change the figure";
    }
    EXPECT_EQ(session.app.output().find("Bitmap not found"), std::string::npos) << session.app.output();

    // End and start again: face 1 is still listed and still applies.
    const std::string model = readFileBytes(session.work.file("Documents/1_face_model1"));
    ASSERT_TRUE(startAgain(session));
    ASSERT_TRUE(dismissLogo(d));
    {
        ScopedChdir chdir(session.work.path());
        EXPECT_TRUE(faceExists(1));
        EXPECT_EQ(nextFaceNumber(), 2);
    }
    EXPECT_EQ(readFileBytes(session.work.file("Documents/1_face_model1")), model);
    EXPECT_TRUE(d.clickChangesFigure(items.at("face").at(1))) << "face 1 after the restart";
}
