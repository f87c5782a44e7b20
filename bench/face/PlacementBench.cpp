// How well the automatic placement lays the head on real photos. Each
// annotated face is fed as a user would: the whole photo and a square crop
// around the head (a face among several: its crop only), and each front feed
// once more turned by 10 and 20 degrees each way. It goes onto the photo
// sheet as the program puts it there; the finders run on it, and the
// placement's eye centres, mouth corners and chin are compared with the
// hand-marked ones. The same figures for the placement by the cascades alone
// and for the untouched defaults stand beside them. Errors are divided by
// the distance between the eyes (on a profile: the eye distance a face of
// that height has on the generic head).
//
//   bench_face_PlacementBench PHOTO_FOLDER [ANNOTATIONS]
//
// The photos come from Debian packages (tests/data/faces/fetch.sh).
#include "face/fitting/AutoPlace.h"
#include "face/fitting/LandmarkModel.h"
#include "face/fitting/HeadFit.h"
#include "geometry/Angles.h"
#include "images/Bitmap.h"
#include "images/PhotoFile.h"
#include "tests/support/FaceMarks.h"

#include <malloc.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The sheet side in pixels. onSheetFeed scales by shifting left by 9, which multiplies by 512, so
// the two must stay equal.
constexpr int kSheet = 512;
// Each finder is run this many times per feed, and only the shortest time is kept.
constexpr int kRuns = 5;

// The marks moved with a crop and onto the sheet, in the photo frame.
struct SheetMarks {
    // Each point uses the sheet frame, x and y from -1 to 1 with y upward; an unmarked point holds
    // NaN in both coordinates.
    PhotoPoint eyeLeft, eyeRight, mouthLeft, mouthRight, chin, top;
};

// Moves a hand mark into the crop, scales it by the crop-to-sheet factors, adds the sheet margin,
// then maps pixels to -1..1 with y flipped.
PhotoPoint onSheet(const MarkedPoint& m, int cropX, int cropY, double scaleX, double scaleY, const SheetPlacement& s) {
    if (!m.present())
        return {NAN, NAN};
    const double px = (m.x - cropX) * scaleX + s.left, py = (m.y - cropY) * scaleY + s.top;
    // Example: with size 512, a sheet pixel at (256, 128) becomes (0, 0.5).
    return {2 * px / s.size - 1, 1 - 2 * py / s.size};
}

