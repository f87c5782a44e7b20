// How well the automatic placement lays the head on real photos. Each
// annotated photo is fed as a user would: the whole photo, and a square crop
// around the head. It goes onto the photo sheet as the program puts it there;
// the finders run on it, and the placement's eye centres, mouth corners,
// chin and top of the head are compared with the hand-marked ones. The same
// figures for the untouched defaults stand beside them. Errors are divided by
// the distance between the eyes (on a profile: the eye distance a face of
// that height has on the generic head).
//
//   bench_face_PlacementBench PHOTO_FOLDER [ANNOTATIONS]
//
// The photos come from Debian packages (tests/data/faces/fetch.sh).
#include "face/fitting/AutoPlace.h"
#include "face/fitting/HeadFit.h"
#include "images/Bitmap.h"
#include "images/PhotoFile.h"
#include "tests/support/FaceMarks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kSheet = 512;
constexpr int kRuns = 5;

// The marks moved with a crop and onto the sheet, in the photo frame.
struct SheetMarks {
    PhotoPoint eyeLeft, eyeRight, mouthLeft, mouthRight, chin, top;
};

PhotoPoint onSheet(const MarkedPoint& m, int cropX, int cropY, double scaleX, double scaleY, const SheetPlacement& s) {
    if (!m.present())
        return {NAN, NAN};
    const double px = (m.x - cropX) * scaleX + s.left, py = (m.y - cropY) * scaleY + s.top;
    return {2 * px / s.size - 1, 1 - 2 * py / s.size};
}

double distance(const PhotoPoint& a, const PhotoPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Errors {
    double eye = 0, mouth = 0, chin = 0, top = 0;
};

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
    void add(double v) {
        if (std::isfinite(v))
            sum += v, ++count;
    }
    double value() const { return count ? sum / count : NAN; }
};

struct Totals {
    int photos = 0, missed = 0;
    Mean eye[2], mouth[2], chin[2], top[2];  // placed, defaults
    Mean foundEye, foundMouth, foundChin;    // placed, on the photos where something was found
    double ms = 0, worstMs = 0;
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
        worstMs = std::max(worstMs, time);
    }
};

