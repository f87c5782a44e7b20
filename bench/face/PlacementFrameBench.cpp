// How long the GUI thread's frames get while a front photo is set and the
// head placed on it. The program's loop is followed: every 10 ms one tick
// (faceCreatorTick, which applies the placement once the placement thread
// has it) and one draw of the photo view; the frame where the photo is set
// adds setPhoto. The first run starts with the landmark model not yet read,
// as a photo chosen right after the program starts; the second with it read.
//
//   bench_face_PlacementFrameBench PHOTO_FOLDER
//
// The photo is jesper_2.jpg of tests/data/faces/fetch.sh.
#include "face/fitting/AutoPlace.h"
#include "face/fitting/LandmarkModel.h"
#include "face/photos/PhotoPrep.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "images/Bitmap.h"
#include "images/PhotoFile.h"
#include "widgets/Skins.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Run {
    double longestFrame = 0;
    double setFrame = 0;
    double setPhotoOnly = 0;  // setPhoto's own share of that frame
    double placingFrame = 0;  // the frame that applied the placement
    double longestOther = 0;  // the longest of the frames after it, the placement's included
    double placedAfter = -1;  // ms from setting the photo to the head placed
    int frames = 0;
    bool modelWasReady = false;
};

// Sets the photo, then runs 10 ms frames until the head is placed and a
// second more.
Run setAndPlace(const Bitmap& photo) {
    Run run;
    run.modelWasReady = landmarkModelSettled();
    FaceState& st = faceState();
    resetFaceCreator();
    st.step = kStepFrontPhoto;
    // The program has drawn the step before a photo comes: the first
    // draws, which read the skins and build the overlays, are not timed.
    for (int frame = 0; frame < 5; ++frame) {
        faceCreatorTick();
        drawPhotoView();
    }
    glFinish();
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    double placedAt = -1;
    for (int frame = 0; frame < 3000; ++frame) {
        const Clock::time_point begin = Clock::now();
        if (frame == 0) {
            setPhoto(photo);
            run.setPhotoOnly = since(begin);
        }
        faceCreatorTick();
        drawPhotoView();
        glFinish();
        const double took = since(begin);
        if (frame == 0)
            run.setFrame = took;
        else
            run.longestOther = std::max(run.longestOther, took);
        run.longestFrame = std::max(run.longestFrame, took);
        ++run.frames;
        if (placedAt < 0 && !frontPlacementInFlight()) {
            placedAt = since(start);
            run.placingFrame = took;
        }
        if (placedAt >= 0 && since(start) > placedAt + 1000)
            break;
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    run.placedAfter = placedAt;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PHOTO_FOLDER\n", argv[0]);
        return 2;
    }
    constexpr int kSize = 512;
    std::vector<unsigned char> buffer(size_t(kSize) * kSize * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kSize, kSize)) {
        std::printf("no offscreen GL context\n");
        return 1;
    }
    Bitmap photo;
    std::string why;
    const std::string path = std::string(argv[1]) + "/jesper_2.jpg";
    if (!loadPhoto(path.c_str(), photo, &why)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    const std::string root = QUIBLI_SOURCE_DIR;
    FaceState& st = faceState();
    setSkinFolder((root + "/Resources/").c_str());
    st.skinDirectory = skinFolder();
    st.modelsDirectory = root + "/Models/";
    st.canvasWidth = st.canvasHeight = kSize;
    resetFaceCreator();
    if (st.headFit.genericHead.vertices.empty()) {
        std::fprintf(stderr, "no generic head under %s/Models\n", root.c_str());
        return 1;
    }

    for (int i = 0; i < 2; ++i) {
        const Run r = setAndPlace(photo);
        const bool met = r.longestFrame <= 33 && r.placedAfter >= 0;
        std::printf("GUI thread, front photo set and placed (%s): longest frame %.1f ms (the frame setting the photo "
                    "%.1f ms, setPhoto %.1f ms of it; longest later frame %.1f ms, the one placing the head %.1f ms), placed after %.0f ms, %d frames  goal "
                    "<= 33 ms  %s\n",
                    r.modelWasReady ? "model already read" : "model still being read", r.longestFrame, r.setFrame, r.setPhotoOnly,
                    r.longestOther, r.placingFrame,
                    r.placedAfter, r.frames, met ? "met" : "NOT MET");
    }
    OSMesaDestroyContext(context);
    return 0;
}
