#pragma once

#include "widgets/SGroup.h"

#include <vector>

class SMenu;

// Told which item was clicked (onSelect) or had its remove button clicked
// (onRemove).
using SMenuItemCallback = void (*)(SMenu* menu, SCore* item);

// Flows any number of item widgets into rows, shrinking all of them by
// steps of 0.9 until they fit, and gives each item a remove button (skin
// "menu_remove") at its top-right corner and a selection frame (skin
// "menu_select"). Sealed: content comes through addItem.
class SMenu : public SGroup {
public:
    SMenu();

    // Adding to a menu is a programming error ("0"); use addItem.
    void add(SCore* c) override;
    bool isA(const char* className) const override;
    // Runs layout, then draws the buttons and frames in front of the items.
    void draw() override;

    // Appends an item and makes every leaf of it select the item on click.
    virtual void addItem(SCore* item);
    // Items not in the menu are ignored; queries about them answer false.
    virtual void select(SCore* item);
    virtual void deselect(SCore* item);
    virtual bool isSelected(SCore* item) const;
    virtual void setRemovable(SCore* item, bool removable);
    virtual bool isRemovable(SCore* item) const;
    // Measures new items, flows them and places buttons and frames. Needs no
    // GL context.
    virtual void layout();

    // Position of item in items, or -1.
    int indexOf(const SCore* item) const;

    bool multiSelect = true;
    SGroup items;
    int marginX = 32;
    int marginY = 32;
    SGroup removeButtons;
    SGroup selectMarks;
    // Defaults: fade the item out; toggle the selection (shaking a newly
    // selected item).
    SMenuItemCallback onRemove;
    SMenuItemCallback onSelect;

    // Per item, indexed like items.children.
    struct ItemState {
        bool selected = false;
        bool removable = true;
        int naturalWidth = 0;
        int naturalHeight = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    std::vector<ItemState> itemStates;
    bool sealed = false;

private:
    // Places every item at scale s into placed (x, y, width, height); false
    // when they do not fit into the menu.
    bool flow(double s, const std::vector<int>& wantedW, const std::vector<int>& wantedH,
              std::vector<ItemState>& placed) const;
};

// The menu's default reactions, for owners that wrap them.
void toggleMenuItem(SMenu* menu, SCore* item);
void fadeOutMenuItem(SMenu* menu, SCore* item);
