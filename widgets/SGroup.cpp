/*
 * Keeps children in a list whose first entry is frontmost: events go first to last and drawing
 * goes last to first, so the widget asked first is painted on top. Once a press is captured,
 * groups stop forwarding presses and moves.
 */
#include "widgets/SGroup.h"

#include "widgets/SAssert.h"
#include "widgets/SWidgets.h"

#include <cstring>

SGroup::~SGroup() = default;

void SGroup::onPress() {
    if (pressedWidget)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->onPress();
}

void SGroup::onMove() {
    if (pressedWidget)
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->onMove();
}

void SGroup::draw() {
    for (size_t i = children.size(); i-- > 0;)
        children[i]->draw();
}

bool SGroup::isA(const char* className) const {
    return std::strcmp(className, "SGroup") == 0 || SCore::isA(className);
}

void SGroup::add(SCore* c) {
    S_ASSERT(c->parent==0);
    c->parent = this;
    children.push_back(c);
}
