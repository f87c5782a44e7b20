// The automatic placement of the head on real photos (Debian's free face
// photos, fetched by tests/data/faces/fetch.sh) and on pictures without a
// face, through the same setPhoto the file chooser ends in and the tick that
// applies the front placement once the placement thread has found it.
#include "FaceMarks.h"
#include "FaceTestSupport.h"
#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"

#include "face/fitting/AutoPlace.h"
#include "face/fitting/LandmarkModel.h"
#include "face/wizard/FitSteps.h"
#include "face/photos/PhotoPrep.h"
#include "geometry/Angles.h"


#include <chrono>
#include <fstream>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// A marked point of a width x height photo on the photo sheet (photo frame).
PhotoPoint onSheet(const MarkedPoint& p, int width, int height) {
    int w = 512, h = 512;
    if (width < height)
        w = int((int64_t(width) << 9) / height);
    else
        h = int((int64_t(height) << 9) / width);
    const double px = p.x * w / width + (512 - w) / 2, py = p.y * h / height + (512 - h) / 2;
    return {2 * px / 512 - 1, 1 - 2 * py / 512};
}

bool sameAlignment(const Alignment& a, const Alignment& b) {
    return a.scale == b.scale && a.angle == b.angle && a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}

// Every value a placement may set is still at its launch value.
void expectUntouched(const LandmarkState& marks) {
    const LandmarkState launch;
    EXPECT_TRUE(sameAlignment(marks.frontAlignment, launch.frontAlignment));
    EXPECT_TRUE(sameAlignment(marks.sideAlignment, launch.sideAlignment));
    for (int i = 0; i < kOutlineHandles; ++i)
        EXPECT_EQ(marks.outlineFactor[i], 1.0) << "handle " << i;
    for (int j = 0; j < kEditableFeatures; ++j)
        EXPECT_FALSE(isFeatureEdited(marks.features[j])) << "feature " << j;
}

bool sameImage(const Bitmap& a, const Bitmap& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.channels() != b.channels())
        return false;
    const size_t bytes = size_t(a.getWidth()) * a.getHeight() * a.channels();
    return std::equal(a.getData(), a.getData() + bytes, b.getData());
}

class AutoPlace : public FaceCreatorTest {
protected:
    TempDir scratch;

    void SetUp() override {
        FaceCreatorTest::SetUp();
        faceState().modelsDirectory = std::string(QUIBLI_SOURCE_DIR) + "/Models/";
        resetFaceCreator();
        setCascadeDirectory("");
    }
    void TearDown() override {
        setCascadeDirectory("");
        FaceCreatorTest::TearDown();
    }

    // The folder of real photos, fetched once; empty when they cannot be had.
    static std::string photos() {
        static const std::string folder = [] {
            const std::string dir = QUIBLI_FACE_PHOTOS;
            return runProgram({"sh", std::string(QUIBLI_SOURCE_DIR) + "/tests/data/faces/fetch.sh", dir}) == 0 ? dir
                                                                                                          : std::string();
        }();
        return folder;
    }
    static Bitmap loadImage(const std::string& path) {
        Bitmap image;
        image.load(path.c_str());
        return image;
    }
    // Sets the photo as the user's choice does and runs ticks until the
    // front placement has arrived and been applied.
    static void setPhotoAt(int step, const Bitmap& photo) {
        faceState().step = step;
        setPhoto(photo);
        waitForPlacement();
    }
    static void waitForPlacement() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (frontPlacementInFlight() && std::chrono::steady_clock::now() < limit) {
            faceCreatorTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(frontPlacementInFlight()) << "the placement never arrived";
    }
};

#define NEED_PHOTOS()                                                                                   \
    if (photos().empty())                                                                               \
    SKIP_FOR_MISSING_TOOL("the real face photos could not be fetched (apt-get download, dpkg-deb)")
