#include "images/ImageFile.h"

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/FileMgr.h"

#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kMaxDirectWidth = 1368;
constexpr int kMaxDirectHeight = 1024;
const char* const kTmpOut = "Documents/tmp_out.bmp";

std::string& pixdownPath() {
    static std::string path;
    if (path.empty()) {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = ".";
        if (n > 0) {
            exe[n] = 0;
            dir = exe;
            dir.erase(dir.find_last_of('/'));
        }
        path = dir + "/pixdown";
    }
    return path;
}

std::string& djpegPath() {
    static std::string path = "djpeg";
    return path;
}

}  // namespace

bool copyFileContents(const char* from, const char* to) {
    FILE* in = std::fopen(from, "rb");
    if (!in)
        return false;
    FILE* out = std::fopen(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && std::fwrite(buffer, 1, n, out) == n;
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}

namespace {

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool importThroughConverters(const char* path, int& width, int& height, unsigned char*& pixels, bool& hasAlpha) {
    const std::string tmpIn = converterInputName(path);
    if (!copyFileContents(path, tmpIn.c_str())) {
        FileMgr::remove(tmpIn.c_str());  // a copy cut short, e.g. on a full disk
        return false;
    }
    FileMgr::remove(kTmpOut);

    // Without -rgb a grey JPEG comes out as an 8-bit palette BMP, which the
    // 24-bit reader of pixdown cannot take, and the photo would fail to import.
    const char* djpegArgs[] = {"djpeg", "-dct", "int", "-rgb", "-bmp", "-outfile", kTmpOut, tmpIn.c_str(), nullptr};
    runProgramAndWait(djpegPath(), djpegArgs);
    // pixdown always works on the fixed path; the argument is informative.
    const char* pixdownArgs[] = {"pixdown", kTmpOut, nullptr};
    runProgramAndWait(pixdownPath(), pixdownArgs);

    const bool ok = importImage(kTmpOut, width, height, pixels, hasAlpha);
    FileMgr::remove(tmpIn.c_str());
    FileMgr::remove(kTmpOut);
    return ok;
}

}  // namespace

// A JPEG file cut short: the decoders fill the missing rows with grey and
// report success, so the cut is found by walking the file's segments from
// the start marker to the end marker. Segments with a length (thumbnails
// inside them included) are stepped over whole; after a start of scan the
// entropy data runs to the next marker, since a 0xFF inside it is always
// followed by 0x00 or a restart number. Whatever follows the end marker is
// not looked at. Only files that begin like a JPEG are judged.
bool isTruncatedJpeg(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(in);
    const size_t size = bytes.size();
    if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return false;
    size_t pos = 2;
    while (pos + 1 < size) {
        if (bytes[pos] != 0xFF)
            return true;  // lost in the structure: not a whole file
        const unsigned char marker = bytes[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9)
            return false;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (pos + 3 >= size)
            return true;
        pos += 2 + ((size_t(bytes[pos + 2]) << 8) | bytes[pos + 3]);
        if (marker != 0xDA)
            continue;
        while (pos + 1 < size &&
               !(bytes[pos] == 0xFF && bytes[pos + 1] != 0x00 && !(bytes[pos + 1] >= 0xD0 && bytes[pos + 1] <= 0xD7)))
            ++pos;
    }
    return true;
}

void initImageHandlers() {
    static bool done = false;
    if (done)
        return;
    done = true;
    wxInitAllImageHandlers();
    // The BMP handler is otherwise added by the application object's start-up,
    // which tools and tests do not have.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
}

std::string converterInputName(const char* importedPath) {
    std::string name = "Documents/tmp_in";
    const char* dot = std::strrchr(importedPath, '.');
    if (!dot)
        return name;
    // Only letters, digits, '.' and '_' survive, so the name cannot leave
    // the folder or mean anything to the converter.
    for (const char* p = dot; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_';
        name += safe ? char(c) : '_';
    }
    return name;
}

void setPixdownProgram(const std::string& path) { pixdownPath() = path; }
const std::string& pixdownProgram() { return pixdownPath(); }
void setJpegConverterProgram(const std::string& path) { djpegPath() = path; }
const std::string& jpegConverterProgram() { return djpegPath(); }

bool runProgramAndWait(const std::string& program, const char* const* args) {
    pid_t pid;
    const bool hasSlash = program.find('/') != std::string::npos;
    int rc = hasSlash ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(args), environ)
                      : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(args), environ);
    if (rc != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A program that exec could not start exits with 127.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

namespace {

// Decodes a file with the desktop image library into a malloc'd block (see
// importImage), without any size rule.
bool decodeWithLibrary(const char* path, int& width, int& height, unsigned char*& pixels, bool& hasAlpha) {
    initImageHandlers();
    wxLogNull quiet;

    if (isTruncatedJpeg(path))
        return false;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY))
        return false;
    const bool alpha = image.HasAlpha();
    const int w = image.GetWidth(), h = image.GetHeight();
    const size_t count = size_t(w) * h;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(count * (alpha ? 4 : 3) + 1));
    if (!block)
        return false;
    const unsigned char* rgb = image.GetData();
    if (!alpha) {
        std::memcpy(block, rgb, count * 3);
    } else {
        const unsigned char* a = image.GetAlpha();
        for (size_t i = 0; i < count; ++i) {
            block[4 * i] = rgb[3 * i];
            block[4 * i + 1] = rgb[3 * i + 1];
            block[4 * i + 2] = rgb[3 * i + 2];
            block[4 * i + 3] = a[i];
        }
    }
    width = w;
    height = h;
    pixels = block;
    hasAlpha = alpha;
    return true;
}

}  // namespace

