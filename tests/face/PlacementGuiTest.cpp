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

#include "CreatorReport.h"
#include "FaceMarks.h"
#include "GuiSession.h"
#include "RunProgram.h"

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

constexpr double kPi = 3.141592653589793;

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
        const double a = turn * kPi / 180, dx = p.x - centre.x, dy = p.y - centre.y;
        const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
        return std::fabs(u) < half && std::fabs(v) < half;
    }
    Point2 corner(double sx, double sy, double distance) const {
        const double a = turn * kPi / 180;
        return {centre.x + distance * (sx * std::cos(a) - sy * std::sin(a)),
                centre.y + distance * (sx * std::sin(a) + sy * std::cos(a))};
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

// The overlay's lines are opaque grey 0.5, a colour the photo does not hold.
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
// row and outermost columns with at least three overlay pixels), its
// share of pixels around given points, and the centre of the nose marker
// looked for within kMarkerReach of where it should be.
struct ViewReading {
    int overlayPixels = 0;
    int top = -1, left = -1, right = -1;
    Point2 marker;
    int markerPixels = 0;
    std::vector<double> coverAround;
};

ViewReading readView(const Screenshot& shot, const PhotoOnScreen& v, Point2 markerNear,
                     const std::vector<Point2>& points = {}) {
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
    for (const Point2& c : points) {
        int hits = 0, all = 0;
        for (int y = int(c.y) - 7; y <= int(c.y) + 7; ++y)
            for (int x = int(c.x) - 7; x <= int(c.x) + 7; ++x, ++all)
                hits += isOverlay(shot.at(x, y));
        r.coverAround.push_back(double(hits) / all);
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
                 Screenshot* shotOut = nullptr, const std::vector<Point2>& points = {}) {
    ViewReading previous;
    return pollUntil([&] {
        Screenshot shot;
        if (!shot.capture(s.x.name()))
            return false;
        const ViewReading now = readView(shot, v, markerNear, points);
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
    // The head is placed while the photo is set, before the step offers to
    // go on.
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

    // 1. The program's own account: a face, level with the eye line.
    const std::string found = lastLine(s.app.output(), "Front photo: ", {});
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
    ASSERT_TRUE(settledView(s, v, placed.centre, [](const ViewReading&) { return true; }, start, &shot, marks))
        << "no overlay over the photo";
    keepScreenshot(shot, s.canvas, marks, std::string(QUIBLI_SCREENSHOT_DIR) + "/PlacementGui_front_photo.png");
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_GT(start.coverAround[i], 0.2) << marked[i].what << " is not under the overlay";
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

}  // namespace