double distance(const PhotoPoint& a, const PhotoPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Errors {
    double eye = 0, mouth = 0, chin = 0, top = 0;
};

// A profile is judged on the left eye and left mouth corner only; a front averages both sides. A
// NaN on either side makes the pair's mean NaN, so that photo drops out of that point's mean.
Errors measure(const PlacedLandmarks& placed, const SheetMarks& truth, bool side, double unit) {
    Errors e;
    if (side) {
        e.eye = distance(placed.eyeLeft, truth.eyeLeft) / unit;
        e.mouth = distance(placed.mouthLeft, truth.mouthLeft) / unit;
    } else {
        e.eye = (distance(placed.eyeLeft, truth.eyeLeft) + distance(placed.eyeRight, truth.eyeRight)) / 2 / unit;
        e.mouth = (distance(placed.mouthLeft, truth.mouthLeft) + distance(placed.mouthRight, truth.mouthRight)) / 2 /
                  unit;
    }
    e.chin = distance(placed.chin, truth.chin) / unit;
    e.top = distance(placed.top, truth.top) / unit;
    return e;
}

// Sums over the photos; a point not marked on a photo (hidden, or outside
// the frame) leaves that photo out of that point's mean.
struct Mean {
    double sum = 0;
    int count = 0;
    // Skipping non-finite values is what leaves NaN errors from missing marks out of both the sum
    // and the count.
    void add(double v) {
        if (std::isfinite(v))
            sum += v, ++count;
    }
    // With no samples the mean is NaN, which prints as nan and fails every goal comparison.
    double value() const { return count ? sum / count : NAN; }
};

struct Totals {
    int photos = 0, missed = 0;
    // Index 0 holds the placement's errors and index 1 the defaults' errors, matching the order of
    // the two arguments to add.
    Mean eye[2], mouth[2], chin[2], top[2];  // placed, defaults
    Mean foundEye, foundMouth, foundChin;    // placed, on the photos where something was found
    double ms = 0, worstMs = 0;
    // A feed where nothing was found still adds its placed errors to the main means; only the
    // found means below leave it out.
    void add(const Errors& p, const Errors& d, bool found, double time) {
        ++photos;
        missed += found ? 0 : 1;
        const Errors* both[2] = {&p, &d};
        for (int i = 0; i < 2; ++i) {
            eye[i].add(both[i]->eye);
            mouth[i].add(both[i]->mouth);
            chin[i].add(both[i]->chin);
            top[i].add(both[i]->top);
        }
        if (found) {
            foundEye.add(p.eye);
            foundMouth.add(p.mouth);
            foundChin.add(p.chin);
        }
        ms += time;
        // The detection goal in report is judged on this worst time, not on the mean.
        worstMs = std::max(worstMs, time);
    }
};

// The count printed is that of the placed mean. A goal of zero or less prints no goal, and a NaN
// mean always reads NOT MET.
void line(const char* what, const Mean m[2], double goal) {
    std::printf("  %-12s %.3f  (defaults %.3f, %d photos)", what, m[0].value(), m[1].value(), m[0].count);
    if (goal > 0)
        std::printf("  goal <= %.2f  %s", goal, m[0].value() <= goal ? "met" : "NOT MET");
    std::printf("\n");
}

// The side photos use it here. A zero photo count returns early, before dividing the time sum by
// it.
void report(const char* what, const Totals& t, double timeGoal) {
    if (t.photos == 0) {
        std::printf("%s: no photos\n", what);
        return;
    }
    std::printf("%s, %d photos, nothing found on %d (counted with the defaults' errors):\n", what, t.photos,
                t.missed);
    line("eye error", t.eye, 0.06);
    line("mouth error", t.mouth, 0.15);
    line("chin error", t.chin, 0.15);
    line("top error", t.top, 0);
    std::printf("  where something was found: eye %.3f (%d photos), mouth %.3f (%d), chin %.3f (%d)\n",
                t.foundEye.value(), t.foundEye.count, t.foundMouth.value(), t.foundMouth.count, t.foundChin.value(),
                t.foundChin.count);
    std::printf("  detection    %.1f ms mean, %.1f ms worst per photo  goal <= %.0f ms  %s\n", t.ms / t.photos,
                t.worstMs, timeGoal, t.worstMs <= timeGoal ? "met" : "NOT MET");
}

// A photo as fed to the finders: on the sheet, with the marks moved there.
struct Feed {
    std::string label;
    Bitmap photo;
    SheetPlacement sheet;
    SheetMarks truth;
    double turn = 0;  // degrees counter-clockwise the photo was turned
};

// The pixels of a photo region, scaled onto the sheet as setPhoto does.
Feed onSheetFeed(const Bitmap& original, const MarkedFace& a, int cx, int cy, int cw, int ch, const std::string& label) {
    Feed f;
    f.label = label;
    f.photo = Bitmap(cw, ch);
    original.extract(f.photo, cx, cy);
    int w, h;
    if (cw < ch) {
        h = kSheet;
        w = int((int64_t(cw) << 9) / ch);
    } else {
        w = kSheet;
        h = int((int64_t(ch) << 9) / cw);
    }
    f.photo.setTransparencyFlag(false);
    f.photo.resize(w, h);
    // The leftover band is split evenly: the 512 x 384 example sits at left 0, top 64.
    f.sheet = SheetPlacement{(kSheet - w) / 2, (kSheet - h) / 2, kSheet};
    // The factors come from the rounded integer size, so the marks land exactly where the resized
    // pixels went.
    const double sx = double(w) / cw, sy = double(h) / ch;
    const SheetPlacement& s = f.sheet;
    f.truth = {onSheet(a.eyeLeft, cx, cy, sx, sy, s),   onSheet(a.eyeRight, cx, cy, sx, sy, s),
               onSheet(a.mouthLeft, cx, cy, sx, sy, s), onSheet(a.mouthRight, cx, cy, sx, sy, s),
               onSheet(a.chin, cx, cy, sx, sy, s),      onSheet(a.top, cx, cy, sx, sy, s)};
    return f;
}

// The photo turned by degrees counter-clockwise about its centre onto a
// canvas that holds all of it, the corners filled with its edge colours;
// the marks turned with it.
bool turnPhoto(const Bitmap& photo, const MarkedFace& marks, double degrees, Bitmap& out, MarkedFace& turned) {
    // Only 3- or 4-channel photos can be turned; false makes the caller skip that turn.
    const int w = photo.getWidth(), h = photo.getHeight(), n = photo.channels();
    if (n != 3 && n != 4)
        return false;
    // The Mat wraps the bitmap's bytes without copying and assumes tightly packed rows of w * n
    // bytes.
    cv::Mat source(h, w, CV_8UC(n), const_cast<unsigned char*>(photo.getData()));
    const double a = degrees * kPi / 180;
    // This is the bounding box of the turned rectangle. For example, 400 x 300 turned 10 degrees
    // gives 447 x 365.
    const int W = int(std::ceil(std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a))));
    const int H = int(std::ceil(std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a))));
    // In OpenCV a positive angle turns counter-clockwise on screen. Adding half the growth to the
    // translation keeps the turned photo centred on the larger canvas.
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(w / 2.0f, h / 2.0f), degrees, 1.0);
    m.at<double>(0, 2) += (W - w) / 2.0;
    m.at<double>(1, 2) += (H - h) / 2.0;
    cv::Mat result;
    // Replicating the border fills the uncovered corners with the nearest edge colours instead of
    // black.
    cv::warpAffine(source, result, m, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    out = Bitmap(W, H);
    // Only the first three channels are copied, so any alpha is dropped.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = result.ptr<unsigned char>(y) + size_t(x) * n;
            out.setPixel(x, y, p[0], p[1], p[2]);
        }
    turned = marks;
    // Each present mark goes through the same affine matrix as the pixels, so it stays on its
    // feature.
    auto move = [&](MarkedPoint& p) {
        if (!p.present())
            return;
        const double x = p.x, y = p.y;
        p.x = m.at<double>(0, 0) * x + m.at<double>(0, 1) * y + m.at<double>(0, 2);
        p.y = m.at<double>(1, 0) * x + m.at<double>(1, 1) * y + m.at<double>(1, 2);
    };
    for (MarkedPoint* p : {&turned.eyeLeft, &turned.eyeRight, &turned.mouthLeft, &turned.mouthRight, &turned.chin,
                           &turned.top})
        move(*p);
    // The crop belongs to the unturned photo's frame, so it is cleared from the turned marks.
    turned.cropWidth = turned.cropHeight = 0;
    return true;
}

