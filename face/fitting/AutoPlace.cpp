#include "face/fitting/AutoPlace.h"

#include "face/fitting/LandmarkModel.h"
#include "geometry/Angles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The generic head's eye centres (image left and right), the mean of each
// eye line's ends, and its mouth corners, model frame.
constexpr double kModelEyeX = (0.146893 + 0.0536723) / 2;
constexpr double kModelEyeY = (0.0819209 + 0.0847458) / 2;
constexpr double kModelMouthHalfWidth = 0.079096;
constexpr double kModelMouthY = -0.144068;
constexpr double kModelEyeDistance = 2 * kModelEyeX;

// How far a finding may stray before it is not believed.
constexpr double kMaxAngle = 35;           // degrees
constexpr double kMinScale = 0.3;          // the head's height on the sheet, about 11 %
constexpr double kMaxScale = 5;            // about 1.9 sheets
constexpr double kMaxOffset = 1.2;         // the face centre just off the sheet
constexpr double kMinOutlineFactor = 0.8;  // a handle never jumps further than this
constexpr double kMaxOutlineFactor = 1.25;

// Where the frontal face box puts the eyes when the eye detector finds none
// (fractions of the box, from its top left), measured on the annotated
// photos.
constexpr double kBoxEyeX = 0.30;
constexpr double kBoxEyeY = 0.38;
// Adult faces: the mouth lies about 1.05 eye distances below the eyes (the
// generic head has 1.13), the chin about 0.84 of that drop below the mouth.
constexpr double kMouthDrop = 1.05;
// The chin's drop below the mouth as a share of the eyes' drop to the mouth.
constexpr double kChinBelowMouth = 0.84;
// How far above the smile box's centre the lips meet, in box heights.
constexpr double kSmileLift = 0.2;
// The profile detector is the slowest and looks in both directions: it
// steps through sizes faster.
constexpr double kProfileStep = 1.2;
// The turn (degrees) of the second and third look for a tilted face.
constexpr double kRetryTurn = 20;

// Where the profile box puts the eye and the chin (fractions of the box
// from its bottom left, the face turned to look right), measured on the
// annotated profiles.
constexpr double kProfileEyeX = 0.67;
constexpr double kProfileEyeY = 0.57;
constexpr double kProfileChinY = -0.07;

std::string& cascadeDirectorySetting() {
    static std::string directory;
    return directory;
}

struct Cascades {
    cv::CascadeClassifier face, eye, eyeGlasses, smile, profile;
};

// Loaded once per folder; null when they are missing.
// Never destroyed: the placement thread may still use them while the
// program's statics go.
std::unique_ptr<Cascades>& loadedCascades() {
    static std::unique_ptr<Cascades>& cascades = *new std::unique_ptr<Cascades>;
    return cascades;
}
bool& loadTried() {
    static bool tried = false;
    return tried;
}

std::vector<std::string> candidateDirectories() {
    if (!cascadeDirectorySetting().empty())
        return {cascadeDirectorySetting()};
    std::vector<std::string> folders;
    if (const char* fromEnvironment = std::getenv("QUIBLI_CASCADES"); fromEnvironment && *fromEnvironment)
        folders.push_back(fromEnvironment);
    folders.push_back("/usr/share/opencv4/haarcascades");
    folders.push_back("/usr/share/opencv/haarcascades");
    folders.push_back("/usr/local/share/opencv4/haarcascades");
    return folders;
}

bool loadFrom(const std::string& folder, Cascades& c) {
    const std::string base = folder + "/";
    try {
        return c.face.load(base + "haarcascade_frontalface_default.xml") &&
               c.eye.load(base + "haarcascade_eye.xml") &&
               c.eyeGlasses.load(base + "haarcascade_eye_tree_eyeglasses.xml") &&
               c.smile.load(base + "haarcascade_smile.xml") &&
               c.profile.load(base + "haarcascade_profileface.xml");
    } catch (const cv::Exception&) {
        // A damaged file is a missing file.
        return false;
    }
}

// Cascade loading and the front finders run on the placement thread as
// well as on the GUI thread (side photos): one at a time.
std::recursive_mutex& finderMutex() {
    static std::recursive_mutex& mutex = *new std::recursive_mutex;
    return mutex;
}

Cascades* cascades() {
    std::lock_guard<std::recursive_mutex> lock(finderMutex());
    if (!loadTried()) {
        loadTried() = true;
        for (const std::string& folder : candidateDirectories()) {
            auto c = std::make_unique<Cascades>();
            if (loadFrom(folder, *c)) {
                loadedCascades() = std::move(c);
                break;
            }
        }
        if (!loadedCascades())
            std::printf("Automatic placement is off: the face detector cascades were not found\n");
    }
    return loadedCascades().get();
}

cv::Mat greyOf(const Bitmap& image) {
    const int w = image.getWidth(), h = image.getHeight(), n = image.channels();
    cv::Mat grey(h, w, CV_8UC1);
    const unsigned char* p = image.getData();
    for (int y = 0; y < h; ++y) {
        unsigned char* row = grey.ptr<unsigned char>(y);
        for (int x = 0; x < w; ++x, p += n)
            row[x] = static_cast<unsigned char>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
    }
    return grey;
}

PhotoPoint toPhoto(double imageX, double imageY, const SheetPlacement& sheet) {
    return {2 * (imageX + sheet.left) / sheet.size - 1, 1 - 2 * (imageY + sheet.top) / sheet.size};
}

void toImage(const PhotoPoint& p, const SheetPlacement& sheet, double& x, double& y) {
    x = (p.x + 1) * sheet.size / 2 - sheet.left;
    y = (1 - p.y) * sheet.size / 2 - sheet.top;
}

double centreX(const cv::Rect& r) { return r.x + r.width / 2.0; }
double centreY(const cv::Rect& r) { return r.y + r.height / 2.0; }

