// Saving the figure: the dressed figure of the committed sample face and
// catalogue parts is saved in every format and read back by readers this
// project did not write: the Khronos glTF validator and tinygltf, assimp,
// admesh and lib3mf. Each must see the figure at the chosen height, standing
// on 0, with its textures (glTF, OBJ) or their colours (3MF). A save that
// cannot complete leaves nothing behind.

#include "MissingTool.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "upload/FigureExport.h"
#include "upload/GlbWriter.h"
#include "upload/StlWriter.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sstream>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
// lib3mf 1.8's reader never closes the zip entries it opens for the
// package's relations; the leak is the reader's, not the program's. libzip
// has no frame pointers, so only the slow unwinder sees the reader's frame.
extern "C" const char* __lsan_default_suppressions() {
    // Each line of the returned text is one suppression rule; this one stops LeakSanitizer
    // reporting leaks whose allocation stack passes through the named reader function.
    return "leak:NMR::COpcPackageReader::openZIPEntryIndexed\n";
}
extern "C" const char* __asan_default_options() {
    // The fast unwinder relies on frame pointers, so it cannot walk up through libzip; turning it
    // off is what lets the suppression above find the reader's frame.
    return "fast_unwind_on_malloc=0";
}
#endif

namespace {

// Every save below asks for this height in inches, and readers see it in metres (glTF, OBJ) or
// millimetres (STL, 3MF): 4 × 0.0254 = 0.1016 m and 4 × 25.4 = 101.6 mm.
constexpr double kInches = 4;
constexpr double kHeightMetres = kInches * 0.0254;
constexpr double kHeightMillimetres = kInches * 25.4;
// At 101.6 mm this lets the measured height be off by up to 0.508 mm, while the lowest point must
// be within 0.1016 mm of zero.
constexpr double kHeightTolerance = 0.005;  // relative
// "Standing on 0": the lowest point within a thousandth of the height.
constexpr double kGroundTolerance = 0.001;

// Paths are joined to QUIBLI_SOURCE_DIR, so the committed files are found from any working
// directory.
OrderPart loadPart(const char* name, const std::string& mesh, const std::string& texture) {
    OrderPart part;
    part.name = name;
    part.mesh.loadObj((std::string(QUIBLI_SOURCE_DIR) + "/" + mesh).c_str());
    part.texture.load((std::string(QUIBLI_SOURCE_DIR) + "/" + texture).c_str());
    return part;
}

// The sample face on body 1 with hair, two accessories and a base, in the
// order the figure exports them; the base is left untextured to cover parts
// without a picture.
const std::vector<OrderPart>& dressedFigure() {
    // The figure is built once per test process, inside a function-local static, and every test
    // shares the same const parts instead of loading meshes and bitmaps again for each format.
    static const std::vector<OrderPart> figure = [] {
        std::vector<OrderPart> parts = {
            loadPart("face 1", "Resources/0_face_model1", "Resources/0_face_texture1"),
            loadPart("face 2", "Resources/0_face_model2", "Resources/0_face_texture2"),
            loadPart("hair", "Models/0_hair_model.obj", "Models/0_hair_texture.bmp"),
            loadPart("accessory 0", "Models/0_face_acc_model.obj", "Models/0_face_acc_texture.bmp"),
            loadPart("accessory 1", "Models/1_face_acc_model.obj", "Models/1_face_acc_texture.bmp"),
            loadPart("body", "Models/1_body_model.obj", "Models/1_body_texture_clothes.bmp"),
            loadPart("base", "Models/0_basis_model.obj", "Models/2_basis_color_definition.bmp"),
        };
        // parts.back() is the base, the last entry in the list above; it keeps its mesh but loses
        // its picture.
        parts.back().texture = Bitmap();
        return parts;
    }();
    return figure;
}

// Each reader's triangle total is compared with this sum, so a part that was dropped or duplicated
// shows up as a mismatch.
size_t triangleCount(const std::vector<OrderPart>& parts) {
    size_t n = 0;
    for (const OrderPart& p : parts)
        n += p.mesh.triangles.size();
    return n;
}

// The number of parts isTexturedPart accepts, which is how many textures (glTF) or JPEG files
// (OBJ) the readers should find.
size_t texturedCount(const std::vector<OrderPart>& parts) {
    size_t n = 0;
    for (const OrderPart& p : parts)
        n += isTexturedPart(p) ? 1 : 0;
    return n;
}

// Entry names come back sorted in a std::set, without "." and "..". A folder that cannot be opened
// gives an empty set, so the failed-save test reads it as nothing left behind.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The numbers after label in text, e.g. "Minimum point      (a b c)".
std::vector<double> numbersAfter(const std::string& text, const std::string& label) {
    std::vector<double> numbers;
    // Only the first occurrence of label counts; if it is absent the result is empty, and callers
    // check its size.
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return numbers;
    // If no newline follows, end is npos and the length wraps to a huge value, so substr takes the
    // rest of the text.
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at + label.size(), end - at - label.size());
    // Turning brackets, commas, '=' and ':' into spaces splits "(1.5, 2, -3)" into three words;
    // "Min Z = 0.1, Max Z = 101.7" gives {0.1, 101.7}.
    for (char& c : line)
        if (c == '(' || c == ')' || c == ',' || c == '=' || c == ':')
            c = ' ';
    // Words between the numbers ("Max Z") are passed over.
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        char* rest = nullptr;
        const double v = std::strtod(word.c_str(), &rest);
        // A word counts only if strtod consumes all of it; with "Z" or "mm", rest points at the
        // first character, so the word is skipped.
        if (rest && *rest == '\0')
            numbers.push_back(v);
    }
    return numbers;
}

