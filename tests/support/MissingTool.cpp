/*
 * Searches each PATH entry for an executable named program; returns false when PATH is unset.
 */
#include "MissingTool.h"

#include <sstream>
#include <unistd.h>

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry is skipped rather than taken as the current directory.
        if (dir.empty())
            continue;
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
