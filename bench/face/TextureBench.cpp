// Times the face texture steps on the generic head with its ears, drawn by
// the software renderer: the four projections into the atlas, the
// composition of the atlas, one slider adjustment with the flash cache warm,
// and the whole run from the first projection to the adjusted atlas.
#include "face/texture/Atlas.h"
#include "face/texture/AtlasComposition.h"
#include "face/texture/AtlasRender.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "tools/FaceRun.h"
#include "tools/SyntheticHead.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <time.h>
#include <vector>

namespace {

// A photo-like 512 x 512 image: a skin-coloured oval with shading and fine
// texture on a darker background.
Bitmap makePhoto(unsigned seed) {
    Bitmap image(512, 512);
    unsigned char* p = image.getData();
    unsigned s = seed;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x, p += 3) {
            s = s * 1664525u + 1013904223u;
            const double dx = (x - 256) / 180.0, dy = (y - 240) / 230.0;
            const double inside = dx * dx + dy * dy;
            const int noise = int(s >> 28) - 8;
            const double shade = inside < 1 ? 1 - 0.3 * inside : 0.4;
            p[0] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, 220 * shade + noise)));
            p[1] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, 170 * shade + noise)));
            p[2] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, 140 * shade + noise)));
        }
    return image;
}

// Texture coordinates of an orthographic projection of each corner onto a
// photo that spans -1..1 at scale 1.5, along z (front) or along x (side).
void projectCoordinates(Mesh& mesh, bool side) {
    mesh.textureCoordinates.clear();
    for (const Triangle& t : mesh.triangles)
        for (int j = 0; j < 3; ++j) {
            const Point& p = mesh.vertices[t.v[j]];
            const double across = side ? p.z : p.x;
            mesh.textureCoordinates.emplace_back((1.5 * across + 1) * 0.5, (1 - 1.5 * p.y) * 0.5, 0);
        }
}

unsigned uploadTexture(const Bitmap& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.getWidth(), image.getHeight(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.getData());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

struct Projections {
    Bitmap side, sideWeight, front, frontWeight;
};

void project(const Mesh& sideHead, const Mesh& frontHead, unsigned sideTexture, unsigned frontTexture,
             Projections& out) {
    glBindTexture(GL_TEXTURE_2D, sideTexture);
    projectIntoAtlas(sideHead, true, false, true, out.side);
    projectIntoAtlas(sideHead, true, true, false, out.sideWeight);
    glBindTexture(GL_TEXTURE_2D, frontTexture);
    projectIntoAtlas(frontHead, false, false, true, out.front);
    projectIntoAtlas(frontHead, false, true, false, out.frontWeight);
}

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall time against the goal; for work on this thread alone also its CPU
// time, which shows what the work costs when other programs share the
// machine.
void line(const char* what, double seconds, double goalMs, double cpuSeconds = -1) {
    const double ms = seconds * 1e3;
    std::printf("%-44s %8.2f ms   goal <= %6.1f ms   %-8s", what, ms, goalMs, ms <= goalMs ? "met" : "NOT MET");
    if (cpuSeconds >= 0)
        std::printf("   (thread CPU %.2f ms)", cpuSeconds * 1e3);
    std::printf("\n");
}

}  // namespace

double stepsOnly = 1e30;