// faces stays -1 when no count is printed, so it never equals a real triangle count; output is
// kept so that failing assertions can show it.
struct AssimpView {
    long faces = -1;
    std::vector<double> low, high;
    std::string output;
};

// assimp's own view of a file, imported raw (no post-processing).
bool assimpInfo(const std::string& path, AssimpView& view) {
    // On a non-zero exit nothing is parsed, but output still holds assimp's messages for the
    // caller's failure message.
    const int status = runForOutput({"assimp", "info", path, "-r"}, view.output, true);
    if (status != 0)
        return false;
    const std::vector<double> faces = numbersAfter(view.output, "Faces:");
    // Only the first number after "Faces:" is taken as the count.
    view.faces = faces.empty() ? -1 : long(faces[0]);
    view.low = numbersAfter(view.output, "Minimum point");
    view.high = numbersAfter(view.output, "Maximum point");
    // Success also requires exactly three coordinates per bound, so callers can use indices 0 to 2
    // without checking the size.
    return view.low.size() == 3 && view.high.size() == 3;
}

// Callers pass the bounds along the format's up axis: y for glTF and OBJ, z for STL and 3MF. At
// 101.6 mm, low must be within ±0.1016 and high − low within 101.6 ± 0.508.
void expectStandsAtHeight(double low, double high, double height) {
    EXPECT_NEAR(low, 0, kGroundTolerance * height) << "the figure stands on 0";
    EXPECT_NEAR(high - low, height, kHeightTolerance * height) << "the figure has the chosen height";
}

// The parts' texture sizes, in order, for the parts that have one.
std::vector<std::pair<int, int>> textureSizes(const std::vector<OrderPart>& parts) {
    std::vector<std::pair<int, int>> sizes;
    for (const OrderPart& p : parts)
        if (isTexturedPart(p))
            sizes.emplace_back(p.texture.getWidth(), p.texture.getHeight());
    return sizes;
}

// Mean difference per channel between a texture and its copy read back as
// packed pixels of the given channel count: JPEG at the writer's quality
// keeps it within a few levels.
double meanDifference(const Bitmap& original, const unsigned char* pixels, int channels, int w, int h) {
    // A size mismatch or fewer than three channels returns 255, the largest possible mean, so the
    // caller's EXPECT_LT against kJpegTolerance fails.
    if (w != original.getWidth() || h != original.getHeight() || channels < 3)
        return 255;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char rgb[3];
            original.getPixel(x, y, rgb[0], rgb[1], rgb[2]);
            // Pixels are packed row by row, channels bytes each, and only the first three are
            // compared, so any alpha is ignored. With w = 4 and channels = 4, pixel (1, 2) starts
            // at byte (2·4 + 1)·4 = 36.
            const unsigned char* p = pixels + (size_t(y) * w + x) * channels;
            for (int k = 0; k < 3; ++k)
                sum += std::abs(int(p[k]) - int(rgb[k]));
        }
    // The sum holds one absolute difference per channel per pixel, 3 × w × h values in all.
    return sum / (3.0 * w * h);
}
// The largest mean difference allowed, in levels out of 0–255 per channel.
constexpr double kJpegTolerance = 3;

