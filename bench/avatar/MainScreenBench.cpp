// Times frames of the main screen on llvmpipe at 704 x 576:
// - the widget tree with the viewer empty, beside the floor of the same
//   quads (same places, sizes and opacities) drawn from one shared texture;
// - a whole frame (clear and the tree) with the dressed figure in the view.
#include "avatar/AvatarState.h"
#include "avatar/Composition.h"
#include "avatar/MainScreen.h"
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "support/Workplace.h"
#include "viewer/Viewer.h"
#include "widgets/SGroup.h"
#include "widgets/SWidget.h"
#include "widgets/SWidgets.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Quad {
    int x, y, w, h;
    double opacity;
};

// Every leaf that would show a picture now, in drawing order (back to
// front, as groups draw their children from the last to the first).
void collectQuads(const SCore* widget, std::vector<Quad>& out) {
    if (widget->effectiveOpacity() == 0)
        return;
    if (widget->isA("SGroup")) {
        const SGroup* g = static_cast<const SGroup*>(widget);
        for (size_t i = g->children.size(); i-- > 0;)
            collectQuads(g->children[i], out);
        return;
    }
    if (!widget->isA("SWidget"))
        return;
    const SWidget* w = static_cast<const SWidget*>(widget);
    if (!w->currentBitmap() || w->pixelWidth() == 0 || w->pixelHeight() == 0)
        return;
    out.push_back({w->pixelX(), w->pixelY(), w->pixelWidth(), w->pixelHeight(), w->effectiveOpacity()});
}

void clearFrame() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

int main() {
    const int width = 704, height = 576;
    // A working folder like the program's: the committed resources and
    // catalogue, and an empty library.
    BenchWorkplace workplace(width, height);
    if (!workplace.ok())
        return 1;

    buildMainScreen(width, height);
    // Past the start: the logo gone, the fades settled, the default figure in.
    for (SCore* c : modalGroup()->children)
        c->opacity = 0;
    for (int i = 0; i < 40; ++i)
        animationStep();
    Viewer* viewer = mainScreen().viewer;

    // The tree with the viewer empty.
    viewer->clear();
    clearFrame();
    drawAll();
    glFinish();
    const double tree = bestOf(30, [&] {
        clearFrame();
        drawAll();
        glFinish();
    });
    std::vector<Quad> quads;
    collectQuads(rootGroup(), quads);
    // The viewer draws its background picture itself.
    quads.push_back({viewer->pixelX(), viewer->pixelY(), viewer->pixelWidth(), viewer->pixelHeight(), 1});

    GLuint shared = 0;
    {
        Bitmap sheet(256, 256);
        sheet.setTransparencyFlag(true);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                sheet.setPixel(x, y, (unsigned char)x, (unsigned char)y, 128, 255);
        glGenTextures(1, &shared);
        glBindTexture(GL_TEXTURE_2D, shared);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet.getData());
    }
    auto floorFrame = [&] {
        clearFrame();
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width - 1, 0, height - 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, shared);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_QUADS);
        for (const Quad& q : quads) {
            const int y = height - q.y - q.h;
            glColor4d(1, 1, 1, q.opacity);
            glTexCoord2d(0, 1);
            glVertex2i(q.x, y);
            glTexCoord2d(1, 1);
            glVertex2i(q.x + q.w - 1, y);
            glTexCoord2d(1, 0);
            glVertex2i(q.x + q.w - 1, y + q.h - 1);
            glTexCoord2d(0, 0);
            glVertex2i(q.x, y + q.h - 1);
        }
        glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glFinish();
    };
    floorFrame();
    const double floor = bestOf(30, floorFrame);
    const double clearOnly = bestOf(30, [&] {
        clearFrame();
        glFinish();
    });

    // A whole frame with the dressed figure.
    dispatch(DispatchAction::choose, "face", 0);
    dispatch(DispatchAction::choose, "hair", 1);
    dispatch(DispatchAction::choose, "hair_color", 2);
    for (int n = 0; n < 3; ++n)
        dispatch(DispatchAction::choose, "face_acc", n);
    dispatch(DispatchAction::choose, "body", 1);
    dispatch(DispatchAction::choose, "basis", 0);
    dispatch(DispatchAction::choose, "basis_color", 3);
    for (int i = 0; i < 40; ++i)
        animationStep();
    clearFrame();
    drawAll();
    glFinish();
    const double dressed = bestOf(30, [&] {
        clearFrame();
        drawAll();
        glFinish();
    });

    const double ratio = tree / floor;
    std::printf("main screen tree, viewer empty: %zu quads, best %.2f ms (a plain clear %.2f ms)\n", quads.size(),
                1000 * tree, 1000 * clearOnly);
    std::printf("floor, the same quads from one shared texture: best %.2f ms\n", 1000 * floor);
    std::printf("tree / floor = %.2f, goal <= 1.5%s\n", ratio, ratio <= 1.5 ? "" : "  GOAL NOT MET");
    std::printf("whole frame with the dressed figure (%d objects): best %.2f ms, goal <= 16 ms%s\n",
                viewer->objectCount(), 1000 * dressed, dressed <= 0.016 ? "" : "  GOAL NOT MET");

    return 0;
}
