/*
 * Lays out menu items in three stacked layers that all fill the menu: remove buttons in front,
 * selection frames next, items at the back. addItem keeps itemStates index-aligned with
 * items.children. layout runs at each draw: it creates one remove button and one frame per item on
 * demand and measures each item once. It then flows all items at falling scales until they fit and
 * places the buttons and frames from the result. Clicks on an item's leaves reach onSelect, and
 * clicks on remove button i reach onRemove with item i.
 */
#include "widgets/SMenu.h"

#include "widgets/Effects.h"
#include "widgets/SAssert.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <algorithm>
#include <cstring>

namespace {

// The scales tried are 1, 0.9, 0.81 and so on, down to 0.9 to the 32nd, about 0.034. If none fits,
// the items keep their previous placement.
constexpr int kFitTries = 33;
constexpr double kShrinkStep = 0.9;

// Returns the nearest SMenu ancestor, or null when the widget is not inside one.
SMenu* owningMenu(SCore* widget) {
    SCore* a = widget->parent;
    while (a && !a->isA("SMenu"))
        a = a->parent;
    return static_cast<SMenu*>(a);
}

void menuItemClicked(SWidget* widget, int) {
    SMenu* menu = owningMenu(widget);
    if (!menu)
        return;
    // The item is the ancestor just below the menu's item group.
    SCore* item = widget;
    // A label in group G inside items stops at G, because G's parent is items and items' parent is
    // the menu. The indexOf check drops widgets in the other two layers.
    while (item && !(item->parent && item->parent->parent == menu))
        item = item->parent;
    if (item && menu->onSelect && menu->indexOf(item) >= 0)
        menu->onSelect(menu, item);
}

void removeButtonClicked(SWidget* button, int) {
    SMenu* menu = owningMenu(button);
    if (!menu || !menu->onRemove)
        return;
    // Remove button i belongs to item i, because layout creates the buttons in step with the
    // items.
    const std::vector<SCore*>& buttons = menu->removeButtons.children;
    const auto it = std::find(buttons.begin(), buttons.end(), button);
    const size_t i = size_t(it - buttons.begin());
    if (it != buttons.end() && i < menu->items.children.size())
        menu->onRemove(menu, menu->items.children[i]);
}

}  // namespace

void toggleMenuItem(SMenu* menu, SCore* item) {
    if (menu->isSelected(item)) {
        menu->deselect(item);
    } else {
        menu->select(item);
        addAnimator(item, shake, false);
    }
}

void fadeOutMenuItem(SMenu*, SCore* item) { addAnimator(item, fadeOut, false); }

// SGroup::add bypasses the sealed check, which is switched on only afterwards. This order makes
// the remove buttons frontmost and the items drawn first.
SMenu::SMenu() : onRemove(fadeOutMenuItem), onSelect(toggleMenuItem) {
    SGroup::add(&removeButtons);
    SGroup::add(&selectMarks);
    SGroup::add(&items);
    removeButtons.fillParent();
    selectMarks.fillParent();
    items.fillParent();
    sealed = true;
}

void SMenu::add(SCore* c) {
    if (sealed)
        S_ASSERT(0);
    SGroup::add(c);
}

bool SMenu::isA(const char* className) const {
    return std::strcmp(className, "SMenu") == 0 || SGroup::isA(className);
}

void SMenu::draw() {
    layout();
    SGroup::draw();
}

int SMenu::indexOf(const SCore* item) const {
    const auto it = std::find(items.children.begin(), items.children.end(), item);
    return it == items.children.end() ? -1 : int(it - items.children.begin());
}

void SMenu::addItem(SCore* item) {
    items.add(item);
    itemStates.push_back(ItemState());
    addCallbackDeep(item, menuItemClicked);
}

void SMenu::select(SCore* item) {
    const int i = indexOf(item);
    if (i < 0)
        return;
    // A redraw is requested only when the state actually changes; in single-select mode every
    // other selection is cleared first.
    if (!itemStates[size_t(i)].selected)
        requestRedraw();
    if (!multiSelect)
        for (ItemState& s : itemStates)
            s.selected = false;
    itemStates[size_t(i)].selected = true;
    // layout creates the frame for a newly added item, so it must run before selectMarks.children
    // is indexed.
    layout();
    addAnimator(selectMarks.children[size_t(i)], shake, false);
}

void SMenu::deselect(SCore* item) {
    const int i = indexOf(item);
    if (i < 0)
        return;
    layout();
    if (itemStates[size_t(i)].selected)
        requestRedraw();
    itemStates[size_t(i)].selected = false;
}

bool SMenu::isSelected(SCore* item) const {
    const int i = indexOf(item);
    return i >= 0 && itemStates[size_t(i)].selected;
}

void SMenu::setRemovable(SCore* item, bool removable) {
    const int i = indexOf(item);
    if (i < 0 || itemStates[size_t(i)].removable == removable)
        return;
    requestRedraw();
    itemStates[size_t(i)].removable = removable;
}

bool SMenu::isRemovable(SCore* item) const {
    const int i = indexOf(item);
    return i >= 0 && itemStates[size_t(i)].removable;
}

