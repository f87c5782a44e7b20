#pragma once

#include <wx/dnd.h>

// The frame's file drop target: records the dropped paths in order and
// fires the filesDropped slot.
class TkDragAndDropManager : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;
};
