/*
 * Routes a key to a button or an action, both registered as widget properties. keyOwner finds the
 * frontmost shown owner in the modal or top group. A button for the key is then any widget below
 * that owner whose key property holds the owner's pointer. pressKey runs the owner's action only
 * when keyTarget finds no button.
 */
#include "widgets/KeyDispatch.h"

#include "widgets/Effects.h"
#include "widgets/SWidgets.h"

#include <cstdint>
#include <string>

namespace {

// The owner mark sits on the owner, the key on each button (its value is
// the owner), so registrations live and die with the widgets themselves.
constexpr const char* kOwnerProperty = "keyOwner";

// Key 13 gives "key13" and "keyAction13", so each key has its own property.
std::string keyProperty(int key) { return "key" + std::to_string(key); }
std::string actionProperty(int key) { return "keyAction" + std::to_string(key); }

// A dialog that is fading out has already been closed.
bool isShownOwner(SCore* widget) {
    return getProperty(widget, kOwnerProperty) != 0 && widget->effectiveOpacity() > 0 &&
           !hasAnimator(widget, fadeOut);
}

// Front to back: a group's first child is drawn last and hit first.
SCore* frontmostOwner(SCore* widget) {
    // Opacity 0 hides the whole subtree, so nothing below it is searched.
    if (widget->opacity == 0)
        return nullptr;
    // This check comes before the children, so an owner nested inside a shown, non-fading owner is
    // not reached.
    if (isShownOwner(widget))
        return widget;
    if (!widget->isA("SGroup"))
        return nullptr;
    for (SCore* child : static_cast<SGroup*>(widget)->children)
        if (SCore* owner = frontmostOwner(child))
            return owner;
    return nullptr;
}

SWidget* frontmostButton(SCore* widget, const std::string& key, intptr_t owner) {
    if (widget->opacity == 0)
        return nullptr;
    // Matching on the owner's pointer skips buttons that a nested owner registered for the same
    // key.
    if (widget->isA("SWidget") && getProperty(widget, key.c_str()) == owner)
        return static_cast<SWidget*>(widget);
    if (!widget->isA("SGroup"))
        return nullptr;
    for (SCore* child : static_cast<SGroup*>(widget)->children)
        if (SWidget* button = frontmostButton(child, key, owner))
            return button;
    return nullptr;
}

}  // namespace

void setKeyButton(SCore* owner, SWidget* button, int key) {
    setProperty(owner, kOwnerProperty, 1);
    setProperty(button, keyProperty(key).c_str(), reinterpret_cast<intptr_t>(owner));
}

void setKeyAction(SCore* owner, int key, KeyAction action) {
    setProperty(owner, kOwnerProperty, 1);
    setProperty(owner, actionProperty(key).c_str(), reinterpret_cast<intptr_t>(action));
}

SCore* keyOwner() { return frontmostOwner(isModalActive() ? modalGroup() : topGroup()); }

SWidget* keyTarget(int key) {
    SCore* owner = keyOwner();
    if (!owner)
        return nullptr;
    SWidget* button = frontmostButton(owner, keyProperty(key), reinterpret_cast<intptr_t>(owner));
    // effectiveSensible walks up to the root, so an insensible ancestor also refuses the key.
    if (!button || button->effectiveOpacity() == 0 || !button->effectiveSensible())
        return nullptr;
    return button;
}

bool pressKey(int key) {
    if (pressedWidget)
        return false;
    SWidget* button = keyTarget(key);
    if (!button) {
        SCore* owner = keyOwner();
        const intptr_t action = owner ? getProperty(owner, actionProperty(key).c_str()) : 0;
        // The function pointer was stored as an integer by setKeyAction; 0 means there is no
        // action for this key.
        if (!action || !reinterpret_cast<KeyAction>(action)())
            return false;
        requestRedraw();
        return true;
    }
    requestRedraw();
    // Press is fired first and release-inside second, in the order of a click.
    if (button->callbackMode & kCallbackPress)
        button->fireCallbacks(kCallbackPress);
    if (button->callbackMode & kCallbackReleaseInside)
        button->fireCallbacks(kCallbackReleaseInside);
    return true;
}