bool importImage(const char* path, int& width, int& height, unsigned char*& pixels, bool& hasAlpha) {
    width = height = 0;
    pixels = nullptr;
    hasAlpha = false;
    int w, h;
    unsigned char* block;
    bool alpha;
    if (!decodeWithLibrary(path, w, h, block, alpha))
        return false;
    if (w <= 1 || h <= 1 || w > kMaxDirectWidth || h > kMaxDirectHeight) {
        std::free(block);
        if (w <= 1 || h <= 1)
            return false;
        return importThroughConverters(path, width, height, pixels, hasAlpha);
    }
    width = w;
    height = h;
    pixels = block;
    hasAlpha = alpha;
    return true;
}

bool decodeImageFile(const char* path, Bitmap& out) {
    int w, h;
    unsigned char* block;
    bool alpha;
    if (!decodeWithLibrary(path, w, h, block, alpha))
        return false;
    out.setTransparencyFlag(alpha);
    out.adoptPixels(block, w, h);
    return true;
}

void adoptPixelBlock(Bitmap& image, unsigned char* block, int w, int h, bool hasAlpha) {
    image.setTransparencyFlag(hasAlpha);
    image.adoptPixels(block, w, h);
}

bool exportImage(const char* path, int width, int height, const unsigned char* pixels) {
    const std::string p = path;
    wxBitmapType type;
    if (endsWith(p, ".jpg") || endsWith(p, ".jpeg") || endsWith(p, ".JPG") || endsWith(p, ".JPEG"))
        type = wxBITMAP_TYPE_JPEG;
    else if (endsWith(p, ".gif") || endsWith(p, ".GIF"))
        type = wxBITMAP_TYPE_GIF;
    else if (endsWith(p, ".bmp") || endsWith(p, ".BMP"))
        type = wxBITMAP_TYPE_BMP;
    else if (endsWith(p, ".tif") || endsWith(p, ".tiff") || endsWith(p, ".TIF") || endsWith(p, ".TIFF"))
        type = wxBITMAP_TYPE_TIFF;
    else if (endsWith(p, ".png") || endsWith(p, ".PNG"))
        type = wxBITMAP_TYPE_PNG;
    else
        return false;
    if (width <= 0 || height <= 0)
        return false;

    initImageHandlers();
    wxLogNull quiet;
    wxImage image(width, height, false);
    image.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    std::memcpy(image.GetData(), pixels, size_t(width) * height * 3);
    // The library's writers do not all notice a failed write, so the file
    // is encoded in memory and written here, where every write, the flush
    // and the close are checked.
    wxMemoryOutputStream encoded;
    if (!image.SaveFile(encoded, type))
        return false;
    const wxStreamBuffer* buffer = encoded.GetOutputStreamBuffer();
    const size_t size = size_t(encoded.GetLength());
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(buffer->GetBufferStart(), 1, size, out) == size;
    const bool flushed = std::fflush(out) == 0;
    const bool closed = std::fclose(out) == 0;
    return written && flushed && closed;
}

void Bitmap::load(const char* path) {
    if (FileMgr::isCrypted(path) || is24BitUncompressedBMP(path)) {
        readOwnBmp(path, *this);
        return;
    }
    int w, h;
    unsigned char* block;
    bool alpha;
    if (importImage(path, w, h, block, alpha) && w != 0 && h != 0) {
        setTransparencyFlag(alpha);
        adoptPixels(block, w, h);
        return;
    }
    resize(0, 0);
}

bool Bitmap::save(const char* path, bool own) {
    if (own)
        return writeOwnBmp(path, *this, true);
    if (!transparencyFlag)
        return exportImage(path, width, height, data);
    if (width == 0 || height == 0)
        return false;
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
        std::memcpy(&rgb[3 * i], data + 4 * i, 3);
    return exportImage(path, width, height, rgb.data());
}

bool Bitmap::is24BitUncompressedBMP(const char* path) { return isOwnBmpCompatible(path); }
