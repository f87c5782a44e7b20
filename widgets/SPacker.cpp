#include "widgets/SPacker.h"

#include <vector>

namespace {

// Offset of the packed run of length used inside length available. Right
// (bottom) alignment lands one pixel past the far edge; the screens built
// on the packer are laid out with that pixel, so it is kept.
int runShift(int align, int available, int used) {
    if (align < 0)
        return 0;
    if (align == 0)
        return (available - used) / 2;
    return available - used + 1;
}

// Offset of one child across the run.
int crossShift(int align, int available, int size) {
    if (align < 0)
        return 0;
    if (align == 0)
        return (available - size) / 2;
    return available - size;
}

}  // namespace

void SPacker::arrange() {
    const int A = pixelWidth();
    const int B = pixelHeight();
    const size_t n = children.size();
    std::vector<int> w(n), h(n), px(n), py(n);
    for (size_t i = 0; i < n; ++i) {
        children[i]->setX(0);
        children[i]->setY(0);
        w[i] = children[i]->pixelWidth();
        h[i] = children[i]->pixelHeight();
    }
    int s = 0;
    for (size_t i = 0; i < n; ++i) {
        if (horizontal)
            px[i] = s;
        else
            py[i] = s;
        if (children[i]->opacity != 0)
            s += (horizontal ? w[i] : h[i]) + spacing;
    }
    const int used = s - spacing;
    for (size_t i = 0; i < n; ++i) {
        if (horizontal) {
            px[i] += runShift(hAlign, A, used);
            py[i] = crossShift(vAlign, B, h[i]);
        } else {
            py[i] += runShift(vAlign, B, used);
            px[i] = crossShift(hAlign, A, w[i]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        children[i]->setX(px[i]);
        children[i]->setY(py[i]);
        children[i]->setWidth(w[i]);
        children[i]->setHeight(h[i]);
    }
}

void SPacker::draw() {
    arrange();
    SGroup::draw();
}
