// The face library on real files in a private working folder: numbering,
// saving, listing, loading, erasing, first-run seeding, damaged files, and a
// save killed at every file operation and at random moments.

#include "avatar/FaceLibrary.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "TempDir.h"
#include "TinyImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRepo = QUIBLI_SOURCE_DIR;
// These are the five files of face 0, as the tests expect seedSampleFace to copy them from
// Resources/ into Documents/.
const char* const kSampleNames[5] = {"0_face_model1", "0_face_model2", "0_face_texture1", "0_face_texture2",
                                     "0_face_thumbnail.bmp"};

// A working folder with Documents/ (empty) and Resources/ (the sample face
// of the repository).
class LibraryFolder {
public:
    // The initializer uses dir.path() safely because members are built in declaration order, and
    // dir is declared before chdir. Destruction runs in reverse, so the old working directory is
    // restored before the folder is removed.
    LibraryFolder() : chdir(dir.path()) {
        fs::create_directory("Documents");
        fs::create_directory("Resources");
        for (const char* name : kSampleNames)
            fs::copy_file(kRepo + "/Resources/" + name, std::string("Resources/") + name);
    }
    TempDir dir;
    ScopedChdir chdir;
};

// A small face whose every byte depends on seed.
struct Face {
    Mesh mesh1, mesh2;
    Bitmap texture1, texture2, thumbnail;
};

// Vertices lie along a line shifted by seed. Each run of three consecutive vertices forms a
// triangle, and each triangle gets three texture coordinates. For example, vertexCount 5 gives 3
// triangles and 9 coordinates, and vertexCount 4 gives 2 triangles and 6 coordinates.
Mesh makeMesh(int seed, int vertexCount) {
    Mesh m;
    for (int i = 0; i < vertexCount; ++i)
        m.vertices.push_back(Point(0.25 * i + seed, 0.5 * (i % 3), -0.125 * seed));
    for (int i = 0; i + 2 < vertexCount; ++i) {
        Triangle t;
        t.v[0] = uint16_t(i);
        t.v[1] = uint16_t(i + 1);
        t.v[2] = uint16_t(i + 2);
        m.triangles.push_back(t);
        for (int j = 0; j < 3; ++j)
            m.textureCoordinates.push_back(Point(0.125 * (i + j), 0.25 * ((i + j) % 4), 0));
    }
    return m;
}

// The bitmap seeds are seed*3+1 to seed*3+3, so face 1 uses 4, 5 and 6 and face 2 uses 7, 8 and 9.
// No two faces share a picture. The second mesh is offset by 1000, so it differs from the first.
Face makeFace(int seed) {
    Face f;
    f.mesh1 = makeMesh(seed, 5);
    f.mesh2 = makeMesh(seed + 1000, 4);
    f.texture1 = makeNoise(7, 5, false, uint32_t(seed) * 3 + 1);
    f.texture2 = makeNoise(5, 6, false, uint32_t(seed) * 3 + 2);
    f.thumbnail = makeNoise(6, 4, false, uint32_t(seed) * 3 + 3);
    return f;
}

// Returns the number saveFace reports. The tests treat a negative answer as a failed save.
int save(const Face& f) { return saveFace(f.mesh1, f.texture1, f.mesh2, f.texture2, f.thumbnail); }

// Only the size and the red, green and blue values of each pixel are compared.
bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            unsigned char r1, g1, b1, r2, g2, b2;
            a.getPixel(x, y, r1, g1, b1);
            b.getPixel(x, y, r2, g2, b2);
            if (r1 != r2 || g1 != g2 || b1 != b2)
                return false;
        }
    return true;
}

bool sameMesh(const Mesh& a, const Mesh& b) {
    return a.vertices == b.vertices && a.triangles == b.triangles && a.textureCoordinates == b.textureCoordinates;
}

