/*
 * Builds the files of an order and removes them again. writePackageFiles places every part with
 * orderPlacement, writes them into one VRML scene and saves each texture as a JPEG beside it,
 * recording every path; zipPackage then packs those paths into the archive. packageName and
 * nextPackageNumber give the id every file name starts with, and isPackageFileName recognises
 * those names so removeLeftoverPackageFiles can delete what an interrupted order left. The number
 * source is the only shared state, held atomically so a test may swap it while the worker reads
 * it.
 */
#include "upload/OrderPackage.h"

#include "geometry/VrmlFile.h"

#include <zip.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <unistd.h>

const char* const kOrderFolder = "Documents/";
const char* const kArchiveName = "out_data";
const char* const kOldArchiveName = "out.zip";

namespace {

// The figurine height is given in inches; the printer reads the scene in
// metres.
constexpr double kMetresPerInch = 2.54 / 100;
constexpr zip_uint32_t kSceneDeflateLevel = 1;

int randomPackageNumber() {
    // The result lies between 0 and 99998, which packageName pads to six digits.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return std::rand() % 99999;
}

std::atomic<PackageNumberSource> numberSource{nullptr};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string bareName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string packageName(int number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%d", number);
    std::string padded = digits;
    // Numbers shorter than six digits get leading zeros: 42 becomes "000042"; longer ones stay as
    // they are.
    if (padded.size() < 6)
        padded.insert(0, 6 - padded.size(), '0');
    return "Quibli_" + padded;
}

void setPackageNumberSource(PackageNumberSource source) {
    numberSource = source;
}

int nextPackageNumber() {
    // Loaded once, so a source swapped meanwhile cannot be tested as one value and called as
    // another.
    const PackageNumberSource source = numberSource;
    return source ? source() : randomPackageNumber();
}

OrderPlacement orderPlacement(const std::vector<OrderPart>& parts, double inches) {
    Point low, high;
    bool any = false;
    for (const OrderPart& part : parts) {
        // A part without geometry has no box; counting it as the origin
        // would stretch the figure's.
        if (part.mesh.vertices.empty())
            continue;
        Point partLow, partHigh;
        Mesh::boundingBox(part.mesh.vertices, partLow, partHigh);
        low = any ? min(low, partLow) : partLow;
        high = any ? max(high, partHigh) : partHigh;
        any = true;
    }
    OrderPlacement placement;
    // Example: a union from (-1, 2, 0) to (3, 8, 4) gives offset (-1, -2, -2) and height 6; at 4
    // inches scale is 4 x 0.0254 / 6, about 0.0169, so the figure ends 0.1016 m tall.
    placement.offset = Point(-(double(low.x) + high.x) / 2, -double(low.y), -(double(low.z) + high.z) / 2);
    const double height = double(high.y) - low.y;
    // A flat or empty figure gives scale 0 instead of dividing by zero.
    const double unit = height == 0 ? 0 : 1 / height;
    placement.scale = unit * inches * kMetresPerInch;
    return placement;
}

Mesh placedMesh(const Mesh& mesh, const OrderPlacement& placement) {
    Mesh placed = mesh;
    // Translation comes first, so the scale acts about the figure's base centre and the feet stay
    // on y = 0.
    Mesh::translate(placed.vertices, placement.offset);
    Mesh::scale(placed.vertices, placement.scale, placement.scale, placement.scale);
    return placed;
}

std::string textureFileName(const std::string& id, int i) {
    char name[256];
    std::snprintf(name, sizeof name, "%s_%d.jpg", id.c_str(), i);
    return name;
}

bool writePackageFiles(const std::vector<OrderPart>& parts, double inches, const std::string& folder,
                       const std::string& id, std::vector<std::string>& files, std::string& reason) {
    const OrderPlacement placement = orderPlacement(parts, inches);
    const std::string scenePath = folder + id + ".wrl";
    files.push_back(scenePath);
    bool sceneStarted = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const OrderPart& part = parts[i];
        if (part.mesh.vertices.empty() || part.mesh.triangles.empty())
            continue;
        // A texture counts only when both sides are non-zero; otherwise the part gets an
        // untextured Shape and no JPEG.
        const bool textured = part.texture.getWidth() > 0 && part.texture.getHeight() > 0;
        const std::string textureName = textureFileName(id, int(i));
        const std::string base = folder + id;
        // The scene is started by the first part that has geometry, so a
        // leading empty part cannot leave it without its header.
        if (!writeVrml(placedMesh(part.mesh, placement), base.c_str(), textured ? textureName.c_str() : "",
                       sceneStarted)) {
            reason = "the scene cannot be written (part " + part.name + ")";
            return false;
        }
        // From here on each writeVrml call continues the same scene instead of starting it again.
        sceneStarted = true;
        if (!textured)
            continue;
        // Saved under the same name the scene refers to, and zipped under that bare name, so the
        // scene in the archive finds it.
        const std::string texturePath = folder + textureName;
        files.push_back(texturePath);
        Bitmap texture = part.texture;
        if (!texture.save(texturePath.c_str(), false)) {
            reason = "the texture of part " + part.name + " cannot be written";
            return false;
        }
    }
    if (!sceneStarted) {
        reason = "the figure has no part to export";
        return false;
    }
    return true;
}

