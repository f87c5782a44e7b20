/*
 * A tab control: a row of buttons above a switch of pages, both laid out again by arrange at every
 * draw. arrange tags every leaf of button i with the tab and the index i; selectTab reads these
 * back on a click to switch the page. The current page's button is made insensible. On the first
 * draw pages still has index -1, so no button is marked until the next draw.
 */
#include "widgets/STab.h"

#include "widgets/SAssert.h"
#include "widgets/SWidgets.h"

#include <algorithm>

namespace {

// Makes button i of tab current: only the current button is insensible.
void markCurrentButton(STab* tab, int current) {
    for (size_t i = 0; i < tab->tabs.children.size(); ++i)
        tab->tabs.children[i]->isSensible = true;
    if (current >= 0 && current < int(tab->tabs.children.size()))
        tab->tabs.children[size_t(current)]->isSensible = false;
}

void selectTab(SWidget* button, int) {
    // Widgets without the tag give null and are ignored.
    STab* tab = reinterpret_cast<STab*>(getProperty(button, "STab"));
    if (!tab)
        return;
    const int i = int(getProperty(button, "index"));
    tab->pages.setIndex(i);
    markCurrentButton(tab, i);
}

void tagButton(SCore* widget, STab* tab, int i) {
    if (widget->isA("SWidget")) {
        SWidget* leaf = static_cast<SWidget*>(widget);
        // arrange tags the buttons at every draw, so the callback is added only once while the
        // properties are simply rewritten.
        if (std::find(leaf->callbacks.begin(), leaf->callbacks.end(), selectTab) == leaf->callbacks.end())
            leaf->callbacks.push_back(selectTab);
        setProperty(leaf, "STab", reinterpret_cast<intptr_t>(tab));
        setProperty(leaf, "index", i);
    }
    if (widget->isA("SGroup"))
        for (SCore* c : static_cast<SGroup*>(widget)->children)
            tagButton(c, tab, i);
}

}  // namespace

STab::STab() {
    tabs.horizontal = true;
    tabs.hAlign = -1;
    tabs.vAlign = -1;
    tabs.spacing = 8;
    pages.animated = true;
    pages.index = -1;
    SGroup::add(&tabs);
    SGroup::add(&pages);
    sealed = true;
}

void STab::add(SCore* c) {
    if (sealed)
        S_ASSERT(0);
    SGroup::add(c);
}

void STab::arrange() {
    for (size_t i = 0; i < tabs.children.size(); ++i)
        tagButton(tabs.children[i], this, int(i));
    markCurrentButton(this, pages.getIndex());

    // The row is as tall as the tallest button, and the pages take the rest. In a 400-pixel tab
    // with 48-pixel buttons, pages starts at 48 with height -48 plus one parent height, which is
    // 352.
    int m = 0;
    for (SCore* button : tabs.children)
        m = std::max(m, button->pixelHeight());

    tabs.x = 0;
    tabs.y = 0;
    tabs.xParentWidthFactor = 0;
    tabs.yParentHeightFactor = 0;
    tabs.xScreenWidthFactor = 0;
    tabs.yScreenHeightFactor = 0;
    tabs.width = 0;
    tabs.height = m;
    tabs.widthParentWidthFactor = 1;
    tabs.heightParentHeightFactor = 0;
    tabs.widthScreenWidthFactor = 0;
    tabs.heightScreenHeightFactor = 0;
    // Centres the row and aligns shorter buttons to its bottom edge, overriding the constructor's
    // values.
    tabs.hAlign = 0;
    tabs.vAlign = 1;

    pages.x = 0;
    pages.y = m;
    pages.xParentWidthFactor = 0;
    pages.yParentHeightFactor = 0;
    pages.xScreenWidthFactor = 0;
    pages.yScreenHeightFactor = 0;
    pages.width = 0;
    pages.height = -m;
    pages.widthParentWidthFactor = 1;
    pages.heightParentHeightFactor = 1;
    pages.widthScreenWidthFactor = 0;
    pages.heightScreenHeightFactor = 0;
}

void STab::draw() {
    arrange();
    SGroup::draw();
}