// Face n loads with exactly the content of f.
bool loadsAs(int n, const Face& f) {
    Face got;
    std::string thumb;
    // The thumbnail comes back as a path, not a bitmap, so it is loaded separately. The path must
    // also equal thumbnailPath(n).
    loadFace(n, got.mesh1, got.texture1, got.mesh2, got.texture2, thumb);
    got.thumbnail.load(thumb.c_str());
    return thumb == thumbnailPath(n) && sameMesh(got.mesh1, f.mesh1) && sameMesh(got.mesh2, f.mesh2) &&
           samePixels(got.texture1, f.texture1) && samePixels(got.texture2, f.texture2) &&
           samePixels(got.thumbnail, f.thumbnail);
}

// Asks faceExists about every number below nextFaceNumber, so it lists only faces whose files pass
// that check.
std::vector<int> listedFaces() {
    std::vector<int> listed;
    for (int i = 0, end = nextFaceNumber(); i < end; ++i)
        if (faceExists(i))
            listed.push_back(i);
    return listed;
}

std::set<std::string> documents() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("Documents"))
        names.insert(e.path().filename().string());
    return names;
}

// For example, faceFile(3, "_face_model1") gives "Documents/3_face_model1".
std::string faceFile(int n, const char* suffix) { return "Documents/" + std::to_string(n) + suffix; }
// The first four entries are the textures and models. The load test relies on this order to damage
// those four files and leave the thumbnail whole.
const char* const kAllSuffixes[5] = {"_face_texture1", "_face_texture2", "_face_model1", "_face_model2",
                                     "_face_thumbnail.bmp"};

}  // namespace

TEST(FaceLibrary, FreshDocumentsGetTheSampleFaceAndTheFirstSaveIsOne) {
    LibraryFolder folder;
    seedSampleFace();
    // Documents holds exactly the five sample files, so seeding writes no face_list of its own.
    EXPECT_EQ(documents(), std::set<std::string>(std::begin(kSampleNames), std::end(kSampleNames)));
    for (const char* name : kSampleNames)
        EXPECT_EQ(readFileBytes(std::string("Documents/") + name), readFileBytes(std::string("Resources/") + name))
            << name;
    EXPECT_EQ(listedFaces(), std::vector<int>{0});

    EXPECT_EQ(save(makeFace(1)), 1);
    // After the first save, the counter holds just the new number and a newline.
    EXPECT_EQ(readFileBytes("Documents/face_list"), "1\n");
    EXPECT_TRUE(loadsAs(1, makeFace(1)));
    EXPECT_EQ(listedFaces(), (std::vector<int>{0, 1}));
    // No temporary is left behind.
    for (const std::string& name : documents())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // Once a counter exists, seeding copies nothing, even a deleted sample.
    fs::remove("Documents/0_face_texture2");
    // The counter now exists, so nothing is copied.
    seedSampleFace();
    EXPECT_FALSE(fileExists("Documents/0_face_texture2"));
}

