#pragma once

#include <cstdio>

// Byte-stream access to the program's own files. A scrambled file starts with
// the marker "cR" and every payload byte after it is XORed with a fixed 4-byte
// key. Readers detect the marker on open; writers scramble when the mode
// string contains 'c'. Only 'w', 'a' and 'c' in the mode matter; streams are
// always binary.
class FileMgr {
public:
    FileMgr(const char* path, const char* mode);
    ~FileMgr();
    FileMgr(const FileMgr&) = delete;
    FileMgr& operator=(const FileMgr&) = delete;

    // Next payload byte 0..255, or -1 at end of file (every time).
    int getc();
    void putc(char c);
    // putc of every character, without terminator or newline.
    void puts(const char* s);
    // Writes n payload bytes; same result as n calls of putc.
    void write(const void* bytes, size_t n);
    // Reads up to n payload bytes and returns how many arrived.
    size_t read(void* bytes, size_t n);

    bool isOpen() const { return file != nullptr; }
    bool isCryptedFile() const { return crypted; }
    // Closes the file. True when it was open and every write, the flush of
    // the buffered bytes and the close itself succeeded: a full disk, a file
    // size limit or an I/O error makes it false.
    bool close();

    // True when the file exists, has at least 2 bytes and starts with "cR".
    static bool isCrypted(const char* path);
    // Payload size: the file length (0 when it cannot be opened), minus the
    // marker of a scrambled file.
    static long getFileSize(const char* path);
    static void remove(const char* path);

private:
    bool crypted = false;
    FILE* file = nullptr;
    int position = 0;
    bool writeFailed = false;
};
