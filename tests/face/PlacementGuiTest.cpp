// The head laid on a real face by the program itself: a real frontal photo
// is framed in the area selector so that the face lies right of and below
// the sheet's centre, where the launch placement would miss it. Once the
// photo is set, the screen shows the alignment box on the face (its centre
// between the hand-marked eyes and mouth, both eyes and mouth corners inside
// it) and the head's wire overlay over it. The box can still be dragged
// afterwards: a corner shrinks the head, the centre moves it, and it stays
// where the drag left it.
//
// The photo comes from a Debian package at test time (fetch_photos.sh), its
// hand marks from tests/data/faces/annotations.tsv. The screen with the
// placed head, the hand marks drawn on it, is kept in the build tree's
// test-screenshots/ folder.
//
// A second run takes the whole photo: the program reports where it put the
// eye lines, the mouth halves and the outline handles; they lie on the hand
// marks, the feature lines and the chin handle show there on the screen
// (screenshots kept as well), and every outline handle and feature end
// still follows a drag.

#include "CreatorReport.h"
#include "FaceMarks.h"
#include "GuiSession.h"
#include "RunProgram.h"

#include "geometry/Angles.h"
#include "images/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The front photo fetch_photos.sh gives is jesper_2.jpg, 800 x 532.
constexpr int kPhotoWidth = 800, kPhotoHeight = 532;
struct Mark {
    std::string what;
    double x, y;
};

// Its eye centres and mouth corners as marked by hand, image left first, in
// pixels of the file; none when the table has no row for it.
std::vector<Mark> handMarks() {
    const MarkedFace face = markedFace("jesper_2.jpg");
    if (!face.eyeLeft.present())
        return {};
    return {{"eye at image left", face.eyeLeft.x, face.eyeLeft.y},
            {"eye at image right", face.eyeRight.x, face.eyeRight.y},
            {"mouth corner at image left", face.mouthLeft.x, face.mouthLeft.y},
            {"mouth corner at image right", face.mouthRight.x, face.mouthRight.y}};
}

struct Point2 {
    double x = 0, y = 0;
};

// Where a pixel of the photo shows on the screen: the selector keeps
// [0, cropWidth) x [0, cropHeight), the longer side fills the 512-pixel
// sheet, centred, and the sheet fills the view square.
struct PhotoOnScreen {
    int cropWidth = 0, cropHeight = 0;
    int viewLeft = 0, viewTop = 0, viewSide = 0;

    Point2 map(double x, double y) const {
        const int longer = std::max(cropWidth, cropHeight);
        const int sheetWidth = cropWidth * 512 / longer, sheetHeight = cropHeight * 512 / longer;
        const double sx = (512 - sheetWidth) / 2 + (x + 0.5) * sheetWidth / cropWidth;
        const double sy = (512 - sheetHeight) / 2 + (y + 0.5) * sheetHeight / cropHeight;
        return {viewLeft + sx * viewSide / 512, viewTop + sy * viewSide / 512};
    }
};

// The alignment box on the screen: centre, half side without the handles'
// margin, and its turn (degrees, clockwise on the screen).
struct Box {
    Point2 centre;
    double half = 0;
    double turn = 0;

    bool contains(Point2 p) const {
        double u, v;
        turnDegrees(-turn, p.x - centre.x, p.y - centre.y, u, v);
        return std::fabs(u) < half && std::fabs(v) < half;
    }
    Point2 corner(double sx, double sy, double distance) const {
        double tx, ty;
        turnDegrees(turn, sx, sy, tx, ty);
        return {centre.x + distance * tx, centre.y + distance * ty};
    }
};

// The box of a front alignment as the creator lays it out: photo-frame
// centre, 80 / 332 of the view wide before the scale.
Box boxOf(double angle, double scale, double x, double y, const PhotoOnScreen& view) {
    Box b;
    b.centre = {view.viewLeft + view.viewSide * (x + 1) / 2, view.viewTop + view.viewSide * (1 - y) / 2};
    b.half = int(view.viewSide * 80 / 332.0 + 0.5) / 2.0 * scale;
    b.turn = -angle;
    return b;
}

