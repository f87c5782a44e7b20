// Placeholder entry point until the application shell lands.
#include "images/ImageFile.h"

#include <cstdio>

int main() {
    initImageHandlers();
    std::printf("Quibli\n");
    return 0;
}
