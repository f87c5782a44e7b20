// Times one full drawAll of a 200-widget tree and 10 000 pointer moves over
// it, beside a plain clear of the same offscreen GL buffer as the floor.
//
// Drawing runs in an offscreen software context, so the figures compare the
// toolkit with the cheapest frame the same renderer can make, not with a
// hardware display.
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "widgets/SWidgets.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kGroups = 10;
constexpr int kLeavesPerGroup = 19;  // 10 groups + 190 leaves = 200 widgets
constexpr int kMoves = 10000;

Bitmap* makeSkin(int w, int h, int seed, bool alpha) {
    Bitmap* b = new Bitmap(w, h);
    b->setTransparencyFlag(alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, static_cast<unsigned char>(seed * 40 + x), static_cast<unsigned char>(y * 3),
                        static_cast<unsigned char>(seed * 17), static_cast<unsigned char>(200 + (x & 31)));
    return b;
}

// Rows of button-sized leaves in groups laid out by parent factors, so that
// every rectangle query walks a real chain.
void buildTree(std::vector<std::unique_ptr<SCore>>& owned) {
    std::vector<Bitmap*> skins;
    for (int i = 0; i < 8; ++i)
        skins.push_back(makeSkin(48 + 8 * i, 24 + 4 * i, i, i % 2 == 0));
    for (int g = 0; g < kGroups; ++g) {
        SGroup* group = new SGroup();
        owned.emplace_back(group);
        group->setX(0);
        group->yParentHeightFactor = g / double(kGroups);
        group->heightParentHeightFactor = 1.0 / kGroups;
        topGroup()->add(group);
        for (int i = 0; i < kLeavesPerGroup; ++i) {
            SWidget* leaf = new SWidget();
            owned.emplace_back(leaf);
            leaf->normalBitmap = skins[size_t(i + g) % skins.size()];
            leaf->setX(0);
            leaf->xParentWidthFactor = i / double(kLeavesPerGroup);
            leaf->setY(2);
            leaf->callbacks.push_back([](SWidget*, int) {});
            if (i % 5 == 0)
                leaf->angle = 10;
            if (i % 7 == 0)
                leaf->opacity = 0.5;
            group->add(leaf);
        }
    }
}

} // namespace

int main() {
    std::vector<unsigned char> buffer(size_t(kWidth) * kHeight * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        std::fprintf(stderr, "no offscreen GL context\n");
        return 1;
    }
    glViewport(0, 0, kWidth, kHeight);

    std::vector<std::unique_ptr<SCore>> owned;
    buildTree(owned);
    setScreenSize(kWidth, kHeight);
    drawAll();  // uploads the textures once, as the program's first frame does
    glFinish();

    const int runs = 20;
    const double clear = bestOf(runs, [] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    });
    const double draw = bestOf(runs, [] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawAll();
        glFinish();
    });
    const double moves = bestOf(5, [] {
        for (int i = 0; i < kMoves; ++i)
            mouseMove((i * 7) % kWidth, (i * 13) % kHeight);
    });

    std::printf("widgets in the tree:        %d\n", kGroups * (kLeavesPerGroup + 1));
    std::printf("clear and finish (floor):   %8.3f ms\n", clear * 1e3);
    std::printf("clear, drawAll and finish:  %8.3f ms  (%.1f x the floor)\n", draw * 1e3, draw / clear);
    std::printf("%d mouseMove dispatches: %8.3f ms  (%.2f us each)\n", kMoves, moves * 1e3, moves * 1e6 / kMoves);
    OSMesaDestroyContext(context);
    return 0;
}
