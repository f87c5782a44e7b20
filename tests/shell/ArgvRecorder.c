/* Writes argv[0] and every argument, each followed by a zero byte, to the
 * file named by QUIBLI_ARGV_RECORD, then exits with QUIBLI_ARGV_EXIT. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    const char* path = getenv("QUIBLI_ARGV_RECORD");
    const char* code = getenv("QUIBLI_ARGV_EXIT");
    if (path) {
        FILE* f = fopen(path, "wb");
        if (!f)
            return 99;
        for (int i = 0; i < argc; ++i)
            fwrite(argv[i], 1, strlen(argv[i]) + 1, f);
        fclose(f);
    }
    return code ? atoi(code) : 0;
}
