/*
 * Tests the order package pieces one at a time. It covers the six-digit package and texture names,
 * and how orderPlacement moves and scales the figure. It checks writePackageFiles writing a VRML
 * scene and one JPEG per textured part, zipPackage archiving them, and the filter for leftover
 * package file names. Packages are written into TempDir directories and read back with libzip and,
 * when installed, tovrmlx3d. Failures are provoked by a directory where a file must go, a listed
 * file that was never written, and a file size limit one byte under a file's size; in each case no
 * archive may remain.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "OrderFixtures.h"
#include "MissingTool.h"
#include "ScopedFileSizeLimit.h"
#include "TempDir.h"
#include "upload/OrderPackage.h"

namespace {

// Bounding box of all the vertices of all the meshes at once, so the placed parts are measured as
// one figure.
void unionBox(const std::vector<Mesh>& meshes, Point& low, Point& high) {
    std::vector<Point> all;
    for (const Mesh& m : meshes)
        all.insert(all.end(), m.vertices.begin(), m.vertices.end());
    Mesh::boundingBox(all, low, high);
}

}  // namespace

// The number is zero-padded to six digits after "Quibli_", and a texture name adds "_", the part
// index and ".jpg". For example, 4217 gives Quibli_004217 and Quibli_004217_0.jpg.
TEST(PackageName, PadsTheNumberToSixDigits) {
    struct Case { int number; const char* name; const char* firstTexture; const char* secondTexture; };
    const Case cases[] = {
        {4217, "Quibli_004217", "Quibli_004217_0.jpg", "Quibli_004217_1.jpg"},
        {0, "Quibli_000000", "Quibli_000000_0.jpg", "Quibli_000000_1.jpg"},
        {99998, "Quibli_099998", "Quibli_099998_0.jpg", "Quibli_099998_1.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string id = packageName(c.number);
        EXPECT_EQ(id, c.name);
        EXPECT_EQ(textureFileName(id, 0), c.firstTexture);
        EXPECT_EQ(textureFileName(id, 1), c.secondTexture);
    }
}

// Worked example: 2 inches is 2 x 2.54 = 5.08 cm, so the placed figure must be 0.0508 m tall. The
// union box must also stand on y = 0 and be centred in x and z. The checks low + high = 0 test the
// centring without knowing the offsets.
TEST(OrderPlacement, FigureStandsCentredAtTheOrderedHeight) {
    // The figure is 1.8 units tall; the printer wants inches x 2.54 cm, in metres.
    struct Case { double inches; double height; };
    const Case cases[] = {{2, 0.0508}, {3, 0.0762}, {4, 0.1016}, {6, 0.1524}};
    const std::vector<OrderPart> figure = tinyFigure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inches);
        const OrderPlacement placement = orderPlacement(figure, c.inches);
        std::vector<Mesh> placed;
        for (const OrderPart& part : figure)
            placed.push_back(placedMesh(part.mesh, placement));
        Point low, high;
        unionBox(placed, low, high);
        const double tolerance = 1e-6;
        EXPECT_NEAR(high.y - low.y, c.height, tolerance);
        EXPECT_NEAR(low.y, 0, tolerance);
        EXPECT_NEAR(low.x + high.x, 0, tolerance);
        EXPECT_NEAR(low.z + high.z, 0, tolerance);
    }
}

TEST(OrderPlacement, PartsWithoutGeometryDoNotStretchTheBox) {
    std::vector<OrderPart> figure = tinyFigure();
    // The empty part goes first, so it is the first part orderPlacement meets.
    figure.insert(figure.begin(), OrderPart{"empty", Mesh(), Bitmap()});
    const OrderPlacement placement = orderPlacement(figure, 4);
    // The tiny figure's lowest y is -0.2, so standing it on the ground needs offset.y = 0.2. Its
    // height of 1.8 must become 4 inches, 0.1016 m, and the empty part must change neither value.
    EXPECT_NEAR(placement.offset.y, 0.2, 1e-6);
    EXPECT_NEAR(placement.scale * 1.8, 0.1016, 1e-6);
}

// The slab from (0,1,0) to (1,1,1) has zero height in y; like a figure with no parts at all, it
// gets scale 0.
TEST(OrderPlacement, FlatFigureGetsNoScale) {
    const std::vector<OrderPart> figure = {{"flat", slab(Point(0, 1, 0), Point(1, 1, 1)), makeLetterF()}};
    EXPECT_EQ(orderPlacement(figure, 4).scale, 0.0);
    EXPECT_EQ(orderPlacement({}, 4).scale, 0.0);
}

// A part without texture (a base before its colour is chosen) is drawn
// untextured: the scene names no file that the package would lack.
TEST(PackageFiles, PartWithoutTextureIsWrittenUntextured) {
    TempDir dir;
    std::vector<OrderPart> figure = tinyFigure();
    // Part 1, the hair, loses its texture.
    figure[1].texture = Bitmap();
    std::vector<std::string> files;
    std::string reason;
    ASSERT_TRUE(writePackageFiles(figure, 4, dir.path() + "/", "Quibli_000007", files, reason)) << reason;
    // Texture files are numbered by part index, so with part 1 untextured the list goes from _0 to
    // _2. The scene comes first.
    const std::vector<std::string> expected = {dir.file("Quibli_000007.wrl"), dir.file("Quibli_000007_0.jpg"),
                                               dir.file("Quibli_000007_2.jpg")};
    EXPECT_EQ(files, expected);

    std::string output;
    // Reads the scene with a real VRML reader, and skips when that reader is not installed. All
    // three parts are still Shapes, but only two carry an ImageTexture, and the missing _1 file is
    // never named.
    const int status = runForOutput({"tovrmlx3d", dir.file("Quibli_000007.wrl")}, output);
    if (status == kNotRun)
        SKIP_FOR_MISSING_TOOL("tovrmlx3d (Debian package view3dscene) is not installed");
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(countOf(output, "Shape {"), 3u) << output;
    EXPECT_EQ(countOf(output, "ImageTexture"), 2u) << output;
    EXPECT_EQ(output.find("Quibli_000007_1.jpg"), std::string::npos) << output;
}

// Every listed file must be in the archive under its base name with identical bytes. JPEGs are
// stored unchanged and the scene is deflated.
TEST(PackageFiles, ArchiveStoresTexturesAndDeflatesTheScene) {
    TempDir dir;
    std::vector<std::string> files;
    std::string reason;
    ASSERT_TRUE(writePackageFiles(tinyFigure(), 4, dir.path() + "/", "Quibli_004217", files, reason)) << reason;
    ASSERT_TRUE(zipPackage(files, dir.file("out_data"), reason)) << reason;

    std::map<std::string, ZipEntry> entries;
    ASSERT_TRUE(readZip(dir.file("out_data"), entries));
    ASSERT_EQ(entries.size(), files.size());
    for (const std::string& path : files) {
        // The base name is everything after the last slash of the listed path.
        const std::string name = path.substr(path.rfind('/') + 1);
        SCOPED_TRACE(name);
        ASSERT_EQ(entries.count(name), 1u);
        EXPECT_EQ(entries[name].bytes, readFileBytes(path));
        const bool isJpeg = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
        EXPECT_EQ(entries[name].method, isJpeg ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    }
}

// Whatever keeps a package from being complete makes the build fail, so the
// order is never sent half made.
TEST(PackageFiles, IncompletePackageFails) {
    // The cases before the archive must make writePackageFiles fail with a reason. The archive
    // case must get through writing and then fail in zipPackage, also with a reason.
    struct Case {
        const char* what;
        std::vector<OrderPart> parts;
        const char* blockedName;  // made a directory, so no file can take its place
        bool failsInZip;
    };
    const Case cases[] = {
        {"no parts", {}, nullptr, false},
        {"only empty parts", {{"empty", Mesh(), makeLetterF()}}, nullptr, false},
        {"scene blocked", tinyFigure(), "Quibli_000001.wrl", false},
        {"texture blocked", tinyFigure(), "Quibli_000001_2.jpg", false},
        {"archive blocked", tinyFigure(), "out_data", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh directory, so a block from one case cannot affect the next.
        TempDir dir;
        if (c.blockedName) {
            // A directory of the same name keeps the file from being created.
            ASSERT_EQ(mkdir(dir.file(c.blockedName).c_str(), 0700), 0);
        }
        std::vector<std::string> files;
        std::string reason;
        const bool written = writePackageFiles(c.parts, 4, dir.path() + "/", "Quibli_000001", files, reason);
        if (!c.failsInZip) {
            EXPECT_FALSE(written);
            EXPECT_FALSE(reason.empty());
            continue;
        }
        ASSERT_TRUE(written) << reason;
        EXPECT_FALSE(zipPackage(files, dir.file("out_data"), reason));
        EXPECT_FALSE(reason.empty());
    }
}

TEST(PackageFiles, VanishedFileLeavesNoArchive) {
    TempDir dir;
    std::vector<std::string> files;
    std::string reason;
    ASSERT_TRUE(writePackageFiles(tinyFigure(), 4, dir.path() + "/", "Quibli_000002", files, reason)) << reason;
    // Adds a path that was never written: zipPackage must fail, and no out_data may exist
    // afterwards.
    files.push_back(dir.file("Quibli_000002_9.jpg"));
    EXPECT_FALSE(zipPackage(files, dir.file("out_data"), reason));
    EXPECT_FALSE(fileExists(dir.file("out_data")));
}

// A write that fails half-way (a full disk; here a file size limit that
// cuts the largest file by its last byte) fails the package, and no archive
// is left to be posted: the scene, a texture or the archive.
TEST(PackageFiles, FailedWriteFailsThePackage) {
    std::vector<OrderPart> bigTexture = tinyFigure();
    bigTexture[2].texture = makeNoise(48, 40, false, 3);  // as a JPEG far larger than the scene
    struct Case { const char* what; std::vector<OrderPart> figure; const char* cutFile; };
    const Case cases[] = {
        {"scene cut", tinyFigure(), "Quibli_000003.wrl"},
        {"texture cut", bigTexture, "Quibli_000003_2.jpg"},
        {"archive cut", tinyFigure(), "out_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only when the archive is cut does writePackageFiles still succeed; the scene and texture
        // cuts make it fail.
        const bool archiveCut = std::string(c.cutFile) == "out_data";
        // First the package is built without a limit in a directory of its own, to measure the
        // file that will be cut.
        TempDir whole;
        std::vector<std::string> paths;
        std::string reason;
        ASSERT_TRUE(writePackageFiles(c.figure, 4, whole.path() + "/", "Quibli_000003", paths, reason)) << reason;
        ASSERT_TRUE(zipPackage(paths, whole.file("out_data"), reason)) << reason;
        const size_t cutSize = readFileBytes(whole.file(c.cutFile)).size();
        // The limit cuts that file alone, every other of the package is smaller.
        for (const std::string& path : paths)
            if (path != whole.file(c.cutFile))
                ASSERT_LT(readFileBytes(path).size(), cutSize) << path;

        // Then it is rebuilt in a fresh directory under a limit one byte below that size.
        TempDir dir;
        std::vector<std::string> files;
        std::string packageReason, archiveReason;
        bool written, zipped = false;
        {
            // The limit ends with the block, before the checks and before the TempDir is removed.
            ScopedFileSizeLimit limit(cutSize - 1);
            written = writePackageFiles(c.figure, 4, dir.path() + "/", "Quibli_000003", files, packageReason);
            if (written)
                zipped = zipPackage(files, dir.file("out_data"), archiveReason);
        }
        // For a scene or texture cut, written is false with packageReason set, and zipPackage is
        // never called. For the archive cut, written is true and zipPackage fails with
        // archiveReason set. In every case no out_data remains.
        EXPECT_EQ(written, archiveCut) << packageReason;
        EXPECT_EQ(packageReason.empty(), archiveCut);
        EXPECT_FALSE(zipped);
        EXPECT_EQ(archiveReason.empty(), !archiveCut);
        EXPECT_FALSE(fileExists(dir.file("out_data")));
    }
}

// The scene's first Shape written carries the VRML header, also when the
// figure's first parts have nothing to draw.
TEST(PackageFiles, SceneStartsWithItsHeaderWhenLeadingPartsAreEmpty) {
    // Vertices without triangles give nothing to draw.
    Mesh pointsOnly;
    pointsOnly.vertices = {Point(0, 0, 0), Point(1, 1, 1)};
    struct Case { const char* what; std::vector<OrderPart> leading; };
    const Case cases[] = {
        {"no leading part", {}},
        {"empty part first", {{"empty", Mesh(), makeLetterF()}}},
        {"part without triangles first", {{"points", pointsOnly, Bitmap()}, {"empty", Mesh(), Bitmap()}}},
    };
    const std::string header = "#VRML V2.0 utf8\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<OrderPart> figure = c.leading;
        for (const OrderPart& part : tinyFigure())
            figure.push_back(part);
        std::vector<std::string> files;
        std::string reason;
        ASSERT_TRUE(writePackageFiles(figure, 4, dir.path() + "/", "Quibli_000005", files, reason)) << reason;
        const std::string scene = readFileBytes(dir.file("Quibli_000005.wrl"));
        // The header must open the file and appear exactly once. Only the three parts of the tiny
        // figure become Shapes, whatever comes before them.
        EXPECT_EQ(scene.compare(0, header.size(), header), 0) << scene.substr(0, 40);
        EXPECT_EQ(countOf(scene, "#VRML"), 1u);
        EXPECT_EQ(countOf(scene, "Shape\n"), 3u);
    }
}

// Package names are "Quibli_" with exactly six digits, followed by ".wrl", or by "_", one or more
// digits and ".jpg". The exact names "out_data" and "out.zip" also count. Five digits, a letter in
// the number, an empty or non-numeric index, ".jpeg", a trailing "~" and library files do not.
TEST(PackageFiles, LeftoverNamesAreThoseOfPackages) {
    struct Case { const char* name; bool isPackage; };
    const Case cases[] = {
        {"Quibli_004217.wrl", true},    {"Quibli_004217_0.jpg", true},  {"Quibli_000000_12.jpg", true},
        {"out_data", true},             {"out.zip", true},              {"Quibli_04217.wrl", false},
        {"Quibli_004217_.jpg", false},  {"Quibli_004217_0.jpeg", false}, {"Quibli_004217.wrl~", false},
        {"face_list", false},           {"face_1_texture.bmp", false},  {"Quibli_00421x.wrl", false},
        {"Quibli_004217_a.jpg", false}, {"out_data.bak", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPackageFileName(c.name), c.isPackage);
    }
}
