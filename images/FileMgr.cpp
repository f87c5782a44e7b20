/*
 * Wraps a stdio file that is either plain or scrambled. A scrambled file starts with a two-byte
 * marker, and each later byte is XORed with the key byte chosen by its payload position modulo 4.
 * The constructor works out from the mode and the existing file whether the stream is scrambled,
 * opens it and deals with the marker. getc, putc, write and read then advance `position` together,
 * so each byte meets the right key byte. Write errors gather in writeFailed and are reported by
 * close, which the destructor also calls.
 */
#include "images/FileMgr.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The scrambling key; files made by one build are read back by the same key.
constexpr unsigned char kKey[4] = {0x5a, 0xc3, 0x17, 0x9e};
constexpr unsigned char kMarker[2] = {'c', 'R'};

// XOR undoes itself, so the same routine both scrambles and unscrambles.
void scramble(unsigned char* bytes, size_t n, int position) {
    for (size_t i = 0; i < n; ++i)
        bytes[i] ^= kKey[(position + i) & 3];
}

// Opens a regular file; directories and other non-files count as absent.
FILE* openFile(const char* path, const char* mode) {
    FILE* f = std::fopen(path, mode);
    if (!f)
        return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

}  // namespace

FileMgr::FileMgr(const char* path, const char* mode) {
    // Mode letters: 'w' writes, 'a' appends, and 'c' asks for a scrambled file when a new one is
    // written.
    bool write = std::strchr(mode, 'w') != nullptr;
    bool append = std::strchr(mode, 'a') != nullptr;
    const bool create = std::strchr(mode, 'c') != nullptr;

    const char* streamMode = "rb";
    if (append) {
        // Appending keeps the existing file's scrambling and ignores 'c'.
        crypted = isCrypted(path);
        // getFileSize is also 0 for a missing file, so a missing or empty plain file is written
        // afresh. A scrambled file holding only its marker is still appended to.
        if (!crypted && getFileSize(path) == 0) {
            // Appending to nothing is a fresh write.
            crypted = create;
            write = true;
            append = false;
        }
    } else if (write) {
        crypted = create;
    } else {
        crypted = isCrypted(path);
    }
    if (append)
        streamMode = "ab";
    else if (write)
        streamMode = "wb";

    file = openFile(path, streamMode);
    if (!file)
        return;
    if (crypted) {
        if (append) {
            // Continue the key where the existing payload ends.
            position = static_cast<int>(getFileSize(path));
        } else if (write) {
            // The marker is written unscrambled and position stays 0, so the first payload byte
            // uses key byte 0.
            writeFailed = std::fwrite(kMarker, 1, 2, file) != 2;
        } else {
            // Skips the marker without advancing position.
            std::fgetc(file);
            std::fgetc(file);
        }
    }
}

FileMgr::~FileMgr() { close(); }

bool FileMgr::close() {
    if (!file)
        return false;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    // writeFailed is reset afterwards; a second close returns false because file is then null.
    const bool ok = flushed && closed && !writeFailed;
    writeFailed = false;
    return ok;
}

int FileMgr::getc() {
    if (!file)
        return -1;
    int c = std::fgetc(file);
    if (c != EOF && crypted)
        c ^= kKey[position & 3];
    // position advances even at end of file.
    ++position;
    return c == EOF ? -1 : c;
}

void FileMgr::putc(char c) {
    if (!file)
        return;
    unsigned char b = static_cast<unsigned char>(c);
    if (crypted)
        b ^= kKey[position & 3];
    ++position;
    if (std::fputc(b, file) == EOF)
        writeFailed = true;
}

void FileMgr::puts(const char* s) {
    write(s, std::strlen(s));
}

void FileMgr::write(const void* bytes, size_t n) {
    if (!file)
        return;
    if (!crypted) {
        if (std::fwrite(bytes, 1, n, file) != n)
            writeFailed = true;
        position += static_cast<int>(n);
        return;
    }
    // Scrambles a copy in 4096-byte chunks, so the caller's buffer is left unchanged.
    unsigned char chunk[4096];
    const unsigned char* src = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
        size_t k = n < sizeof chunk ? n : sizeof chunk;
        std::memcpy(chunk, src, k);
        scramble(chunk, k, position);
        if (std::fwrite(chunk, 1, k, file) != k)
            writeFailed = true;
        position += static_cast<int>(k);
        src += k;
        n -= k;
    }
}

size_t FileMgr::read(void* bytes, size_t n) {
    if (!file)
        return 0;
    size_t got = std::fread(bytes, 1, n, file);
    // Only the bytes actually read are unscrambled.
    if (crypted)
        scramble(static_cast<unsigned char*>(bytes), got, position);
    position += static_cast<int>(got);
    return got;
}

bool FileMgr::isCrypted(const char* path) {
    FILE* f = openFile(path, "rb");
    if (!f)
        return false;
    unsigned char head[2];
    bool result = std::fread(head, 1, 2, f) == 2 && head[0] == kMarker[0] && head[1] == kMarker[1];
    std::fclose(f);
    return result;
}

long FileMgr::getFileSize(const char* path) {
    FILE* f = openFile(path, "rb");
    if (!f)
        return 0;
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    if (size < 0)
        size = 0;
    // Subtracts the marker, so the result is the payload size that append uses as its starting
    // position.
    if (isCrypted(path))
        size -= 2;
    return size;
}

void FileMgr::remove(const char* path) {
    ::unlink(path);
}
