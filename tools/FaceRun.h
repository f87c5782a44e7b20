#pragma once

#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include <string>

// Runs the face creator's steps, as a user would click through them, on a
// pair of prepared 512 x 512 photos of the synthetic head: from the launch
// to the finished head. A current GL context of 512 x 512 pixels or more
// stands in for the creator's canvas; the photo view fills its bottom-left
// 512 x 512 square.
namespace synthetic {

struct FaceRun {
    Mesh head, seam;
    Bitmap headTexture, seamTexture;
    Bitmap thumbnail;  // 96 x 96 RGBA, as the library receives it
};

// root: the folder holding Models/ and Resources/. trueHandles: drag the
// front and side outline handles onto the head's outline and put the eye
// and mouth lines on its eyes and mouth; otherwise leave the defaults.
// False when the generic head could not be read.
bool runFaceCreator(const std::string& root, const Bitmap& frontPhoto, const Bitmap& sidePhoto, bool trueHandles,
                    FaceRun& out);
// The same steps up to the ears step, where the creator then stands.
bool runToEars(const std::string& root, const Bitmap& frontPhoto, const Bitmap& sidePhoto, bool trueHandles);

}  // namespace synthetic