// The box lies on the face: the eyes and mouth corners inside it, its
// centre below the eyes, above the mouth and between the mouth corners.
bool onFace(const Box& box, const std::vector<Point2>& marks) {
    bool inside = true;
    for (const Point2& m : marks)
        inside = inside && box.contains(m);
    const Point2 c = box.centre;
    return inside && c.y > std::max(marks[0].y, marks[1].y) && c.y < std::min(marks[2].y, marks[3].y) &&
           c.x > marks[2].x && c.x < marks[3].x;
}

// The overlay's outline is opaque grey 0.5, a colour the photo does not hold.
bool isOverlay(Screenshot::Pixel p) {
    return std::abs(p.r - 128) <= 1 && std::abs(p.g - 128) <= 1 && std::abs(p.b - 128) <= 1;
}
// The nose marker at the box's centre has an orange ring. (The box's other
// handles turn orange too while the pointer is over the box.)
bool isMarkerOrange(Screenshot::Pixel p) { return p.r >= 235 && p.g >= 110 && p.g <= 165 && p.b <= 90; }
constexpr double kMarkerReach = 26;
// The corner handles are blue squares.
bool isHandleBlue(Screenshot::Pixel p) { return p.b >= 180 && p.r <= 100 && p.g >= 90 && p.g <= 150; }

int handlePixelsAround(const Screenshot& shot, Point2 c) {
    int n = 0;
    for (int y = int(c.y) - 6; y <= int(c.y) + 6; ++y)
        for (int x = int(c.x) - 6; x <= int(c.x) + 6; ++x)
            n += isHandleBlue(shot.at(x, y)) || isMarkerOrange(shot.at(x, y));
    return n;
}

// What the screen shows in the view: the wire overlay's outline (topmost
// row and outermost columns with at least three overlay pixels) and the
// centre of the nose marker
// looked for within kMarkerReach of where it should be.
struct ViewReading {
    int overlayPixels = 0;
    int top = -1, left = -1, right = -1;
    Point2 marker;
    int markerPixels = 0;
};

ViewReading readView(const Screenshot& shot, const PhotoOnScreen& v, Point2 markerNear) {
    ViewReading r;
    std::vector<int> perColumn(v.viewSide, 0);
    for (int y = v.viewTop; y < v.viewTop + v.viewSide; ++y) {
        int inRow = 0;
        for (int x = v.viewLeft; x < v.viewLeft + v.viewSide; ++x) {
            const Screenshot::Pixel p = shot.at(x, y);
            if (isOverlay(p)) {
                ++inRow;
                ++perColumn[x - v.viewLeft];
            } else if (isMarkerOrange(p) && std::hypot(x - markerNear.x, y - markerNear.y) < kMarkerReach) {
                r.marker.x += x;
                r.marker.y += y;
                ++r.markerPixels;
            }
        }
        r.overlayPixels += inRow;
        if (inRow >= 3 && r.top < 0)
            r.top = y;
    }
    for (int i = 0; i < v.viewSide; ++i)
        if (perColumn[i] >= 3) {
            if (r.left < 0)
                r.left = v.viewLeft + i;
            r.right = v.viewLeft + i;
        }
    if (r.markerPixels > 0) {
        r.marker.x /= r.markerPixels;
        r.marker.y /= r.markerPixels;
    }
    return r;
}

bool sameReading(const ViewReading& a, const ViewReading& b) {
    return a.overlayPixels == b.overlayPixels && a.top == b.top && a.left == b.left && a.right == b.right &&
           a.markerPixels == b.markerPixels && std::fabs(a.marker.x - b.marker.x) < 0.25 &&
           std::fabs(a.marker.y - b.marker.y) < 0.25;
}

