// Times the heaviest catalogue click end to end: choosing a body while a
// saved face, hair with a colour, three accessories and a basis with a
// colour are on the figure. One click is the dispatch (loading the body,
// scaling, skin colour and body texture composition, basis fitting over the
// baked figure), the scene rebuild and the next frame of the viewer, which
// uploads every texture again and draws the figure, on llvmpipe.
#include "avatar/AvatarState.h"
#include "avatar/Composition.h"
#include "avatar/FaceLibrary.h"
#include "avatar/MainScreen.h"
#include "support/BestOf.h"
#include "support/Workplace.h"
#include "viewer/Viewer.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main() {
    const int width = 704, height = 576;
    // A working folder like the program's, its library seeded with the
    // sample face below.
    BenchWorkplace workplace(width, height);
    if (!workplace.ok())
        return 1;

    setSkinFolder("Resources/");
    setScreenSize(width, height);
    seedSampleFace();
    loadDefaultParts();
    Viewer* viewer = new Viewer;
    viewer->fillParent();
    viewer->setWidth(0);
    viewer->widthParentWidthFactor = 0.5;
    topGroup()->add(viewer);
    mainScreen().viewer = viewer;
    connectFigureToScreen();
    applyDefaultFace();
    applyDefaultBody();
    dispatch(DispatchAction::choose, "face", 0);
    dispatch(DispatchAction::choose, "hair", 1);
    dispatch(DispatchAction::choose, "hair_color", 2);
    for (int n = 0; n < 3; ++n)
        dispatch(DispatchAction::choose, "face_acc", n);
    dispatch(DispatchAction::choose, "basis", 0);
    dispatch(DispatchAction::choose, "basis_color", 3);
    viewer->draw();
    glFinish();

    int body = 0;
    std::vector<double> times;
    auto click = [&] {
        body = body == 1 ? 3 : 1;
        const auto start = std::chrono::steady_clock::now();
        dispatch(DispatchAction::choose, "body", body);
        viewer->draw();
        glFinish();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back(took.count());
    };
    const double best = bestOf(20, click);
    // The part of it before drawing: dispatch and rebuild.
    const double dispatchOnly = bestOf(20, [&] {
        body = body == 1 ? 3 : 1;
        dispatch(DispatchAction::choose, "body", body);
    });
    // A frame of the same figure without a change: drawing alone, the
    // textures already uploaded.
    const double frameOnly = bestOf(20, [&] {
        viewer->draw();
        glFinish();
    });
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];

    const AvatarState& a = avatarState();
    size_t vertices = 0;
    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    exportParts(meshes, textures);
    for (const Mesh* m : meshes)
        vertices += m->vertices.size();
    std::printf("figure: %zu parts, %zu vertices, body texture %d x %d, face texture %d x %d\n", meshes.size(),
                vertices, a.bodyTexture.getWidth(), a.bodyTexture.getHeight(), a.faceTexture1.getWidth(),
                a.faceTexture1.getHeight());
    std::printf("dispatch and rebuild alone: best %.1f ms\n", 1000 * dispatchOnly);
    std::printf("a frame without a change: best %.1f ms\n", 1000 * frameOnly);
    std::printf("body click to next frame: best %.1f ms (median %.1f ms on this machine now), goal <= 33 ms%s\n",
                1000 * best, 1000 * median, best <= 0.033 ? "" : "  GOAL NOT MET");

    return 0;
}