bool zipPackage(const std::vector<std::string>& files, const std::string& archivePath, std::string& reason) {
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        reason = "the archive cannot be created";
        return false;
    }
    for (const std::string& path : files) {
        zip_source_t* source = zip_source_file(archive, path.c_str(), 0, 0);
        if (source == nullptr) {
            reason = "no source for " + path;
            zip_discard(archive);
            return false;
        }
        // ZIP_FL_OVERWRITE lets a later path with the same bare name replace the earlier entry
        // rather than fail.
        const zip_int64_t index = zip_file_add(archive, bareName(path).c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            // After a failed add the source still belongs to the caller, so it is freed here
            // before the archive is discarded.
            zip_source_free(source);
            reason = bareName(path) + " cannot be added";
            zip_discard(archive);
            return false;
        }
        const zip_int32_t method = endsWith(path, ".jpg") ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The scene is megabytes of decimal numbers: the fastest deflate
        // level packs it in a fraction of the time of the default (best)
        // level, for an archive only about a seventh larger.
        if (zip_set_file_compression(archive, zip_uint64_t(index), method, kSceneDeflateLevel) != 0) {
            reason = bareName(path) + " cannot be added";
            zip_discard(archive);
            return false;
        }
    }
    // The sources are read only now; a file that vanished or cannot be read
    // fails the close, which then leaves the archive unwritten.
    if (zip_close(archive) != 0) {
        reason = std::string("the archive cannot be written: ") + zip_strerror(archive);
        zip_discard(archive);
        // A failed zip_close leaves the archive handle open; discarding frees it, and removing the
        // path clears anything partial at archivePath.
        removePackageFile(archivePath);
        return false;
    }
    return true;
}

void removePackageFile(const std::string& path) {
    // Opening with "wb" truncates to zero length; a missing file simply fails to open, and the
    // unlink result is not checked.
    if (std::FILE* f = std::fopen(path.c_str(), "wb"))
        std::fclose(f);
    unlink(path.c_str());
}

bool isPackageFileName(const std::string& name) {
    if (name == kArchiveName || name == kOldArchiveName)
        return true;
    const std::string prefix = "Quibli_";
    auto digitsFrom = [&name](size_t from, size_t count) {
        if (from + count > name.size())
            return false;
        for (size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    if (name.compare(0, prefix.size(), prefix) != 0 || !digitsFrom(prefix.size(), 6))
        return false;
    const std::string rest = name.substr(prefix.size() + 6);
    if (rest == ".wrl")
        return true;
    // After the six digits a texture name needs "_", at least one digit and ".jpg": for the prefix
    // plus "012345_3.jpg", rest is "_3.jpg", size 6, and the digit check covers the single
    // character at position 14.
    return rest.size() > 5 && rest[0] == '_' && endsWith(rest, ".jpg") && digitsFrom(prefix.size() + 7, rest.size() - 5);
}

void removeLeftoverPackageFiles(const std::string& folder) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> leftovers;
    // Names are collected first and removed only after closedir, so the directory is not changed
    // while readdir walks it.
    while (const dirent* entry = readdir(dir))
        if (isPackageFileName(entry->d_name))
            leftovers.push_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : leftovers)
        removePackageFile(folder + name);
}