bool unzipInto(const std::string& zipPath, const std::string& folder) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency when it is opened, so a malformed
    // zip fails here rather than part-way through extraction.
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    bool ok = true;
    // Keeping ok in the loop condition stops extraction at the first entry that fails.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0) && ok; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        ok = zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 &&
             (file = zip_fopen_index(archive, zip_uint64_t(i), 0)) != nullptr;
        if (!ok)
            break;
        // stat.size is the uncompressed size, so each entry is read whole into memory. A short
        // read clears ok, which ends the loop and makes the function return false.
        std::string bytes(size_t(stat.size), '\0');
        ok = zip_fread(file, &bytes[0], stat.size) == zip_int64_t(stat.size);
        zip_fclose(file);
        // Entry names are joined to folder as stored, so the file list checked in the OBJ test is
        // exactly the archive's list of names.
        writeFileBytes(folder + "/" + stat.name, bytes);
    }
    // zip_discard closes the archive without writing anything back, which is all a read-only open
    // needs.
    zip_discard(archive);
    return ok;
}

// Releases a lib3mf object at the end of a scope.
struct Released3mf {
    // A null pointer is allowed, and the destructor then releases nothing.
    NMR::PLib3MFBase* object;
    ~Released3mf() {
        if (object)
            NMR::lib3mf_release(object);
    }
};

}  // namespace

// The format is chosen from the ending alone. Case does not matter ("GLB", "3MF") and a folder in
// the path is ignored, but a bare ".glb", an ending on a folder rather than the file, a missing
// ending or an unknown one all give None.
TEST(FigureExport, FormatFollowsTheEnding) {
    struct Case {
        const char* path;
        FigureFormat format;
    };
    const Case cases[] = {
        {"figure.glb", FigureFormat::Glb},   {"dir/Figure.GLB", FigureFormat::Glb},
        {"figure.obj", FigureFormat::Obj},   {"figure.zip", FigureFormat::ObjZip},
        {"figure.stl", FigureFormat::Stl},   {"figure.3MF", FigureFormat::ThreeMf},
        {"figure.wrl", FigureFormat::None},  {".glb", FigureFormat::None},
        {"a.glb/figure", FigureFormat::None}, {"figure", FigureFormat::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(figureFormatFor(c.path), c.format);
    }
}

// A binary STL is an 80-byte header, a 4-byte count, then 50 bytes per triangle: 12 floats (the
// normal and three corners) and a 2-byte attribute. One triangle makes 134 bytes.
TEST(FigureExport, BinaryStlHasItsKnownLayout) {
    // One triangle, counter-clockwise seen from +z: normal (0, 0, 1).
    Mesh mesh;
    // Only v[1] and v[2] are set; the expected corners below need v[0] to index vertex 0.
    mesh.vertices = {Point(0, 0, 0), Point(2, 0, 0), Point(0, 3, 0)};
    mesh.triangles.resize(1);
    mesh.triangles[0].v[1] = 1;
    mesh.triangles[0].v[2] = 2;
    const std::vector<std::uint8_t> bytes = encodeStl({&mesh});
    ASSERT_EQ(bytes.size(), 84u + 50u);
    // A binary file must not begin with "solid", or readers that sniff for ASCII STL would treat
    // it as text.
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 5), "solid");
    std::uint32_t count;
    std::memcpy(&count, &bytes[80], 4);
    EXPECT_EQ(count, 1u);
    float values[12];
    std::memcpy(values, &bytes[84], sizeof values);
    // The normal comes first, then the corners: (2,0,0) × (0,3,0) = (0,0,6), which normalises to
    // (0,0,1).
    const float expected[12] = {0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], expected[i]) << "float " << i;
    // The last two bytes, 132 and 133, are the attribute field that follows the 48 bytes of floats
    // starting at 84.
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(bytes[133], 0);
}