#define NEED_CASCADES()                                                                              \
    if (!autoPlacementAvailable())                                                                   \
    SKIP_FOR_MISSING_TOOL("the face detector cascades are not installed (Debian package opencv-data)")

// The row of a face among several in one photo: the nth of its rows.
MarkedFace nthMarkedFace(const std::string& name, int n) {
    for (const MarkedFace& face : readMarkedFaces())
        if (face.name == name && n-- == 0)
            return face;
    return MarkedFace();
}

// Frontal photos, one turned 10 degrees clockwise, one 20 degrees
// counter-clockwise, and a face behind spectacles turned 15 degrees
// counter-clockwise: the front angle follows the eyes the hand marked, and
// the head's eyes, mouth and chin land on the marked ones.
TEST_F(AutoPlace, FrontPhotosPutTheHeadOnTheMarkedFace) {
    NEED_CASCADES();
    NEED_PHOTOS();
    if (!onPath("convert"))
        SKIP_FOR_MISSING_TOOL("convert (Debian package imagemagick) is not installed");
    const std::string turned = scratch.file("turned.png");
    ASSERT_EQ(runProgram({"convert", photos() + "/jesper_2.jpg", "-background", "gray", "-rotate", "10", turned}), 0);
    const std::string turnedBack = scratch.file("turned-ccw.png");
    ASSERT_EQ(
        runProgram({"convert", photos() + "/jesper_2.jpg", "-background", "gray", "-rotate", "-20", turnedBack}), 0);
    const MarkedFace spectacles = nthMarkedFace("qt-logo.jpg", 2);
    ASSERT_TRUE(spectacles.hasCrop());
    const std::string glasses = scratch.file("glasses.png");
    ASSERT_EQ(runProgram({"convert", photos() + "/qt-logo.jpg", "-crop",
                          std::to_string(spectacles.cropWidth) + "x" + std::to_string(spectacles.cropHeight) + "+" +
                              std::to_string(spectacles.cropX) + "+" + std::to_string(spectacles.cropY),
                          "+repage", "-background", "gray", "-rotate", "-15", glasses}),
              0);

    struct Case {
        MarkedFace marks;
        std::string path;
        double clockwise;
        bool defaultsFarOff;  // the untouched head misses this face by far
    };
    const Case cases[] = {
        {markedFace("jesper_2.jpg"), photos() + "/jesper_2.jpg", 0, false},
        {markedFace("jesper_2.jpg"), turned, 10, false},
        {markedFace("jesper_2.jpg"), turnedBack, -20, false},
        {spectacles, glasses, -15, false},
        {markedFace("anne_helene.jpg"), photos() + "/anne_helene.jpg", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MarkedFace& marks = c.marks;
        ASSERT_TRUE(marks.eyeLeft.present());
        resetFaceCreator();
        const Bitmap photo = loadImage(c.path);
        ASSERT_GT(photo.getWidth(), 0);
        setPhotoAt(kStepFrontPhoto, photo);
        const LandmarkState& placed = faceState().landmarks;
        const double markedAngle =
            std::atan2(-(marks.eyeRight.y - marks.eyeLeft.y), marks.eyeRight.x - marks.eyeLeft.x) * 180 / kPi;
        EXPECT_NEAR(placed.frontAlignment.angle, markedAngle - c.clockwise, 3);
        if (c.clockwise != 0)
            continue;
        const PlacedLandmarks at = frontLandmarks(placed);
        const PhotoPoint eyeLeft = onSheet(marks.eyeLeft, photo.getWidth(), photo.getHeight());
        const PhotoPoint eyeRight = onSheet(marks.eyeRight, photo.getWidth(), photo.getHeight());
        const PhotoPoint mouthLeft = onSheet(marks.mouthLeft, photo.getWidth(), photo.getHeight());
        const PhotoPoint mouthRight = onSheet(marks.mouthRight, photo.getWidth(), photo.getHeight());
        const double eyes = std::hypot(eyeRight.x - eyeLeft.x, eyeRight.y - eyeLeft.y);
        auto off = [&](PhotoPoint a, PhotoPoint b) { return std::hypot(a.x - b.x, a.y - b.y) / eyes; };
        EXPECT_LT(off(at.eyeLeft, eyeLeft), 0.1);
        EXPECT_LT(off(at.eyeRight, eyeRight), 0.1);
        EXPECT_LT(off(at.mouthLeft, mouthLeft), 0.35);
        EXPECT_LT(off(at.mouthRight, mouthRight), 0.35);
        EXPECT_LT(off(at.chin, onSheet(marks.chin, photo.getWidth(), photo.getHeight())), 0.25);
        if (c.defaultsFarOff) {
            const PlacedLandmarks launch = frontLandmarks(LandmarkState());
            EXPECT_GT(off(launch.eyeLeft, eyeLeft), 1.0);
        }
    }
}

// Pictures with no face in them change nothing on either photo step, and
// the side picture is not mirrored.
TEST_F(AutoPlace, PictureWithoutFaceKeepsEveryDefault) {
    NEED_CASCADES();
    // Soft gradients with hard-edged blocks and stripes: edges for the
    // outline snapping to catch, were a head ever laid on it.
    Bitmap scene(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool block = (x / 80 + y / 60) % 3 == 0;
            const bool stripe = (x + 2 * y) % 50 < 6;
            scene.setPixel(x, y, (unsigned char)(block ? 30 : x * 255 / 640), (unsigned char)(y * 255 / 480),
                           (unsigned char)(stripe ? 250 : 120));
        }
    for (int step : {int(kStepFrontPhoto), int(kStepSidePhoto)}) {
        SCOPED_TRACE(step);
        resetFaceCreator();
        setPhotoAt(step, scene);
        expectUntouched(faceState().landmarks);
        if (step == kStepSidePhoto) {
            const Bitmap kept = *imageStore().get("image_side.bmp");
            setPhotoFromFile("");  // nothing
            resetFaceCreator();
            faceState().step = kStepSidePhoto;
            const std::string file = scratch.file("scene.bmp");
            ASSERT_TRUE(Bitmap(scene).save(file.c_str(), true));
            setPhotoFromFile(file.c_str());
            EXPECT_TRUE(sameImage(*imageStore().get("image_side.bmp"), kept)) << "the side picture was mirrored";
        }
    }
}

// A profile looking right is kept as it is; the same photo mirrored (looking
// left) is mirrored back, as the mirror button would, and both get the same
// side placement.
TEST_F(AutoPlace, LeftLookingSidePhotoIsMirrored) {
    NEED_CASCADES();
    NEED_PHOTOS();
    const std::string right = photos() + "/camera.png";
    const Bitmap looksRight = loadImage(right);
    ASSERT_GT(looksRight.getWidth(), 0);
    Bitmap looksLeft;
    looksRight.splitX(looksLeft);
    const std::string leftFile = scratch.file("left.bmp");
    ASSERT_TRUE(looksLeft.save(leftFile.c_str(), true));

    struct Case {
        const char* name;
        std::string file;
        bool mirrored;
    };
    Alignment placements[2];
    int n = 0;
    for (const Case& c : {Case{"right", right, false}, Case{"left", leftFile, true}}) {
        SCOPED_TRACE(c.name);
        // The sheet as the photo makes it without any placement.
        resetFaceCreator();
        faceState().step = kStepSidePhoto;
        setPhotoFromFile(c.file.c_str());
        const Bitmap plain = *imageStore().get("image_side.bmp");

        resetFaceCreator();
        setPhotoAt(kStepSidePhoto, loadImage(c.file));
        const Bitmap& shown = *imageStore().get("image_side.bmp");
        Bitmap expected = plain;
        if (c.mirrored)
            plain.splitX(expected);
        EXPECT_TRUE(sameImage(shown, expected));
        placements[n++] = faceState().landmarks.sideAlignment;
        EXPECT_FALSE(sameAlignment(placements[n - 1], LandmarkState().sideAlignment));
    }
    EXPECT_NEAR(placements[0].scale, placements[1].scale, 0.05 * placements[0].scale);
    EXPECT_NEAR(placements[0].offsetX, placements[1].offsetX, 0.05);
    EXPECT_NEAR(placements[0].offsetY, placements[1].offsetY, 0.05);
}

// No cascade folder, an empty one, or one with damaged files: the feature
// is off, says so once, and a real face photo changes nothing.
TEST_F(AutoPlace, MissingOrDamagedCascadesLeaveTheFeatureOff) {
    NEED_PHOTOS();
    TempDir empty, damaged;
    for (const char* name : {"haarcascade_frontalface_default.xml", "haarcascade_eye.xml",
                             "haarcascade_eye_tree_eyeglasses.xml", "haarcascade_smile.xml",
                             "haarcascade_profileface.xml"})
        writeFileBytes(damaged.file(name), "<?xml version=\"1.0\"?>\n<opencv_storage><cascade>garbage");
    const Bitmap photo = loadImage(photos() + "/jesper_2.jpg");
    for (const std::string& folder : {empty.file("missing"), empty.path(), damaged.path()}) {
        SCOPED_TRACE(folder);
        setCascadeDirectory(folder);
        resetFaceCreator();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(autoPlacementAvailable());
        setPhotoAt(kStepFrontPhoto, photo);
        EXPECT_FALSE(autoPlacementAvailable());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said, "Automatic placement is off: the face detector cascades were not found\n");
        EXPECT_TRUE(faceState().frontPhotoPresent);
        expectUntouched(faceState().landmarks);
    }
}

