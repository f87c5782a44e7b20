// The automatic placement of the head on real photos (Debian's free face
// photos, fetched by tests/data/faces/fetch.sh) and on pictures without a
// face, through the same setPhoto the file chooser ends in.
#include "FaceMarks.h"
#include "FaceTestSupport.h"
#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"

#include "face/fitting/AutoPlace.h"
#include "face/wizard/FitSteps.h"
#include "face/photos/PhotoPrep.h"


#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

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
    static void setPhotoAt(int step, const Bitmap& photo) {
        faceState().step = step;
        setPhoto(photo);
    }
};

#define NEED_PHOTOS()                                                                                   \
    if (photos().empty())                                                                               \
    SKIP_FOR_MISSING_TOOL("the real face photos could not be fetched (apt-get download, dpkg-deb)")
#define NEED_CASCADES()                                                                              \
    if (!autoPlacementAvailable())                                                                   \
    SKIP_FOR_MISSING_TOOL("the face detector cascades are not installed (Debian package opencv-data)")

// Frontal photos, and one turned 10 degrees clockwise: the front angle
// follows the eyes the hand marked, and the head's eyes and mouth land on
// the marked ones.
TEST_F(AutoPlace, FrontPhotosPutTheHeadOnTheMarkedFace) {
    NEED_CASCADES();
    NEED_PHOTOS();
    if (!onPath("convert"))
        SKIP_FOR_MISSING_TOOL("convert (Debian package imagemagick) is not installed");
    const std::string turned = scratch.file("turned.png");
    ASSERT_EQ(runProgram({"convert", photos() + "/jesper_2.jpg", "-background", "gray", "-rotate", "10", turned}), 0);

    struct Case {
        const char* name;
        std::string path;
        double clockwise;
        bool defaultsFarOff;  // the untouched head misses this face by far
    };
    const Case cases[] = {
        {"jesper_2.jpg", photos() + "/jesper_2.jpg", 0, false},
        {"jesper_2.jpg", turned, 10, false},
        {"anne_helene.jpg", photos() + "/anne_helene.jpg", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MarkedFace marks = markedFace(c.name);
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

}  // namespace
