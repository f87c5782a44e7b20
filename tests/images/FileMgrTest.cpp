/*
 * Tests FileMgr, a file stream whose modes containing 'c' write the two-byte marker "cR" followed
 * by a scrambled payload. Any reader that finds the marker gets the plain bytes back, whatever
 * mode it opened with. getFileSize and isCrypted look only at that marker. Append mode picks the
 * scrambling up from an existing file. Missing files and directories behave as absent rather than
 * failing loudly.
 */
#include "images/FileMgr.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// getc returns -1 at the end. The payload's 0xff byte must come back as 255, not -1, or this loop
// would stop early.
std::string readAll(FileMgr& f) {
    std::string out;
    for (int c; (c = f.getc()) != -1;)
        out += char(c);
    return out;
}

// The explicit length 17 keeps the embedded NUL. The \r\n and \xff bytes must pass through
// unchanged in every mode.
const std::string kPayload("payload\0\r\n\xff bytes", 17);

}  // namespace

TEST(FileMgr, RoundTripsPlainAndScrambled) {
    TempDir dir;
    struct Case { const char* mode; bool scrambled; };
    // Adding 'c' selects the scrambled form; "w" and "wb" must store identical bytes.
    const Case cases[] = {{"w", false}, {"wb", false}, {"wc", true}, {"wbc", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = dir.file("f");
        {
            FileMgr f(path.c_str(), c.mode);
            ASSERT_TRUE(f.isOpen());
            f.puts("pay");
            for (char ch : kPayload.substr(3))
                f.putc(ch);
        }
        const std::string stored = readFileBytes(path);
        EXPECT_EQ(FileMgr::isCrypted(path.c_str()), c.scrambled);
        if (c.scrambled) {
            // The marker is followed by exactly one stored byte per payload byte, and those bytes
            // must differ from the payload.
            ASSERT_EQ(stored.size(), kPayload.size() + 2);
            EXPECT_EQ(stored.substr(0, 2), "cR");
            EXPECT_NE(stored.substr(2), kPayload);
        } else {
            EXPECT_EQ(stored, kPayload);
        }
        // The reported size counts only the payload, not the marker.
        EXPECT_EQ(FileMgr::getFileSize(path.c_str()), long(kPayload.size()));
        FileMgr r(path.c_str(), "rb");
        EXPECT_EQ(readAll(r), kPayload);
        // Reads past the end keep returning -1.
        EXPECT_EQ(r.getc(), -1);
        EXPECT_EQ(r.getc(), -1);
    }
}

TEST(FileMgr, BulkReadAndWriteMatchBytewise) {
    TempDir dir;
    const std::string path = dir.file("bulk");
    std::string big;
    for (int i = 0; i < 10007; ++i)
        big += char(i * 31);
    {
        FileMgr f(path.c_str(), "wc");
        f.putc(big[0]);
        // One putc followed by a bulk write of the other 10006 bytes must scramble the same as
        // byte-by-byte output. The values i * 31 wrap through every byte value.
        f.write(big.data() + 1, big.size() - 1);
    }
    FileMgr r(path.c_str(), "r");
    std::string back(3, '\0');
    back[0] = char(r.getc());
    // read returns the number of bytes it delivered.
    ASSERT_EQ(r.read(&back[1], 2), 2u);
    back += readAll(r);
    EXPECT_EQ(back, big);
}

TEST(FileMgr, MarkerDecidesHowFilesAreRead) {
    TempDir dir;
    struct Case { std::string bytes; bool crypted; long size; };
    const Case cases[] = {
        {"", false, 0},
        {"c", false, 1},
        {"cX123", false, 5},
        {"cR", true, 0},
        {"cRab", true, 2},  // a plain file that happens to start with the marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string path = dir.file("m");
        writeFileBytes(path, c.bytes);
        EXPECT_EQ(FileMgr::isCrypted(path.c_str()), c.crypted);
        EXPECT_EQ(FileMgr::getFileSize(path.c_str()), c.size);
        FileMgr f(path.c_str(), "r");
        EXPECT_EQ(readAll(f).size(), size_t(c.size));
    }
}

TEST(FileMgr, EmptyScrambledWriteLeavesMarkerOnly) {
    TempDir dir;
    const std::string path = dir.file("e");
    { FileMgr f(path.c_str(), "wc"); }
    EXPECT_EQ(readFileBytes(path), "cR");
    EXPECT_EQ(FileMgr::getFileSize(path.c_str()), 0);
}

TEST(FileMgr, AppendCreatesOrContinues) {
    TempDir dir;
    const std::string plain = dir.file("plain"), scrambled = dir.file("scrambled");
    { FileMgr f(plain.c_str(), "a"); f.puts("ab"); }
    { FileMgr f(plain.c_str(), "a"); f.puts("cd"); }
    // "a" creates a missing file and appends to an existing one.
    EXPECT_EQ(readFileBytes(plain), "abcd");

    { FileMgr f(scrambled.c_str(), "ac"); f.puts("ab"); }
    EXPECT_TRUE(FileMgr::isCrypted(scrambled.c_str()));
    // Appending to a scrambled file continues the key where the payload ends.
    { FileMgr f(scrambled.c_str(), "a"); f.puts("cde"); }
    // The later append used plain "a", yet all five bytes read back, so appending follows the
    // file's existing scrambled form.
    FileMgr r(scrambled.c_str(), "r");
    EXPECT_EQ(readAll(r), "abcde");
}

TEST(FileMgr, MissingFilesAndFoldersAreAbsent) {
    TempDir dir;
    const std::string missing = dir.file("missing");
    // A missing file and a directory both count as absent: not open, getc gives -1, not crypted
    // and size 0.
    for (const std::string& path : {missing, dir.path()}) {
        SCOPED_TRACE(path);
        FileMgr f(path.c_str(), "r");
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(f.getc(), -1);
        EXPECT_FALSE(FileMgr::isCrypted(path.c_str()));
        EXPECT_EQ(FileMgr::getFileSize(path.c_str()), 0);
    }
    FileMgr w(dir.file("no/such/folder/x").c_str(), "w");
    EXPECT_FALSE(w.isOpen());
    w.putc('x');  // harmless on a closed file
    // close may be called twice on a file that never opened.
    w.close();
    w.close();
}
