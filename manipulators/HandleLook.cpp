/*
 * Switches a handle widget between two sets of four state images, kept per widget name in a
 * process-wide table that is never freed. initHandleImages gives a widget its construction images;
 * the first setHandleLook call for that name records them as the idle set and builds the active
 * set.
 */
#include "manipulators/HandleLook.h"

#include "images/Bitmap.h"
#include "widgets/SWidget.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <map>
#include <string>

namespace {

struct LookSets {
    Bitmap* idle[4];
    Bitmap* active[4];
};

// Never destroyed, so the pointers it holds stay reachable until the process ends.
std::map<std::string, LookSets>& lookTable() {
    static std::map<std::string, LookSets>* table = new std::map<std::string, LookSets>();
    return *table;
}

void copyLook(SWidget* w, Bitmap* const set[4]) {
    w->normalBitmap = set[0];
    w->highlightedBitmap = set[1];
    w->pressedBitmap = set[2];
    w->unsensibleBitmap = set[3];
}

}  // namespace

void initHandleImages(SWidget* handle, const char* idleSkin, const char* activeSkin) {
    handle->normalBitmap = loadNamedBitmap(activeSkin);
    deriveStateBitmaps(handle);
    // The normal image is replaced only after the derivation, so the highlighted, pressed and
    // unsensible images stay those derived from the active skin.
    handle->normalBitmap = loadNamedBitmap(idleSkin);
}

void setHandleLook(SWidget* handle, bool active, const char* activeSkin) {
    std::map<std::string, LookSets>& table = lookTable();
    auto it = table.find(handle->name);
    // Widgets that share a name share the sets recorded for whichever of them switched first.
    if (it == table.end()) {
        LookSets sets;
        // The idle set is whatever the widget shows at this first call.
        sets.idle[0] = handle->normalBitmap;
        sets.idle[1] = handle->highlightedBitmap;
        sets.idle[2] = handle->pressedBitmap;
        sets.idle[3] = handle->unsensibleBitmap;
        // Derived images belong to nobody; this set lives as long as the table.
        SWidget builder;
        builder.normalBitmap = loadNamedBitmap(activeSkin);
        deriveStateBitmaps(&builder);
        sets.active[0] = builder.normalBitmap;
        sets.active[1] = builder.highlightedBitmap;
        sets.active[2] = builder.pressedBitmap;
        sets.active[3] = builder.unsensibleBitmap;
        it = table.emplace(handle->name, sets).first;
    }
    copyLook(handle, active ? it->second.active : it->second.idle);
}
