// How closely the finished head reproduces a person. The person is the
// synthetic head (its own mesh and painted texture, not the generic head):
// its front and side renders are the two photos. The face creator runs on
// them twice, once with the outline handles and feature lines where the
// head really has them and once with the defaults; the finished head is
// rendered from the same two views and compared with the photos by PSNR
// over the face (forehead to chin, ear to ear, above the neck fade). A third
// run with the true handles puts the side photo on pure black.
#include "face/texture/Atlas.h"
#include "face/fitting/HeadFit.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "images/Bitmap.h"
#include "tools/FaceRun.h"
#include "tools/SyntheticHead.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 512;

void upload(const Bitmap& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = image.channels() == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image.getWidth(), image.getHeight(), 0, format, GL_UNSIGNED_BYTE,
                 image.getData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The finished head (both meshes with their textures, drawn as the program
// draws a textured head) with the photo camera.
void renderResult(const synthetic::FaceRun& run, bool side, Bitmap& out) {
    synthetic::beginPhotoRender(kSize, side);
    // The photo camera as a matrix: x, y scaled by 1.5; the side view takes
    // z as its x and x as its depth.
    const double front[16] = {1.5, 0, 0, 0, 0, 1.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double sideways[16] = {0, 0, 1, 0, 0, 1.5, 0, 0, 1.5, 0, 0, 0, 0, 0, 0, 1};
    glMultMatrixd(side ? sideways : front);
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    upload(run.headTexture);
    drawTexturedMesh(run.head);
    glBindTexture(GL_TEXTURE_2D, names[1]);
    upload(run.seamTexture);
    drawTexturedMesh(run.seam);
    glDisable(GL_TEXTURE_2D);
    synthetic::endPhotoRender(kSize, out);
    glDeleteTextures(2, names);
}

// The face region of a view: where the photo shows the head, between the
// forehead and the chin, between the ears, and above where the neck fades.
struct Mask {
    std::vector<bool> in;
    int count = 0;
};

Mask faceMask(const Bitmap& photo, bool side, double neckFadeY) {
    Mask m;
    m.in.assign(size_t(kSize) * kSize, false);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px) {
            const double x = ((px + 0.5) / (kSize / 2) - 1) / 1.5, y = (1 - (py + 0.5) / (kSize / 2)) / 1.5;
            unsigned char r, g, b;
            photo.getPixel(px, py, r, g, b);
            const bool head = !(r == synthetic::kBackground[0] && g == synthetic::kBackground[1] &&
                                b == synthetic::kBackground[2]);
            const bool across = side ? x > -0.15 : std::fabs(x) < 0.30;
            if (head && across && y < 0.33 && y > std::max(-0.34, neckFadeY)) {
                m.in[size_t(py) * kSize + px] = true;
                ++m.count;
            }
        }
    return m;
}

double psnr(const Bitmap& a, const Bitmap& b, const Mask& mask) {
    double sum = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
        if (!mask.in[size_t(i)])
            continue;
        for (int c = 0; c < 3; ++c) {
            const double d = double(a.getData()[3 * i + c]) - double(b.getData()[3 * i + c]);
            sum += d * d;
        }
    }
    const double mse = sum / (3.0 * std::max(1, mask.count));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The height below which the finished head's atlas fades into the skin
// colour (row 358 of 512), from the head's own height range.
double neckFadeHeight(const Mesh& head) {
    double ymin, ymax;
    triangleYRange(head, ymin, ymax);
    const double atlasY = 1 - 2.0 * int(kSize * 0.7) / kSize;
    return ymin + (atlasY + 1) / 2 * (ymax - ymin);
}

}  // namespace

int main() {
    std::vector<unsigned char> buffer(size_t(kSize) * kSize * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kSize, kSize)) {
        std::printf("no offscreen GL context\n");
        return 1;
    }
    const synthetic::Head person = synthetic::buildHead();
    Bitmap frontPhoto, sidePhoto;
    synthetic::renderPhoto(person, false, kSize, frontPhoto);
    synthetic::renderPhoto(person, true, kSize, sidePhoto);

    // The same side photo on pure black, as a transparent picture or a
    // studio backdrop gives it: black in a photo must not read as a hole.
    Bitmap blackSidePhoto(sidePhoto);
    for (int i = 0; i < kSize * kSize; ++i) {
        unsigned char* p = blackSidePhoto.getData() + 3 * i;
        if (p[0] == synthetic::kBackground[0] && p[1] == synthetic::kBackground[1] && p[2] == synthetic::kBackground[2])
            p[0] = p[1] = p[2] = 0;
    }

    // [true handles, defaults, true handles with the black side][front, side]
    double scores[3][2];
    for (int run = 0; run < 3; ++run) {
        synthetic::FaceRun face;
        if (!synthetic::runFaceCreator(QUIBLI_SOURCE_DIR, frontPhoto, run == 2 ? blackSidePhoto : sidePhoto, run != 1,
                                       face)) {
            std::printf("the generic head is missing under %s/Models\n", QUIBLI_SOURCE_DIR);
            return 1;
        }
        // The mask is fixed by the person; the neck fade of the finished
        // head with the true handles bounds it for every run.
        static double fade = neckFadeHeight(face.head);
        for (int side = 0; side < 2; ++side) {
            const Bitmap& photo = side ? sidePhoto : frontPhoto;
            Bitmap rendered;
            renderResult(face, side == 1, rendered);
            scores[run][side] = psnr(rendered, photo, faceMask(photo, side == 1, fade));
        }
    }
    const double goals[2] = {26, 22};
    const char* views[2] = {"front", "side"};
    for (int side = 0; side < 2; ++side) {
        const double gain = scores[0][side] - scores[1][side];
        std::printf("%-5s PSNR true handles %6.2f dB (goal >= %.0f dB, %s), defaults %6.2f dB, gain %5.2f dB "
                    "(goal >= 3 dB, %s)\n",
                    views[side], scores[0][side], goals[side], scores[0][side] >= goals[side] ? "met" : "NOT MET",
                    scores[1][side], gain, gain >= 3 ? "met" : "NOT MET");
    }
    for (int side = 0; side < 2; ++side) {
        const double change = scores[2][side] - scores[0][side];
        std::printf("%-5s PSNR with the side photo on pure black %6.2f dB, %+5.2f dB against its grey background "
                    "(goal within 0.3 dB, %s)\n",
                    views[side], scores[2][side], change, std::fabs(change) <= 0.3 ? "met" : "NOT MET");
    }
    OSMesaDestroyContext(context);
    return 0;
}
