#pragma once

// What a test does when an outside tool it needs (Xvfb, tovrmlx3d, ...) is
// not installed: on a developer's machine it skips with the reason; in CI
// (the environment variable CI set to "true") it fails, so that a missing
// install step turns the run red instead of hiding tests.
//
//   if (!onPath("tovrmlx3d"))
//       SKIP_FOR_MISSING_TOOL("tovrmlx3d (Debian package view3dscene) is not installed");
//
// Use it in the test body itself (it returns from the test).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

// True when the environment says this is a CI run.
inline bool missingToolsFailTheRun() {
    const char* ci = std::getenv("CI");
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

// True when program is an executable file in one of the PATH folders.
bool onPath(const char* program);

#define SKIP_FOR_MISSING_TOOL(why)                                                  \
    do {                                                                            \
        const std::string missingToolReason_ = (why);                               \
        if (missingToolsFailTheRun())                                               \
            GTEST_FAIL() << "missing tool fails the CI run: " << missingToolReason_; \
        GTEST_SKIP() << missingToolReason_;                                         \
    } while (0)