// The square a user frames around the head: about twice the head's height
// (four and a half eye distances), or the row's own crop.
void cropAround(const MarkedFace& a, int width, int height, bool isSide, int& cx, int& cy, int& cw, int& ch) {
    // A crop given in the annotations is used unchanged.
    if (a.hasCrop()) {
        cx = a.cropX, cy = a.cropY, cw = a.cropWidth, ch = a.cropHeight;
        return;
    }
    double midX, midY, frame;
    if (isSide) {
        // For a profile, the frame is 1.8 crown-to-chin lengths. It is centred halfway between eye
        // and chin across, and halfway between crown and chin down.
        frame = 1.8 * std::hypot(a.chin.x - a.top.x, a.chin.y - a.top.y);
        midX = (a.eyeLeft.x + a.chin.x) / 2;
        midY = (a.top.y + a.chin.y) / 2;
    } else {
        // For a front, the frame is 4.5 eye distances, centred 0.4 eye distance below the eye
        // midpoint, since image y grows downward. For example, eyes 100 pixels apart at y 200 give
        // a 450-pixel frame centred at y 240.
        const double eyes = std::hypot(a.eyeRight.x - a.eyeLeft.x, a.eyeRight.y - a.eyeLeft.y);
        frame = 4.5 * eyes;
        midX = (a.eyeLeft.x + a.eyeRight.x) / 2;
        midY = (a.eyeLeft.y + a.eyeRight.y) / 2 + 0.4 * eyes;
    }
    // The frame is clipped to the photo, so near an edge the square can become a narrower
    // rectangle.
    cx = std::max(0, int(midX - frame / 2));
    cy = std::max(0, int(midY - frame / 2));
    cw = std::min(width - cx, int(frame));
    ch = std::min(height - cy, int(frame));
}