TEST(FigureExport, GlbHasItsKnownLayout) {
    Mesh mesh;
    mesh.vertices = {Point(0, 0, 0), Point(2, 0, 0), Point(0, 3, 0)};
    mesh.triangles.resize(1);
    mesh.triangles[0].v[1] = 1;
    mesh.triangles[0].v[2] = 2;
    // The part is given a name, a mesh and an empty third member, so it has no texture; the quotes
    // in the name check the JSON escaping.
    const std::vector<std::uint8_t> bytes = encodeGlb({{"one \"quoted\" part", &mesh, {}}});
    auto u32 = [&](size_t at) {
        std::uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    // 28 bytes is the 12-byte file header plus the 8-byte chunk headers of the JSON and BIN
    // chunks.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "glTF");
    // The file header holds the magic, version 2 and the total length; each chunk then has its
    // length and type before its data.
    EXPECT_EQ(u32(4), 2u);
    EXPECT_EQ(u32(8), bytes.size());
    const std::uint32_t jsonLength = u32(12);
    // The JSON chunk is padded to a multiple of four so that the BIN chunk starts aligned.
    EXPECT_EQ(jsonLength % 4, 0u);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "JSON");
    const std::string json(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    EXPECT_NE(json.find("\"name\":\"one \\\"quoted\\\" part\""), std::string::npos) << json;
    // The vertices' bounding box runs from (0,0,0) to (2,3,0), so its centre is (1,1.5,0). The
    // vertex average (2/3,1,0) would not match.
    EXPECT_NE(json.find("\"translation\":[1,1.5,0]"), std::string::npos) << "the node sits at the part's centre";
    const size_t bin = 20 + jsonLength;
    // Positions, normals and indices: 36 + 36 + 12 bytes.
    EXPECT_EQ(u32(bin), 84u);
    EXPECT_EQ(u32(bin + 4), 0x004E4942u);  // "BIN\0"
    EXPECT_EQ(bin + 8 + 84, bytes.size());
    // With no parts, the encoder returns no bytes at all rather than an empty glTF.
    EXPECT_TRUE(encodeGlb({}).empty());
}

TEST(FigureExport, GlbPassesTheKhronosValidator) {
    const std::string tools = GLTF_VALIDATOR_DIR;
    // The test needs both node and the validator package under GLTF_VALIDATOR_DIR; if either is
    // missing it is skipped rather than failed.
    if (!onPath("node") || !fileExists(tools + "/node_modules/gltf-validator/package.json"))
        SKIP_FOR_MISSING_TOOL("gltf-validator (npm, installed by the upload_install_gltf_validator test) or node "
                              "is not installed");
    TempDir dir;
    std::string reason;
    ASSERT_TRUE(saveFigure(dressedFigure(), kInches, dir.file("figure.glb"), reason)) << reason;
    std::string report;
    ASSERT_EQ(runForOutput({"node", std::string(QUIBLI_SOURCE_DIR) + "/tests/upload/validate_gltf.js", tools,
                            dir.file("figure.glb")},
                           report, true),
              0)
        << report;
    // Only the text before " infos" is compared, so informational messages are allowed while any
    // error or warning fails.
    EXPECT_EQ(report.substr(0, report.find(" infos")), "errors 0 warnings 0") << report;
}

TEST(FigureExport, GlbReadsBackInTinygltfWithItsTextures) {
    TempDir dir;
    std::string reason;
    const std::vector<OrderPart>& figure = dressedFigure();
    ASSERT_TRUE(saveFigure(figure, kInches, dir.file("figure.glb"), reason)) << reason;

    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, dir.file("figure.glb"))) << error;
    EXPECT_EQ(warning, "");
    ASSERT_EQ(model.scenes.size(), 1u);
    // Nodes are paired with figure parts by position, so saveFigure must keep the parts' order.
    ASSERT_EQ(model.nodes.size(), figure.size()) << "one node per part";

    double low = 1e9, high = -1e9;
    size_t triangles = 0, textured = 0;
    std::vector<std::pair<int, int>> sizes;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        SCOPED_TRACE(figure[n].name);
        const tinygltf::Node& node = model.nodes[n];
        EXPECT_EQ(node.name, figure[n].name);
        ASSERT_EQ(node.translation.size(), 3u) << "each part has its placement";
        // Only the first primitive of each mesh is read. at() throws on an index that is out of
        // range, and gtest reports the exception as a failure.
        const tinygltf::Primitive& primitive = model.meshes.at(size_t(node.mesh)).primitives.at(0);
        // Index count divided by three gives the triangle count of a triangle list.
        triangles += model.accessors.at(size_t(primitive.indices)).count / 3;
        const tinygltf::Accessor& positions = model.accessors.at(size_t(primitive.attributes.at("POSITION")));
        const tinygltf::BufferView& view = model.bufferViews.at(size_t(positions.bufferView));
        // Positions are read as packed float triples, 12 bytes apart, from the start of their
        // buffer view.
        const unsigned char* data = model.buffers.at(size_t(view.buffer)).data.data() + view.byteOffset;
        for (size_t i = 0; i < positions.count; ++i) {
            float xyz[3];
            std::memcpy(xyz, data + 12 * i, 12);
            // Each part's vertices are stored relative to its node, so the node's y translation is
            // added back before taking the range.
            low = std::min(low, xyz[1] + node.translation[1]);
            high = std::max(high, xyz[1] + node.translation[1]);
        }
        const tinygltf::Material& material = model.materials.at(size_t(primitive.material));
        const int texture = material.pbrMetallicRoughness.baseColorTexture.index;
        // A base-colour texture must be present exactly when isTexturedPart holds, so the
        // untextured base must have a material without one.
        EXPECT_EQ(texture >= 0, isTexturedPart(figure[n]));
        if (texture < 0)
            continue;
        ++textured;
        EXPECT_TRUE(primitive.attributes.count("TEXCOORD_0"));
        const tinygltf::Image& image = model.images.at(size_t(model.textures.at(size_t(texture)).source));
        // Because textures are stored as JPEG, the pixel check below uses kJpegTolerance instead
        // of exact equality.
        EXPECT_EQ(image.mimeType, "image/jpeg");
        sizes.emplace_back(image.width, image.height);
        EXPECT_LT(meanDifference(figure[n].texture, image.image.data(), image.component, image.width, image.height),
                  kJpegTolerance);
    }
    EXPECT_EQ(triangles, triangleCount(figure));
    EXPECT_EQ(textured, texturedCount(figure));
    EXPECT_EQ(sizes, textureSizes(figure)) << "every texture decodes at its size";
    // glTF measures in metres with y up, hence kHeightMetres and the y coordinate above.
    expectStandsAtHeight(low, high, kHeightMetres);
}