// Rows fill left to right, with marginX before and after each item and marginY between and below
// the rows. Example: width 300, margin 32, three items 100 wide. The first item goes at 32 and the
// second at 164, since 164 + 100 + 32 = 296 fits. The third wraps to a new row at 32. Zero-width
// items stay at 0, 0 and take no room.
bool SMenu::flow(double s, const std::vector<int>& wantedW, const std::vector<int>& wantedH,
                 std::vector<ItemState>& placed) const {
    const int A = pixelWidth();
    const int B = pixelHeight();
    int rowX = marginX;
    int rowTop = marginY;
    int rowHeight = 0;
    bool rowEmpty = true;
    for (size_t i = 0; i < placed.size(); ++i) {
        const int w = int(s * wantedW[i]);
        const int h = int(s * wantedH[i]);
        placed[i].x = 0;
        placed[i].y = 0;
        placed[i].width = w;
        placed[i].height = h;
        if (w == 0)
            continue;
        // An item too wide even for an empty row makes this scale fail, whether the check comes
        // before or after wrapping.
        if (rowX + w + marginX > A) {
            if (rowEmpty)
                return false;
            rowTop += rowHeight + marginY;
            rowX = marginX;
            rowHeight = 0;
            if (rowX + w + marginX > A)
                return false;
        }
        placed[i].x = rowX;
        placed[i].y = rowTop;
        rowX += w + marginX;
        rowHeight = std::max(rowHeight, h);
        rowEmpty = false;
    }
    return rowTop + rowHeight + marginY <= B;
}

void SMenu::layout() {
    const size_t n = items.children.size();
    while (removeButtons.children.size() < n) {
        SWidget* button = new SWidget;
        button->normalBitmap = loadNamedBitmap("menu_remove");
        button->callbacks.push_back(removeButtonClicked);
        button->fitBitmap();
        removeButtons.add(button);
    }
    while (selectMarks.children.size() < n) {
        SWidget* mark = new SWidget;
        mark->normalBitmap = loadNamedBitmap("menu_select");
        mark->isSensible = false;
        mark->fitBitmap();
        selectMarks.add(mark);
    }

    std::vector<int> wantedW(n), wantedH(n);
    for (size_t i = 0; i < n; ++i) {
        SCore* item = items.children[i];
        ItemState& state = itemStates[i];
        // Natural size is measured once, while naturalHeight is still 0, because layout later
        // resizes the item. Measuring again would feed the shrunk size back in and shrink the item
        // further at each draw.
        if (state.naturalHeight == 0) {
            state.naturalWidth = item->pixelWidth();
            state.naturalHeight = item->pixelHeight();
        }
        // Hidden items get no room. Zero-sized ones are hidden too, so the last loop also hides
        // their button and frame.
        const bool hidden = item->opacity == 0;
        wantedW[i] = hidden ? 0 : state.naturalWidth;
        wantedH[i] = hidden ? 0 : state.naturalHeight;
        if (wantedW[i] == 0 || wantedH[i] == 0)
            item->opacity = 0;
    }

    for (size_t i = 0; i < n; ++i) {
        itemStates[i].x = 0;
        itemStates[i].y = 0;
        itemStates[i].width = wantedW[i];
        itemStates[i].height = wantedH[i];
    }
    // flow writes into this scratch copy; the results are copied back and applied to the items
    // only for a scale that fits.
    std::vector<ItemState> placed(itemStates);
    double s = 1;
    for (int attempt = 0; attempt < kFitTries; ++attempt, s *= kShrinkStep) {
        if (!flow(s, wantedW, wantedH, placed))
            continue;
        for (size_t i = 0; i < n; ++i) {
            ItemState& state = itemStates[i];
            state.x = placed[i].x;
            state.y = placed[i].y;
            state.width = placed[i].width;
            state.height = placed[i].height;
            SCore* item = items.children[i];
            item->setX(state.x);
            item->setY(state.y);
            item->setWidth(state.width);
            item->setHeight(state.height);
        }
        break;
    }

    for (size_t i = 0; i < n; ++i) {
        const ItemState& state = itemStates[i];
        SCore* button = removeButtons.children[i];
        SCore* mark = selectMarks.children[i];
        button->opacity = state.removable ? 1 : 0;
        // Puts the button's right edge on the item's right edge, level with the item's top.
        button->setX(state.x + state.width - button->pixelWidth());
        button->setY(state.y);
        mark->opacity = state.selected ? 1 : 0;
        // The frame reaches marginX / 2 + 4 past each side: with margin 32 it starts 20 pixels
        // left of the item and is 40 pixels wider.
        mark->setWidth(state.width + marginX + 8);
        mark->setHeight(state.height + marginY + 8);
        mark->setX(state.x - marginX / 2 - 4);
        mark->setY(state.y - marginY / 2 - 4);
        if (items.children[i]->opacity == 0 || state.width == 0 || state.height == 0) {
            button->opacity = 0;
            mark->opacity = 0;
        }
    }
}