// The view once two screenshots in a row agree and condition holds.
bool settledView(const QuibliSession& s, const PhotoOnScreen& v, Point2 markerNear,
                 const std::function<bool(const ViewReading&)>& condition, ViewReading& out,
                 Screenshot* shotOut = nullptr) {
    ViewReading previous;
    return pollUntil([&] {
        Screenshot shot;
        if (!shot.capture(s.x.name()))
            return false;
        const ViewReading now = readView(shot, v, markerNear);
        const bool same = previous.overlayPixels > 0 && sameReading(now, previous);
        previous = now;
        if (!same || now.overlayPixels < 500 || !condition(now))
            return false;
        out = now;
        if (shotOut)
            *shotOut = shot;
        return true;
    });
}

// The canvas with the hand marks drawn as magenta crosses, for a person to
// look at.
void keepScreenshot(const Screenshot& shot, const ScreenRect& canvas, const std::vector<Point2>& marks,
                    const std::string& path) {
    Bitmap picture(canvas.width, canvas.height);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const Screenshot::Pixel p = shot.at(canvas.x + x, canvas.y + y);
            picture.setPixel(x, y, p.r, p.g, p.b);
        }
    for (const Point2& m : marks)
        for (int d = -4; d <= 4; ++d) {
            picture.setPixel(int(m.x) - canvas.x + d, int(m.y) - canvas.y, 255, 0, 255);
            picture.setPixel(int(m.x) - canvas.x, int(m.y) - canvas.y + d, 255, 0, 255);
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(picture.save(path.c_str(), false)) << path;
}

bool drag(const std::string& display, Point2 from, Point2 to) {
    // One motion for the whole way, then the pointer off the box.
    return pressAt(display, int(from.x + 0.5), int(from.y + 0.5)) &&
           moveTo(display, int(to.x + 0.5), int(to.y + 0.5)) && releaseButton(display) && moveTo(display, 2, 2);
}