TEST(FigureExport, ObjReadsBackInAssimpWithItsTextures) {
    if (!onPath("assimp"))
        SKIP_FOR_MISSING_TOOL("assimp (Debian package assimp-utils) is not installed");
    const std::vector<OrderPart>& figure = dressedFigure();
    struct Case {
        const char* name;
        bool zipped;
    };
    // The space in "my figure" checks that names with spaces survive into the material file and
    // the JPEG names.
    const Case cases[] = {{"my figure.obj", false}, {"my figure.zip", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string reason;
        ASSERT_TRUE(saveFigure(figure, kInches, dir.file(c.name), reason)) << reason;
        // The number in each JPEG name is the part's index in the whole figure, not among textured
        // parts, so the untextured base at index 6 leaves a gap.
        std::set<std::string> expected = {"my figure.obj", "my figure.mtl"};
        for (size_t i = 0; i < figure.size(); ++i)
            if (isTexturedPart(figure[i]))
                expected.insert("my figure_" + std::to_string(i) + ".jpg");
        std::string folder = dir.path();
        if (c.zipped) {
            // The zipped save must leave only the zip in the folder, with nothing loose beside it.
            EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{c.name});
            folder = dir.file("unpacked");
            // Unpacking into a subfolder means the list checked below contains only the archive's
            // entries.
            mkdir(folder.c_str(), 0755);
            ASSERT_TRUE(unzipInto(dir.file(c.name), folder));
        }
        EXPECT_EQ(filesIn(folder), expected) << "the OBJ, its materials and a JPEG per textured part";

        AssimpView view;
        ASSERT_TRUE(assimpInfo(folder + "/my figure.obj", view)) << view.output;
        EXPECT_EQ(view.faces, long(triangleCount(figure))) << view.output;
        // OBJ keeps the glTF units and axis: metres, with y up.
        expectStandsAtHeight(view.low[1], view.high[1], kHeightMetres);
        // assimp names each material's diffuse texture; every one must be a
        // JPEG beside the OBJ that decodes at its texture's size.
        std::vector<std::pair<int, int>> sizes;
        for (size_t i = 0; i < figure.size(); ++i) {
            const std::string jpeg = "my figure_" + std::to_string(i) + ".jpg";
            if (!isTexturedPart(figure[i]))
                continue;
            // Finding each JPEG name in assimp's report shows that the MTL file ties it to a
            // material.
            EXPECT_NE(view.output.find(jpeg), std::string::npos) << jpeg << " is a material's texture";
            Bitmap decoded;
            decoded.load((folder + "/" + jpeg).c_str());
            sizes.emplace_back(decoded.getWidth(), decoded.getHeight());
            EXPECT_LT(meanDifference(figure[i].texture, decoded.getData(), decoded.channels(), decoded.getWidth(),
                                     decoded.getHeight()),
                      kJpegTolerance)
                << jpeg;
        }
        EXPECT_EQ(sizes, textureSizes(figure));
    }
}

