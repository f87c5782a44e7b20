// The photo steps lay the generic head over the photo the user aligns it
// to: the face beneath must stay visible. Read back from the creator as the
// program paints it, in the program's 704 x 576 window, with the synthetic
// person's photos.
#include "FaceTestSupport.h"

#include "face/fitting/LandmarkState.h"
#include "face/photos/PhotoTexture.h"
#include "tools/SyntheticHead.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class PhotoStepOverlay : public FaceCreatorWidgetTest {
protected:
    void SetUp() override {
        FaceCreatorWidgetTest::SetUp();
        faceState().modelsDirectory = std::string(QUIBLI_SOURCE_DIR) + "/Models/";
        resetFaceCreator();
        ASSERT_FALSE(faceState().headFit.workingHead.vertices.empty());
    }

    // The whole window, row 0 at the top.
    std::vector<unsigned char> readWindow() {
        paint();
        std::vector<unsigned char> rgba(size_t(kWindowWidth) * kWindowHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> rows(rgba.size());
        for (int y = 0; y < kWindowHeight; ++y)
            std::copy_n(rgba.data() + size_t(kWindowHeight - 1 - y) * kWindowWidth * 4, size_t(kWindowWidth) * 4,
                        rows.data() + size_t(y) * kWindowWidth * 4);
        return rows;
    }

    // The window with the photo alone: the current step drawn without a
    // head (a photo step shows neither handles nor lines).
    std::vector<unsigned char> readBarePhoto() {
        FaceState& st = faceState();
        Mesh head;
        std::swap(head, st.headFit.workingHead);
        std::vector<unsigned char> bare = readWindow();
        std::swap(head, st.headFit.workingHead);
        return bare;
    }

    // Window pixels inside the silhouette of the head the step lays on the
    // photo: the working head through the step's alignment, or at the ears
    // step the side-placed head, already in the photo's frame.
    static std::vector<bool> silhouette(int step) {
        const FaceState& st = faceState();
        const bool placed = step == kStepEars, side = step >= kStepSidePhoto;
        const Mesh& head = placed ? st.headFit.sidePlacedHead : st.headFit.workingHead;
        const Alignment& alignment = side ? st.landmarks.sideAlignment : st.landmarks.frontAlignment;
        std::vector<double> px(head.vertices.size()), py(head.vertices.size());
        for (size_t v = 0; v < head.vertices.size(); ++v) {
            Point p = head.vertices[v];
            if (side && !placed)
                std::swap(p.x, p.z);
            double x = p.x, y = p.y;
            if (!placed)
                alignment.toPhoto(p.x, p.y, x, y);
            photoToPixel(x, y, st.view.width, st.view.height, px[v], py[v]);
            px[v] += st.view.left;
            py[v] += st.view.top;
        }
        std::vector<bool> inside(size_t(kWindowWidth) * kWindowHeight, false);
        for (const Triangle& t : head.triangles) {
            const double ax = px[t.v[0]], ay = py[t.v[0]], bx = px[t.v[1]], by = py[t.v[1]];
            const double cx = px[t.v[2]], cy = py[t.v[2]];
            const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
            if (area == 0)
                continue;
            const int x0 = std::max(0, int(std::min({ax, bx, cx}))), x1 = std::min(kWindowWidth - 1, int(std::max({ax, bx, cx})));
            const int y0 = std::max(0, int(std::min({ay, by, cy}))), y1 = std::min(kWindowHeight - 1, int(std::max({ay, by, cy})));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double qx = x + 0.5, qy = y + 0.5;
                    const double w0 = ((bx - qx) * (cy - qy) - (by - qy) * (cx - qx)) / area;
                    const double w1 = ((cx - qx) * (ay - qy) - (cy - qy) * (ax - qx)) / area;
                    if (w0 >= 0 && w1 >= 0 && w0 + w1 <= 1)
                        inside[size_t(y) * kWindowWidth + x] = true;
                }
        }
        return inside;
    }
};

}  // namespace

TEST_F(PhotoStepOverlay, FaceStaysVisibleUnderTheHeadAtEveryPhotoStep) {
    FaceState& st = faceState();
    Bitmap front, side;
    {
        const synthetic::Head person = synthetic::buildHead();
        synthetic::renderPhoto(person, false, 512, front);
        synthetic::renderPhoto(person, true, 512, side);
    }
    imageStore().put("image_front.bmp", front);
    imageStore().put("image_side.bmp", side);
    st.frontPhotoPresent = st.sidePhotoPresent = true;
    bindPhotoTexture("image_front.bmp");

    std::vector<unsigned char> bare = readBarePhoto();
    for (int step : {10, 12, 13, 20, 22, 23}) {
        SCOPED_TRACE(step);
        while (st.step < step) {
            forwardMove();
            finishSlide();
        }
        ASSERT_EQ(st.step, step);
        if (step == kStepSidePhoto)
            bare = readBarePhoto();
        const std::vector<unsigned char> view = readWindow();
        const std::vector<bool> inside = silhouette(step);
        double sum = 0;
        int count = 0;
        for (size_t i = 0; i < inside.size(); ++i) {
            if (!inside[i])
                continue;
            ++count;
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(view[4 * i + size_t(k)]) - int(bare[4 * i + size_t(k)]));
        }
        ASSERT_GT(count, 20000);
        const double mean = sum / (3.0 * count);
        // The head does show: the overlay is there at all.
        EXPECT_GT(mean, 2.0);
        EXPECT_LE(mean, 25.0);
        std::printf("step %d: the view differs from the bare photo by %.1f levels on average inside the head\n",
                    step, mean);
    }
}