TEST(PlacementGui, HeadIsLaidOnTheFaceOfARealPhotoAndTheBoxStillDrags) {
#if defined(__SANITIZE_ADDRESS__)
    // The trip through the desktop's file chooser outlasts the polls in a
    // sanitizer build; the optimised configuration runs it.
    GTEST_SKIP() << "runs in the optimised configuration";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    const std::string photos = QUIBLI_PHOTO_CACHE;
    std::string fetchLog;
    if (runForOutput({"sh", std::string(QUIBLI_SOURCE_DIR) + "/tests/support/fetch_photos.sh", photos}, fetchLog) != 0)
        SKIP_FOR_MISSING_TOOL("the real photos could not be fetched (apt-get download kphotoalbum): " + fetchLog);

    // A second try when the first program does not come up on its display.
    auto session = std::make_unique<QuibliSession>();
    std::string why;
    if (!session->start(&why)) {
        session = std::make_unique<QuibliSession>();
        ASSERT_TRUE(session->start(&why)) << why;
    }
    QuibliSession& s = *session;
    const std::string& display = s.x.name();
    const std::string mainWindow = mainWindowId(display);
    std::string line;
    ASSERT_TRUE(pollUntil([&] {
        return !(line = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty();
    })) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "launch"));
    line = waitForCreatorStep(s.app, 10, {"loadImage"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "loadImage"));
    ASSERT_TRUE(chooseFile(display, mainWindow, photos + "/front.jpg"));

    // A click in the selector's picture moves the nearest corner of the
    // frame there: the bottom right one, to four fifths across and down. The
    // crop keeps the image's top left.
    std::string selector;
    ASSERT_TRUE(pollUntil([&] {
        return !(selector = lastLine(s.app.output(), "Area selector picture=", {" ok="})).empty();
    })) << s.app.output();
    const std::vector<int> picture = numbersOf(selector, "picture");
    ASSERT_EQ(picture.size(), 4u) << selector;
    const int du = int(0.8 * picture[2] + 0.5), dv = int(0.8 * picture[3] + 0.5);
    ASSERT_TRUE(clickAt(display, s.canvas.x + picture[0] + du, s.canvas.y + picture[1] + dv));
    ASSERT_TRUE(clickReportedButton(s, selector, "ok"));
    line = waitForCreatorStep(s.app, 10, {"loadImage", "next"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    if (s.app.output().find("Automatic placement is off") != std::string::npos)
        SKIP_FOR_MISSING_TOOL("the face detector cascades are not installed (opencv-data)");
    const std::vector<int> view = numbersOf(line, "view");
    ASSERT_EQ(view.size(), 3u) << line;

    PhotoOnScreen v;
    v.cropWidth = std::max(1, int(0.5 + kPhotoWidth * double(du) / picture[2]));
    v.cropHeight = std::max(1, int(0.5 + kPhotoHeight * double(dv) / picture[3]));
    v.viewLeft = s.canvas.x + view[0];
    v.viewTop = s.canvas.y + view[1];
    v.viewSide = view[2];
    const std::vector<Mark> marked = handMarks();
    ASSERT_EQ(marked.size(), 4u) << "no hand marks for jesper_2.jpg";
    std::vector<Point2> marks;
    for (const Mark& m : marked)
        marks.push_back(v.map(m.x, m.y));

    // 1. The program's own account: a face, level with the eye line. It is
    // found off the GUI thread and applied by a later tick.
    std::string found;
    ASSERT_TRUE(pollUntil([&] { return !(found = lastLine(s.app.output(), "Front photo: ", {})).empty(); }, 60000))
        << s.app.output();
    double angle = 0, scale = 0, x = 0, y = 0;
    ASSERT_EQ(std::sscanf(found.c_str(), "Front photo: face found, angle %lf scale %lf centre %lf,%lf", &angle, &scale,
                          &x, &y),
              4)
        << found;
    std::printf("%s\n", found.c_str());
    const double eyeLine = -std::atan2(marked[1].y - marked[0].y, marked[1].x - marked[0].x) * 180 / kPi;
    EXPECT_NEAR(angle, eyeLine, 4);
    const Box placed = boxOf(angle, scale, x, y, v);
    EXPECT_TRUE(onFace(placed, marks)) << "the reported box misses the face: " << found;
    // Where the launch values put it, the box misses the face so framed.
    ASSERT_FALSE(onFace(boxOf(0, 1.5, 0, 0, v), marks));

    // The screen: the box's corner handles and nose marker where the report
    // puts them, the wire overlay over the eyes and mouth.
    ViewReading start;
    Screenshot shot;
    ASSERT_TRUE(settledView(s, v, placed.centre, [](const ViewReading&) { return true; }, start, &shot))
        << "no overlay over the photo";
    keepScreenshot(shot, s.canvas, marks, std::string(QUIBLI_SCREENSHOT_DIR) + "/PlacementGui_front_photo.png");
    // The head's wire is translucent inside its opaque outline: the marks
    // lie within the outline.
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_TRUE(marks[i].x > start.left && marks[i].x < start.right && marks[i].y > start.top)
            << marked[i].what << " is not inside the overlay's outline";
    for (const Point2 at : {Point2{-1, -1}, Point2{1, -1}, Point2{1, 1}, Point2{-1, 1}})
        EXPECT_GT(handlePixelsAround(shot, placed.corner(at.x, at.y, placed.half + 2)), 20)
            << "no handle at corner " << at.x << "," << at.y;
    ASSERT_GT(start.markerPixels, 50) << "no nose marker at the reported centre";
    EXPECT_NEAR(start.marker.x, placed.centre.x, 3);
    EXPECT_NEAR(start.marker.y, placed.centre.y, 3);

    // 2. The bottom right corner pushed a fifth of the way to the centre:
    // the head shrinks about the unmoved centre.
    const Point2 centre = start.marker;
    const double corner = placed.half + 2;
    ASSERT_TRUE(drag(display, placed.corner(1, 1, corner), placed.corner(1, 1, corner * 0.8)));
    ViewReading shrunk;
    ASSERT_TRUE(settledView(s, v, centre, [&](const ViewReading& r) { return r.top > start.top + 5; }, shrunk))
        << "the overlay did not shrink with the box";
    ASSERT_GT(shrunk.markerPixels, 50) << "the nose marker left the centre";
    EXPECT_NEAR(shrunk.marker.x, centre.x, 1);
    EXPECT_NEAR(shrunk.marker.y, centre.y, 1);
    EXPECT_NEAR((centre.y - shrunk.top) / (centre.y - start.top), 0.8, 0.03);
    EXPECT_NEAR((centre.x - shrunk.left) / (centre.x - start.left), 0.8, 0.03);
    EXPECT_NEAR((shrunk.right - centre.x) / (start.right - centre.x), 0.8, 0.03);

    // The centre, 40 left and 20 up in one motion: the box and the head go
    // with it.
    const Point2 target{centre.x - 40, centre.y - 20};
    ASSERT_TRUE(drag(display, centre, target));
    ViewReading moved;
    ASSERT_TRUE(settledView(s, v, target, [&](const ViewReading& r) { return r.left < shrunk.left - 10; }, moved))
        << "the overlay did not follow the box";
    ASSERT_GT(moved.markerPixels, 50) << "the nose marker did not follow the drag";
    EXPECT_NEAR(moved.marker.x - shrunk.marker.x, -40, 1.5);
    EXPECT_NEAR(moved.marker.y - shrunk.marker.y, -20, 1.5);
    EXPECT_NEAR(moved.left - shrunk.left, -40, 2);
    EXPECT_NEAR(moved.right - shrunk.right, -40, 2);
    EXPECT_NEAR(moved.top - shrunk.top, -20, 2);

    // The head stays where the drag left it while the program idles.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    int looks = 0;
    while (std::chrono::steady_clock::now() < until) {
        Screenshot later;
        ASSERT_TRUE(later.capture(display));
        EXPECT_TRUE(sameReading(readView(later, v, target), moved)) << "the head moved on its own";
        ++looks;
    }
    EXPECT_GE(looks, 2);
    const std::string output = s.app.output();
    EXPECT_EQ(output.find("Front photo: "), output.rfind("Front photo: ")) << "placed again:\n" << output;
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

// "x,y;x,y;..." after name= in a report line, as points.
std::vector<Point2> pointsOf(const std::string& line, const std::string& name) {
    std::vector<Point2> out;
    const size_t at = line.find(name + "=");
    if (at == std::string::npos)
        return out;
    std::istringstream in(line.substr(at + name.size() + 1));
    std::string item;
    std::getline(in, item, ' ');
    std::istringstream items(item);
    for (std::string pair; std::getline(items, pair, ';');) {
        Point2 p;
        if (std::sscanf(pair.c_str(), "%lf,%lf", &p.x, &p.y) == 2)
            out.push_back(p);
    }
    return out;
}

// A photo-frame point on the screen, for a view square at (left, top).
Point2 onScreen(Point2 photo, int left, int top, int side) {
    return {left + side * (photo.x + 1) / 2, top + side * (1 - photo.y) / 2};
}

// How much the screen changed in a 13 x 13 window about c: the mean of the
// colour differences.
double changeAround(const Screenshot& a, const Screenshot& b, Point2 c) {
    double sum = 0;
    int n = 0;
    for (int y = int(c.y) - 6; y <= int(c.y) + 6; ++y)
        for (int x = int(c.x) - 6; x <= int(c.x) + 6; ++x, ++n) {
            const Screenshot::Pixel p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return sum / n;
}

// The feature lines' blue, (0.3, 0.6, 1.0).
bool isFeatureBlue(Screenshot::Pixel p) { return std::abs(p.r - 77) <= 25 && std::abs(p.g - 153) <= 25 && p.b >= 220; }

int featureBlueAround(const Screenshot& shot, Point2 c, int reach) {
    int n = 0;
    for (int y = int(c.y) - reach; y <= int(c.y) + reach; ++y)
        for (int x = int(c.x) - reach; x <= int(c.x) + reach; ++x)
            n += isFeatureBlue(shot.at(x, y));
    return n;
}

// Drags from one screen point to another in small steps, as a hand would,
// then waits for the screen to settle and takes it.
bool dragAndSettle(const QuibliSession& s, Point2 from, Point2 to, const ScreenRect& view, Screenshot& after) {
    const std::string& display = s.x.name();
    if (!pressAt(display, int(from.x + 0.5), int(from.y + 0.5)))
        return false;
    for (int i = 1; i <= 6; ++i)
        if (!moveTo(display, int(from.x + (to.x - from.x) * i / 6 + 0.5), int(from.y + (to.y - from.y) * i / 6 + 0.5)))
            return false;
    return releaseButton(display) && moveTo(display, s.canvas.x + 2, s.canvas.y + s.canvas.height - 2) &&
           waitForSteadyScreen(display, view, &after);
}

TEST(PlacementGui, EyeLinesMouthAndChinLandOnTheFaceAndEveryHandleStillDrags) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs in the optimised configuration";
#endif
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    const std::string photos = QUIBLI_PHOTO_CACHE;
    std::string fetchLog;
    if (runForOutput({"sh", std::string(QUIBLI_SOURCE_DIR) + "/tests/support/fetch_photos.sh", photos}, fetchLog) != 0)
        SKIP_FOR_MISSING_TOOL("the real photos could not be fetched (apt-get download kphotoalbum): " + fetchLog);
    const MarkedFace marks = markedFace("jesper_2.jpg");
    ASSERT_TRUE(marks.chin.present());

    auto session = std::make_unique<QuibliSession>();
    std::string why;
    if (!session->start(&why)) {
        session = std::make_unique<QuibliSession>();
        ASSERT_TRUE(session->start(&why)) << why;
    }
    QuibliSession& s = *session;
    const std::string& display = s.x.name();
    const std::string mainWindow = mainWindowId(display);
    std::string line;
    ASSERT_TRUE(pollUntil([&] {
        return !(line = lastLine(s.app.output(), "Face creator hidden", {" launch="})).empty();
    })) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "launch"));
    line = waitForCreatorStep(s.app, 10, {"loadImage"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "loadImage"));
    ASSERT_TRUE(chooseFile(display, mainWindow, photos + "/front.jpg"));
    std::string selector;
    ASSERT_TRUE(pollUntil([&] {
        return !(selector = lastLine(s.app.output(), "Area selector picture=", {" ok="})).empty();
    })) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, selector, "ok"));
    ASSERT_TRUE(pollUntil([&] { return lastLine(s.app.output(), "Area selector", {}) == "Area selector closed"; }))
        << s.app.output();
    std::string handles;
    ASSERT_TRUE(pollUntil([&] { return !(handles = lastLine(s.app.output(), "Front photo handles: ", {})).empty(); },
                          60000))
        << s.app.output();
    const std::vector<Point2> outline = pointsOf(handles, "outline"), features = pointsOf(handles, "features");
    ASSERT_EQ(outline.size(), 20u) << handles;
    ASSERT_EQ(features.size(), 8u) << handles;

    // The whole photo, 800 x 532, lies across the sheet: photo frame of a
    // pixel of the file.
    auto photoPoint = [](const MarkedPoint& m) {
        const double h = 532 * 512 / 800;
        return Point2{2 * (m.x + 0.5) * 512 / 800 / 512 - 1, 1 - 2 * ((512 - h) / 2 + (m.y + 0.5) * h / 532) / 512};
    };
    const Point2 eyeLeft = photoPoint(marks.eyeLeft), eyeRight = photoPoint(marks.eyeRight);
    const double eyes = std::hypot(eyeRight.x - eyeLeft.x, eyeRight.y - eyeLeft.y);
    auto off = [&](Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y) / eyes; };
    auto middle = [](Point2 a, Point2 b) { return Point2{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    // The eye lines run through the eyes, the mouth halves end at the
    // corners, the chin handle (straight down, number 5) sits on the chin.
    EXPECT_LT(off(middle(features[0], features[1]), eyeLeft), 0.15);
    EXPECT_LT(off(middle(features[2], features[3]), eyeRight), 0.15);
    EXPECT_LT(off(features[4], photoPoint(marks.mouthLeft)), 0.2);
    EXPECT_LT(off(features[7], photoPoint(marks.mouthRight)), 0.2);
    EXPECT_LT(off(outline[5], photoPoint(marks.chin)), 0.2);

    // Step 12: the outline handles; each follows a drag outwards along its
    // ray.
    line = waitForCreatorStep(s.app, 10, {"next"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    ASSERT_TRUE(clickReportedButton(s, line, "next", -12));
    line = waitForCreatorStep(s.app, 12, {"next", "previous"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    std::vector<int> view = numbersOf(line, "view");
    ASSERT_EQ(view.size(), 3u) << line;
    ScreenRect area{s.canvas.x + view[0], s.canvas.y + view[1], view[2], view[2]};
    Screenshot before;
    ASSERT_TRUE(waitForSteadyScreen(display, area, &before));
    const Point2 centre = onScreen(middle(outline[0], outline[10]), area.x, area.y, area.width);
    std::vector<Point2> shown;
    for (const MarkedPoint* m : {&marks.eyeLeft, &marks.eyeRight, &marks.mouthLeft, &marks.mouthRight, &marks.chin})
        shown.push_back(onScreen(photoPoint(*m), area.x, area.y, area.width));
    keepScreenshot(before, s.canvas, shown, std::string(QUIBLI_SCREENSHOT_DIR) + "/PlacementGui_outline.png");
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("outline handle " + std::to_string(i));
        const Point2 from = onScreen(outline[i], area.x, area.y, area.width);
        const double dx = from.x - centre.x, dy = from.y - centre.y, length = std::hypot(dx, dy);
        ASSERT_GT(length, 20);
        const Point2 to{from.x + 14 * dx / length, from.y + 14 * dy / length};
        Screenshot after;
        ASSERT_TRUE(dragAndSettle(s, from, to, area, after));
        EXPECT_GT(changeAround(before, after, from), 20) << "nothing left the handle's place";
        EXPECT_GT(changeAround(before, after, to), 20) << "nothing came to where it was dropped";
        before = after;
    }

    // Step 13: the feature lines show on the eyes and the mouth; each end
    // follows a drag downwards (a chained end moves both halves).
    ASSERT_TRUE(clickReportedButton(s, line, "next", 12));
    line = waitForCreatorStep(s.app, 13, {"next", "previous"});
    ASSERT_FALSE(line.empty()) << s.app.output();
    view = numbersOf(line, "view");
    ASSERT_EQ(view.size(), 3u) << line;
    area = ScreenRect{s.canvas.x + view[0], s.canvas.y + view[1], view[2], view[2]};
    ASSERT_TRUE(waitForSteadyScreen(display, area, &before));
    keepScreenshot(before, s.canvas, shown, std::string(QUIBLI_SCREENSHOT_DIR) + "/PlacementGui_features.png");
    for (const auto& [a, b] : {std::pair<int, int>{0, 1}, {2, 3}, {4, 5}, {6, 7}})
        EXPECT_GT(featureBlueAround(before,
                                    onScreen(middle(features[a], features[b]), area.x, area.y, area.width), 2),
                  0)
            << "no feature line between ends " << a << " and " << b;
    for (int end : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE("feature end " + std::to_string(end));
        const Point2 from = onScreen(features[end], area.x, area.y, area.width);
        const Point2 to{from.x, from.y + 10};
        Screenshot after;
        ASSERT_TRUE(dragAndSettle(s, from, to, area, after));
        EXPECT_GT(changeAround(before, after, to), 10) << "the line did not come to where the end was dropped";
        before = after;
    }
    EXPECT_TRUE(s.app.isRunning()) << s.app.errorOutput();
}

}  // namespace