TEST(FigureExport, StlReadsBackInAssimpAndAdmeshInMillimetres) {
    if (!onPath("assimp") || !onPath("admesh"))
        SKIP_FOR_MISSING_TOOL("assimp (assimp-utils) or admesh is not installed");
    TempDir dir;
    std::string reason;
    const std::vector<OrderPart>& figure = dressedFigure();
    ASSERT_TRUE(saveFigure(figure, kInches, dir.file("figure.stl"), reason)) << reason;

    AssimpView view;
    ASSERT_TRUE(assimpInfo(dir.file("figure.stl"), view)) << view.output;
    EXPECT_EQ(view.faces, long(triangleCount(figure))) << view.output;
    // STL is in millimetres with z up, so 4 inches must come out as 101.6 mm.
    expectStandsAtHeight(view.low[2], view.high[2], kHeightMillimetres);

    std::string stats;
    // --no-check asks admesh to report the file as stored, without checking or repairing it.
    ASSERT_EQ(runForOutput({"admesh", "--no-check", dir.file("figure.stl")}, stats, true), 0) << stats;
    const std::vector<double> facets = numbersAfter(stats, "Number of facets");
    ASSERT_FALSE(facets.empty()) << stats;
    EXPECT_EQ(long(facets[0]), long(triangleCount(figure))) << stats;
    // Both bounds sit on one line, and the word filter in numbersAfter turns "Min Z = a, Max Z =
    // b" into [a, b].
    const std::vector<double> z = numbersAfter(stats, "Min Z");  // "Min Z = a, Max Z = b"
    ASSERT_EQ(z.size(), 2u) << stats;
    expectStandsAtHeight(z[0], z[1], kHeightMillimetres);
}