// The detection of the given list nearest to (x, y), or -1 when empty.
int nearest(const std::vector<cv::Rect>& found, double x, double y) {
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const double dx = centreX(found[i]) - x, dy = centreY(found[i]) - y;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// Eye centres inside the face box (image pixels); false when the detector
// does not give one eye on each side at believable places.
bool findEyes(Cascades& c, const cv::Mat& grey, const cv::Rect& face, cv::Point2d& left, cv::Point2d& right) {
    const int top = face.y + face.height / 6;
    const cv::Rect band = cv::Rect(face.x, top, face.width, face.height * 3 / 5 - face.height / 6) &
                          cv::Rect(0, 0, grey.cols, grey.rows);
    if (band.width < 8 || band.height < 8)
        return false;
    const cv::Mat roi = grey(band);
    const int smallest = std::max(6, face.width / 8);
    for (cv::CascadeClassifier* detector : {&c.eye, &c.eyeGlasses}) {
        std::vector<cv::Rect> eyes;
        detector->detectMultiScale(roi, eyes, 1.1, 3, 0, cv::Size(smallest, smallest),
                                   cv::Size(face.width / 2, face.width / 2));
        std::vector<cv::Rect> onLeft, onRight;
        for (cv::Rect e : eyes) {
            e.x += band.x;
            e.y += band.y;
            (centreX(e) < centreX(face) ? onLeft : onRight).push_back(e);
        }
        const double expectedY = face.y + kBoxEyeY * face.height;
        const int l = nearest(onLeft, face.x + kBoxEyeX * face.width, expectedY);
        const int r = nearest(onRight, face.x + (1 - kBoxEyeX) * face.width, expectedY);
        if (l < 0 || r < 0)
            continue;
        left = {centreX(onLeft[l]), centreY(onLeft[l])};
        right = {centreX(onRight[r]), centreY(onRight[r])};
        const double distance = std::hypot(right.x - left.x, right.y - left.y);
        const double angle = std::atan2(right.y - left.y, right.x - left.x) * 180 / kPi;
        if (distance >= 0.25 * face.width && distance <= 0.65 * face.width && std::fabs(angle) <= kMaxAngle)
            return true;
    }
    return false;
}

// The mouth centre below the eyes (image pixels), when the smile detector
// finds one where a mouth can be.
bool findMouth(Cascades& c, const cv::Mat& grey, cv::Point2d left, cv::Point2d right, cv::Point2d& mouth) {
    const double dx = right.x - left.x, dy = right.y - left.y;
    const double d = std::hypot(dx, dy);
    // Down the face, perpendicular to the eye line (image y grows down).
    const double downX = -dy / d, downY = dx / d;
    const double expectedDrop = kMouthDrop * d;
    const double midX = (left.x + right.x) / 2, midY = (left.y + right.y) / 2;
    const double expectedX = midX + downX * expectedDrop, expectedY = midY + downY * expectedDrop;
    const cv::Rect area = cv::Rect(int(expectedX - 0.9 * d), int(expectedY - 0.5 * d), int(1.8 * d), int(1.1 * d)) &
                          cv::Rect(0, 0, grey.cols, grey.rows);
    if (area.width < 16 || area.height < 8)
        return false;
    std::vector<cv::Rect> smiles;
    const int smallest = std::max(8, int(0.5 * d));
    c.smile.detectMultiScale(grey(area), smiles, 1.1, 12, 0, cv::Size(smallest, smallest / 2));
    for (cv::Rect& s : smiles) {
        s.x += area.x;
        s.y += area.y;
    }
    const int best = nearest(smiles, expectedX, expectedY);
    if (best < 0)
        return false;
    // The lips meet in the upper part of the box, which takes in the chin's
    // top as well.
    const double mx = centreX(smiles[best]) - downX * kSmileLift * smiles[best].height;
    const double my = centreY(smiles[best]) - downY * kSmileLift * smiles[best].height;
    const double along = (mx - midX) * dx / d + (my - midY) * dy / d;
    const double drop = (mx - midX) * downX + (my - midY) * downY;
    if (std::fabs(along) > 0.25 * d || drop < 0.7 * expectedDrop || drop > 1.35 * expectedDrop)
        return false;
    mouth = {mx, my};
    return true;
}

// Runs a detector on a copy reduced by factor (for speed: faces on the
// sheet are large) and gives the boxes in the image's own pixels.
void detectReduced(cv::CascadeClassifier& detector, const cv::Mat& grey, double factor, int smallest,
                   int neighbours, std::vector<cv::Rect>& found, std::vector<int>* votes = nullptr,
                   double step = 1.1) {
    cv::Mat reduced = grey;
    if (factor < 1)
        cv::resize(grey, reduced, cv::Size(), factor, factor, cv::INTER_AREA);
    const int least = std::max(20, int(smallest * factor));
    std::vector<int> ignored;
    detector.detectMultiScale(reduced, found, votes ? *votes : ignored, step, neighbours, 0, cv::Size(least, least));
    for (cv::Rect& r : found)
        r = cv::Rect(int(r.x / factor), int(r.y / factor), int(r.width / factor), int(r.height / factor));
}

// The reduction for the whole-photo detectors: the smallest face looked for
// shrinks to about the detectors' own window, but never below half size.
double reductionFor(int smallest) { return std::clamp(24.0 / smallest, 0.5, 1.0); }

// The largest detection, or -1.
int largest(const std::vector<cv::Rect>& found) {
    int best = -1;
    for (size_t i = 0; i < found.size(); ++i)
        if (best < 0 || found[i].area() > found[best].area())
            best = int(i);
    return best;
}

double sampleBilinear(const cv::Mat& grey, double x, double y, bool& inside) {
    inside = x >= 0 && y >= 0 && x <= grey.cols - 1 && y <= grey.rows - 1;
    if (!inside)
        return 0;
    const int x0 = std::min(int(x), std::max(0, grey.cols - 2));
    const int y0 = std::min(int(y), std::max(0, grey.rows - 2));
    const int x1 = std::min(x0 + 1, grey.cols - 1), y1 = std::min(y0 + 1, grey.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = grey.at<unsigned char>(y0, x0) * (1 - fx) + grey.at<unsigned char>(y0, x1) * fx;
    const double bottom = grey.at<unsigned char>(y1, x0) * (1 - fx) + grey.at<unsigned char>(y1, x1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Where each of the 20 handle rays (from (cx, cy) along (ux, uy), image
// pixels) crosses the strongest edge near its radius r0: the factor of r0,
// within the limits, a weak or absent edge keeping 1. Neighbouring factors
// are then tied together with a median so one stray edge cannot pull a
// spike.
void snapRays(const cv::Mat& grey, double cx, double cy, const double ux[kOutlineHandles],
              const double uy[kOutlineHandles], const double r0s[kOutlineHandles], double out[kOutlineHandles]) {
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 1.5);
    double factor[kOutlineHandles];
    for (int i = 0; i < kOutlineHandles; ++i) {
        factor[i] = 1;
        const double r0 = r0s[i];
        const double step = 2;
        double bestScore = 0, bestStrength = 0, bestR = r0;
        for (double r = kMinOutlineFactor * r0; r0 > 0 && r <= kMaxOutlineFactor * r0; r += 1) {
            bool in1, in2;
            const double inner = sampleBilinear(smooth, cx + ux[i] * (r - step), cy + uy[i] * (r - step), in1);
            const double outer = sampleBilinear(smooth, cx + ux[i] * (r + step), cy + uy[i] * (r + step), in2);
            if (!in1 || !in2)
                continue;
            const double strength = std::fabs(outer - inner);
            const double score = strength * (1 - 0.5 * std::fabs(r / r0 - 1) / (kMaxOutlineFactor - 1));
            if (score > bestScore) {
                bestScore = score;
                bestStrength = strength;
                bestR = r;
            }
        }
        if (bestStrength >= 12)
            factor[i] = bestR / r0;
    }
    for (int i = 0; i < kOutlineHandles; ++i) {
        double three[3] = {factor[(i + kOutlineHandles - 1) % kOutlineHandles], factor[i],
                           factor[(i + 1) % kOutlineHandles]};
        std::sort(three, three + 3);
        out[i] = std::clamp(three[1], kMinOutlineFactor, kMaxOutlineFactor);
    }
}

// The front outline handles snapped to the face's edges.
void snapOutline(LandmarkState& marks, const cv::Mat& grey, const SheetPlacement& sheet) {
    const Alignment& a = marks.frontAlignment;
    double cx, cy;
    toImage({a.offsetX, a.offsetY}, sheet, cx, cy);
    const double angle = a.angle * kPi / 180;
    double ux[kOutlineHandles], uy[kOutlineHandles], r0[kOutlineHandles];
    for (int i = 0; i < kOutlineHandles; ++i) {
        // View pixels have y down, so the handle angle turns the other way.
        const double theta = 2 * kPi * i / kOutlineHandles - angle;
        ux[i] = std::cos(theta);
        uy[i] = std::sin(theta);
        r0[i] = sheet.size / 4.0 * marks.defaultRadius[i] * a.scale;
    }
    snapRays(grey, cx, cy, ux, uy, r0, marks.outlineFactor);
}

// The side alignment the last side placement set, so that the outline step
// knows whether the head still lies where the profile put it.
struct SidePlacement {
    bool made = false;
    Alignment alignment;
};
SidePlacement& lastSidePlacement() {
    static SidePlacement placement;
    return placement;
}

bool believable(const Alignment& a) {
    return std::isfinite(a.scale) && std::isfinite(a.angle) && std::isfinite(a.offsetX) &&
           std::isfinite(a.offsetY) && a.scale >= kMinScale && a.scale <= kMaxScale &&
           std::fabs(a.angle) <= kMaxAngle && std::fabs(a.offsetX) <= kMaxOffset && std::fabs(a.offsetY) <= kMaxOffset;
}

// The turns (degrees, counter-clockwise) under which the landmark finder
// looks for a tilted head.
constexpr double kSmallTurn = 15;
constexpr double kLargeTurn = 30;

GreyImage toGreyImage(const cv::Mat& grey) {
    GreyImage out;
    out.width = grey.cols;
    out.height = grey.rows;
    out.pixels.resize(size_t(grey.cols) * grey.rows);
    for (int y = 0; y < grey.rows; ++y)
        std::copy_n(grey.ptr<unsigned char>(y), grey.cols, out.pixels.data() + size_t(y) * grey.cols);
    return out;
}

cv::Point2d meanPoint(const FacePoints& p, int first, int last) {
    cv::Point2d sum(0, 0);
    for (int i = first; i <= last; ++i)
        sum += cv::Point2d(p.x[i], p.y[i]);
    return sum / double(last - first + 1);
}

// The box the landmark finder's own detector would give around these
// points: their bounding box raised by about a tenth of its height, as
// measured on the annotated photos.
FaceBox boxAround(const FacePoints& p) {
    FaceBox box{p.x[0], p.y[0], p.x[0], p.y[0]};
    for (int i = 1; i < kFacePoints; ++i) {
        box.left = std::min(box.left, p.x[i]);
        box.right = std::max(box.right, p.x[i]);
        box.top = std::min(box.top, p.y[i]);
        box.bottom = std::max(box.bottom, p.y[i]);
    }
    const double height = box.bottom - box.top;
    box.top -= 0.1 * height;
    box.bottom -= 0.07 * height;
    return box;
}

// The cascade's face box reaches higher up the forehead and wider than the
// landmark detector's, which runs from the brows to the chin.
FaceBox fromCascadeBox(const cv::Rect& r) {
    return {r.x + 0.08 * r.width, r.y + 0.18 * r.height, r.x + 0.92 * r.width, r.y + 1.0 * r.height};
}

// Points that make a face: two eyes a believable distance apart for the
// box, nearly level in the frame they were found in, the mouth below them.
bool plausibleFace(const FacePoints& p, const FaceBox& box) {
    const cv::Point2d left = meanPoint(p, 36, 41), right = meanPoint(p, 42, 47);
    const cv::Point2d eyes = right - left;
    const double d = std::hypot(eyes.x, eyes.y);
    const double width = box.right - box.left;
    if (!(d >= 0.2 * width && d <= 0.8 * width))
        return false;
    if (std::fabs(std::atan2(eyes.y, eyes.x)) * 180 / kPi > 25)
        return false;
    const cv::Point2d mouth = (cv::Point2d(p.x[62], p.y[62]) + cv::Point2d(p.x[66], p.y[66])) / 2;
    const cv::Point2d fromEyes = mouth - (left + right) / 2;
    const double drop = (-eyes.y * fromEyes.x + eyes.x * fromEyes.y) / d;
    return drop >= 0.6 * d && drop <= 1.8 * d;
}

// The boxes of the landmark finder's detector on the image reduced by
// factor, in the image's own pixels.
std::vector<FaceBox> detectAt(FaceLandmarks68& model, const cv::Mat& grey, double factor) {
    cv::Mat reduced = grey;
    if (factor < 1)
        cv::resize(grey, reduced, cv::Size(), factor, factor, cv::INTER_AREA);
    std::vector<FaceBox> boxes = model.detect(toGreyImage(reduced));
    for (FaceBox& b : boxes)
        b = {b.left / factor, b.top / factor, b.right / factor, b.bottom / factor};
    return boxes;
}

// The face the user framed: among the boxes at least half as large as the
// largest, the one nearest the middle of the image.
int framedFace(const std::vector<FaceBox>& boxes, int width, int height) {
    double largest = 0;
    for (const FaceBox& b : boxes)
        largest = std::max(largest, (b.right - b.left) * (b.bottom - b.top));
    int best = -1;
    double bestDistance = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const FaceBox& b = boxes[i];
        if ((b.right - b.left) * (b.bottom - b.top) < 0.5 * largest)
            continue;
        const double d = std::hypot((b.left + b.right - width) / 2, (b.top + b.bottom - height) / 2);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// The points placed in box, then, when the face there is tilted, once more
// on the image turned to make its eyes level: the landmark model knows
// upright faces best.
bool pointsIn(FaceLandmarks68& model, const cv::Mat& grey, const FaceBox& box, bool refineBox, FacePoints& out) {
    const GreyImage image = toGreyImage(grey);
    FacePoints p = model.predict(image, box);
    if (refineBox)
        p = model.predict(image, boxAround(p));
    if (!plausibleFace(p, box))
        return false;
    const cv::Point2d left = meanPoint(p, 36, 41), right = meanPoint(p, 42, 47);
    const double tilt = std::atan2(right.y - left.y, right.x - left.x) * 180 / kPi;
    if (std::fabs(tilt) > 3) {
        const cv::Point2d mid = (left + right) / 2;
        // Image y runs down: turning by tilt degrees counter-clockwise on
        // screen levels the eyes.
        const cv::Mat toLevel = cv::getRotationMatrix2D(cv::Point2f(float(mid.x), float(mid.y)), tilt, 1.0);
        cv::Mat level;
        cv::warpAffine(grey, level, toLevel, grey.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        // The same box, about its centre turned with the image: the model
        // was trained on the detector's boxes, whose proportions it keeps.
        const FaceBox used = refineBox ? boxAround(p) : box;
        const double cx = (used.left + used.right) / 2, cy = (used.top + used.bottom) / 2;
        const double lx = toLevel.at<double>(0, 0) * cx + toLevel.at<double>(0, 1) * cy + toLevel.at<double>(0, 2);
        const double ly = toLevel.at<double>(1, 0) * cx + toLevel.at<double>(1, 1) * cy + toLevel.at<double>(1, 2);
        const double hw = (used.right - used.left) / 2, hh = (used.bottom - used.top) / 2;
        const FacePoints levelled = model.predict(toGreyImage(level), FaceBox{lx - hw, ly - hh, lx + hw, ly + hh});
        // A real face stays level once levelled, its eyes where they were:
        // points the model made up in a box with no face in it do not.
        const cv::Point2d levelLeft = meanPoint(levelled, 36, 41), levelRight = meanPoint(levelled, 42, 47);
        const double levelTilt = std::atan2(levelRight.y - levelLeft.y, levelRight.x - levelLeft.x) * 180 / kPi;
        const double eyes = std::hypot(right.x - left.x, right.y - left.y);
        // The turn is about the eyes' midpoint, which stays put.
        const double moved = std::hypot((levelLeft.x + levelRight.x) / 2 - mid.x, (levelLeft.y + levelRight.y) / 2 - mid.y);
        if (std::fabs(levelTilt) > 6 || moved > 0.25 * eyes)
            return false;
        cv::Mat back;
        cv::invertAffineTransform(toLevel, back);
        for (int i = 0; i < kFacePoints; ++i) {
            p.x[i] = back.at<double>(0, 0) * levelled.x[i] + back.at<double>(0, 1) * levelled.y[i] + back.at<double>(0, 2);
            p.y[i] = back.at<double>(1, 0) * levelled.x[i] + back.at<double>(1, 1) * levelled.y[i] + back.at<double>(1, 2);
        }
    }
    out = p;
    return true;
}

// How the landmark finder looks for the face.
enum class Look { HalfSize, ThreeQuarterSize, FullSize, CascadeBox };

// The framed face of one look on the upright image: the detector on a
// half-size copy (faces on the sheet are mostly large), on a three-quarter
// one (its scales fall between the half-size ones: it finds some faces the
// others miss), at full size (faces of 80 to 160 pixels), or the cascade's
// face box.
bool landmarksUpright(FaceLandmarks68& model, Cascades* c, const cv::Mat& upright, Look look, bool firstLook,
                      FacePoints& points) {
    std::vector<FaceBox> boxes;
    if (look == Look::HalfSize) {
        boxes = detectAt(model, upright, 0.5);
    } else if (look == Look::ThreeQuarterSize) {
        boxes = detectAt(model, upright, 0.75);
    } else if (look == Look::FullSize) {
        boxes = detectAt(model, upright, 1.0);
    } else if (c) {
        cv::Mat equalised;
        cv::equalizeHist(upright, equalised);
        const int smallest = std::max(24, std::min(upright.cols, upright.rows) / 10);
        std::vector<cv::Rect> faces;
        detectReduced(c->face, equalised, reductionFor(smallest), smallest, 5, faces);
        for (const cv::Rect& r : faces)
            boxes.push_back(fromCascadeBox(r));
    }
    // The two most likely faces at most (one after the first look): each
    // costs a few milliseconds, and crowds are not what users frame.
    const int most = look == Look::HalfSize && firstLook ? 2 : 1;
    for (int tries = 0; tries < most && !boxes.empty(); ++tries) {
        const int best = framedFace(boxes, upright.cols, upright.rows);
        if (pointsIn(model, upright, boxes[best], look == Look::CascadeBox, points))
            return true;
        boxes.erase(boxes.begin() + best);
    }
    return false;
}

FrontFinding landmarksIn(FaceLandmarks68& model, Cascades* c, const Bitmap& image, const SheetPlacement& sheet) {
    const cv::Mat grey = greyOf(image);
    const cv::Point2f middle(grey.cols / 2.0f, grey.rows / 2.0f);
    // The detector's looks first, upright at both sizes, then turned, as it
    // rarely takes anything else for a face; last the cascade's box, which
    // does more often.
    struct Step {
        double turn;
        Look look;
    };
    const Step steps[] = {{0, Look::HalfSize},
                          {0, Look::ThreeQuarterSize},
                          {0, Look::FullSize},
                          {kSmallTurn, Look::HalfSize},
                          {-kSmallTurn, Look::HalfSize},
                          {kLargeTurn, Look::HalfSize},
                          {-kLargeTurn, Look::HalfSize},
                          {0, Look::CascadeBox}};
    FrontFinding offCentre;
    bool turnedSearch = false;
    for (const Step& step : steps) {
        // The cascade's box stands in only where the detector saw no face.
        if (step.look == Look::CascadeBox && offCentre.found)
            break;
        const double turn = step.turn;
        turnedSearch = turnedSearch || turn != 0;
        cv::Mat upright = grey;
        const cv::Mat toUpright = cv::getRotationMatrix2D(middle, turn, 1.0);
        if (turn != 0)
            cv::warpAffine(grey, upright, toUpright, grey.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        FacePoints p;
        const bool fromCascade = step.look == Look::CascadeBox;
        if (!landmarksUpright(model, c, upright, step.look, &step == steps, p))
            continue;
        cv::Mat back;
        cv::invertAffineTransform(toUpright, back);
        PhotoPoint onPhoto[kFacePoints];
        for (int i = 0; i < kFacePoints; ++i) {
            const double x = back.at<double>(0, 0) * p.x[i] + back.at<double>(0, 1) * p.y[i] + back.at<double>(0, 2);
            const double y = back.at<double>(1, 0) * p.x[i] + back.at<double>(1, 1) * p.y[i] + back.at<double>(1, 2);
            onPhoto[i] = toPhoto(x, y, sheet);
        }
        FrontFinding finding = findingFromPoints(onPhoto);
        finding.turn = turn;
        finding.boxFromCascade = fromCascade;
        finding.turnedSearch = turnedSearch;
        // Users frame the face they mean near the middle: a face off to the
        // side (a neighbour's, half in the frame) is kept only in case the
        // other looks find none nearer.
        const cv::Point2d eyes = (meanPoint(p, 36, 41) + meanPoint(p, 42, 47)) / 2;
        const bool centred = std::hypot(eyes.x - middle.x, eyes.y - middle.y) <= 0.3 * std::max(grey.cols, grey.rows);
        if (centred)
            return finding;
        if (!offCentre.found)
            offCentre = finding;
    }
    offCentre.turnedSearch = offCentre.found && turnedSearch;
    return offCentre;
}

// The outline factor that puts handle i (its ray leaves the model origin at
// -i/20 of a turn) at the model-frame distance r.
double outlineFactorAt(const LandmarkState& marks, int i, double r) {
    return std::clamp(r / (marks.defaultRadius[i] / 2), kMinOutlineFactor, kMaxOutlineFactor);
}

void snapOutlineOf(LandmarkState& marks, const Bitmap& image, const SheetPlacement& sheet) {
    for (double& f : marks.outlineFactor)
        f = 1;
    if (image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    try {
        snapOutline(marks, greyOf(image), sheet);
    } catch (const cv::Exception& e) {
        std::printf("Outline snapping failed: %s\n", e.what());
        for (double& f : marks.outlineFactor)
            f = 1;
    }
}

// Without landmarks: the eyes set the alignment alone, the mouth found (or
// where faces have it) sets the mouth line at the model's width, the chin
// follows the mouth, and the other outline handles snap to edges.
void placeFromCascades(LandmarkState& marks, const FrontFinding& finding, const Bitmap& image,
                       const SheetPlacement& sheet) {
    const Alignment& a = marks.frontAlignment;
    // The mouth found, or where faces have it below their eyes; the model's
    // width either way.
    double mx = 0, my = kModelEyeY - kMouthDrop * kModelEyeDistance;
    if (finding.mouthFound)
        a.fromPhoto(finding.mouth.x, finding.mouth.y, mx, my);
    FeatureSegment* mouth = marks.features + 2;
    mouth[0].targetStart[0] = mx - kModelMouthHalfWidth;
    mouth[0].targetEnd[0] = mx;
    mouth[1].targetStart[0] = mx;
    mouth[1].targetEnd[0] = mx + kModelMouthHalfWidth;
    mouth[0].targetStart[1] = mouth[0].targetEnd[1] = mouth[1].targetStart[1] = mouth[1].targetEnd[1] = my;

    snapOutlineOf(marks, image, sheet);
    // Below the mouth the edges are the neck's shadow and the collar as
    // often as the chin: the chin handle follows the mouth instead, as far
    // below it as faces have it (a share of the eyes-to-mouth drop).
    const int chin = kOutlineHandles / 4;
    const double chinY = my - kChinBelowMouth * (kModelEyeY - my);
    marks.outlineFactor[chin] =
        std::clamp(-chinY / (marks.defaultRadius[chin] / 2), kMinOutlineFactor, kMaxOutlineFactor);
}

// From the 68 landmarks: the eye lines from corner to corner, the mouth
// halves from each corner to where the lips meet, the chin handle on the
// chin, and the outline handles whose rays cross the jaw line on it; the
// handles above the jaw (forehead, temples) snap to edges.
void placeFromPoints(LandmarkState& marks, const FrontFinding& finding, const Bitmap& image,
                     const SheetPlacement& sheet) {
    const Alignment& a = marks.frontAlignment;
    double mx[kFacePoints], my[kFacePoints];
    for (int i = 0; i < kFacePoints; ++i)
        a.fromPhoto(finding.points[i].x, finding.points[i].y, mx[i], my[i]);
    auto setSegment = [&](FeatureSegment& s, double sx, double sy, double ex, double ey) {
        s.targetStart[0] = sx;
        s.targetStart[1] = sy;
        s.targetEnd[0] = ex;
        s.targetEnd[1] = ey;
    };
    // Outer corner to inner corner, as the model's eye lines run.
    setSegment(marks.features[0], mx[36], my[36], mx[39], my[39]);
    setSegment(marks.features[1], mx[45], my[45], mx[42], my[42]);
    const double midX = (mx[62] + mx[66]) / 2, midY = (my[62] + my[66]) / 2;
    setSegment(marks.features[2], mx[48], my[48], midX, midY);
    setSegment(marks.features[3], midX, midY, mx[54], my[54]);

    snapOutlineOf(marks, image, sheet);
    // Each handle ray from the model origin that crosses the jaw line.
    for (int i = 0; i < kOutlineHandles; ++i) {
        const double phi = -2 * kPi * i / kOutlineHandles;
        const double ux = std::cos(phi), uy = std::sin(phi);
        double hit = -1;
        for (int k = 0; k < 16; ++k) {
            // Ray t u meets segment P + s (Q - P), s in [0, 1].
            const double px = mx[k], py = my[k], qx = mx[k + 1] - px, qy = my[k + 1] - py;
            const double det = ux * -qy - uy * -qx;
            if (std::fabs(det) < 1e-12)
                continue;
            const double t = (px * -qy - py * -qx) / det;
            const double sAlong = (ux * py - uy * px) / det;
            if (t > 0 && sAlong >= 0 && sAlong <= 1 && (hit < 0 || t < hit))
                hit = t;
        }
        if (hit > 0)
            marks.outlineFactor[i] = outlineFactorAt(marks, i, hit);
    }
    // The chin handle on the chin point, measured down its ray.
    const int chin = kOutlineHandles / 4;
    marks.outlineFactor[chin] = outlineFactorAt(marks, chin, -my[8]);
}

}  // namespace

void setCascadeDirectory(const std::string& directory) {
    std::lock_guard<std::recursive_mutex> lock(finderMutex());
    cascadeDirectorySetting() = directory;
    loadedCascades().reset();
    loadTried() = false;
}

bool autoPlacementAvailable() { return cascades() != nullptr; }

// The finders proper; the public ones below keep a detector failure from
// reaching the photo step.
static FrontFinding frontFaceIn(const Bitmap& image, const SheetPlacement& sheet, FrontFinder finder) {
    FrontFinding finding;
    Cascades* c = cascades();
    if (!c || image.getWidth() < 24 || image.getHeight() < 24)
        return finding;
    if (finder == FrontFinder::Landmarks)
        if (FaceLandmarks68* model = waitForLandmarkModel())
            return landmarksIn(*model, c, image, sheet);
    cv::Mat grey = greyOf(image);
    cv::equalizeHist(grey, grey);
    const int smallest = std::max(24, std::min(grey.cols, grey.rows) / 10);
    // The face detector wants an upright face; a head tilted further than it
    // copes with is tried again on the photo turned both ways.
    const cv::Point2f middle(grey.cols / 2.0f, grey.rows / 2.0f);
    for (double turn : {0.0, -kRetryTurn, kRetryTurn}) {
        cv::Mat upright = grey;
        cv::Mat toUpright = cv::getRotationMatrix2D(middle, turn, 1.0);
        if (turn != 0)
            cv::warpAffine(grey, upright, toUpright, grey.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        std::vector<cv::Rect> faces;
        // The second and third looks are coarser: they cost time only on
        // photos where the first found nothing.
        if (turn == 0)
            detectReduced(c->face, upright, reductionFor(smallest), smallest, 5, faces);
        else
            detectReduced(c->face, upright, 0.5, smallest, 5, faces, nullptr, 1.15);
        const int best = largest(faces);
        if (best < 0)
            continue;
        const cv::Rect face = faces[best];
        cv::Point2d eyes[2];
        finding.eyesFound = findEyes(*c, upright, face, eyes[0], eyes[1]);
        // On a turned photo a box without eyes in it is too often something
        // else that happens to look like a face.
        if (!finding.eyesFound && turn != 0)
            continue;
        if (!finding.eyesFound) {
            eyes[0] = {face.x + kBoxEyeX * face.width, face.y + kBoxEyeY * face.height};
            eyes[1] = {face.x + (1 - kBoxEyeX) * face.width, eyes[0].y};
        }
        // Back to the photo as it is.
        cv::Mat back;
        cv::invertAffineTransform(toUpright, back);
        auto unturn = [&](cv::Point2d p) {
            return cv::Point2d(back.at<double>(0, 0) * p.x + back.at<double>(0, 1) * p.y + back.at<double>(0, 2),
                               back.at<double>(1, 0) * p.x + back.at<double>(1, 1) * p.y + back.at<double>(1, 2));
        };
        const cv::Point2d left = unturn(eyes[0]), right = unturn(eyes[1]);
        const cv::Point2d centre = unturn({face.x + face.width / 2.0, face.y + face.height / 2.0});
        finding.found = true;
        finding.boxMin = toPhoto(centre.x - face.width / 2.0, centre.y + face.height / 2.0, sheet);
        finding.boxMax = toPhoto(centre.x + face.width / 2.0, centre.y - face.height / 2.0, sheet);
        finding.eyeLeft = toPhoto(left.x, left.y, sheet);
        finding.eyeRight = toPhoto(right.x, right.y, sheet);
        cv::Point2d mouth;
        if (finding.eyesFound && findMouth(*c, grey, left, right, mouth)) {
            finding.mouthFound = true;
            finding.mouth = toPhoto(mouth.x, mouth.y, sheet);
        }
        return finding;
    }
    return finding;
}

static ProfileFinding profileIn(const Bitmap& image, const SheetPlacement& sheet) {
    ProfileFinding finding;
    Cascades* c = cascades();
    if (!c || image.getWidth() < 24 || image.getHeight() < 24)
        return finding;
    cv::Mat grey = greyOf(image);
    cv::equalizeHist(grey, grey);
    cv::Mat mirrored;
    cv::flip(grey, mirrored, 1);
    const int smallest = std::max(24, std::min(grey.cols, grey.rows) / 12);
    // The detector knows faces looking towards image left; the mirror shows
    // it those that look right.
    std::vector<cv::Rect> found[2];
    std::vector<int> votes[2];
    const double factor = reductionFor(smallest);
    detectReduced(c->profile, grey, factor, smallest, 3, found[0], &votes[0], kProfileStep);
    detectReduced(c->profile, mirrored, factor, smallest, 3, found[1], &votes[1], kProfileStep);
    int bestSide = -1, bestIndex = -1;
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < found[side].size(); ++i) {
            const bool better = bestSide < 0 || votes[side][i] > votes[bestSide][bestIndex] ||
                                (votes[side][i] == votes[bestSide][bestIndex] &&
                                 found[side][i].area() > found[bestSide][bestIndex].area());
            if (better) {
                bestSide = side;
                bestIndex = int(i);
            }
        }
    if (bestSide < 0)
        return finding;
    finding.found = true;
    finding.looksLeft = bestSide == 0;
    cv::Rect box = found[bestSide][bestIndex];
    if (bestSide == 1)
        box.x = grey.cols - box.x - box.width;
    finding.boxMin = toPhoto(box.x, box.y + box.height, sheet);
    finding.boxMax = toPhoto(box.x + box.width, box.y, sheet);
    // As it will be shown: a face looking left is mirrored across the sheet.
    if (finding.looksLeft) {
        const double minX = finding.boxMin.x;
        finding.boxMin.x = -finding.boxMax.x;
        finding.boxMax.x = -minX;
    }
    return finding;
}

FrontFinding findingFromPoints(const PhotoPoint points[kFacePoints]) {
    FrontFinding finding;
    std::copy(points, points + kFacePoints, finding.points);
    finding.found = finding.hasPoints = finding.eyesFound = finding.mouthFound = true;
    auto mean = [&](int first, int last) {
        PhotoPoint m;
        for (int i = first; i <= last; ++i) {
            m.x += points[i].x / (last - first + 1);
            m.y += points[i].y / (last - first + 1);
        }
        return m;
    };
    finding.eyeLeft = mean(36, 41);
    finding.eyeRight = mean(42, 47);
    finding.mouth = {(points[62].x + points[66].x) / 2, (points[62].y + points[66].y) / 2};
    finding.boxMin = finding.boxMax = points[0];
    for (const PhotoPoint* q = points; q != points + kFacePoints; ++q) {
        finding.boxMin = {std::min(finding.boxMin.x, q->x), std::min(finding.boxMin.y, q->y)};
        finding.boxMax = {std::max(finding.boxMax.x, q->x), std::max(finding.boxMax.y, q->y)};
    }
    return finding;
}

bool placeFront(LandmarkState& marks, const FrontFinding& finding, const Bitmap& image, const SheetPlacement& sheet) {
    if (!finding.found)
        return false;
    const double dx = finding.eyeRight.x - finding.eyeLeft.x, dy = finding.eyeRight.y - finding.eyeLeft.y;
    const double eyeDistance = std::hypot(dx, dy);
    if (!(eyeDistance > 0))
        return false;
    Alignment a;
    a.scale = eyeDistance / kModelEyeDistance;
    a.angle = std::atan2(dy, dx) * 180 / kPi;
    // The eyes' midpoint is the model's (0, eye height), turned and scaled.
    const double turn = a.angle * kPi / 180;
    const double midX = (finding.eyeLeft.x + finding.eyeRight.x) / 2;
    const double midY = (finding.eyeLeft.y + finding.eyeRight.y) / 2;
    a.offsetX = midX + std::sin(turn) * kModelEyeY * a.scale;
    a.offsetY = midY - std::cos(turn) * kModelEyeY * a.scale;
    if (!believable(a))
        return false;

    marks.frontAlignment = a;
    if (finding.hasPoints)
        placeFromPoints(marks, finding, image, sheet);
    else
        placeFromCascades(marks, finding, image, sheet);
    return true;
}

bool placeSide(LandmarkState& marks, const ProfileFinding& finding, const SideHeadPoints& head) {
    if (!finding.found)
        return false;
    const double width = finding.boxMax.x - finding.boxMin.x, height = finding.boxMax.y - finding.boxMin.y;
    // The head's eye on the box's eye, and its eye-to-chin drop on the box's.
    Alignment a;
    a.scale = (kProfileEyeY - kProfileChinY) * height / (head.eye.y - head.chin.y);
    a.angle = 0;
    a.offsetX = finding.boxMin.x + kProfileEyeX * width - a.scale * head.eye.x;
    a.offsetY = finding.boxMin.y + kProfileEyeY * height - a.scale * head.eye.y;
    if (!believable(a))
        return false;
    marks.sideAlignment = a;
    lastSidePlacement() = {true, a};
    return true;
}

PlacedLandmarks frontLandmarks(const LandmarkState& marks) {
    const Alignment& a = marks.frontAlignment;
    auto placed = [&](double x, double y) {
        PhotoPoint p;
        a.toPhoto(x, y, p.x, p.y);
        return p;
    };
    auto centre = [&](const FeatureSegment& s) {
        return placed((s.targetStart[0] + s.targetEnd[0]) / 2, (s.targetStart[1] + s.targetEnd[1]) / 2);
    };
    // The outline handles straight below and above the centre (5 and 15) sit
    // on the chin and the crown: their radius is d[i] f[i] / 2 model units.
    const int chin = kOutlineHandles / 4, crown = 3 * kOutlineHandles / 4;
    PlacedLandmarks out;
    out.eyeLeft = centre(marks.features[0]);
    out.eyeRight = centre(marks.features[1]);
    out.mouthLeft = placed(marks.features[2].targetStart[0], marks.features[2].targetStart[1]);
    out.mouthRight = placed(marks.features[3].targetEnd[0], marks.features[3].targetEnd[1]);
    out.chin = placed(0, -marks.defaultRadius[chin] * marks.outlineFactor[chin] / 2);
    out.top = placed(0, marks.defaultRadius[crown] * marks.outlineFactor[crown] / 2);
    return out;
}

SideHeadPoints sideHeadPoints(const Mesh& head) {
    // The front-most vertex near each point the front placement uses gives
    // its depth, which is its x in the side frame; the crown is the highest
    // vertex of the head's middle.
    SideHeadPoints out;
    auto frontMost = [&](double x, double y, PhotoPoint& p) {
        double bestZ = -1e9;
        for (const Point& v : head.vertices)
            if (std::fabs(std::fabs(v.x) - x) < 0.02 && std::fabs(v.y - y) < 0.02 && v.z > bestZ)
                bestZ = v.z;
        p = {bestZ > -1e9 ? bestZ : 0, y};
    };
    frontMost(kModelEyeX, kModelEyeY, out.eye);
    frontMost(kModelMouthHalfWidth, kModelMouthY, out.mouth);
    frontMost(0, -kDefaultOutlineRadius[kOutlineHandles / 4] / 2, out.chin);
    bool first = true;
    for (const Point& v : head.vertices) {
        if (std::fabs(v.x) > 0.02)
            continue;
        if (first || v.y > out.top.y)
            out.top = {v.z, v.y};
        first = false;
    }
    return out;
}

PlacedLandmarks sideLandmarks(const LandmarkState& marks, const SideHeadPoints& head) {
    const Alignment& a = marks.sideAlignment;
    auto placed = [&](const PhotoPoint& m) {
        PhotoPoint p;
        a.toPhoto(m.x, m.y, p.x, p.y);
        return p;
    };
    PlacedLandmarks out;
    out.eyeLeft = out.eyeRight = placed(head.eye);
    out.mouthLeft = out.mouthRight = placed(head.mouth);
    out.chin = placed(head.chin);
    out.top = placed(head.top);
    return out;
}

FrontFinding findFrontFace(const Bitmap& image, const SheetPlacement& sheet, FrontFinder finder) {
    std::lock_guard<std::recursive_mutex> lock(finderMutex());
    try {
        return frontFaceIn(image, sheet, finder);
    } catch (const cv::Exception& e) {
        std::printf("Face detection failed: %s\n", e.what());
        return FrontFinding();
    }
}

ProfileFinding findProfile(const Bitmap& image, const SheetPlacement& sheet) {
    try {
        return profileIn(image, sheet);
    } catch (const cv::Exception& e) {
        std::printf("Profile detection failed: %s\n", e.what());
        return ProfileFinding();
    }
}

namespace {

// The one front placement in flight between the GUI thread and the
// placement thread. Never destroyed: the placement thread may finish a job
// while the program's statics go.
struct PendingFront {
    std::mutex mutex;
    uint64_t request = 0;  // the latest request; older results are dropped
    bool waiting = false, done = false;
    FrontPlacement outcome = FrontPlacement::Idle;
    LandmarkState before, after;
};

PendingFront& pendingFront() {
    static PendingFront& pending = *new PendingFront;
    return pending;
}

bool sameAlignment(const Alignment& a, const Alignment& b) {
    return a.scale == b.scale && a.angle == b.angle && a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}

// The values a front placement sets, compared and copied together.
bool samePlacedValues(const LandmarkState& a, const LandmarkState& b) {
    if (!sameAlignment(a.frontAlignment, b.frontAlignment))
        return false;
    for (int i = 0; i < kOutlineHandles; ++i)
        if (a.outlineFactor[i] != b.outlineFactor[i])
            return false;
    for (int j = 0; j < kEditableFeatures; ++j)
        for (int k = 0; k < 2; ++k)
            if (a.features[j].targetStart[k] != b.features[j].targetStart[k] ||
                a.features[j].targetEnd[k] != b.features[j].targetEnd[k])
                return false;
    return true;
}

void copyPlacedValues(LandmarkState& to, const LandmarkState& from) {
    to.frontAlignment = from.frontAlignment;
    std::copy(from.outlineFactor, from.outlineFactor + kOutlineHandles, to.outlineFactor);
    std::copy(from.features, from.features + kEditableFeatures, to.features);
}

}  // namespace

void requestFrontPlacement(const Bitmap& image, const SheetPlacement& sheet, const LandmarkState& marks) {
    PendingFront& pending = pendingFront();
    uint64_t request;
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        request = ++pending.request;
        pending.waiting = true;
        pending.done = false;
        pending.before = marks;
    }
    auto photo = std::make_shared<Bitmap>(image);
    auto start = std::make_shared<LandmarkState>(marks);
    runOnPlacementThread([photo, sheet, start, request] {
        PendingFront& p = pendingFront();
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.request != request)
                return;  // a newer photo came
        }
        FrontPlacement outcome = FrontPlacement::Off;
        LandmarkState placed = *start;
        if (autoPlacementAvailable()) {
            const FrontFinding finding = findFrontFace(*photo, sheet);
            outcome = placeFront(placed, finding, *photo, sheet) ? FrontPlacement::Placed : FrontPlacement::NotFound;
        }
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.request != request)
            return;
        p.after = placed;
        p.outcome = outcome;
        p.done = true;
    });
}

FrontPlacement takeFrontPlacement(LandmarkState& marks) {
    PendingFront& pending = pendingFront();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (!pending.waiting)
        return FrontPlacement::Idle;
    if (!pending.done)
        return FrontPlacement::Waiting;
    pending.waiting = pending.done = false;
    if (pending.outcome != FrontPlacement::Placed)
        return pending.outcome;
    if (!samePlacedValues(marks, pending.before))
        return FrontPlacement::KeptDrag;
    copyPlacedValues(marks, pending.after);
    return FrontPlacement::Placed;
}

bool frontPlacementInFlight() {
    PendingFront& pending = pendingFront();
    std::lock_guard<std::mutex> lock(pending.mutex);
    return pending.waiting;
}

std::string describeFrontHandles(const LandmarkState& marks) {
    std::string out = "outline=";
    char number[48];
    auto add = [&](double x, double y, bool last) {
        std::snprintf(number, sizeof number, "%.4f,%.4f%s", x, y, last ? "" : ";");
        out += number;
    };
    for (int i = 0; i < kOutlineHandles; ++i) {
        // A 2 x 2 view is the photo frame moved by (1, 1), y flipped.
        double px, py;
        frontHandlePosition(marks, i, 2, 2, px, py);
        add(px - 1, 1 - py, i == kOutlineHandles - 1);
    }
    out += " features=";
    for (int j = 0; j < kEditableFeatures; ++j) {
        const FeatureSegment& f = marks.features[j];
        double x, y;
        marks.frontAlignment.toPhoto(f.targetStart[0], f.targetStart[1], x, y);
        add(x, y, false);
        marks.frontAlignment.toPhoto(f.targetEnd[0], f.targetEnd[1], x, y);
        add(x, y, j == kEditableFeatures - 1);
    }
    return out;
}

bool snapSideOutline(LandmarkState& marks, const Bitmap& sheetImage) {
    if (sheetImage.getWidth() < 24 || sheetImage.getHeight() < 24)
        return false;
    for (double g : marks.sideOutlineFactor)
        if (g != 1)
            return false;
    const SheetPlacement sheet{0, 0, sheetImage.getWidth()};
    const Alignment& a = marks.sideAlignment;
    const Point& c = marks.sideCentre;
    double cx, cy;
    {
        PhotoPoint centre;
        a.toPhoto(c.x, c.y, centre.x, centre.y);
        toImage(centre, sheet, cx, cy);
    }
    double ux[kOutlineHandles], uy[kOutlineHandles], r0[kOutlineHandles];
    for (int i = 0; i < kOutlineHandles; ++i) {
        PhotoPoint p;
        a.toPhoto(marks.sideOutlinePoint[i].x, marks.sideOutlinePoint[i].y, p.x, p.y);
        double px, py;
        toImage(p, sheet, px, py);
        r0[i] = std::hypot(px - cx, py - cy);
        ux[i] = r0[i] > 0 ? (px - cx) / r0[i] : 1;
        uy[i] = r0[i] > 0 ? (py - cy) / r0[i] : 0;
    }
    try {
        snapRays(greyOf(sheetImage), cx, cy, ux, uy, r0, marks.sideOutlineFactor);
    } catch (const cv::Exception& e) {
        std::printf("Side outline snapping failed: %s\n", e.what());
        for (double& g : marks.sideOutlineFactor)
            g = 1;
        return false;
    }
    return true;
}

bool snapPlacedSideOutline(LandmarkState& marks, const Bitmap& sheetImage) {
    const SidePlacement& placed = lastSidePlacement();
    const Alignment& a = marks.sideAlignment, &b = placed.alignment;
    if (!placed.made || a.scale != b.scale || a.angle != b.angle || a.offsetX != b.offsetX || a.offsetY != b.offsetY)
        return false;
    return snapSideOutline(marks, sheetImage);
}
