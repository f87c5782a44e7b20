// pixdown: halves the decoded photo of an import until the main program can
// load it. Arguments are ignored; the file is always Documents/tmp_out.bmp
// relative to the working directory.
#include "pixdown/Pixdown.h"

int main() {
    pixdownFile("Documents/tmp_out.bmp");
    return 0;
}