int main() {
    std::vector<unsigned char> buffer(size_t(704) * 576 * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 704, 576)) {
        std::printf("no offscreen GL context\n");
        return 1;
    }

    const std::string models = std::string(QUIBLI_SOURCE_DIR) + "/Models/";
    Mesh head, ears;
    head.loadObj((models + "head.obj").c_str());
    ears.loadObj((models + "ears.obj").c_str());
    if (head.vertices.empty() || ears.vertices.empty()) {
        std::printf("generic head or ears missing under %s\n", models.c_str());
        return 1;
    }
    Mesh::translate(head.vertices, Point(0, -0.09, 0));
    Mesh::translate(ears.vertices, Point(0, -0.09, 0));
    head.append(ears);
    Mesh sideHead = head, frontHead = head;
    projectCoordinates(sideHead, true);
    projectCoordinates(frontHead, false);
    std::printf("head with ears: %zu vertices, %zu triangles\n", head.vertices.size(), head.triangles.size());

    const unsigned sideTexture = uploadTexture(makePhoto(1)), frontTexture = uploadTexture(makePhoto(2));
    Projections p;
    const double projections = bestOf(5, [&] { project(sideHead, frontHead, sideTexture, frontTexture, p); });

    // The composition changes its inputs, so each run starts from copies
    // made outside the timed part.
    double composition = 1e30, compositionCpu = 1e30;
    Bitmap atlas;
    AtlasComposition composed;
    for (int run = 0; run < 10; ++run) {
        Projections in = p;
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        composed = composeAtlas(in.front, in.frontWeight, in.side, in.sideWeight, true, atlas);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        composition = std::min(composition, took.count());
        compositionCpu = std::min(compositionCpu, threadSeconds() - cpuStart);
    }

    AtlasAdjustment settings;
    for (int c = 0; c < 3; ++c)
        settings.flashReference[c] = composed.skin[c];
    settings.flashReduction = 0.4;
    Bitmap adjusted;
    adjust(atlas, adjusted, settings);  // fills the flash cache
    int turn = 0;
    double sliderCpu = 1e30;
    const double slider = bestOf(20, [&] {
        const double cpuStart = threadSeconds();
        settings.brightness = 0.01 * (++turn % 50);
        adjust(atlas, adjusted, settings);
        sliderCpu = std::min(sliderCpu, threadSeconds() - cpuStart);
    });

    Mesh joined = frontHead;
    const double wholeRun = bestOf(5, [&] {
        Projections q;
        project(sideHead, frontHead, sideTexture, frontTexture, q);
        Bitmap out;
        const AtlasComposition c = composeAtlas(q.front, q.frontWeight, q.side, q.sideWeight, true, out);
        AtlasAdjustment fresh;
        for (int k = 0; k < 3; ++k)
            fresh.flashReference[k] = c.skin[k];
        Mesh textured = joined;
        atlasTextureCoordinates(textured);
        Bitmap final;
        adjust(out, final, fresh);
    });

    // Steps 26 to 50 as the creator runs them: each projection step is
    // entered and drawn once, then the composition and the final view are
    // entered. Each run starts again from the ears step.
    const synthetic::Head person = synthetic::buildHead();
    Bitmap frontPhoto, sidePhoto;
    synthetic::renderPhoto(person, false, 512, frontPhoto);
    synthetic::renderPhoto(person, true, 512, sidePhoto);
    double steps = -1;
    if (synthetic::runToEars(QUIBLI_SOURCE_DIR, frontPhoto, sidePhoto, true)) {
        steps = bestOf(5, [&] {
            enterStep(kStepEars);
            enterStep(kStepSidePreview);
            drawPhotoView();
            const auto start = std::chrono::steady_clock::now();
            for (int step : {26, 28, 30, 32, 40}) {
                enterStep(step);
                drawPhotoView();
            }
            enterStep(kStepFinalView);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            // bestOf times the whole lambda; only the steps count.
            stepsOnly = std::min(stepsOnly, took.count());
        });
    }

    std::printf("skin colour (%d, %d, %d), gains %.3f %.3f %.3f\n", composed.skin[0], composed.skin[1],
                composed.skin[2], composed.gains[0], composed.gains[1], composed.gains[2]);
    line("four projections (steps 26-32)", projections, 150);
    line("composition 512 x 512 (step 40)", composition, 10, compositionCpu);
    line("one slider change (adjustment only)", slider, 2, sliderCpu);
    line("projections to adjusted atlas (direct calls)", wholeRun, 150);
    if (steps >= 0)
        line("steps 26-50 through the face creator", stepsOnly, 150);
    else
        std::printf("steps 26-50: the generic head is missing under %s/Models\n", QUIBLI_SOURCE_DIR);
    OSMesaDestroyContext(context);
    return 0;
}
