#include "widgets/SAssert.h"

#include <cstdio>
#include <cstdlib>

// Flushing stdout first keeps earlier output ahead of the message; abort then stops without normal
// exit handling.
void stopOnFailedAssertion(const char* module, const char* condition) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed in %s: %s\n", module, condition);
    std::abort();
}
