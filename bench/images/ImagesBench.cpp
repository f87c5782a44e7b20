// Times pixdown and resizeHQ beside the reference image tool on the same
// input, and prints each pair as a ratio.
//
// pixdown is a whole program, so it is compared with whole runs of
// `convert -sample`. resizeHQ runs in-process; the reference's time is its
// `-filter box -resize` run minus a plain read-and-write run of the same file,
// so that both sides are charged for the resampling alone.
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "images/BmpFile.h"
#include "images/ImageFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

const char* const kConvert = "/usr/bin/convert";

bool run(const char* const* args) { return runProgramAndWait(args[0], args); }

// A photo-like test image: smooth gradients with some texture.
Bitmap makePhoto(int w, int h) {
    Bitmap image(w, h);
    unsigned char* p = image.getData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = static_cast<unsigned char>((x * 255) / w);
            p[1] = static_cast<unsigned char>((y * 255) / h);
            p[2] = static_cast<unsigned char>((x ^ y) & 0xff);
        }
    return image;
}

void report(const char* what, double ours, const char* reference, double theirs) {
    std::printf("%-34s %9.1f ms   %-34s %9.1f ms   ratio %.2f\n", what, ours * 1e3, reference, theirs * 1e3,
                ours / theirs);
}

}  // namespace

int main() {
    if (access(kConvert, X_OK) != 0) {
        std::printf("%s is missing; install imagemagick to compare.\n", kConvert);
        return 1;
    }
    const std::string dir = (std::filesystem::temp_directory_path() / "quibli-bench-images").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/Documents");
    if (chdir(dir.c_str()) != 0)
        return 1;

    const Bitmap photo = makePhoto(4000, 3000);
    writeOwnBmp("source.bmp", photo, false);
    const std::string pixdown = QUIBLI_BIN_DIR "/pixdown";

    const int runs = 5;
    const double pixdownTime = bestOf(runs, [&] {
        std::filesystem::copy_file("source.bmp", "Documents/tmp_out.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
        const char* args[] = {pixdown.c_str(), "Documents/tmp_out.bmp", nullptr};
        run(args);
    });
    const double copyTime = bestOf(runs, [&] {
        std::filesystem::copy_file("source.bmp", "Documents/tmp_out.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    });
    const double sampleTime = bestOf(runs, [&] {
        const char* args[] = {kConvert, "source.bmp", "-sample", "500x375!", "BMP3:sampled.bmp", nullptr};
        run(args);
    });
    report("pixdown 4000x3000 -> 500x375", pixdownTime - copyTime, "convert -sample", sampleTime);

    const double hqTime = bestOf(runs, [&] {
        Bitmap image = photo;
        image.resizeHQ(1000, 750);
    });
    const double copyBitmapTime = bestOf(runs, [&] { Bitmap image = photo; });
    const double boxTime = bestOf(runs, [&] {
        const char* args[] = {kConvert, "source.bmp", "-filter", "box", "-resize", "1000x750!", "BMP3:box.bmp",
                              nullptr};
        run(args);
    });
    const double ioTime = bestOf(runs, [&] {
        const char* args[] = {kConvert, "source.bmp", "BMP3:plain.bmp", nullptr};
        run(args);
    });
    report("resizeHQ 4000x3000 -> 1000x750", hqTime - copyBitmapTime, "convert -filter box -resize (net)",
           std::max(1e-6, boxTime - ioTime));
    std::printf("(convert -filter box -resize whole run %.1f ms, plain read+write %.1f ms)\n", boxTime * 1e3,
                ioTime * 1e3);

    if (chdir("/") == 0)
        std::filesystem::remove_all(dir);
    return 0;
}