TEST(FaceLibrary, NextNumberLiesAboveTheCounterAndEveryFacePresent) {
    struct Case {
        const char* name;
        const char* counter;  // null: no counter file
        std::vector<int> faces;
        int expected;
    };
    // The next number is one above the larger of the counter and the highest face. "counter behind
    // the faces" gives max(1, 5)+1 = 6. The 19-byte counter has 15 zeros before "1234", so its
    // first 16 bytes read as 1 and the result is 2. "  +12x" reads as 12, giving 13. A value too
    // large for an int yields 2147483647.
    const Case cases[] = {
        {"no counter, no faces", nullptr, {}, 1},
        {"counter 7", "7\n", {}, 8},
        {"counter 7 with faces 1 to 3", "7\n", {1, 2, 3}, 8},
        {"counter without digits next to faces 1 to 3", "abc\n", {1, 2, 3}, 4},
        {"empty counter left by a crash", "", {1, 2}, 3},
        {"counter behind the faces", "1\n", {1, 2, 5}, 6},
        {"negative counter", "-5\n", {}, 1},
        {"blanks and sign", "  +12x", {}, 13},
        {"only the first 16 bytes count", "0000000000000001234\n", {}, 2},
        {"counter at the top of the range", "99999999999\n", {}, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFolder folder;
        if (c.counter)
            writeFileBytes("Documents/face_list", c.counter);
        for (int n : c.faces) {
            const Face f = makeFace(n);
            // Placed by hand, so that the counter is left as the case has it.
            Bitmap t1 = f.texture1, t2 = f.texture2, th = f.thumbnail;
            t1.save(faceFile(n, "_face_texture1").c_str(), true);
            t2.save(faceFile(n, "_face_texture2").c_str(), true);
            f.mesh1.saveObj(faceFile(n, "_face_model1").c_str(), f.mesh1.perVertexTextureCoordinates());
            f.mesh2.saveObj(faceFile(n, "_face_model2").c_str(), f.mesh2.perVertexTextureCoordinates());
            th.save(faceFile(n, "_face_thumbnail.bmp").c_str(), true);
            ASSERT_TRUE(faceExists(n));
        }
        // Keeps texture1 of each hand-placed face, to prove that saving the next number writes
        // none of them.
        std::map<int, std::string> before;
        for (int n : c.faces)
            before[n] = readFileBytes(faceFile(n, "_face_texture1"));
        EXPECT_EQ(nextFaceNumber(), c.expected);
        // Only small expected numbers go on to a real save. The top-of-range case checks just the
        // number.
        if (c.expected < 100) {
            EXPECT_EQ(save(makeFace(c.expected)), c.expected);
            EXPECT_EQ(readFileBytes("Documents/face_list"), std::to_string(c.expected) + "\n");
            for (int n : c.faces)
                EXPECT_EQ(readFileBytes(faceFile(n, "_face_texture1")), before[n]) << n;
        }
    }
}

TEST(FaceLibrary, ErasedNumberIsNeverReused) {
    LibraryFolder folder;
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(save(makeFace(n)), n);
    eraseFaceFiles(3);
    for (const char* suffix : kAllSuffixes)
        EXPECT_FALSE(fileExists(faceFile(3, suffix))) << suffix;
    // Erasing leaves the counter at 3, so the next save gets 4 and not 3.
    EXPECT_EQ(readFileBytes("Documents/face_list"), "3\n");
    EXPECT_EQ(listedFaces(), (std::vector<int>{1, 2}));
    EXPECT_EQ(save(makeFace(4)), 4);
}

TEST(FaceLibrary, AnErasedFaceWhoseFilesCouldNotBeDeletedStaysAbsent) {
    LibraryFolder folder;
    ASSERT_EQ(save(makeFace(1)), 1);
    // What a failed deletion leaves: every file present and empty.
    for (const char* suffix : kAllSuffixes)
        writeFileBytes(faceFile(1, suffix), "");
    writeFileBytes("Documents/face_list", "");
    EXPECT_FALSE(faceExists(1));
    // The counter is empty and face 1's files are empty, yet number 1 is still not handed out
    // again.
    EXPECT_EQ(nextFaceNumber(), 2);
}

// A library folder that takes writes into its files but no removal: the
// erase runs in a child as an ordinary user (root would be refused nothing)
// while Documents/ is read-only.
TEST(FaceLibrary, AnErasedFaceWhoseFilesCannotBeRemovedDoesNotComeBack) {
    LibraryFolder folder;
    ASSERT_EQ(save(makeFace(1)), 1);
    ASSERT_EQ(save(makeFace(2)), 2);
    // Lets other users enter the working folder, which the child needs after it drops its
    // privileges.
    ASSERT_EQ(chmod(".", 0755), 0);
    for (const char* suffix : kAllSuffixes)
        ASSERT_EQ(chmod(faceFile(1, suffix).c_str(), 0666), 0);
    // Documents becomes read-only, so no one but root can create or remove names in it.
    ASSERT_EQ(chmod("Documents", 0555), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // When running as root, the child switches to group and user 65534. If that switch fails,
        // it exits with 2, which the status check rejects.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        eraseFaceFiles(1);
        // Using _exit means no destructors run in the child, so the child's copy of folder never
        // deletes the shared directory.
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Write permission comes back before any assertion, so a failed assertion still leaves the
    // folder removable.
    ASSERT_EQ(chmod("Documents", 0755), 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    for (const char* suffix : kAllSuffixes)
        ASSERT_TRUE(fileExists(faceFile(1, suffix))) << suffix << " was removed after all";
    // As the next start sees the library.
    EXPECT_FALSE(faceExists(1));
    EXPECT_EQ(listedFaceNumbers(), std::vector<int>{2});
    EXPECT_EQ(nextFaceNumber(), 3);
    Face got;
    std::string thumb;
    // Loading the erased face is expected to give an empty mesh and a zero-width texture.
    loadFace(1, got.mesh1, got.texture1, got.mesh2, got.texture2, thumb);
    EXPECT_TRUE(got.mesh1.triangles.empty());
    EXPECT_EQ(got.texture1.getWidth(), 0);
}

TEST(FaceLibrary, IncompleteOrDamagedFacesAreNotListed) {
    struct Case {
        const char* name;
        const char* suffix;
        std::string bytes;  // replaces the file; "-" deletes it
    };
    // A real 1 x 1 BMP is made in a throwaway folder, because Bitmap::save writes only to a path.
    std::string smallBmp;
    {
        LibraryFolder folder;
        Bitmap one(1, 1);
        one.save("Documents/one.bmp", false);
        smallBmp = readFileBytes("Documents/one.bmp");
    }
    const Case cases[] = {
        {"1 x 1 thumbnail", "_face_thumbnail.bmp", smallBmp},
        {"empty thumbnail", "_face_thumbnail.bmp", ""},
        {"garbage thumbnail", "_face_thumbnail.bmp", "not a picture at all"},
        {"missing model 1", "_face_model1", "-"},
        {"missing model 2", "_face_model2", "-"},
        {"empty model 2", "_face_model2", ""},
        {"missing texture 1", "_face_texture1", "-"},
        {"empty texture 2", "_face_texture2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFolder folder;
        ASSERT_EQ(save(makeFace(1)), 1);
        ASSERT_EQ(save(makeFace(2)), 2);
        if (c.bytes == "-")
            fs::remove(faceFile(1, c.suffix));
        else
            writeFileBytes(faceFile(1, c.suffix), c.bytes);
        // Face 2 stays listed. The counter still reads 2, so the next number is 3.
        EXPECT_EQ(listedFaces(), std::vector<int>{2});
        EXPECT_EQ(nextFaceNumber(), 3);
    }
}

TEST(FaceLibrary, HugeCounterNeverHidesNorOverwritesAFace) {
    const char* const counters[] = {"2147483645\n", "2147483646\n", "2147483647\n", "99999999999\n"};
    for (const char* counter : counters) {
        SCOPED_TRACE(counter);
        LibraryFolder folder;
        seedSampleFace();
        // Written after seeding, so each case starts at or beyond the top of the int range.
        writeFileBytes("Documents/face_list", counter);
        std::vector<int> saved;
        for (int i = 1; i <= 3; ++i) {
            const int n = save(makeFace(i));
            // Each save must report a positive number, whatever it is. The checks below then prove
            // it is listed and loads unchanged.
            ASSERT_GE(n, 1);
            saved.push_back(n);
        }
        // As the menu lists them at the next start.
        const std::vector<int> listed = listedFaceNumbers();
        for (size_t i = 0; i < saved.size(); ++i) {
            SCOPED_TRACE(saved[i]);
            EXPECT_NE(std::find(listed.begin(), listed.end(), saved[i]), listed.end()) << "not listed";
            EXPECT_TRUE(loadsAs(saved[i], makeFace(int(i) + 1))) << "overwritten";
        }
        // The listing holds the three saved faces plus the sample face 0, and nothing else.
        EXPECT_EQ(listed.size(), saved.size() + 1);
    }
}

// The sample face copied as faces 1 to 5, four of them damaged as a full
// disk, a cut copy or a stray write leaves them.
TEST(FaceLibrary, DamagedFacesAreSkippedWithOneLineEach) {
    LibraryFolder folder;
    fs::create_directory_symlink(kRepo + "/Models", "Models");
    seedSampleFace();
    for (int n = 1; n <= 5; ++n)
        for (const char* suffix : kAllSuffixes)
            fs::copy_file(std::string("Documents/0") + suffix, faceFile(n, suffix));
    auto cutInHalf = [](const std::string& path) {
        const std::string bytes = readFileBytes(path);
        writeFileBytes(path, bytes.substr(0, bytes.size() / 2));
    };
    // This cut can fall in the middle of a line or a header.
    cutInHalf(faceFile(1, "_face_model1"));
    cutInHalf(faceFile(2, "_face_texture2"));
    writeFileBytes(faceFile(3, "_face_model2"), "v 0 0 0\nnot a mesh \x01\x02\x03");
    {
        // Cut at a line: the mesh that is left is sound, only smaller.
        Mesh head;
        head.loadObj(faceFile(4, "_face_model1").c_str());
        ASSERT_GT(head.triangles.size(), 10u);
        // Dropping the last ten triangles and trimming the texture coordinates to three per
        // triangle keeps the mesh consistent.
        head.triangles.resize(head.triangles.size() - 10);
        head.textureCoordinates.resize(head.triangles.size() * 3);
        ASSERT_TRUE(head.saveObj(faceFile(4, "_face_model1").c_str(), head.perVertexTextureCoordinates()));
    }
    testing::internal::CaptureStdout();
    const std::vector<int> listed = listedFaceNumbers();
    const std::string out = testing::internal::GetCapturedStdout();
    // Face 4 is expected to be left out too, even though its shortened mesh is sound.
    EXPECT_EQ(listed, (std::vector<int>{0, 5}));
    // Exactly one output line is expected for each of the four damaged faces, and none for faces 0
    // and 5.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4) << out;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // The trailing space keeps "Face 1" from matching a longer number.
        EXPECT_NE(out.find("Face " + std::to_string(n) + " "), std::string::npos) << out;
        EXPECT_FALSE(faceExists(n));
    }
}

// Every final name of a save blocked in turn by a directory: whatever the
// save answers, the listing at the next start says the same.
TEST(FaceLibrary, ASaveThatFailsIsNotListedAndOneThatSucceedsIs) {
    const char* const blocked[] = {"1_face_texture1", "1_face_texture2", "1_face_model1", "1_face_model2",
                                    "1_face_thumbnail.bmp", "face_list"};
    for (const char* name : blocked) {
        SCOPED_TRACE(name);
        LibraryFolder folder;
        // The nested entry keeps the directory non-empty. A file cannot be renamed over it, and it
        // cannot be removed as an empty directory.
        fs::create_directories(std::string("Documents/") + name + "/in_the_way");
        const int n = save(makeFace(1));
        const std::vector<int> listed = listedFaceNumbers();
        if (n < 0) {
            EXPECT_TRUE(listed.empty()) << "a failed save is listed";
        } else {
            EXPECT_EQ(listed, std::vector<int>{n});
            EXPECT_TRUE(loadsAs(n, makeFace(1)));
        }
        // The counter is not a face file: its failure costs no face.
        if (std::string(name) == "face_list") {
            // Blocking face_list still yields face 1. Every other blocked name may make the save
            // fail, as long as the listing agrees.
            EXPECT_EQ(n, 1);
        }
        for (const std::string& file : documents())
            EXPECT_EQ(file.find(".tmp"), std::string::npos) << file;
    }
}

TEST(FaceLibrary, TruncatedEmptyOrGarbageFilesLoadAsEmptyObjects) {
    struct Case {
        const char* name;
        int keepBytes;  // -1: replace with garbage
    };
    const Case cases[] = {{"empty", 0}, {"header only", 20}, {"cut in the middle", 70}, {"garbage", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFolder folder;
        ASSERT_EQ(save(makeFace(1)), 1);
        for (int i = 0; i < 4; ++i) {
            const std::string path = faceFile(1, kAllSuffixes[i]);
            const std::string bytes = readFileBytes(path);
            // The explicit length of 25 keeps the two control bytes and "garbage" in the string.
            // Its "f 1 7 9" line names vertices that do not exist.
            writeFileBytes(path, c.keepBytes < 0 ? std::string("v 1 2 3\nf 1 7 9\n\x01\x02garbage", 25)
                                                 : bytes.substr(0, size_t(c.keepBytes)));
        }
        // Starting from the non-empty face 9 proves that loadFace clears whatever it cannot read.
        Face got = makeFace(9);
        std::string thumb;
        loadFace(1, got.mesh1, got.texture1, got.mesh2, got.texture2, thumb);
        EXPECT_EQ(got.texture1.getWidth() * got.texture1.getHeight(), 0);
        EXPECT_EQ(got.texture2.getWidth() * got.texture2.getHeight(), 0);
        EXPECT_TRUE(got.mesh1.triangles.empty());
        EXPECT_TRUE(got.mesh2.triangles.empty());
        // The thumbnail path is still reported even when every other file is damaged.
        EXPECT_EQ(thumb, "Documents/1_face_thumbnail.bmp");
    }
}

TEST(FaceLibrary, CopyFileIfMissing) {
    struct Case {
        const char* name;
        bool sourceExists;
        bool destinationExists;
        std::string expected;  // destination afterwards; "-" for absent
    };
    const Case cases[] = {
        {"copies a missing destination", true, false, std::string("sample\0bytes", 12)},
        {"keeps an existing destination", true, true, "mine"},
        {"no source, nothing happens", false, false, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFolder folder;
        if (c.sourceExists)
            writeFileBytes("Resources/source", std::string("sample\0bytes", 12));
        if (c.destinationExists)
            writeFileBytes("Documents/dest", "mine");
        copyFileIfMissing("Resources/source", "Documents/dest");
        EXPECT_EQ(fileExists("Documents/dest") ? readFileBytes("Documents/dest") : "-", c.expected);
        // The copy must leave no .tmp file next to the destination.
        EXPECT_FALSE(fileExists("Documents/dest.tmp"));
    }
}

// A child process saves faces in a loop; it is killed at random moments and
// once after every single file operation of a save. After each kill the
// library must load, every listed face must be complete and exactly what was
// saved under its number, the next number must lie above all of them, and no
// face saved before must have changed by a byte.
namespace {

// Files of every face known complete, to compare after later kills.
using Snapshot = std::map<std::string, std::string>;

// Each save must land on the number nextFaceNumber predicted. Any other answer exits with 3, which
// fails the parent's signal check.
void childSavesForever() {
    for (;;) {
        const int n = nextFaceNumber();
        const Face f = makeFace(n);
        if (save(f) != n)
            _exit(3);
    }
}

// Runs exactly the given number of FaceSaver steps, then kills itself with SIGKILL, so nothing
// after those steps runs. The _exit(4) is reached only if the signal did not end the process.
void childSavesThenDies(int operations) {
    const int n = nextFaceNumber();
    const Face f = makeFace(n);
    FaceSaver saver(f.mesh1, f.texture1, f.mesh2, f.texture2, f.thumbnail);
    for (int i = 0; i < operations; ++i)
        if (!saver.step())
            _exit(3);
    raise(SIGKILL);
    _exit(4);
}

// Checks the library after a kill and adds newly complete faces to known.
void checkAfterKill(Snapshot& known, std::set<int>& complete) {
    // Every file of a face verified earlier must be unchanged down to the byte.
    for (const auto& [path, bytes] : known)
        ASSERT_EQ(readFileBytes(path), bytes) << path << " changed";
    const std::vector<int> listed = listedFaces();
    for (int n : complete)
        ASSERT_NE(std::find(listed.begin(), listed.end(), n), listed.end()) << "face " << n << " vanished";
    int highest = 0;
    for (int n : listed) {
        highest = std::max(highest, n);
        // Face 0 is the sample, not a makeFace result, so it is skipped, as are faces already
        // checked.
        if (n == 0 || complete.count(n))
            continue;
        // Both children save makeFace(nextFaceNumber()), so any newly listed face n must equal
        // makeFace(n).
        ASSERT_TRUE(loadsAs(n, makeFace(n))) << "face " << n << " listed but not complete";
        complete.insert(n);
        for (const char* suffix : kAllSuffixes)
            known[faceFile(n, suffix)] = readFileBytes(faceFile(n, suffix));
    }
    // Every thumbnail in place belongs to a listed face.
    for (const auto& e : fs::directory_iterator("Documents")) {
        const std::string name = e.path().filename().string();
        const size_t at = name.find("_face_thumbnail.bmp");
        // "_face_thumbnail.bmp" has 19 characters, so this test means the name ends with it.
        // std::stoi reads the leading number, so "12_face_thumbnail.bmp" gives 12.
        if (at != std::string::npos && at + 19 == name.size()) {
            ASSERT_TRUE(std::find(listed.begin(), listed.end(), std::stoi(name)) != listed.end()) << name;
        }
    }
    // The next number must lie above every listed face, so none can be overwritten.
    ASSERT_GT(nextFaceNumber(), highest);
}

// A body that returns ends with exit code 0. Parents reject that, since they expect death by a
// signal.
pid_t forkChild(void (*body)(int), int argument) {
    const pid_t pid = fork();
    if (pid == 0) {
        body(argument);
        _exit(0);
    }
    return pid;
}

}  // namespace

TEST(FaceLibraryCrash, KilledAfterEveryFileOperationOfASave) {
    LibraryFolder folder;
    seedSampleFace();
    Snapshot known;
    std::set<int> complete;
    // This first check on the freshly seeded library records the baseline, with only face 0
    // present.
    checkAfterKill(known, complete);
    // Each child runs one more step than the last, from none up to all but the final step, so
    // every intermediate state is killed and checked.
    for (int operations = 0; operations < FaceSaver::stepCount(); ++operations) {
        SCOPED_TRACE(operations);
        const pid_t pid = forkChild(childSavesThenDies, operations);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Exit code 3 would mean a step failed, not a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        checkAfterKill(known, complete);
        // An ASSERT inside checkAfterKill only returns from that helper, so the test has to stop
        // here itself.
        if (HasFatalFailure())
            return;
    }
    // Only the last operations publish the face; once the thumbnail is in
    // place it is listed.
    EXPECT_FALSE(complete.empty());
}

TEST(FaceLibraryCrash, KilledAtRandomMoments) {
    // A fixed seed makes the sequence of sleeps the same on every run.
    std::mt19937 random(20261213);
    int kills = 0;
    // A fresh library every few kills keeps the checks short.
    while (kills < 200) {
        LibraryFolder folder;
        seedSampleFace();
        Snapshot known;
        std::set<int> complete;
        // Ten kills per library and 200 in total means 20 fresh libraries.
        for (int round = 0; round < 10 && kills < 200; ++round, ++kills) {
            SCOPED_TRACE(kills);
            // A lambda without captures converts to the void(*)(int) that forkChild takes.
            const pid_t pid = forkChild([](int) { childSavesForever(); }, 0);
            ASSERT_GT(pid, 0);
            // The child is killed after a random wait of 0 to 4000 microseconds.
            usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // Only death by a signal is required here, since the kill comes from the parent.
            ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;
            checkAfterKill(known, complete);
            if (HasFatalFailure())
                return;
        }
    }
}