// What a finding turns into: the eyes give the angle, scale and offset;
// findings outside sane limits are not believed and change nothing.
TEST(AutoPlacement, FindingsBecomeAlignmentsWithinLimits) {
    const double modelEyes = 0.146893 + 0.0536723;  // twice the model's eye x
    struct Case {
        const char* what;
        PhotoPoint eyeLeft, eyeRight;
        bool believed;
        double angle;
    };
    const Case cases[] = {
        {"level eyes", {-0.2, 0.1}, {0.2, 0.1}, true, 0},
        {"turned 30 degrees counter-clockwise", {-0.2, 0}, {0.2 * std::cos(kPi / 6) * 2 - 0.2, 0.4 * std::sin(kPi / 6)},
         true, 30},
        {"on its side", {0, -0.2}, {0, 0.2}, false, 0},
        {"eyes a pixel apart", {0, 0}, {0.004, 0}, false, 0},
        {"eyes wider than two sheets", {-2, 0}, {2, 0}, false, 0},
        {"eyes on top of each other", {0.1, 0.1}, {0.1, 0.1}, false, 0},
        {"face off the sheet", {1.6, 0}, {1.9, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrontFinding finding;
        finding.found = true;
        finding.eyeLeft = c.eyeLeft;
        finding.eyeRight = c.eyeRight;
        LandmarkState marks;
        EXPECT_EQ(placeFront(marks, finding, Bitmap(), SheetPlacement()), c.believed);
        if (!c.believed) {
            expectUntouched(marks);
            continue;
        }
        const double eyes = std::hypot(c.eyeRight.x - c.eyeLeft.x, c.eyeRight.y - c.eyeLeft.y);
        EXPECT_NEAR(marks.frontAlignment.scale, eyes / modelEyes, 1e-9);
        EXPECT_NEAR(marks.frontAlignment.angle, c.angle, 1e-9);
        // The head's eyes are the found ones.
        const PlacedLandmarks at = frontLandmarks(marks);
        EXPECT_NEAR(at.eyeLeft.x, c.eyeLeft.x, 1e-9);
        EXPECT_NEAR(at.eyeLeft.y, c.eyeLeft.y, 1e-9);
        EXPECT_NEAR(at.eyeRight.x, c.eyeRight.x, 1e-9);
        EXPECT_NEAR(at.eyeRight.y, c.eyeRight.y, 1e-9);
    }
    LandmarkState marks;
    EXPECT_FALSE(placeFront(marks, FrontFinding(), Bitmap(), SheetPlacement()));
    EXPECT_FALSE(placeSide(marks, ProfileFinding(), SideHeadPoints()));
    expectUntouched(marks);
}

// A missing, empty, damaged or cut-short landmark model: one line says so,
// nothing crashes, and the cascades still place a real face.
TEST_F(AutoPlace, MissingOrDamagedLandmarkModelFallsBackToTheCascades) {
    NEED_CASCADES();
    NEED_PHOTOS();
    TempDir models;
    writeFileBytes(models.file("empty.dat"), "");
    writeFileBytes(models.file("garbage.dat"), std::string(4096, '\x7f'));
    {
        // The real model's first megabyte.
        std::ifstream real("/usr/share/dlib/shape_predictor_68_face_landmarks.dat", std::ios::binary);
        std::string head(1 << 20, '\0');
        real.read(&head[0], std::streamsize(head.size()));
        head.resize(size_t(real.gcount()));
        writeFileBytes(models.file("cut.dat"), head);
    }
    const Bitmap photo = loadImage(photos() + "/jesper_2.jpg");
    for (const std::string& file :
         {models.file("missing.dat"), models.file("empty.dat"), models.file("garbage.dat"), models.file("cut.dat")}) {
        SCOPED_TRACE(file);
        setLandmarkModelFile(file);
        resetFaceCreator();
        testing::internal::CaptureStdout();
        EXPECT_EQ(waitForLandmarkModel(), nullptr);
        setPhotoAt(kStepFrontPhoto, photo);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find("Landmark model not available ("), 0u) << said;
        EXPECT_NE(said.find("faces are placed with the cascades alone\nFront photo: face found"), std::string::npos)
            << said;
        EXPECT_FALSE(sameAlignment(faceState().landmarks.frontAlignment, LandmarkState().frontAlignment));
    }
    setLandmarkModelFile("");
}

// The head moved by hand while the placement was still being found keeps
// where the hand put it.
TEST_F(AutoPlace, LaterDragIsNeverOverwritten) {
    NEED_CASCADES();
    NEED_PHOTOS();
    const Bitmap photo = loadImage(photos() + "/jesper_2.jpg");
    faceState().step = kStepFrontPhoto;
    setPhoto(photo);
    ASSERT_TRUE(frontPlacementInFlight());
    // As the alignment box's drag leaves it.
    Alignment& a = faceState().landmarks.frontAlignment;
    a.offsetX += 0.1;
    a.angle = 7;
    const Alignment dragged = a;
    waitForPlacement();
    EXPECT_TRUE(sameAlignment(faceState().landmarks.frontAlignment, dragged));
    // Without the drag the same photo is placed.
    resetFaceCreator();
    setPhotoAt(kStepFrontPhoto, photo);
    EXPECT_FALSE(sameAlignment(faceState().landmarks.frontAlignment, LandmarkState().frontAlignment));
}

// What 68 landmarks become. The points are made from the generic head's own
// eye and mouth lines, a chin and a round jaw of known radius, laid on the
// photo by a known alignment: the placement finds that alignment again,
// puts the eye lines on the eye corners, the mouth halves from the corners
// to where the lips meet, the chin handle on the chin and every handle
// below the ears on the jaw; handles above keep their edge snapping (no
// image here: factor 1).
TEST(AutoPlacement, LandmarksBecomeAlignmentsLinesAndOutline) {
    struct Case {
        const char* what;
        Alignment truth;
        double jawRadius;     // model units
        double mouthHalf;     // half the mouth's width
        double mouthX, mouthY;  // where the lips meet
    };
    const Case cases[] = {
        {"level, model proportions", {1.5, 0, 0, 0}, 0.28, 0.079096, 0, -0.144068},
        {"turned 20 degrees, small, off-centre", {0.8, 20, 0.3, -0.2}, 0.27, 0.09, 0.01, -0.15},
        {"turned -12 degrees, large, wide mouth, long jaw", {2.5, -12, -0.1, 0.2}, 0.29, 0.11, -0.01, -0.13},
    };
    const LandmarkState launch;
    const FeatureSegment* model = launch.defaultFeatures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double mx[kFacePoints] = {}, my[kFacePoints] = {};
        auto put = [&](int i, double x, double y) { mx[i] = x, my[i] = y; };
        // Jaw: 0..16 from image left under the chin (8) to image right.
        for (int k = 0; k <= 16; ++k) {
            const double phi = kPi + kPi * k / 16;
            put(k, c.jawRadius * std::cos(phi), c.jawRadius * std::sin(phi));
        }
        // Eyes: corners from the model's eye lines, lids symmetric about them.
        const int eyes[2][2] = {{36, 39}, {45, 42}};  // outer, inner corner per feature line
        for (int e = 0; e < 2; ++e) {
            const FeatureSegment& line = model[e];
            put(eyes[e][0], line.sourceStart[0], line.sourceStart[1]);
            put(eyes[e][1], line.sourceEnd[0], line.sourceEnd[1]);
            const int lids = e == 0 ? 37 : 43, lower = e == 0 ? 40 : 46;
            for (int k = 0; k < 2; ++k) {
                const double t = (k + 1) / 3.0;
                const double x = line.sourceStart[0] + t * (line.sourceEnd[0] - line.sourceStart[0]);
                const double y = line.sourceStart[1] + t * (line.sourceEnd[1] - line.sourceStart[1]);
                // Upper lid 37, 38 (43, 44) and lower lid 41, 40 (47, 46).
                put(lids + k, x, y + 0.02);
                put(lower + 1 - k, x, y - 0.02);
            }
        }
        put(48, c.mouthX - c.mouthHalf, c.mouthY + 0.005);
        put(54, c.mouthX + c.mouthHalf, c.mouthY - 0.005);
        put(62, c.mouthX, c.mouthY + 0.01);
        put(66, c.mouthX, c.mouthY - 0.01);
        PhotoPoint points[kFacePoints];
        for (int i = 0; i < kFacePoints; ++i)
            c.truth.toPhoto(mx[i], my[i], points[i].x, points[i].y);

        LandmarkState marks;
        ASSERT_TRUE(placeFront(marks, findingFromPoints(points), Bitmap(), SheetPlacement()));
        const Alignment& a = marks.frontAlignment;
        EXPECT_NEAR(a.scale, c.truth.scale, 1e-9);
        EXPECT_NEAR(a.angle, c.truth.angle, 1e-9);
        EXPECT_NEAR(a.offsetX, c.truth.offsetX, 1e-9);
        EXPECT_NEAR(a.offsetY, c.truth.offsetY, 1e-9);
        struct Line { int feature, start, end; };
        for (const Line& l : {Line{0, 36, 39}, Line{1, 45, 42}}) {
            EXPECT_NEAR(marks.features[l.feature].targetStart[0], mx[l.start], 1e-9);
            EXPECT_NEAR(marks.features[l.feature].targetStart[1], my[l.start], 1e-9);
            EXPECT_NEAR(marks.features[l.feature].targetEnd[0], mx[l.end], 1e-9);
            EXPECT_NEAR(marks.features[l.feature].targetEnd[1], my[l.end], 1e-9);
        }
        const FeatureSegment& left = marks.features[2];
        const FeatureSegment& right = marks.features[3];
        EXPECT_NEAR(left.targetStart[0], mx[48], 1e-9);
        EXPECT_NEAR(left.targetStart[1], my[48], 1e-9);
        EXPECT_NEAR(left.targetEnd[0], c.mouthX, 1e-9);
        EXPECT_NEAR(left.targetEnd[1], c.mouthY, 1e-9);
        EXPECT_NEAR(right.targetStart[0], c.mouthX, 1e-9);
        EXPECT_NEAR(right.targetStart[1], c.mouthY, 1e-9);
        EXPECT_NEAR(right.targetEnd[0], mx[54], 1e-9);
        EXPECT_NEAR(right.targetEnd[1], my[54], 1e-9);
        // Handle i's ray leaves the model origin at -i/20 of a turn; those
        // below the ears (1..9) meet the jaw, a polygon of 16 chords inside
        // the circle (at least cos(pi/32) of its radius).
        for (int i = 0; i < kOutlineHandles; ++i) {
            SCOPED_TRACE(i);
            const double onJaw = c.jawRadius / (marks.defaultRadius[i] / 2);
            if (i == kOutlineHandles / 4) {
                EXPECT_NEAR(marks.outlineFactor[i], onJaw, 1e-9);
            } else if (i >= 1 && i <= 9) {
                EXPECT_NEAR(marks.outlineFactor[i], onJaw, onJaw * (1 - std::cos(kPi / 32)) + 1e-9);
            } else if (i >= 11) {
                EXPECT_EQ(marks.outlineFactor[i], 1.0);
            }
        }
        // And the placed chin is the chin point.
        const PlacedLandmarks at = frontLandmarks(marks);
        EXPECT_NEAR(at.chin.x, points[8].x, 1e-9);
        EXPECT_NEAR(at.chin.y, points[8].y, 1e-9);
    }
}

