#pragma once

// Driving the real program's main screen under Xvfb (see GuiSession.h):
// where its tab buttons, menu items and order dialog buttons sit, found by
// building the same screen in this process from the same files; clicks that
// wait for the figure to change; and the check of an order package as the
// shop received it, with real readers.
//
// Link the avatar library and add this file's .cpp to the test program.

#include "GuiSession.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

class SCore;

struct Spot {
    int x = -1, y = -1;
    bool valid() const { return x >= 0; }
};

Spot centreOf(const SCore* w);

// Where things are on a 704 x 576 main screen.
struct MainScreenLayout {
    Spot tab[5];
    std::map<std::string, std::map<int, Spot>> items;  // menu name -> id -> centre
    Spot uploadButton, fourInches, orderButton, shopButton;
    // The zoom slider's track where it gives the starting zoom (0.75); the
    // creator's launch leaves the figure zoomed in on the head.
    Spot startingZoom;
};

// Lays out the main screen built from the Resources/, Models/ and
// Documents/ of folder.
MainScreenLayout mainScreenLayout(const std::string& folder);

// Links the repository's Resources/ and Models/ into dir.
void linkProgramData(const std::string& dir);

// A saved face 1 (a copy of the sample face) in dir/Documents/.
void saveSampleFaceOne(const std::string& dir);

// How many of the samples differ clearly between a and b.
int changedSamples(const std::vector<Screenshot::Pixel>& a, const std::vector<Screenshot::Pixel>& b);

class MainScreenDriver {
public:
    explicit MainScreenDriver(QuibliSession& s) : session(s) {}

    bool click(const Spot& spot);
    // Mean colours over a grid of the viewer (the left half of the canvas).
    std::vector<Screenshot::Pixel> viewer();
    // Clicks spot until the figure changes (a page may still be fading in).
    bool clickChangesFigure(const Spot& spot);
    // The start-up logo covers everything with white until it is clicked.
    bool dismissLogo();
    // The start-up hints ("Start here", "Drag to turn") lie over the viewer
    // for their first seconds; waits until the viewer's hint has left, so
    // that a picture of the figure does not depend on how fast the test ran.
    bool waitForStartHintsGone();
    // Opens the order dialog, picks 4 inches and orders, until the program
    // says the upload started (the upload button fades in first).
    bool orderFourInches(const MainScreenLayout& layout);

    QuibliSession& session;
};

// One dressing click: the tab to open first (-1 for none), then item id of
// the named menu, which must change the figure.
struct DressingStep {
    const char* what;
    int tab;
    const char* menu;
    int id;
};
// Clicks through the steps; failures are gtest failures (wrap the call in
// ASSERT_NO_FATAL_FAILURE).
void dressFigure(MainScreenDriver& d, const MainScreenLayout& layout, const std::vector<DressingStep>& steps);

// After an order ended at uploaded: presses the shop button until the
// desktop opener's stand-in leaves its record, which must come no sooner
// than the shop's 45 seconds and name the shop page for order 4 at
// shopHostAndPort. Failures are gtest failures.
void expectShopPageAfterItsWait(MainScreenDriver& d, const MainScreenLayout& layout,
                                std::chrono::steady_clock::time_point uploaded, const std::string& record,
                                const std::string& shopHostAndPort);

// Checks an order package as the shop saved it at zipPath, unpacking it
// into folder: the zip opens, it holds the scene and one JPEG per part,
// tovrmlx3d (when installed) reads the scene with one shape per part, and
// every texture decodes as a JPEG. Failures are reported as gtest failures.
void checkReceivedPackage(const std::string& zipPath, const std::string& folder, int parts);
