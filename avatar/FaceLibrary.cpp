#include "avatar/FaceLibrary.h"

#include "avatar/PartFiles.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/FileMgr.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char* const kDocumentsFolder = "Documents/";
const char* const kResourcesFolder = "Resources/";

namespace {

const char* const kCounterName = "face_list";
const char* const kThumbnailSuffix = "_face_thumbnail.bmp";
// The data files of a face, in the order they are saved and erased.
const char* const kDataSuffixes[4] = {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2"};
const char* const kTemporarySuffix = ".tmp";

std::string facePath(int n, const char* suffix) {
    return std::string(kDocumentsFolder) + std::to_string(n) + suffix;
}

std::string counterPath() { return std::string(kDocumentsFolder) + kCounterName; }

// The leading decimal number of text as the C library's atoi reads it
// (blanks, a sign, digits up to the first non-digit; none give 0), held
// inside the int range.
long long leadingNumber(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < INT_MAX)
            value = value * 10 + (*p - '0');
    if (value > INT_MAX)
        value = INT_MAX;
    return negative ? -value : value;
}

// The value in the counter file; false when it does not open.
bool readCounter(long long& value) {
    FileMgr f(counterPath().c_str(), "r");
    if (!f.isOpen())
        return false;
    char text[17] = {};
    f.read(text, 16);
    value = leadingNumber(text);
    return true;
}

// Every n with a file "n_face_thumbnail.bmp" in Documents/, ascending.
std::vector<int> thumbnailNumbers() {
    std::vector<int> numbers;
    DIR* dir = opendir(kDocumentsFolder);
    if (!dir)
        return numbers;
    const size_t suffixLength = std::strlen(kThumbnailSuffix);
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        size_t digits = 0;
        while (name[digits] >= '0' && name[digits] <= '9')
            ++digits;
        // Numbers are written without leading zeros.
        if (digits == 0 || digits > 10 || (digits > 1 && name[0] == '0'))
            continue;
        if (std::strcmp(name + digits, kThumbnailSuffix) != 0 || std::strlen(name) != digits + suffixLength)
            continue;
        // Ten digits may still lie beyond the int range.
        if (digits == 10 && std::strncmp(name, "2147483647", 10) > 0)
            continue;
        numbers.push_back(int(leadingNumber(name)));
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Flushes a written file to the disk; false when that fails.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes renames inside Documents/ durable. Some file systems refuse to sync
// a directory; the renames are then as durable as they can be made.
void syncDocumentsFolder() {
    const int fd = ::open(kDocumentsFolder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Writes bytes (scrambled when asked) to path and checks that all of them
// reached the disk.
bool writeFileDurably(const std::string& path, const void* bytes, size_t size, bool scrambled) {
    {
        FileMgr f(path.c_str(), scrambled ? "wc" : "w");
        if (!f.isOpen())
            return false;
        f.write(bytes, size);
    }
    return syncFile(path) && FileMgr::getFileSize(path.c_str()) == long(size);
}

bool writeTemporary(int step, int n, const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2,
                    const Bitmap& texture2, const Bitmap& thumbnail) {
    const int file = step / 2;
    if (file < 2) {
        const std::vector<uint8_t> bytes = encodeOwnBmp(file == 0 ? texture1 : texture2);
        return writeFileDurably(facePath(n, kDataSuffixes[file]) + kTemporarySuffix, bytes.data(), bytes.size(),
                                true);
    }
    if (file < 4) {
        const Mesh& mesh = file == 2 ? mesh1 : mesh2;
        // The object line names the final file, as a direct save would.
        const std::string name = std::to_string(n) + kDataSuffixes[file];
        const std::string text = mesh.formatObj(name.c_str(), mesh.perVertexTextureCoordinates());
        if (text.empty())
            return false;
        return writeFileDurably(facePath(n, kDataSuffixes[file]) + kTemporarySuffix, text.data(), text.size(), true);
    }
    if (file == 4) {
        // The thumbnail is a standard BMP file, written plain.
        const std::vector<uint8_t> bytes = encodeOwnBmp(thumbnail);
        return writeFileDurably(facePath(n, kThumbnailSuffix) + kTemporarySuffix, bytes.data(), bytes.size(), false);
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%d\n", n);
    return writeFileDurably(counterPath() + kTemporarySuffix, text, size_t(length), false);
}

std::string finalName(int step, int n) {
    const int file = step / 2;
    if (file < 4)
        return facePath(n, kDataSuffixes[file]);
    if (file == 4)
        return facePath(n, kThumbnailSuffix);
    return counterPath();
}

// The counts every saved face's meshes add up to. The creator deforms the
// generic head and ears (joined) without adding or taking away any vertex or
// triangle, then splits the triangles at the back seam: model 1 keeps every
// vertex and the other triangles, model 2 (the seam patch) has three own
// vertices per triangle. Zero where Models/ does not hold the generic meshes.
struct FaceShape {
    size_t vertices = 0;
    size_t triangles = 0;
};

FaceShape readFaceShape() {
    FaceShape shape;
    for (const char* name : {"head.obj", "ears.obj"}) {
        Mesh generic;
        readPartMesh((std::string(kModelsFolder) + name).c_str(), generic);
        if (generic.vertices.empty())
            return FaceShape();
        shape.vertices += generic.vertices.size();
        shape.triangles += generic.triangles.size();
    }
    return shape;
}

enum class FaceCondition { absent, damaged, whole };

// A face is there when its thumbnail loads larger than 1 x 1; it is whole
// when, besides, both textures load complete and both meshes load with the
// counts of FaceShape. damagedFile names the first file found not whole.
FaceCondition faceCondition(int n, const FaceShape& shape, std::string* damagedFile = nullptr) {
    Bitmap picture;
    readPartTexture(thumbnailPath(n).c_str(), picture);
    if (picture.getWidth() <= 1 || picture.getHeight() <= 1)
        return FaceCondition::absent;
    auto damaged = [&](int file) {
        if (damagedFile)
            *damagedFile = facePath(n, kDataSuffixes[file]);
        return FaceCondition::damaged;
    };
    for (int file = 0; file < 2; ++file) {
        readPartTexture(facePath(n, kDataSuffixes[file]).c_str(), picture);
        if (picture.getWidth() == 0 || picture.getHeight() == 0)
            return damaged(file);
    }
    Mesh head, seam;
    readPartMesh(facePath(n, kDataSuffixes[2]).c_str(), head);
    if (head.triangles.empty() || (shape.vertices != 0 && head.vertices.size() != shape.vertices))
        return damaged(2);
    const std::string seamPath = facePath(n, kDataSuffixes[3]);
    if (FileMgr::getFileSize(seamPath.c_str()) <= 0)
        return damaged(3);
    readPartMesh(seamPath.c_str(), seam);
    if (shape.triangles != 0) {
        if (seam.vertices.size() != 3 * seam.triangles.size())
            return damaged(3);
        if (head.triangles.size() + seam.triangles.size() != shape.triangles)
            return damaged(2);
    }
    return FaceCondition::whole;
}

}  // namespace

int nextFaceNumber() {
    long long last = 0;
    readCounter(last);
    // A counter at the very top still leaves the top number itself.
    if (last >= INT_MAX)
        last = INT_MAX - 1;
    const std::vector<int> used = thumbnailNumbers();
    if (!used.empty() && used.back() > last)
        last = used.back();
    if (last < 0)
        last = 0;
    if (last < INT_MAX)
        return int(last + 1);
    // The numbers above are used up: the lowest one no thumbnail file
    // claims, so that no face, not even a half-erased one, is replaced.
    int free = 1;
    for (int n : used) {
        if (n > free)
            break;
        if (n == free) {
            if (free == INT_MAX)
                return -1;
            ++free;
        }
    }
    return free;
}

// Steps: for each of texture 1, texture 2, model 1, model 2, thumbnail and
// the counter, write the temporary file, then rename it into place; a last
// step makes the renames durable. Before the thumbnail goes in, the data
// renames are made durable, so that a present thumbnail implies them.
FaceSaver::FaceSaver(const Mesh& m1, const Bitmap& t1, const Mesh& m2, const Bitmap& t2, const Bitmap& thumb)
    : mesh1(m1), texture1(t1), mesh2(m2), texture2(t2), thumbnail(thumb), n(nextFaceNumber()), failed(n < 0) {}

int FaceSaver::stepCount() { return 13; }

bool FaceSaver::step() {
    if (failed || isDone())
        return false;
    const int s = next++;
    if (s == 12) {
        syncDocumentsFolder();
        return false;
    }
    bool ok;
    if (s % 2 == 0) {
        if (s == 8)
            syncDocumentsFolder();
        ok = writeTemporary(s, n, mesh1, texture1, mesh2, texture2, thumbnail);
    } else {
        const std::string target = finalName(s, n);
        ok = std::rename((target + kTemporarySuffix).c_str(), target.c_str()) == 0;
    }
    if (ok)
        return true;
    FileMgr::remove((finalName(s, n) + kTemporarySuffix).c_str());
    // Once the thumbnail is in place the face is saved and listed; a counter
    // that cannot follow only costs nextFaceNumber a look at the thumbnails.
    if (s >= 10) {
        next = 12;
        return true;
    }
    // The data files already in place go again: a failed save leaves the
    // library as it found it.
    for (int done = 1; done < s; done += 2)
        FileMgr::remove(finalName(done, n).c_str());
    failed = true;
    return false;
}

int saveFace(const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2, const Bitmap& texture2,
             const Bitmap& thumbnail) {
    FaceSaver saver(mesh1, texture1, mesh2, texture2, thumbnail);
    while (saver.step()) {
    }
    return saver.number();
}

bool faceExists(int n) { return faceCondition(n, readFaceShape()) == FaceCondition::whole; }

void loadFace(int n, Mesh& mesh1, Bitmap& texture1, Mesh& mesh2, Bitmap& texture2, std::string& thumbnail) {
    readPartTexture(facePath(n, kDataSuffixes[0]).c_str(), texture1);
    readPartTexture(facePath(n, kDataSuffixes[1]).c_str(), texture2);
    readPartMesh(facePath(n, kDataSuffixes[2]).c_str(), mesh1);
    readPartMesh(facePath(n, kDataSuffixes[3]).c_str(), mesh2);
    thumbnail = thumbnailPath(n);
}

std::string thumbnailPath(int n) { return facePath(n, kThumbnailSuffix); }

void eraseFaceFiles(int n) {
    std::string paths[5];
    for (int i = 0; i < 4; ++i)
        paths[i] = facePath(n, kDataSuffixes[i]);
    paths[4] = thumbnailPath(n);
    for (const std::string& path : paths) {
        {
            FileMgr truncate(path.c_str(), "w");
        }
        FileMgr::remove(path.c_str());
    }
}

void copyFileIfMissing(const char* source, const char* destination) {
    {
        FileMgr existing(destination, "r");
        if (existing.isOpen())
            return;
    }
    FILE* in = std::fopen(source, "rb");
    if (!in)
        return;
    const std::string temporary = std::string(destination) + kTemporarySuffix;
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return;
    }
    char buffer[1 << 16];
    size_t got;
    bool ok = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), destination) != 0)
        FileMgr::remove(temporary.c_str());
}

void seedSampleFace() {
    {
        FileMgr counter(counterPath().c_str(), "r");
        if (counter.isOpen())
            return;
    }
    const char* const names[5] = {"0_face_model1", "0_face_model2", "0_face_texture1", "0_face_texture2",
                                  "0_face_thumbnail.bmp"};
    for (const char* name : names)
        copyFileIfMissing((std::string(kResourcesFolder) + name).c_str(),
                          (std::string(kDocumentsFolder) + name).c_str());
    syncDocumentsFolder();
}

std::vector<int> listedFaceNumbers() {
    std::vector<int> listed;
    const FaceShape shape = readFaceShape();
    for (int n : thumbnailNumbers()) {
        std::string damagedFile;
        switch (faceCondition(n, shape, &damagedFile)) {
        case FaceCondition::whole:
            listed.push_back(n);
            break;
        case FaceCondition::damaged:
            std::printf("Face %d skipped: '%s' is damaged.\n", n, damagedFile.c_str());
            std::fflush(stdout);
            break;
        case FaceCondition::absent:
            break;
        }
    }
    return listed;
}
