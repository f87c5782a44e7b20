/*
 * Holds the toolkit's shared state and routes pointer events through the widget tree. mouseDown,
 * mouseUp and mouseMove record the pointer, then either hand the event to the widget that captured
 * the press or to the group chosen by pointerTarget, whose handlers set pressedWidget and
 * hoveredWidget. Input, size and scale changes raise the redraw flag, which takeRedrawRequest or
 * drawAll clears. Animators live in one flat vector of (widget, function) pairs that runAnimators
 * walks each step, and properties live in each widget's parallel key and value vectors.
 */
#include "widgets/SWidgets.h"

#include <cstring>
#include <utility>
#include <vector>

int screenWidth = 0;
int screenHeight = 0;
bool needsRedraw = false;
int pointerX = -1;
int pointerY = -1;
bool mouseButtonDown = false;
SCore* pressedWidget = nullptr;
SCore* hoveredWidget = nullptr;

namespace {

// The three instances below have static lifetime, so the addresses handed out by rootGroup,
// modalGroup and topGroup stay valid for the whole process.
struct NamedGroup : SGroup {
    explicit NamedGroup(const char* n) { name = n; }
};

NamedGroup root("root");
NamedGroup modal("modal");
NamedGroup top("top");

struct AnimatorEntry {
    SCore* widget;
    SAnimator animator;
};
// Registration order is run order; one widget may hold several entries with different animators.
std::vector<AnimatorEntry> animators;

// Pointer events go to "modal" alone while it shows anything.
SGroup* pointerTarget() { return isModalActive() ? static_cast<SGroup*>(&modal) : static_cast<SGroup*>(&top); }

} // namespace

SGroup* rootGroup() { return &root; }
SGroup* modalGroup() { return &modal; }
SGroup* topGroup() { return &top; }

void setScreenSize(int w, int h) {
    screenWidth = w;
    screenHeight = h;
    requestRedraw();
}

namespace {
// Never below 1: it starts at 1, setPixelScale clamps, and the reset restores 1. Divisions by it
// therefore never divide by zero.
int pixelScaleValue = 1;
}

void setPixelScale(int scale) {
    if (scale < 1)
        scale = 1;
    // Compared before storing, so only a real change requests a redraw; setPixelScale(0) at scale
    // 1 clamps to 1 and requests nothing.
    if (scale != pixelScaleValue)
        requestRedraw();
    pixelScaleValue = scale;
}

int pixelScale() { return pixelScaleValue; }

void requestRedraw() { needsRedraw = true; }

bool takeRedrawRequest() {
    const bool pending = needsRedraw;
    needsRedraw = false;
    return pending;
}

bool mouseMove(int x, int y) {
    pointerX = x;
    pointerY = y;
    // While a press is captured, every move goes to the capturing widget, which also counts as
    // hovered even outside its rectangle; the tree is not searched.
    if (pressedWidget) {
        hoveredWidget = pressedWidget;
        pressedWidget->onMove();
        return true;
    }
    SCore* before = hoveredWidget;
    // Cleared so the target group's handlers can name the frontmost widget under the pointer; it
    // stays null when none does. A move within one button changes nothing and costs no redraw.
    hoveredWidget = nullptr;
    pointerTarget()->onMove();
    if (hoveredWidget != before)
        needsRedraw = true;
    return false;
}

bool mouseDown(int x, int y) {
    needsRedraw = true;
    // A press at a new position runs the move first, so hover is current before onPress is
    // dispatched.
    if (x != pointerX || y != pointerY)
        mouseMove(x, y);
    // A second down without an up is ignored and leaves the capture alone.
    if (mouseButtonDown)
        return false;
    mouseButtonDown = true;
    // Cleared so the return value tells whether any handler captured this press.
    pressedWidget = nullptr;
    pointerTarget()->onPress();
    return pressedWidget != nullptr;
}

bool mouseUp(int x, int y) {
    needsRedraw = true;
    if (x != pointerX || y != pointerY)
        mouseMove(x, y);
    // An up with no recorded down drops any stale capture and reports nothing.
    if (!mouseButtonDown) {
        pressedWidget = nullptr;
        return false;
    }
    mouseButtonDown = false;
    if (!pressedWidget)
        return false;
    // onRelease runs while pressedWidget still names the widget, so isPressed is true inside it.
    pressedWidget->onRelease();
    pressedWidget = nullptr;
    return true;
}

