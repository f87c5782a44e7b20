#pragma once

// Where the main-screen benchmarks run: an offscreen GL context of the given
// size, current for the whole run, and a scratch working folder like the
// program's (the source tree's Resources/ and Models/ linked in, an empty
// Documents/) as the current folder. Both go when the workplace does.

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class BenchWorkplace {
public:
    BenchWorkplace(int width, int height) : pixels(size_t(width) * height * 4) {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height)) {
            std::printf("no offscreen GL context\n");
            return;
        }
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / "quibli-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            folder.clear();
            return;
        }
        const std::string source = QUIBLI_SOURCE_DIR;
        fs::create_directory_symlink(source + "/Resources", folder + "/Resources");
        fs::create_directory_symlink(source + "/Models", folder + "/Models");
        fs::create_directory(folder + "/Documents");
        fs::current_path(folder);
        ready = true;
    }
    ~BenchWorkplace() {
        if (!folder.empty()) {
            std::error_code ec;
            std::filesystem::current_path(QUIBLI_SOURCE_DIR, ec);
            std::filesystem::remove_all(folder, ec);
        }
        if (context)
            OSMesaDestroyContext(context);
    }
    BenchWorkplace(const BenchWorkplace&) = delete;
    BenchWorkplace& operator=(const BenchWorkplace&) = delete;

    bool ok() const { return ready; }

private:
    std::vector<unsigned char> pixels;
    OSMesaContext context = nullptr;
    std::string folder;
    bool ready = false;
};