// The side outline handles snap to the head's edge on their rays: a dark
// round head of known radius on a light sheet, handles laid on a circle
// about its centre. An edge beyond the limits, or a handle already moved,
// leaves the factors alone.
TEST(AutoPlacement, SideOutlineSnapsToTheHeadsEdgeWithinLimits) {
    constexpr double kHandleRadius = 0.4;  // photo frame, 102.4 sheet pixels
    struct Case {
        const char* what;
        double headRadius;  // in handle radii
        bool moved;         // one handle dragged before
        double expected;    // every factor
        bool snapped;
    };
    const Case cases[] = {
        {"head a tenth wider", 1.1, false, 1.1, true},
        {"head a tenth narrower", 0.9, false, 0.9, true},
        {"head edge beyond the limit", 1.6, false, 1.0, true},
        {"a handle moved by hand", 1.1, true, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap sheet(512, 512);
        const double r = c.headRadius * kHandleRadius * 256;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                const bool head = std::hypot(x + 0.5 - 256, y + 0.5 - 256) < r;
                sheet.setPixel(x, y, head ? 60 : 220, head ? 50 : 215, head ? 40 : 210);
            }
        LandmarkState marks;
        marks.sideAlignment = Alignment{1, 0, 0, 0};
        marks.sideCentre = Point();
        for (int i = 0; i < kOutlineHandles; ++i) {
            const double theta = 2 * kPi * i / kOutlineHandles;
            marks.sideOutlinePoint[i] = Point(float(kHandleRadius * std::cos(theta)), float(kHandleRadius * std::sin(theta)), 0);
        }
        if (c.moved)
            marks.sideOutlineFactor[3] = 1.1;
        EXPECT_EQ(snapSideOutline(marks, sheet), c.snapped);
        for (int i = 0; i < kOutlineHandles; ++i) {
            SCOPED_TRACE(i);
            if (c.moved)
                EXPECT_EQ(marks.sideOutlineFactor[i], i == 3 ? 1.1 : 1.0);
            else
                EXPECT_NEAR(marks.sideOutlineFactor[i], c.expected, 0.02);
        }
    }
}

}  // namespace