TEST(FigureExport, ThreeMfReadsBackInAssimpAndLib3mfWithItsColours) {
    if (!onPath("assimp"))
        SKIP_FOR_MISSING_TOOL("assimp (Debian package assimp-utils) is not installed");
    TempDir dir;
    std::string reason;
    const std::vector<OrderPart>& figure = dressedFigure();
    ASSERT_TRUE(saveFigure(figure, kInches, dir.file("figure.3mf"), reason)) << reason;

    AssimpView view;
    ASSERT_TRUE(assimpInfo(dir.file("figure.3mf"), view)) << view.output;
    EXPECT_EQ(view.faces, long(triangleCount(figure))) << view.output;
    expectStandsAtHeight(view.low[2], view.high[2], kHeightMillimetres);

    using namespace NMR;
    PLib3MFModel* model = nullptr;
    ASSERT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
    PLib3MFModelReader* reader = nullptr;
    ASSERT_EQ(lib3mf_model_queryreader(model, "3mf", &reader), LIB3MF_OK);
    ASSERT_EQ(lib3mf_reader_readfromfileutf8(reader, dir.file("figure.3mf").c_str()), LIB3MF_OK);
    DWORD unit = 0;
    EXPECT_EQ(lib3mf_model_getunit(model, &unit), LIB3MF_OK);
    // 3MF states its unit in the file, and millimetres are expected.
    EXPECT_EQ(unit, DWORD(MODELUNIT_MILLIMETER));

    PLib3MFModelResourceIterator* meshes = nullptr;
    ASSERT_EQ(lib3mf_model_getmeshobjects(model, &meshes), LIB3MF_OK);
    double low = 1e9, high = -1e9;
    size_t part = 0, triangles = 0;
    BOOL hasNext = false;
    // Mesh objects are paired with figure parts in file order; ASSERT_LT stops the test before it
    // would index past the figure when there are extra meshes.
    while (lib3mf_resourceiterator_movenext(meshes, &hasNext) == LIB3MF_OK && hasNext) {
        ASSERT_LT(part, figure.size());
        const OrderPart& original = figure[part++];
        SCOPED_TRACE(original.name);
        PLib3MFModelResource* resource = nullptr;
        ASSERT_EQ(lib3mf_resourceiterator_getcurrent(meshes, &resource), LIB3MF_OK);
        // The guard releases each resource at the end of its loop pass, even when an ASSERT below
        // returns early.
        const Released3mf resourceGuard{resource};
        PLib3MFModelMeshObject* mesh = resource;
        DWORD vertexCount = 0, triangleTotal = 0;
        lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        lib3mf_meshobject_gettrianglecount(mesh, &triangleTotal);
        // Counts are compared part by part, so the per-corner texture coordinates used below line
        // up with the colours read back.
        ASSERT_EQ(triangleTotal, original.mesh.triangles.size());
        triangles += triangleTotal;
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr);
        for (const MODELMESHVERTEX& v : vertices) {
            low = std::min(low, double(v.m_fPosition[2]));
            high = std::max(high, double(v.m_fPosition[2]));
        }
        // Each corner carries the texture's colour at its coordinate;
        // untextured parts one grey.
        PLib3MFPropertyHandler* handler = nullptr;
        ASSERT_EQ(lib3mf_meshobject_createpropertyhandler(mesh, &handler), LIB3MF_OK);
        const Released3mf handlerGuard{handler};
        // One entry per triangle, each holding the colours of its three corners.
        std::vector<MODELMESH_TRIANGLECOLOR_SRGB> colours(triangleTotal);
        ASSERT_EQ(lib3mf_propertyhandler_getcolorarray(handler, colours.data()), LIB3MF_OK);
        int mismatches = 0;
        std::set<int> distinct;
        for (size_t t = 0; t < triangleTotal; ++t) {
            for (int j = 0; j < 3; ++j) {
                const MODELMESHCOLOR_SRGB& c = colours[t].m_Colors[j];
                unsigned char r = 204, g = 204, b = 204;
                if (isTexturedPart(original)) {
                    // Texture coordinates are stored three per triangle in corner order, so corner
                    // j of triangle t is entry 3t + j.
                    const Point& uv = original.mesh.textureCoordinates[3 * t + j];
                    const int w = original.texture.getWidth(), h = original.texture.getHeight();
                    // The coordinate times the size is floored and clamped to the image. On a
                    // 256-wide texture, u = 1.0 gives 256, clamped to 255, and u = 0.5 gives 128;
                    // negative values go to 0.
                    original.texture.getPixel(std::min(std::max(int(std::floor(uv.x * w)), 0), w - 1),
                                              std::min(std::max(int(std::floor(uv.y * h)), 0), h - 1), r, g, b);
                }
                // Every corner must match exactly and be fully opaque, whether its colour comes
                // from a texel or is the grey.
                mismatches += (c.m_Red != r || c.m_Green != g || c.m_Blue != b || c.m_Alpha != 255) ? 1 : 0;
                // Packing each colour as 0xRRGGBB lets the set count how many distinct colours a
                // part has.
                distinct.insert(c.m_Red << 16 | c.m_Green << 8 | c.m_Blue);
            }
        }
        EXPECT_EQ(mismatches, 0);
        if (isTexturedPart(original)) {
            // This catches a textured part painted in one colour, which the check above would pass
            // only if every sampled texel were the same.
            EXPECT_GT(distinct.size(), 1u) << "a textured part keeps its picture's colours";
        }
    }
    // Released in the reverse order of creation.
    lib3mf_release(meshes);
    lib3mf_release(reader);
    lib3mf_release(model);
    EXPECT_EQ(part, figure.size()) << "one mesh per part";
    EXPECT_EQ(triangles, triangleCount(figure));
    expectStandsAtHeight(low, high, kHeightMillimetres);
}

