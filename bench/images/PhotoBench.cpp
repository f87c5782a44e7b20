// Memory and time of photo imports that users' files push to the limits: a
// 99-megapixel JPEG (upright, and lying on its side), and hostile files that
// must be refused at once. Each import runs in a child process of its own, so
// that its peak resident memory is its own.
#include "images/Bitmap.h"
#include "images/ImageFile.h"
#include "images/PhotoFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool loaded = false;
    double seconds = 0;
    double peakMb = 0;
};

// Runs this program with "--load path" and measures the child.
Outcome measure(const std::string& self, const std::string& path) {
    std::vector<std::string> args = {self, "--load", path};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    Outcome outcome;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return outcome;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    outcome.peakMb = usage.ru_maxrss / 1024.0;
    return outcome;
}

bool runQuietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 99-megapixel photo-like JPEG, written by cjpeg from a streamed PPM.
bool makeHugeJpeg(const std::string& path, int w, int h) {
    {
        std::ofstream ppm("huge.ppm", std::ios::binary);
        ppm << "P6\n" << w << " " << h << "\n255\n";
        std::vector<unsigned char> row(size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = static_cast<unsigned char>((x * 255) / w);
                row[3 * x + 1] = static_cast<unsigned char>((y * 255) / h);
                row[3 * x + 2] = static_cast<unsigned char>(((x ^ y) >> 4) & 0xFF);
            }
            ppm.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
        }
    }
    const bool ok = runQuietly({"cjpeg", "-quality", "85", "-outfile", path, "huge.ppm"});
    fs::remove("huge.ppm");
    return ok;
}

void write(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    setPixdownProgram(QUIBLI_BIN_DIR "/pixdown");
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        Bitmap photo;
        return loadPhoto(argv[2], photo) ? 0 : 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path work = fs::temp_directory_path() / ("quibli_photo_bench_" + std::to_string(getpid()));
    fs::create_directories(work / "Documents");
    fs::current_path(work);

    int failures = 0;
    std::printf("photo import, each in its own process (peak resident memory)\n");
    if (!makeHugeJpeg("huge.jpg", 11520, 8592)) {
        std::printf("cannot make the 99-megapixel JPEG (cjpeg missing?)\n");
        return 1;
    }
    fs::copy_file("huge.jpg", "huge_turned.jpg");
    runQuietly({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", "huge_turned.jpg"});
    for (const char* name : {"huge.jpg", "huge_turned.jpg"}) {
        const Outcome o = measure(self, name);
        const bool met = o.loaded && o.peakMb < 1536;
        failures += !met;
        std::printf("  99 MP JPEG %-16s %s in %6.2f s, peak %7.1f MB (goal < 1536 MB)%s\n", name,
                    o.loaded ? "imported" : "FAILED", o.seconds, o.peakMb, met ? "" : "  NOT MET");
    }

    write("huge_header.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0", 29));
    write("huge_header.jpg",
          std::string("\xff\xd8\xff\xc0\0\x11\x08\xea\x60\xea\x60\x03\x01\x11\0\x02\x11\x01\x03\x11\x01", 21));
    write("garbage.webp", std::string("RIFF\x40\0\0\0WEBPVP8L\x20\0\0\0\x2f\x3f\xc0\x0f\0", 26) + std::string(40, 'x'));
    write("empty.jpg", "");
    runQuietly({"convert", "-size", "64x64", "xc:red", "q.png"});
    runQuietly({"heif-enc", "-o", "whole.heic", "q.png"});
    {
        std::ifstream in("whole.heic", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write("truncated.heic", bytes.substr(0, bytes.size() / 2));
    }
    for (const char* name : {"huge_header.png", "huge_header.jpg", "truncated.heic", "garbage.webp", "empty.jpg"}) {
        const Outcome o = measure(self, name);
        const bool met = !o.loaded && o.seconds < 1.0 && o.peakMb < 200;
        failures += !met;
        std::printf("  hostile %-19s %s in %6.3f s, peak %6.1f MB (goals < 1 s, < 200 MB)%s\n", name,
                    o.loaded ? "ACCEPTED" : "refused", o.seconds, o.peakMb, met ? "" : "  NOT MET");
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