// This is the slope of the left-to-right eye line in degrees, in the y-up sheet frame. A missing
// eye gives NaN.
double markedAngle(const SheetMarks& t) {
    return std::atan2(t.eyeRight.y - t.eyeLeft.y, t.eyeRight.x - t.eyeLeft.x) * 180 / kPi;
}

// Reads the resident set size in kilobytes from the Linux status file; atol stops at the trailing
// unit. Returns -1 if the line is absent.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// The shortest time of kRuns runs of a front finder with its placement: the
// run least disturbed by the rest of the machine.
double timeFront(const Feed& f, FrontFinder finder, LandmarkState& marks, FrontFinding& finding, bool& found) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        marks = LandmarkState();
        const auto start = std::chrono::steady_clock::now();
        finding = findFrontFace(f.photo, f.sheet, finder);
        found = placeFront(marks, finding, f.photo, f.sheet);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times.front();
}

// within and worst count only found feeds, and a miss adds only to feeds and missed.
struct AngleStats {
    int feeds = 0, within = 0, missed = 0;
    double worst = 0;
    void add(bool found, double error) {
        ++feeds;
        if (!found) {
            ++missed;
            return;
        }
        within += std::fabs(error) <= 3 ? 1 : 0;
        worst = std::max(worst, std::fabs(error));
    }
};

// yes: upright by the detector; turn: on the photo turned; casc: in the
// cascade's box; late: upright but off the middle, kept once the turned
// search found nothing nearer; no: nothing.
const char* howFound(bool found, const FrontFinding& f) {
    // The tests run in order, so a turned finding reads turn even if its box came from the
    // cascade.
    if (!found)
        return "no";
    return f.turn != 0 ? "turn" : f.boxFromCascade ? "casc" : f.turnedSearch ? "late" : "yes";
}

