#include "face/fitting/AutoPlace.h"

#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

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
std::unique_ptr<Cascades>& loadedCascades() {
    static std::unique_ptr<Cascades> cascades;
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

Cascades* cascades() {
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

// Each outline handle's factor: the strongest edge across its ray near the
// default radius, a weak or absent edge keeping 1. Neighbouring factors are
// then tied together with a median so one stray edge cannot pull a spike.
void snapOutline(LandmarkState& marks, const cv::Mat& grey, const SheetPlacement& sheet) {
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 1.5);
    const Alignment& a = marks.frontAlignment;
    double cx, cy;
    toImage({a.offsetX, a.offsetY}, sheet, cx, cy);
    const double angle = a.angle * kPi / 180;
    double factor[kOutlineHandles];
    for (int i = 0; i < kOutlineHandles; ++i) {
        factor[i] = 1;
        // View pixels have y down, so the handle angle turns the other way.
        const double theta = 2 * kPi * i / kOutlineHandles - angle;
        const double ux = std::cos(theta), uy = std::sin(theta);
        const double r0 = sheet.size / 4.0 * marks.defaultRadius[i] * a.scale;
        const double step = 2;
        double bestScore = 0, bestStrength = 0, bestR = r0;
        for (double r = kMinOutlineFactor * r0; r <= kMaxOutlineFactor * r0; r += 1) {
            bool in1, in2;
            const double inner = sampleBilinear(smooth, cx + ux * (r - step), cy + uy * (r - step), in1);
            const double outer = sampleBilinear(smooth, cx + ux * (r + step), cy + uy * (r + step), in2);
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
        marks.outlineFactor[i] = std::clamp(three[1], kMinOutlineFactor, kMaxOutlineFactor);
    }
}

bool believable(const Alignment& a) {
    return std::isfinite(a.scale) && std::isfinite(a.angle) && std::isfinite(a.offsetX) &&
           std::isfinite(a.offsetY) && a.scale >= kMinScale && a.scale <= kMaxScale &&
           std::fabs(a.angle) <= kMaxAngle && std::fabs(a.offsetX) <= kMaxOffset && std::fabs(a.offsetY) <= kMaxOffset;
}

}  // namespace

void setCascadeDirectory(const std::string& directory) {
    cascadeDirectorySetting() = directory;
    loadedCascades().reset();
    loadTried() = false;
}

bool autoPlacementAvailable() { return cascades() != nullptr; }

// The finders proper; the public ones below keep a detector failure from
// reaching the photo step.
static FrontFinding frontFaceIn(const Bitmap& image, const SheetPlacement& sheet) {
    FrontFinding finding;
    Cascades* c = cascades();
    if (!c || image.getWidth() < 24 || image.getHeight() < 24)
        return finding;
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
    // The eyes are where the alignment put the model's eyes. The mouth found, or where faces have it below their eyes; the model's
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

    for (double& f : marks.outlineFactor)
        f = 1;
    if (image.getWidth() > 0 && image.getHeight() > 0) {
        try {
            snapOutline(marks, greyOf(image), sheet);
        } catch (const cv::Exception& e) {
            std::printf("Outline snapping failed: %s\n", e.what());
            for (double& f : marks.outlineFactor)
                f = 1;
        }
    }
    // Below the mouth the edges are the neck's shadow and the collar as
    // often as the chin: the chin handle follows the mouth instead, as far
    // below it as faces have it (a share of the eyes-to-mouth drop).
    const int chin = kOutlineHandles / 4;
    const double chinY = my - kChinBelowMouth * (kModelEyeY - my);
    marks.outlineFactor[chin] =
        std::clamp(-chinY / (marks.defaultRadius[chin] / 2), kMinOutlineFactor, kMaxOutlineFactor);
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

FrontFinding findFrontFace(const Bitmap& image, const SheetPlacement& sheet) {
    try {
        return frontFaceIn(image, sheet);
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
