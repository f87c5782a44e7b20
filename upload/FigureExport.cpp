/*
 * Saves a posed figure as GLB, OBJ (loose or zipped), STL or 3MF, picking the format from the file
 * name. saveFigure bakes the parts once and drops the empty ones, then hands them to the writer
 * for that format. Every writer builds its output under a hidden temporary name beside the target,
 * then renames it. If anything fails, the writer removes its temporaries and sets reason to a
 * sentence for the user. STL and 3MF first turn the meshes into millimetres with z up; GLB and OBJ
 * keep the baked metres.
 */
#include "upload/FigureExport.h"

#include "upload/GlbWriter.h"
#include "upload/ObjExport.h"
#include "upload/StlWriter.h"
#include "upload/ThreeMfWriter.h"

#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Printers and their slicers read millimetres with z up; the figure is
// baked in metres with y up. A quarter turn about x keeps the winding:
// (x, y, z) becomes (x, -z, y), so the figure's front (+z) faces -y, the
// side a slicer shows first.
constexpr double kMillimetresPerMetre = 1000;

// Copies triangles and texture coordinates unchanged, so only the vertex positions are scaled and
// turned.
Mesh printerMesh(const Mesh& mesh) {
    Mesh out;
    out.triangles = mesh.triangles;
    out.textureCoordinates = mesh.textureCoordinates;
    out.vertices.reserve(mesh.vertices.size());
    for (const Point& p : mesh.vertices)
        out.vertices.emplace_back(kMillimetresPerMetre * p.x, -kMillimetresPerMetre * p.z, kMillimetresPerMetre * p.y);
    return out;
}

// Each byte is cast to unsigned char before tolower, because a negative char value is undefined
// for tolower.
std::string lowerCase(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Keeps the trailing slash, so a bare file name can be appended directly: "out/fig.obj" gives
// "out/", and "fig.obj" gives "".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string bareNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of path as the user is told it: without the final slash, "."
// for a bare name.
std::string shownFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    // "out/fig.obj" gives "out". "/fig.obj" keeps "/", because stripping it would leave nothing.
    // "fig.obj" gives ".".
    return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder.empty() ? "." : folder;
}

// path without its last extension (".obj", ".zip").
std::string withoutExtension(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot that belongs to a folder name is ignored, so "v1.2/fig" is returned unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    // Only a complete read replaces out; on an error out keeps its old contents.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        out.swap(bytes);
    return ok;
}

// Writes bytes to a new file and flushes them to the disk, so that the
// rename that follows never exposes a file whose data is not there yet. A
// file left at path by an interrupted save is replaced; anything else in
// the way (a folder) fails the write.
bool writeWholeFile(const std::string& path, const void* bytes, std::size_t size) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    // O_EXCL makes the open fail if anything reappeared at path after the unlink.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    bool ok = true;
    for (std::size_t left = size; ok && left > 0;) {
        const ssize_t n = write(fd, at, left);
        // A write interrupted by a signal is retried with the same remaining bytes.
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a failure, which stops the loop instead of spinning
        // forever.
        ok = n > 0;
        if (ok) {
            at += n;
            left -= std::size_t(n);
        }
    }
    // fsync and close still run after a failed write so the descriptor is released; ok keeps the
    // earliest failure.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// Several files written under temporary names and given their real names