// The columns are the placed mean, the cascade-only mean and the defaults' mean. The goal is
// judged on the placed mean, and the count shown is the placed count.
void side3(const char* what, const Mean placed[2], const Mean& cascade, double goal) {
    std::printf("  %-12s %.3f   cascades %.3f   defaults %.3f  (%d feeds)  goal <= %.2f  %s\n", what,
                placed[0].value(), cascade.value(), placed[1].value(), placed[0].count, goal,
                placed[0].value() <= goal ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PHOTO_FOLDER [ANNOTATIONS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // Without a second argument, the default annotation table is read.
    const std::string annotations = argc > 2 ? argv[2] : markedFacesTable();
    const std::vector<MarkedFace> rows = readMarkedFaces(annotations);
    if (rows.empty()) {
        std::fprintf(stderr, "no annotations in %s\n", annotations.c_str());
        return 1;
    }

    HeadFitState fit;
    loadGenericMeshes(fit, (std::string(QUIBLI_SOURCE_DIR) + "/Models/").c_str());
    // An empty vertex list is the only sign checked here that loading the generic meshes failed.
    if (fit.genericHead.vertices.empty()) {
        std::fprintf(stderr, "no generic head under Models/\n");
        return 1;
    }
    // These profile points of the generic head are shared by placeSide and sideLandmarks for every
    // side feed.
    const SideHeadPoints sidePoints = sideHeadPoints(fit.genericHead);

    // The time around autoPlacementAvailable is the cascade load time. If loading fails, the
    // program exits with 1 and prints nothing.
    const auto loadStart = std::chrono::steady_clock::now();
    if (!autoPlacementAvailable())
        return 1;
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    std::printf("cascades loaded in %.0f ms (once per run of the program)\n", loadMs);
    const long before = residentKilobytes();
    if (!waitForLandmarkModel()) {
        std::fprintf(stderr, "no landmark model\n");
        return 1;
    }
    // Trimming the heap before the second reading hands freed memory back, so the growth counts
    // only memory still held.
    malloc_trim(0);
    const long after = residentKilobytes();
    std::printf("landmark model loaded in %.0f ms on its own thread (once per run; not in the times below); "
                "memory at rest grew by %.1f MB  goal <= 120 MB  %s\n\n",
                landmarkModelLoadMilliseconds(), (after - before) / 1024.0,
                (after - before) / 1024.0 <= 120 ? "met" : "NOT MET");

    // The eye distance of a face as tall as the generic head's crown-to-chin
    // outline, for profiles.
    const LandmarkState defaults;
    const double modelEyes = 2 * (0.146893 + 0.0536723) / 2;
    // The profile reference height is the mean of two of the default outline radii.
    const double modelHeight = (defaults.defaultRadius[5] + defaults.defaultRadius[15]) / 2;

    // upright and turnedTotals collect front feeds and side collects profiles. The cascade means
    // cover only upright front feeds.
    Totals upright, turnedTotals, side;
    Mean cascadeEye, cascadeMouth, cascadeChin;
    // These counters cover only upright front feeds of photos without their own crop.
    int todaysFeeds = 0, todaysFound = 0, todaysCascadeFound = 0;
    // The upright figures include only feeds found without the turned search; anyWorst covers
    // every front feed.
    double uprightWorst = 0, uprightSum = 0, anyWorst = 0;
    int uprightTimed = 0;
    AngleStats angles;
    std::printf("%-14s %-16s %-5s %6s %6s %6s %6s %7s   cascades %6s %6s %6s   defaults %6s %6s %6s\n", "photo",
                "fed", "found", "eye", "mouth", "chin", "angle", "ms", "eye", "mouth", "chin", "eye", "mouth", "chin");
    for (const MarkedFace& a : rows) {
        Bitmap original;
        std::string why;
        // One unreadable photo stops the whole run with exit code 1.
        if (!loadPhoto((folder + "/" + a.name).c_str(), original, &why)) {
            std::fprintf(stderr, "%s: %s\n", a.name.c_str(), why.c_str());
            return 1;
        }
        // Any view other than front is treated as a profile.
        const bool isSide = a.view != "front";
        std::vector<Feed> feeds;
        int cx, cy, cw, ch;
        cropAround(a, original.getWidth(), original.getHeight(), isSide, cx, cy, cw, ch);
        // A face among several is fed only as its crop: the whole photo
        // shows the others as well.
        if (!a.hasCrop())
            feeds.push_back(onSheetFeed(original, a, 0, 0, original.getWidth(), original.getHeight(), "whole"));
        feeds.push_back(onSheetFeed(original, a, cx, cy, cw, ch, "crop"));
        if (!isSide) {
            // The count is taken before the loop because the turned feeds are appended to the same
            // vector.
            const size_t uprightFeeds = feeds.size();
            for (size_t k = 0; k < uprightFeeds; ++k)
                for (double turn : {10.0, -10.0, 20.0, -20.0}) {
                    // Feed 0 is the whole photo only when the row has no crop; otherwise the crop
                    // is turned, with the marks shifted into its frame.
                    Bitmap region(k == 0 && !a.hasCrop() ? original.getWidth() : cw,
                                  k == 0 && !a.hasCrop() ? original.getHeight() : ch);
                    MarkedFace local = a;
                    if (!(k == 0 && !a.hasCrop())) {
                        original.extract(region, cx, cy);
                        for (MarkedPoint* p : {&local.eyeLeft, &local.eyeRight, &local.mouthLeft, &local.mouthRight,
                                               &local.chin, &local.top})
                            if (p->present())
                                p->x -= cx, p->y -= cy;
                    } else {
                        region = original;
                    }
                    Bitmap turnedPhoto;
                    MarkedFace turnedMarks;
                    if (!turnPhoto(region, local, turn, turnedPhoto, turnedMarks))
                        continue;
                    char label[32];
                    std::snprintf(label, sizeof label, "%s %+.0f", feeds[k].label.c_str(), turn);
                    // The turned canvas is fed whole, so its full extent is placed on the sheet.
                    Feed f = onSheetFeed(turnedPhoto, turnedMarks, 0, 0, turnedPhoto.getWidth(),
                                         turnedPhoto.getHeight(), label);
                    f.turn = turn;
                    feeds.push_back(std::move(f));
                }
        }
        for (const Feed& f : feeds) {
            // A front uses the marked eye distance. A profile uses its crown-to-chin length scaled
            // by the generic head's ratio of eye distance to height.
            const double unit = isSide ? distance(f.truth.top, f.truth.chin) * modelEyes / modelHeight
                                       : distance(f.truth.eyeLeft, f.truth.eyeRight);
            if (isSide) {
                LandmarkState marks;
                ProfileFinding profile;
                bool found = false;
                std::vector<double> times;
                for (int run = 0; run < kRuns; ++run) {
                    marks = LandmarkState();
                    const auto start = std::chrono::steady_clock::now();
                    profile = findProfile(f.photo, f.sheet);
                    found = placeSide(marks, profile, sidePoints);
                    times.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
                std::sort(times.begin(), times.end());
                // A profile found looking left is mirrored, so the truth x coordinates are negated
                // to match the placement. The defaults are compared with the unmirrored truth.
                const bool mirrored = profile.found && profile.looksLeft;
                // The program mirrors a left-looking side photo; the defaults
                // see the photo as it was fed.
                SheetMarks shown = f.truth;
                if (mirrored)
                    for (PhotoPoint* p : {&shown.eyeLeft, &shown.eyeRight, &shown.mouthLeft, &shown.mouthRight,
                                          &shown.chin, &shown.top})
                        p->x = -p->x;
                const Errors placed = measure(sideLandmarks(marks, sidePoints), shown, true, unit);
                const Errors untouched = measure(sideLandmarks(defaults, sidePoints), f.truth, true, unit);
                side.add(placed, untouched, found, times.front());
                std::printf("%-14s %-16s %-5s %6.3f %6.3f %6.3f %6s %7.1f   %-33s defaults %6.3f %6.3f %6.3f\n",
                            a.name.c_str(), f.label.c_str(), found ? "yes" : "no", placed.eye, placed.mouth,
                            placed.chin, "", times.front(), "", untouched.eye, untouched.mouth, untouched.chin);
                // A side-left photo must be mirrored and any other profile must not; a mismatch is
                // reported.
                if (found && (a.view == "side-left") != mirrored)
                    std::printf("  the profile was taken to look the wrong way\n");
                continue;
            }
            LandmarkState marks, cascadeMarks;
            FrontFinding finding, cascadeFinding;
            bool found = false, cascadeFound = false;
            // Only the landmark finder's time is reported; the cascade-only run serves the error
            // columns.
            const double ms = timeFront(f, FrontFinder::Landmarks, marks, finding, found);
            timeFront(f, FrontFinder::CascadesOnly, cascadeMarks, cascadeFinding, cascadeFound);
            const Errors placed = measure(frontLandmarks(marks), f.truth, false, unit);
            const Errors cascade = measure(frontLandmarks(cascadeMarks), f.truth, false, unit);
            const Errors untouched = measure(frontLandmarks(defaults), f.truth, false, unit);
            // The angle error is placement minus marks in degrees. It is printed as zero when
            // nothing was found and is kept in the stats only for turned feeds.
            const double angleError = marks.frontAlignment.angle - markedAngle(f.truth);
            anyWorst = std::max(anyWorst, ms);
            if (found && !finding.turnedSearch) {
                uprightWorst = std::max(uprightWorst, ms);
                uprightSum += ms;
                ++uprightTimed;
            }
            // Turn 0 marks the upright feeds; the turned ones go to the separate totals and the
            // angle check.
            if (f.turn == 0) {
                upright.add(placed, untouched, found, ms);
                cascadeEye.add(cascade.eye);
                cascadeMouth.add(cascade.mouth);
                cascadeChin.add(cascade.chin);
                if (!a.hasCrop()) {
                    ++todaysFeeds;
                    todaysFound += found ? 1 : 0;
                    todaysCascadeFound += cascadeFound ? 1 : 0;
                }
            } else {
                turnedTotals.add(placed, untouched, found, ms);
                angles.add(found, angleError);
            }
            std::printf("%-14s %-16s %-5s %6.3f %6.3f %6.3f %+6.1f %7.1f   cascades %6.3f %6.3f %6.3f   defaults "
                        "%6.3f %6.3f %6.3f\n",
                        a.name.c_str(), f.label.c_str(), howFound(found, finding), placed.eye, placed.mouth, placed.chin, found ? angleError : 0.0, ms, cascade.eye,
                        cascade.mouth, cascade.chin, untouched.eye, untouched.mouth, untouched.chin);
        }
    }
    std::printf("\nFront feeds, upright (%d feeds; nothing found on %d, counted at the defaults' error):\n",
                upright.photos, upright.missed);
    side3("eye error", upright.eye, cascadeEye, 0.05);
    side3("mouth error", upright.mouth, cascadeMouth, 0.10);
    side3("chin error", upright.chin, cascadeChin, 0.10);
    std::printf("  where found: eye %.3f (%d), mouth %.3f (%d), chin %.3f (%d)\n", upright.foundEye.value(),
                upright.foundEye.count, upright.foundMouth.value(), upright.foundMouth.count,
                upright.foundChin.value(), upright.foundChin.count);
    // The goal compares the found count with a fixed 10, whatever todaysFeeds turns out to be.
    std::printf("  face found on %d of the %d feeds of the single-face photos (cascades: %d)  goal >= 10 of 12  %s\n",
                todaysFound, todaysFeeds, todaysCascadeFound, todaysFound >= 10 ? "met" : "NOT MET");
    std::printf("Front feeds turned 10 and 20 degrees each way (%d feeds; nothing found on %d):\n", turnedTotals.photos,
                turnedTotals.missed);
    line("eye error", turnedTotals.eye, 0);
    line("mouth error", turnedTotals.mouth, 0);
    line("chin error", turnedTotals.chin, 0);
    // The goal holds when every found turned feed is within 3 degrees, including when none was
    // found.
    std::printf("  front angle within 3 degrees of the marks on %d of the %d found (worst %.1f)  goal: all  %s\n",
                angles.within, angles.feeds - angles.missed, angles.worst,
                angles.within == angles.feeds - angles.missed ? "met" : "NOT MET");
    std::printf("Time per photo, model loading excluded:\n");
    // With no upright feed timed, the mean prints as 0.
    std::printf("  found upright, before the turned search: %.1f ms mean, %.1f ms worst  goal <= 60 ms  %s\n",
                uprightTimed ? uprightSum / uprightTimed : 0.0, uprightWorst, uprightWorst <= 60 ? "met" : "NOT MET");
    std::printf("  worst of all front feeds, turned search included %.1f ms  goal <= 150 ms  %s\n", anyWorst,
                anyWorst <= 150 ? "met" : "NOT MET");
    std::printf("\n");
    // The side goal of 150 ms is judged on the worst profile time.
    report("Side photos", side, 150);
    return 0;
}