bool isModalActive() {
    for (const SCore* c : modal.children)
        if (c->opacity != 0)
            return true;
    return false;
}

bool isPressed(const SCore* widget) { return pressedWidget == widget; }
bool containsPointer(const SCore* widget) { return widget->contains(pointerX, pointerY); }

void addAnimator(SCore* widget, SAnimator animator, bool replace) {
    // An exact duplicate is a no-op even with replace.
    for (const AnimatorEntry& e : animators)
        if (e.widget == widget && e.animator == animator)
            return;
    if (replace) {
        // Replacing keeps the entry's place in run order; later entries of the same widget stay.
        for (AnimatorEntry& e : animators) {
            if (e.widget == widget) {
                e.animator = animator;
                return;
            }
        }
    }
    animators.push_back({widget, animator});
}

void removeAnimator(SCore* widget, SAnimator animator) {
    for (size_t i = 0; i < animators.size(); ++i) {
        // Only the first match goes; addAnimator blocks duplicates, so there is at most one.
        if (animators[i].widget == widget && animators[i].animator == animator) {
            animators.erase(animators.begin() + long(i));
            return;
        }
    }
}

bool hasAnimator(const SCore* widget, SAnimator animator) {
    for (const AnimatorEntry& e : animators)
        if (e.widget == widget && e.animator == animator)
            return true;
    return false;
}

void runAnimators() {
    // Finished entries are collected and dropped after the walk, last index
    // first, so the indices stay valid; the walk re-reads the length so an
    // animator added by another one runs in the same step.
    std::vector<size_t> finished;
    for (size_t i = 0; i < animators.size(); ++i) {
        // Copied because an animator that registers another may reallocate the vector. Entries
        // with a null animator are skipped and kept.
        const AnimatorEntry e = animators[i];
        if (e.animator && !e.animator(e.widget))
            finished.push_back(i);
    }
    // An index past the current end is skipped.
    for (size_t k = finished.size(); k-- > 0;)
        if (finished[k] < animators.size())
            animators.erase(animators.begin() + long(finished[k]));
}

int animatorCount() { return int(animators.size()); }

intptr_t getProperty(const SCore* widget, const char* key) {
    // First match wins; setProperty keeps keys unique.
    for (size_t i = 0; i < widget->propertyKeys.size(); ++i)
        if (widget->propertyKeys[i] == key)
            return widget->propertyValues[i];
    return 0;
}

void setProperty(SCore* widget, const char* key, intptr_t value) {
    for (size_t i = 0; i < widget->propertyKeys.size(); ++i) {
        if (widget->propertyKeys[i] == key) {
            widget->propertyValues[i] = value;
            return;
        }
    }
    // Keys and values are appended together, so the two vectors stay index-aligned.
    widget->propertyKeys.push_back(key);
    widget->propertyValues.push_back(value);
}

void addCallbackDeep(SCore* widget, SCallback callback) {
    // Nothing checks for duplicates: calling this twice makes fireCallbacks call the callback
    // twice.
    if (widget->isA("SWidget"))
        static_cast<SWidget*>(widget)->callbacks.push_back(callback);
    if (widget->isA("SGroup")) {
        SGroup* group = static_cast<SGroup*>(widget);
        for (size_t i = 0; i < group->children.size(); ++i)
            addCallbackDeep(group->children[i], callback);
    }
}

void resetToolkitForTesting() {
    screenWidth = 0;
    screenHeight = 0;
    needsRedraw = false;
    pointerX = -1;
    pointerY = -1;
    mouseButtonDown = false;
    pressedWidget = nullptr;
    hoveredWidget = nullptr;
    pixelScaleValue = 1;
    animators.clear();
    // Only the fixed groups are reset; their former children are not visited.
    for (NamedGroup* g : {&root, &modal, &top}) {
        g->children.clear();
        g->parent = nullptr;
        g->opacity = 1;
    }
}
