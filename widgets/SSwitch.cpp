#include "widgets/SSwitch.h"

#include "widgets/Effects.h"
#include "widgets/SWidgets.h"

void SSwitch::setIndex(int i) {
    if (i >= 0 && i < int(children.size()))
        index = i;
}

void SSwitch::selectByName(const char* childName) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->name == childName) {
            setIndex(int(i));
            return;
        }
    }
}

void SSwitch::arrange() {
    if (children.empty())
        return;
    if (index == -1)
        index = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        SCore* child = children[i];
        const bool current = int(i) == index;
        if (animated) {
            // The fades stop by themselves at 0 and 1, so re-adding them on
            // every frame costs nothing once a page change has finished.
            removeAnimator(child, fadeIn);
            removeAnimator(child, fadeOut);
            addAnimator(child, current ? fadeIn : fadeOut, false);
        } else {
            child->opacity = current ? 1 : 0;
        }
    }
}

void SSwitch::draw() {
    if (children.empty())
        return;
    arrange();
    SGroup::draw();
}
