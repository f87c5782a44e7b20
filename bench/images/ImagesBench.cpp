// Times pixdown and resizeHQ beside reference resamplers on the same input,
// and prints each pair as a ratio.
//
// resizeHQ is compared in-process, on the same pixels, with a library
// resampler that also averages areas: stb_image_resize with its box filter
// in linear colour. Only the resampling call is timed on either side; the
// goal is at most 1 times the library. The ImageMagick figure follows as a
// second line: a whole `convert -filter box -resize` run, with the time of a
// run that only reads the file beside it.
//
// pixdown is a whole program, so it is compared with whole runs of
// `convert -sample`.
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "images/BmpFile.h"
#include "images/ImageFile.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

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

// Best time of runs of resizeHQ on a fresh copy of source; the copy is made
// outside the timed part. The last result goes to *out.
double timeResizeHQ(int runs, const Bitmap& source, int w, int h, Bitmap* out) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Bitmap image = source;
        const auto start = std::chrono::steady_clock::now();
        image.resizeHQ(w, h);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        if (i == runs - 1)
            *out = image;
    }
    return best;
}

// Best time of the library's area-averaging resample of the same pixels.
double timeLibraryBox(int runs, const Bitmap& source, int w, int h, std::vector<unsigned char>& out) {
    out.assign(size_t(w) * h * 3, 0);
    return bestOf(runs, [&] {
        stbir_resize_uint8_generic(source.getData(), source.getWidth(), source.getHeight(), 0, out.data(), w, h, 0,
                                   3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
    });
}

// Largest channel difference between our result and the library's, to show
// that both did the same job.
int largestDifference(const Bitmap& ours, const std::vector<unsigned char>& theirs) {
    const unsigned char* p = ours.getData();
    int largest = 0;
    for (size_t i = 0; i < theirs.size(); ++i)
        largest = std::max(largest, std::abs(int(p[i]) - int(theirs[i])));
    return largest;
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

    struct Case {
        const char* name;
        int sourceW, sourceH, w, h;
    };
    // A photo reduced to a quarter; a canvas-sized screen grab stretched to
    // its power-of-two texture, as the texture cache does.
    const Case cases[] = {
        {"resizeHQ 4000x3000 -> 1000x750", 4000, 3000, 1000, 750},
        {"resizeHQ 704x576 -> 1024x1024", 704, 576, 1024, 1024},
    };
    double photoHqTime = 0;
    for (const Case& c : cases) {
        const Bitmap source = c.sourceW == photo.getWidth() ? photo : makePhoto(c.sourceW, c.sourceH);
        Bitmap ours;
        std::vector<unsigned char> theirs;
        // In-process runs are cheap: more of them steady the best time.
        const int inProcessRuns = 15;
        const double hqTime = timeResizeHQ(inProcessRuns, source, c.w, c.h, &ours);
        if (&c == &cases[0])
            photoHqTime = hqTime;
        const double libraryTime = timeLibraryBox(inProcessRuns, source, c.w, c.h, theirs);
        report(c.name, hqTime, "stb_image_resize box filter", libraryTime);
        std::printf("  goal: at most 1.00 times the library: %s; largest channel difference %d\n",
                    hqTime <= libraryTime ? "met" : "NOT MET", largestDifference(ours, theirs));
    }

    // The whole run, reading the file included, and nothing written: the
    // difference of two process times is too noisy to stand alone, so the
    // read-only run is shown beside it instead of subtracted.
    const double boxTime = bestOf(runs, [&] {
        const char* args[] = {kConvert, "source.bmp", "-filter", "box", "-resize", "1000x750!", "null:", nullptr};
        run(args);
    });
    const double readTime = bestOf(runs, [&] {
        const char* args[] = {kConvert, "source.bmp", "null:", nullptr};
        run(args);
    });
    report("resizeHQ 4000x3000 -> 1000x750", photoHqTime, "convert -filter box -resize (run)", boxTime);
    std::printf("(the convert run includes starting and reading the file, which alone takes %.1f ms)\n",
                readTime * 1e3);

    if (chdir("/") == 0)
        std::filesystem::remove_all(dir);
    return 0;
}