// Five endings, each tried with three ways of blocking the write, make fifteen cases.
TEST(FigureExport, FailedSaveLeavesNoFile) {
    // Run as root, the tests cannot count on a read-only folder: the writes
    // fail here because a folder holds the chosen name or the temporary one,
    // or because the chosen folder is a regular file.
    enum Way { FolderAtName, FolderAtTemporary, UnderAFile };
    const char* const names[] = {"figure.glb", "figure.obj", "figure.zip", "figure.stl", "figure.3mf"};
    for (const char* name : names) {
        for (Way way : {FolderAtName, FolderAtTemporary, UnderAFile}) {
            SCOPED_TRACE(std::string(name) + " way " + std::to_string(int(way)));
            TempDir dir;
            std::string target = dir.file(name), blocker;
            if (way == FolderAtName)
                blocker = target;
            else if (way == FolderAtTemporary)
                blocker = temporaryNameFor(target);
            // temporaryNameFor gives the name the save writes first, before the result is placed
            // at the target; a folder there makes that write fail.
            if (!blocker.empty()) {
                ASSERT_EQ(mkdir(blocker.c_str(), 0755), 0);
            } else {
                // Making the target's folder a regular file means no file can be created under it.
                writeFileBytes(dir.file("plain"), "not a folder");
                target = dir.file("plain") + "/" + name;
            }
            // The snapshot is taken after the blocker exists, so only files the save adds are
            // counted.
            const std::set<std::string> before = filesIn(dir.path());
            std::string reason;
            EXPECT_FALSE(saveFigure(dressedFigure(), kInches, target, reason));
            EXPECT_NE(reason, "") << "the user is told why";
            EXPECT_EQ(filesIn(dir.path()), before) << "nothing is left beside the chosen name";
            // The blocking folder must stay empty, so the save must not have written its file
            // inside it.
            if (!blocker.empty()) {
                EXPECT_TRUE(filesIn(blocker).empty()) << "nothing is left in the folder in the way";
            }
        }
    }
}

// A temporary file left by an earlier save must neither stop a new save nor remain after it.
TEST(FigureExport, LeftoverOfAnInterruptedSaveIsReplaced) {
    TempDir dir;
    const std::string target = dir.file("figure.stl");
    writeFileBytes(temporaryNameFor(target), "half a file");
    std::string reason;
    ASSERT_TRUE(saveFigure(dressedFigure(), kInches, target, reason)) << reason;
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"figure.stl"});
    // A binary STL is 84 bytes of header and count plus 50 bytes per triangle, over every triangle
    // of the figure.
    EXPECT_EQ(readFileBytes(target).size(), 84 + 50 * triangleCount(dressedFigure()));
}

TEST(FigureExport, UnknownEndingOrEmptyFigureWritesNothing) {
    TempDir dir;
    struct Case {
        const char* name;
        bool withParts;
    };
    // One case has an unknown ending with parts, the other a known ending with no parts; each must
    // fail, give a reason and create nothing.
    const Case cases[] = {{"figure.wrl", true}, {"figure.glb", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_FALSE(saveFigure(c.withParts ? dressedFigure() : std::vector<OrderPart>(), kInches, dir.file(c.name),
                                reason));
        EXPECT_NE(reason, "");
        // Both cases share one TempDir, so the second case also checks that the first left nothing
        // behind.
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}