void line(const char* what, const Mean m[2], double goal) {
    std::printf("  %-12s %.3f  (defaults %.3f, %d photos)", what, m[0].value(), m[1].value(), m[0].count);
    if (goal > 0)
        std::printf("  goal <= %.2f  %s", goal, m[0].value() <= goal ? "met" : "NOT MET");
    std::printf("\n");
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PHOTO_FOLDER [ANNOTATIONS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string annotations = argc > 2 ? argv[2] : markedFacesTable();
    const std::vector<MarkedFace> rows = readMarkedFaces(annotations);
    if (rows.empty()) {
        std::fprintf(stderr, "no annotations in %s\n", annotations.c_str());
        return 1;
    }

    HeadFitState fit;
    loadGenericMeshes(fit, (std::string(QUIBLI_SOURCE_DIR) + "/Models/").c_str());
    if (fit.genericHead.vertices.empty()) {
        std::fprintf(stderr, "no generic head under Models/\n");
        return 1;
    }
    const SideHeadPoints sidePoints = sideHeadPoints(fit.genericHead);

    const auto loadStart = std::chrono::steady_clock::now();
    if (!autoPlacementAvailable())
        return 1;
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    std::printf("cascades loaded in %.0f ms (once per run of the program)\n\n", loadMs);

    // The eye distance of a face as tall as the generic head's crown-to-chin
    // outline, for profiles.
    const LandmarkState defaults;
    const double modelEyes = 2 * (0.146893 + 0.0536723) / 2;
    const double modelHeight = (defaults.defaultRadius[5] + defaults.defaultRadius[15]) / 2;

    Totals front, side;
    std::printf("%-16s %-6s %-10s %-5s %6s %6s %6s %6s %8s   defaults %6s %6s %6s %6s\n", "photo", "fed", "view",
                "found", "eye", "mouth", "chin", "top", "ms", "eye", "mouth", "chin", "top");
    for (const MarkedFace& a : rows) {
        Bitmap original;
        std::string why;
        if (!loadPhoto((folder + "/" + a.name).c_str(), original, &why)) {
            std::fprintf(stderr, "%s: %s\n", a.name.c_str(), why.c_str());
            return 1;
        }
        const bool isSide = a.view != "front";
        for (int crop = 0; crop < 2; ++crop) {
            int cx = 0, cy = 0, cw = original.getWidth(), ch = original.getHeight();
            Bitmap photo = original;
            if (crop) {
                // A square around the head, as a user frames it: about
                // twice the head's height (four and a half eye distances).
                double midX, midY, frame;
                if (isSide) {
                    frame = 1.8 * std::hypot(a.chin.x - a.top.x, a.chin.y - a.top.y);
                    midX = (a.eyeLeft.x + a.chin.x) / 2;
                    midY = (a.top.y + a.chin.y) / 2;
                } else {
                    const double eyes = std::hypot(a.eyeRight.x - a.eyeLeft.x, a.eyeRight.y - a.eyeLeft.y);
                    frame = 4.5 * eyes;
                    midX = (a.eyeLeft.x + a.eyeRight.x) / 2;
                    midY = (a.eyeLeft.y + a.eyeRight.y) / 2 + 0.4 * eyes;
                }
                cx = std::max(0, int(midX - frame / 2));
                cy = std::max(0, int(midY - frame / 2));
                cw = std::min(original.getWidth() - cx, int(frame));
                ch = std::min(original.getHeight() - cy, int(frame));
                photo = Bitmap(cw, ch);
                original.extract(photo, cx, cy);
            }
            // Onto the sheet as the program does it.
            int w, h;
            if (cw < ch) {
                h = kSheet;
                w = int((int64_t(cw) << 9) / ch);
            } else {
                w = kSheet;
                h = int((int64_t(ch) << 9) / cw);
            }
            photo.setTransparencyFlag(false);
            photo.resize(w, h);
            const SheetPlacement sheet{(kSheet - w) / 2, (kSheet - h) / 2, kSheet};
            const double sx = double(w) / cw, sy = double(h) / ch;
            SheetMarks truth{onSheet(a.eyeLeft, cx, cy, sx, sy, sheet),   onSheet(a.eyeRight, cx, cy, sx, sy, sheet),
                             onSheet(a.mouthLeft, cx, cy, sx, sy, sheet), onSheet(a.mouthRight, cx, cy, sx, sy, sheet),
                             onSheet(a.chin, cx, cy, sx, sy, sheet),      onSheet(a.top, cx, cy, sx, sy, sheet)};

            LandmarkState marks;
            bool found = false, mirrored = false;
            FrontFinding frontFinding;
            ProfileFinding profile;
            std::vector<double> times;
            for (int run = 0; run < kRuns; ++run) {
                marks = LandmarkState();
                const auto start = std::chrono::steady_clock::now();
                if (isSide) {
                    profile = findProfile(photo, sheet);
                    found = placeSide(marks, profile, sidePoints);
                    mirrored = profile.found && profile.looksLeft;
                } else {
                    frontFinding = findFrontFace(photo, sheet);
                    found = placeFront(marks, frontFinding, photo, sheet);
                }
                times.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            std::sort(times.begin(), times.end());
            const double ms = times[kRuns / 2];

            // The program mirrors a left-looking side photo; the defaults
            // see the photo as it was fed.
            SheetMarks shown = truth;
            if (mirrored)
                for (PhotoPoint* p : {&shown.eyeLeft, &shown.eyeRight, &shown.mouthLeft, &shown.mouthRight,
                                      &shown.chin, &shown.top})
                    p->x = -p->x;
            const double unit = isSide ? distance(truth.top, truth.chin) * modelEyes / modelHeight
                                       : distance(truth.eyeLeft, truth.eyeRight);
            const Errors placed = isSide ? measure(sideLandmarks(marks, sidePoints), shown, true, unit)
                                         : measure(frontLandmarks(marks), truth, false, unit);
            const Errors untouched = isSide ? measure(sideLandmarks(defaults, sidePoints), truth, true, unit)
                                            : measure(frontLandmarks(defaults), truth, false, unit);
            (isSide ? side : front).add(placed, untouched, found, ms);
            std::printf("%-16s %-6s %-10s %-5s %6.3f %6.3f %6.3f %6.3f %8.1f   defaults %6.3f %6.3f %6.3f %6.3f\n",
                        a.name.c_str(), crop ? "crop" : "whole", a.view.c_str(), found ? "yes" : "no", placed.eye,
                        placed.mouth, placed.chin, placed.top, ms, untouched.eye, untouched.mouth, untouched.chin,
                        untouched.top);
            if (std::getenv("PLACEMENT_DETAILS")) {
                if (isSide)
                    std::printf("  profile box %.3f,%.3f .. %.3f,%.3f; marked eye %.3f,%.3f chin %.3f,%.3f top %.3f,%.3f\n",
                                profile.boxMin.x, profile.boxMin.y, profile.boxMax.x, profile.boxMax.y,
                                shown.eyeLeft.x, shown.eyeLeft.y, shown.chin.x, shown.chin.y, shown.top.x, shown.top.y);
                else
                    std::printf("  face box %.3f,%.3f .. %.3f,%.3f eyes %s %.3f,%.3f %.3f,%.3f (marked %.3f,%.3f %.3f,%.3f) mouth %s %.3f,%.3f (marked y %.3f)\n",
                                frontFinding.boxMin.x, frontFinding.boxMin.y, frontFinding.boxMax.x, frontFinding.boxMax.y,
                                frontFinding.eyesFound ? "found" : "guessed", frontFinding.eyeLeft.x, frontFinding.eyeLeft.y,
                                frontFinding.eyeRight.x, frontFinding.eyeRight.y, truth.eyeLeft.x, truth.eyeLeft.y,
                                truth.eyeRight.x, truth.eyeRight.y, frontFinding.mouthFound ? "found" : "none",
                                frontFinding.mouth.x, frontFinding.mouth.y, (truth.mouthLeft.y + truth.mouthRight.y) / 2);
            }
            if (isSide && found && (a.view == "side-left") != mirrored)
                std::printf("  the profile was taken to look the wrong way\n");
        }
    }
    std::printf("\n");
    report("Front photos", front, 80);
    report("Side photos", side, 150);
    return 0;
}
