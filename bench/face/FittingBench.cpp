// Times the head fit procedures on the largest head a model folder can hold
// (65536 vertices, the reach of 16-bit indices) and one step of an outline
// drag end to end: the refit, then the photo view redrawn with the photo,
// the hidden-line overlay and the 20 handles, on the software renderer,
// through the creator's own pointer and drawing paths.
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/FitSteps.h"
#include "face/fitting/HeadFit.h"
#include "face/wizard/ImageStore.h"
#include "face/fitting/LandmarkEdits.h"
#include "face/fitting/Landmarks.h"
#include "face/photos/PhotoTexture.h"
#include "geometry/Angles.h"
#include "images/Bitmap.h"
#include "support/BestOf.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {


// A 256 x 256 grid wrapped round an egg of the generic head's proportions:
// top near y = 0.5, widest at x = +-0.27, chin near y = -0.3.
Mesh makeLargeHead() {
    constexpr int kSide = 256;
    Mesh head;
    head.vertices.reserve(kSide * kSide);
    for (int row = 0; row < kSide; ++row) {
        const double polar = kPi * (row + 0.5) / kSide;
        for (int col = 0; col < kSide; ++col) {
            const double around = 2 * kPi * col / kSide;
            const double y = 0.1 + 0.4 * std::cos(polar);
            const double ring = std::sin(polar);
            head.vertices.push_back(Point(0.27 * ring * std::sin(around), y, 0.3 * ring * std::cos(around)));
        }
    }
    for (int row = 0; row + 1 < kSide; ++row)
        for (int col = 0; col < kSide; ++col) {
            const int next = (col + 1) % kSide;
            Triangle a, b;
            a.v[0] = static_cast<std::uint16_t>(row * kSide + col);
            a.v[1] = static_cast<std::uint16_t>((row + 1) * kSide + col);
            a.v[2] = static_cast<std::uint16_t>((row + 1) * kSide + next);
            b.v[0] = a.v[0];
            b.v[1] = a.v[2];
            b.v[2] = static_cast<std::uint16_t>(row * kSide + next);
            head.triangles.push_back(a);
            head.triangles.push_back(b);
        }
    return head;
}

void editFeatures(LandmarkState& marks) {
    marks.features[0].targetStart[0] -= 0.02;
    marks.features[1].targetStart[0] += 0.02;
    marks.features[2].targetEnd[1] += 0.01;
    marks.features[3].targetEnd[0] += 0.03;
    for (int j = 1; j < kFeatureSegments; ++j)
        if (marks.features[j].chained) {
            marks.features[j].targetStart[0] = marks.features[j - 1].targetEnd[0];
            marks.features[j].targetStart[1] = marks.features[j - 1].targetEnd[1];
        }
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The least processor time this thread spent on one run of work: on a
// machine shared with other jobs the wall time also counts their turns.
double bestCpuOf(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = threadSeconds();
        work();
        best = std::min(best, threadSeconds() - start);
    }
    return best;
}

// Judged on the wall time; the processor time beside it shows how much of
// the wall time went to other jobs of a busy machine.
void report(const char* what, const std::function<void()>& work, int runs, double goalMs) {
    const double wall = bestOf(runs, work) * 1e3;
    const double cpu = bestCpuOf(runs, work) * 1e3;
    std::printf("%-40s %8.2f ms wall %8.2f ms cpu   goal <= %5.1f ms   %s\n", what, wall, cpu, goalMs,
                wall <= goalMs ? "met" : "NOT MET");
}

Bitmap makePhoto(int w, int h) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, static_cast<unsigned char>(x * 255 / w), static_cast<unsigned char>(y * 255 / h),
                           static_cast<unsigned char>((x ^ y) & 0xff));
    return image;
}

}  // namespace

int main() {
    // Fit procedures on the large head.
    HeadFitState fit;
    fit.reset();
    fit.genericHead = makeLargeHead();
    LandmarkState marks;
    for (int i = 0; i < kOutlineHandles; ++i) {
        marks.outlineFactor[i] = 1 + 0.02 * (i % 5);
        marks.sideOutlineFactor[i] = 1 - 0.01 * (i % 7);
    }
    refreshFeatures(marks, fit);
    editFeatures(marks);
    frontFitFull(fit, marks);
    computeSideOutline(marks, fit.workingHead);
    std::printf("head: %zu vertices, %zu triangles\n", fit.genericHead.vertices.size(),
                fit.genericHead.triangles.size());

    report("frontFitOutline, 65536 vertices", [&] { frontFitOutline(fit, marks); }, 15, 4);
    report("sideFit, 65536 vertices", [&] { sideFit(fit, marks); }, 15, 4);
    report("frontFitFull, 65536 vertices", [&] { frontFitFull(fit, marks); }, 7, 40);

    // One drag step at the program's 704 x 576 canvas: the creator covers the
    // right half, its photo view is a 336-pixel square.
    const int canvasW = 704, canvasH = 576, side = 336;
    const int viewLeft = 352 + (352 - side) / 2, viewTop = 80;
    std::vector<unsigned char> buffer(size_t(canvasW) * canvasH * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, canvasW, canvasH)) {
        std::printf("no offscreen GL context\n");
        return 1;
    }
    // The creator as a launch and a loaded photo leave it at step 12.
    FaceState& st = faceState();
    st.modelsDirectory = QUIBLI_SOURCE_DIR "/Models/";
    st.skinDirectory = QUIBLI_SOURCE_DIR "/Resources/";
    st.canvasWidth = canvasW;
    st.canvasHeight = canvasH;
    st.view = ViewRect{viewLeft, viewTop, side, side};
    resetFitting();
    imageStore().put("image_front.bmp", makePhoto(512, 512));
    st.frontPhotoPresent = true;
    st.step = kStepFrontOutline;
    bindPhotoTexture("image_front.bmp");
    fitFrontOutline();

    // Grab handle 4 and pull it in and out through the pointer path.
    double handleX, handleY;
    frontHandlePosition(st.landmarks, 4, side, side, handleX, handleY);
    photoViewPress(static_cast<int>(handleX), static_cast<int>(handleY));
    int frame = 0;
    const auto dragStep = [&] {
        const double pull = 1 + 0.01 * (frame++ % 20);
        photoViewMove(static_cast<int>(side / 2 + (handleX - side / 2) * pull),
                      static_cast<int>(side / 2 + (handleY - side / 2) * pull));
        glViewport(0, 0, canvasW, canvasH);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawPhotoView();
        glFinish();
    };
    std::printf("generic head: %zu vertices, %zu triangles\n", st.headFit.genericHead.vertices.size(),
                st.headFit.genericHead.triangles.size());
    // The renderer draws on threads of its own, so only the wall time tells.
    const double drag = bestOf(30, dragStep) * 1e3;
    std::printf("%-40s %8.2f ms wall   goal <= %5.1f ms   %s\n", "outline drag step, 704 x 576, llvmpipe", drag, 16.0,
                drag <= 16 ? "met" : "NOT MET");
    OSMesaDestroyContext(context);
    return 0;
}
