// Memory and time of photo imports that users' files push to the limits: a
// 99-megapixel JPEG (upright, and lying on its side), and hostile files that
// must be refused at once: among them a GIF whose one frame is far larger
// than its screen, a TIFF that gives its size twice and a tiny WebP that
// claims a huge picture. Each import runs in a child process of its own, so
// that its peak resident memory is its own.
#include "images/Bitmap.h"
#include "images/ImageFile.h"
#include "images/PhotoFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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

void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}

void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// GIF LZW (variable code width from 3 bits, codes packed low bit first) of
// count pixels of colour 0 with a 2-bit palette.
std::string lzwOfOneColour(uint64_t count) {
    constexpr int kClear = 4, kEnd = 5, kFirstFree = 6, kMaxCodes = 4096;
    std::vector<int16_t> next(size_t(kMaxCodes), -1);  // the code of (code, colour 0), -1 when none
    std::string out;
    uint32_t bits = 0;
    int bitCount = 0, width = 3, free = kFirstFree;
    auto emit = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            out += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    auto reset = [&] {
        emit(kClear);
        std::fill(next.begin(), next.end(), int16_t(-1));
        width = 3;
        free = kFirstFree;
    };
    reset();
    int prefix = 0;
    for (uint64_t i = 1; i < count; ++i) {
        if (next[size_t(prefix)] >= 0) {
            prefix = next[size_t(prefix)];
            continue;
        }
        emit(prefix);
        next[size_t(prefix)] = int16_t(free++);
        if (free - 1 == 1 << width && width < 12)
            ++width;
        if (free == kMaxCodes)
            reset();
        prefix = 0;
    }
    emit(prefix);
    emit(kEnd);
    if (bitCount > 0)
        out += char(bits & 0xFF);
    return out;
}

// A GIF with a screen of screenW x screenH and one frame of frameW x frameH
// in it, all of one colour, its pixels properly coded.
std::string gifWithLargeFrame(int screenW, int screenH, int frameW, int frameH) {
    std::string s = "GIF89a";
    put16(s, uint32_t(screenW));
    put16(s, uint32_t(screenH));
    s += char(0x81);  // a global palette of 4 colours
    s += '\0';
    s += '\0';
    s += std::string("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12);
    s += ',';
    put16(s, 0);
    put16(s, 0);
    put16(s, uint32_t(frameW));
    put16(s, uint32_t(frameH));
    s += '\0';
    s += char(2);  // LZW minimum code size
    const std::string data = lzwOfOneColour(uint64_t(frameW) * uint64_t(frameH));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        s += char(n);
        s.append(data, at, n);
    }
    s += '\0';
    s += ';';
    return s;
}

// A grey TIFF of one shade, rows PackBits-coded, that gives its size twice:
// first width x height (what the decoder takes), then laterW x laterH.
std::string tiffWithSizeTwice(int width, int height, int laterW, int laterH) {
    std::string row;
    for (int left = width; left > 0; left -= 128) {
        const int run = std::min(left, 128);
        row += char(257 - run);
        row += char(0x80);
    }
    const uint32_t entries = 11;
    const uint32_t stripAt = 8 + 2 + 12 * entries + 4;
    std::string s = "II*";
    s += '\0';
    put32(s, 8);
    put16(s, entries);
    auto entry = [&s](uint32_t tag, uint32_t type, uint32_t value) {
        put16(s, tag);
        put16(s, type);
        put32(s, 1);
        put32(s, value);
    };
    entry(256, 4, uint32_t(width));
    entry(257, 4, uint32_t(height));
    entry(258, 3, 8);
    entry(259, 3, 32773);
    entry(262, 3, 1);
    entry(273, 4, stripAt);
    entry(277, 3, 1);
    entry(278, 4, uint32_t(height));
    entry(279, 4, uint32_t(row.size() * size_t(height)));
    entry(256, 4, uint32_t(laterW));
    entry(257, 4, uint32_t(laterH));
    put32(s, 0);
    s.reserve(s.size() + row.size() * size_t(height));
    for (int y = 0; y < height; ++y)
        s += row;
    return s;
}

// A 16 x 16 red lossy WebP (64 bytes, as cwebp writes it) whose header was
// made to claim 10000 x 9999 pixels.
std::string tinyWebPClaimingHugeSize() {
    static const unsigned char kBytes[] = {
        0x52, 0x49, 0x46, 0x46, 0x38, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x20,
        0x2c, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x27, 0x0f, 0x27, 0x02, 0xc0,
        0x4c, 0x25, 0xa0, 0x02, 0x74, 0xba, 0x00, 0x03, 0x98, 0x00, 0xfe, 0xee, 0x43, 0x1f, 0xee, 0x6c,
        0x73, 0x8b, 0x70, 0x57, 0xff, 0x6d, 0x0f, 0xff, 0x5a, 0x1f, 0xfe, 0xb4, 0x3f, 0xe9, 0x40, 0x00};
    return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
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
    // A 20000 x 20000 frame in a 1368 x 1024 screen, a TIFF that says
    // 9000 x 9000 first and 1000 x 1000 after, 64 bytes claiming 10000 x 9999.
    write("large_frame.gif", gifWithLargeFrame(1368, 1024, 20000, 20000));
    write("size_twice.tif", tiffWithSizeTwice(9000, 9000, 1000, 1000));
    write("huge_claim.webp", tinyWebPClaimingHugeSize());
    for (const char* name : {"huge_header.png", "huge_header.jpg", "truncated.heic", "garbage.webp", "empty.jpg",
                             "large_frame.gif", "size_twice.tif", "huge_claim.webp"}) {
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