// together at the end. Until commit succeeds, destroying it removes every
// temporary; a commit that fails half-way removes what it already renamed.
class StagedFiles {
public:
    // After a successful commit the list is empty, so nothing is removed. After a failed commit,
    // the temporaries already renamed no longer exist and only the rest are unlinked.
    ~StagedFiles() {
        for (const auto& f : files)
            unlink(f.first.c_str());
    }
    // Writes the full contents now; only the rename waits for commit.
    bool add(const std::string& path, const void* bytes, std::size_t size, std::string& reason) {
        const std::string temporary = temporaryNameFor(path);
        if (!writeWholeFile(temporary, bytes, size)) {
            reason = bareNameOf(path) + " cannot be written in " + shownFolderOf(path);
            return false;
        }
        files.emplace_back(temporary, path);
        return true;
    }
    bool commit(std::string& reason) {
        for (size_t i = 0; i < files.size(); ++i) {
            // Files are renamed in the order they were added, which is how callers put referenced
            // files before the files that refer to them.
            if (std::rename(files[i].first.c_str(), files[i].second.c_str()) != 0) {
                reason = bareNameOf(files[i].second) + " cannot be given its name";
                for (size_t k = 0; k < i; ++k)
                    unlink(files[k].second.c_str());
                return false;
            }
        }
        files.clear();
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> files;  // temporary, final
};

// The JPEG of every textured part, in order (empty for the others).
bool partJpegs(const std::vector<OrderPart>& baked, const std::string& path, std::vector<std::vector<std::uint8_t>>& out,
               std::string& reason) {
    // out has one entry per baked part so indices line up; parts without a texture keep an empty
    // vector.
    out.assign(baked.size(), {});
    // A single scratch file is reused for each texture; jpegBytesOf removes it after each encode.
    const std::string scratch = temporaryNameFor(path) + ".jpg";
    for (size_t i = 0; i < baked.size(); ++i) {
        if (!isTexturedPart(baked[i]))
            continue;
        if (!jpegBytesOf(baked[i].texture, scratch, out[i])) {
            reason = "the texture of " + baked[i].name + " cannot be written in " +
                     shownFolderOf(path);
            return false;
        }
    }
    return true;
}

// The OBJ, its materials and its textures, named after base (a path
// without extension): base.obj, base.mtl, base_i.jpg.
struct ObjFiles {
    std::vector<std::pair<std::string, std::string>> texts;  // bare name, content
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> jpegs;
};

bool makeObjFiles(const std::vector<OrderPart>& baked, const std::string& path, const std::string& base,
                  ObjFiles& files, std::string& reason) {
    std::vector<std::vector<std::uint8_t>> jpegs;
    if (!partJpegs(baked, path, jpegs, reason))
        return false;
    const std::string bare = bareNameOf(base);
    // Untextured parts keep an empty name. Textured parts are named by their index in baked, so
    // the numbering can have gaps: if only parts 0 and 2 are textured, names are made for 0 and 2.
    std::vector<std::string> textureNames(baked.size());
    for (size_t i = 0; i < baked.size(); ++i) {
        if (jpegs[i].empty())
            continue;
        textureNames[i] = textureFileName(bare, int(i));
        files.jpegs.emplace_back(textureNames[i], std::move(jpegs[i]));
    }
    // The MTL is pushed before the OBJ, so saveObj stages and renames it first.
    files.texts.emplace_back(bare + ".mtl", formatFigureMtl(baked, textureNames));
    files.texts.emplace_back(bare + ".obj", formatFigureObj(baked, bare + ".mtl"));
    return true;
}

bool saveObj(const std::vector<OrderPart>& baked, const std::string& path, std::string& reason) {
    const std::string base = withoutExtension(path);
    ObjFiles files;
    if (!makeObjFiles(baked, path, base, files, reason))
        return false;
    // The entries hold bare names; the folder of path is put in front so everything lands beside
    // the OBJ.
    const std::string folder = folderOf(path);
    StagedFiles staged;
    // The textures and the materials take their names before the OBJ that
    // refers to them.
    for (const auto& jpeg : files.jpegs)
        if (!staged.add(folder + jpeg.first, jpeg.second.data(), jpeg.second.size(), reason))
            return false;
    for (const auto& text : files.texts)
        if (!staged.add(folder + text.first, text.second.data(), text.second.size(), reason))
            return false;
    return staged.commit(reason);
}

bool saveObjZip(const std::vector<OrderPart>& baked, const std::string& path, std::string& reason) {
    ObjFiles files;
    // path is passed as well as the base so that texture errors name the target's folder.
    if (!makeObjFiles(baked, path, withoutExtension(path), files, reason))
        return false;
    const std::string temporary = temporaryNameFor(path);
    int error = 0;
    // ZIP_TRUNCATE empties any temporary left behind by an earlier interrupted save.
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        reason = bareNameOf(path) + " cannot be written in " + shownFolderOf(path);
        return false;
    }
    // The buffers stay alive until zip_close reads them.
    auto add = [&](const std::string& name, const void* data, size_t size, bool deflate) {
        zip_source_t* source = zip_source_buffer(archive, data, size, 0);
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // JPEG data is already compressed, so it is stored as is; only the text files are
        // deflated.
        return zip_set_file_compression(archive, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1) == 0;
    };
    bool ok = true;
    for (const auto& jpeg : files.jpegs)
        ok = ok && add(jpeg.first, jpeg.second.data(), jpeg.second.size(), false);
    for (const auto& text : files.texts)
        ok = ok && add(text.first, text.second.data(), text.second.size(), true);
    if (!ok || zip_close(archive) != 0) {
        reason = bareNameOf(path) + " cannot be written";
        // The archive is discarded both when an add failed and when zip_close itself failed.
        zip_discard(archive);
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = bareNameOf(path) + " cannot be given its name";
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool saveGlb(const std::vector<OrderPart>& baked, const std::string& path, std::string& reason) {
    std::vector<std::vector<std::uint8_t>> jpegs;
    if (!partJpegs(baked, path, jpegs, reason))
        return false;
    std::vector<GlbPart> parts(baked.size());
    for (size_t i = 0; i < baked.size(); ++i) {
        parts[i].name = baked[i].name;
        // The pointer refers into baked, which outlives encodeGlb; the JPEG bytes are moved in,
        // not copied.
        parts[i].mesh = &baked[i].mesh;
        parts[i].jpeg = std::move(jpegs[i]);
    }
    const std::vector<std::uint8_t> bytes = encodeGlb(parts);
    return writeFileAtomically(path, bytes.data(), bytes.size(), reason);
}

bool saveStl(const std::vector<OrderPart>& baked, const std::string& path, std::string& reason) {
    std::vector<Mesh> meshes;
    // Reserving first means push_back never reallocates, so the pointers taken from meshes.back()
    // stay valid.
    meshes.reserve(baked.size());
    std::vector<const Mesh*> pointers;
    for (const OrderPart& part : baked) {
        meshes.push_back(printerMesh(part.mesh));
        pointers.push_back(&meshes.back());
    }
    const std::vector<std::uint8_t> bytes = encodeStl(pointers);
    return writeFileAtomically(path, bytes.data(), bytes.size(), reason);
}

bool save3mf(const std::vector<OrderPart>& baked, const std::string& path, std::string& reason) {
    std::vector<Mesh> meshes;
    // Same reserve as in saveStl, for the mesh pointers kept in parts.
    meshes.reserve(baked.size());
    std::vector<ThreeMfPart> parts;
    for (const OrderPart& part : baked) {
        meshes.push_back(printerMesh(part.mesh));
        // The texture pointer refers into baked, so no picture is copied. Only parts that pass
        // isTexturedPart get one.
        parts.push_back({part.name, &meshes.back(), isTexturedPart(part) ? &part.texture : nullptr});
    }
    const std::string temporary = temporaryNameFor(path);
    // reason from write3mf is kept inside the message shown to the user.
    if (!write3mf(parts, temporary, reason)) {
        unlink(temporary.c_str());
        reason = bareNameOf(path) + " cannot be written (" + reason + ")";
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = bareNameOf(path) + " cannot be given its name";
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

FigureFormat figureFormatFor(const std::string& path) {
    // The match ignores case, so "Fig.GLB" picks Glb.
    const std::string name = lowerCase(bareNameOf(path));
    struct Ending {
        const char* text;
        FigureFormat format;
    };
    static const Ending kEndings[] = {{".glb", FigureFormat::Glb},
                                      {".obj", FigureFormat::Obj},
                                      {".zip", FigureFormat::ObjZip},
                                      {".stl", FigureFormat::Stl},
                                      {".3mf", FigureFormat::ThreeMf}};
    for (const Ending& e : kEndings)
        if (name.size() > std::string(e.text).size() && endsWith(name, e.text))
            return e.format;
    return FigureFormat::None;
}

std::vector<OrderPart> bakeFigure(const std::vector<OrderPart>& parts, double inches) {
    // The placement is worked out from all the parts, empty ones included, before the empty parts
    // are dropped.
    const OrderPlacement placement = orderPlacement(parts, inches);
    std::vector<OrderPart> baked;
    for (const OrderPart& part : parts) {
        if (part.mesh.vertices.empty() || part.mesh.triangles.empty())
            continue;
        // Parts with no vertices or no triangles are skipped, so indices in the result can differ
        // from indices in parts.
        baked.push_back({part.name, placedMesh(part.mesh, placement), part.texture});
    }
    return baked;
}

bool isTexturedPart(const OrderPart& part) {
    // A part needs a non-empty texture, at least one triangle, and three texture coordinates per
    // triangle.
    return part.texture.getWidth() > 0 && part.texture.getHeight() > 0 &&
           part.mesh.textureCoordinates.size() >= 3 * part.mesh.triangles.size() && !part.mesh.triangles.empty();
}

bool jpegBytesOf(const Bitmap& picture, const std::string& scratchPath, std::vector<std::uint8_t>& out) {
    // Saves a copy of the picture to scratchPath and reads the bytes back.
    Bitmap copy = picture;
    const bool ok = copy.save(scratchPath.c_str(), false) && readWholeFile(scratchPath, out);
    // The scratch file is removed whether the save or the read succeeded or failed.
    unlink(scratchPath.c_str());
    return ok;
}

std::string temporaryNameFor(const std::string& path) {
    // Hidden, beside the file and named after it: a leftover of a crash says
    // what it was, and the next save of that name replaces it.
    return folderOf(path) + "." + bareNameOf(path) + ".saving";
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t size, std::string& reason) {
    StagedFiles staged;
    // A one-file staging: commit runs only if the write succeeded, and the destructor removes the
    // temporary if either step failed.
    return staged.add(path, bytes, size, reason) && staged.commit(reason);
}

bool saveFigure(const std::vector<OrderPart>& parts, double inches, const std::string& path, std::string& reason) {
    const FigureFormat format = figureFormatFor(path);
    if (format == FigureFormat::None) {
        reason = "the name must end in .glb, .obj, .zip, .stl or .3mf";
        return false;
    }
    // Format and emptiness are checked before any file is touched, so these two failures leave the
    // disk as it was.
    const std::vector<OrderPart> baked = bakeFigure(parts, inches);
    if (baked.empty()) {
        reason = "the figure has no part to save";
        return false;
    }
    switch (format) {
    case FigureFormat::Glb: return saveGlb(baked, path, reason);
    case FigureFormat::Obj: return saveObj(baked, path, reason);
    case FigureFormat::ObjZip: return saveObjZip(baked, path, reason);
    case FigureFormat::Stl: return saveStl(baked, path, reason);
    case FigureFormat::ThreeMf: return save3mf(baked, path, reason);
    case FigureFormat::None: break;
    }
    // Reached only for None, which already returned above.
    return false;
}

std::vector<std::string> savedFigureFiles(const std::vector<OrderPart>& parts, const std::string& path) {
    std::vector<std::string> files = {path};
    // Only loose OBJ output creates files besides path; the zip keeps its extras inside the
    // archive.
    if (figureFormatFor(path) != FigureFormat::Obj)
        return files;
    const std::string base = withoutExtension(path);
    files.push_back(base + ".mtl");
    // Baking at 1 inch reproduces the same dropping of empty parts, so the indices match the
    // texture numbers saveObj writes.
    const std::vector<OrderPart> baked = bakeFigure(parts, 1);
    for (size_t i = 0; i < baked.size(); ++i)
        if (isTexturedPart(baked[i]))
            files.push_back(folderOf(path) + textureFileName(bareNameOf(base), int(i)));
    return files;
}
