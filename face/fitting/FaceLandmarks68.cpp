/*
 * Wraps the library's frontal face detector and shape predictor in a Parts struct kept out of the
 * header. load reads the predictor from a file, checks that it gives 68 points and then builds the
 * detector. detect and predict each copy the grey image into the library's image type before
 * running, so the two calls share no image state.
 */
#include "face/fitting/FaceLandmarks68.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <exception>
#include <fstream>

struct FaceLandmarks68::Parts {
    dlib::frontal_face_detector detector;
    dlib::shape_predictor predictor;
};

namespace {

// The library wants its own image type; the copy costs well under a
// millisecond on a photo sheet.
void toLibraryImage(const GreyImage& image, dlib::array2d<unsigned char>& out) {
    // set_size takes rows before columns; each row is then copied from the row-major pixels, with
    // the offset computed in size_t.
    out.set_size(image.height, image.width);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + size_t(y) * image.width, image.width, &out[y][0]);
}

}  // namespace

FaceLandmarks68::FaceLandmarks68(std::unique_ptr<Parts> p) : parts(std::move(p)) {}
FaceLandmarks68::~FaceLandmarks68() = default;

std::unique_ptr<FaceLandmarks68> FaceLandmarks68::load(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return std::unique_ptr<FaceLandmarks68>();
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read " + path);
    auto parts = std::make_unique<Parts>();
    try {
        dlib::deserialize(parts->predictor, in);
        parts->detector = dlib::get_frontal_face_detector();
    } catch (const std::exception& e) {
        // Damaged or truncated files end here; so does a file too large to
        // hold, which no real model is.
        return fail(path + " is not a landmark model (" + e.what() + ")");
    }
    // A readable model with any other part count is refused here, so predict always fills every
    // one of the 68 slots.
    if (parts->predictor.num_parts() != kFacePoints)
        return fail(path + " does not give 68 points");
    return std::unique_ptr<FaceLandmarks68>(new FaceLandmarks68(std::move(parts)));
}

std::vector<FaceBox> FaceLandmarks68::detect(const GreyImage& image) {
    std::vector<FaceBox> boxes;
    // Images under 20 pixels on a side give no boxes and never reach the detector.
    if (image.width < 20 || image.height < 20)
        return boxes;
    dlib::array2d<unsigned char> img;
    toLibraryImage(image, img);
    std::vector<dlib::rect_detection> found;
    // The 0.0 threshold adjustment keeps the detector's own cut-off; each detection carries the
    // confidence that the sort below orders by.
    parts->detector(img, found, 0.0);
    std::sort(found.begin(), found.end(),
              [](const dlib::rect_detection& a, const dlib::rect_detection& b) { return a.detection_confidence > b.detection_confidence; });
    for (const dlib::rect_detection& d : found)
        boxes.push_back({double(d.rect.left()), double(d.rect.top()), double(d.rect.right()), double(d.rect.bottom())});
    return boxes;
}

FacePoints FaceLandmarks68::predict(const GreyImage& image, const FaceBox& box) const {
    FacePoints out;
    dlib::array2d<unsigned char> img;
    toLibraryImage(image, img);
    // The box's double coordinates are truncated to whole pixels for the library rectangle.
    const dlib::rectangle r(long(box.left), long(box.top), long(box.right), long(box.bottom));
    const dlib::full_object_detection shape = parts->predictor(img, r);
    for (int i = 0; i < kFacePoints && i < int(shape.num_parts()); ++i) {
        out.x[i] = shape.part(i).x();
        out.y[i] = shape.part(i).y();
    }
    return out;
}
