#pragma once

// The 68-point face landmark finder of the system's machine-learning library:
// its frontal face detector (built in) and a shape predictor read from a model
// file. The points follow the common 68-point layout, in image pixels:
// 0..16 the jaw line from image left over the chin (8) to image right,
// 17..26 the eyebrows, 27..35 the nose, 36..41 the eye at image left (36
// outer corner, 39 inner), 42..47 the eye at image right (42 inner, 45
// outer), 48..59 the outer lips (48 and 54 the corners) and 60..67 the inner
// lips (62 top middle, 66 bottom middle).
//
// The library's headers stay inside FaceLandmarks68.cpp.

#include <memory>
#include <string>
#include <vector>

constexpr int kFacePoints = 68;

// An 8-bit grey image, rows top to bottom.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// A face box in image pixels.
struct FaceBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct FacePoints {
    double x[kFacePoints] = {};
    double y[kFacePoints] = {};
};

class FaceLandmarks68 {
public:
    // Reads the shape predictor at path and builds the detector. Null, with
    // the reason in *why, when the file is missing, damaged or not a 68-point
    // model. Takes about half a second: call it off the GUI thread.
    static std::unique_ptr<FaceLandmarks68> load(const std::string& path, std::string* why);
    ~FaceLandmarks68();
    FaceLandmarks68(const FaceLandmarks68&) = delete;
    FaceLandmarks68& operator=(const FaceLandmarks68&) = delete;

    // The frontal detector's faces of at least about 80 pixels, strongest
    // first. Not for two threads at once.
    std::vector<FaceBox> detect(const GreyImage& image);
    // The 68 points of the face in box (any detector's box). Safe from any
    // thread.
    FacePoints predict(const GreyImage& image, const FaceBox& box) const;

private:
    struct Parts;
    explicit FaceLandmarks68(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts;
};
