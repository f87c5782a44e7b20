/*
 * Converts each dropped name to UTF-8 in the order given and passes the list to the event routing,
 * which stores it and fires the drop slot.
 */
#include "shell/TkDragAndDropManager.h"

#include "shell/TkEvents.h"

bool TkDragAndDropManager::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames) {
    std::vector<std::string> paths;
    for (const wxString& f : filenames)
        paths.push_back(f.utf8_string());
    tkFilesDropped(paths);
    return true;
}
