#pragma once

// Tiny figures for the order tests and the real readers that check what an
// order sends: libzip for the archive, tovrmlx3d (Debian package
// view3dscene) for the scene and djpeg for the textures.

#include "RunProgram.h"
#include "TinyImages.h"
#include "geometry/Mesh.h"
#include "upload/OrderPackage.h"

#include <zip.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Two triangles spanning the box from low to high, textured corner to
// corner: the smallest part whose bounding box is that box.
inline Mesh slab(Point low, Point high) {
    Mesh mesh;
    mesh.vertices = {low, Point(high.x, low.y, low.z), high, Point(low.x, high.y, high.z)};
    Triangle a, b;
    a.v[0] = 0, a.v[1] = 1, a.v[2] = 2;
    b.v[0] = 0, b.v[1] = 2, b.v[2] = 3;
    mesh.triangles = {a, b};
    mesh.textureCoordinates = {Point(0, 1, 0), Point(1, 1, 0), Point(1, 0, 0),
                               Point(0, 1, 0), Point(1, 0, 0), Point(0, 0, 0)};
    return mesh;
}

// Face, hair and body of a figure 1.8 units tall (y from -0.2 to 1.6), off
// centre in x and z, each with a texture of its own odd size.
inline std::vector<OrderPart> tinyFigure() {
    return {
        {"face", slab(Point(0.6, 1.2, -0.1), Point(0.9, 1.5, 0.1)), makeLetterF()},
        {"hair", slab(Point(0.55, 1.3, -0.15), Point(0.95, 1.6, 0.05)), makeNoise(7, 3, false, 7)},
        {"body", slab(Point(0.4, -0.2, -0.3), Point(1.1, 1.25, 0.2)), makeNoise(9, 11, true, 9)},
    };
}

inline size_t countOf(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++n;
    return n;
}

struct ZipEntry {
    std::string bytes;
    int method = -1;  // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
};

// Every entry of the archive at path, read through libzip with its
// consistency checks; false when it does not open or an entry cannot be read.
inline bool readZip(const std::string& path, std::map<std::string, ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 ||
            !(file = zip_fopen_index(archive, zip_uint64_t(i), 0))) {
            ok = false;
            break;
        }
        ZipEntry entry;
        entry.method = stat.comp_method;
        entry.bytes.resize(size_t(stat.size));
        ok = zip_fread(file, &entry.bytes[0], stat.size) == zip_int64_t(stat.size);
        zip_fclose(file);
        entries[stat.name] = entry;
    }
    zip_discard(archive);
    return ok;
}

// The size djpeg reports for the JPEG file at path: true when it decodes.
inline bool decodeJpegSize(const std::string& path, int& width, int& height, std::string& problem) {
    std::string output;
    const int status = runForOutput({"djpeg", "-pnm", path}, output);
    if (status == kNotRun) {
        problem = "djpeg is not installed";
        return false;
    }
    if (status != 0 || std::sscanf(output.c_str(), "P6 %d %d", &width, &height) != 2) {
        problem = "djpeg rejects " + path;
        return false;
    }
    return true;
}
