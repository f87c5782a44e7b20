#pragma once

#include <string>
#include <vector>

class Bitmap;
class Mesh;

// The user's library of saved faces in Documents/: five files per face
// number n ("n_face_texture1", "n_face_texture2", "n_face_model1",
// "n_face_model2", "n_face_thumbnail.bmp") and the counter file "face_list"
// holding the number of the most recent save. Face 0 is the sample copied
// from Resources/ on first start. Paths are relative to the working folder.
// Files only: no widgets, no figure; the face menu lists what is here.

extern const char* const kDocumentsFolder;  // "Documents/"
extern const char* const kResourcesFolder;  // "Resources/"

// The number the next save takes: one above both the counter and every
// thumbnail file in Documents/, and at least 1. Numbers are never reused,
// even when the counter is missing, empty or holds no digits. Once the int
// range is used up (a face at 2147483647), the lowest number without a
// thumbnail file; -1 when there is none.
int nextFaceNumber();

// Writes the face under nextFaceNumber() and returns that number, or -1
// when a face file could not be written (the face is then not listed).
// Crash-safe: see FaceSaver.
int saveFace(const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2, const Bitmap& texture2,
             const Bitmap& thumbnail);

// A save taken one file operation at a time. Each file is written under a
// temporary name, flushed to disk and renamed into place; the thumbnail,
// which makes the face visible, comes after the four data files, and the
// counter after the thumbnail. A process killed between (or during) any two
// steps leaves either the library as it was or the new face complete. A
// data file or the thumbnail that cannot be written or put in place fails
// the save and takes its files out again (nothing listed, nothing left); a
// counter that cannot be written does not, since the face is listed by then.
class FaceSaver {
public:
    FaceSaver(const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2, const Bitmap& texture2,
              const Bitmap& thumbnail);
    // Runs the next operation; false once the save is finished or failed.
    bool step();
    int number() const { return failed ? -1 : n; }
    bool isDone() const { return next >= stepCount(); }
    static int stepCount();

private:
    const Mesh& mesh1;
    const Bitmap& texture1;
    const Mesh& mesh2;
    const Bitmap& texture2;
    const Bitmap& thumbnail;
    int n;
    int next = 0;
    bool failed = false;
};

// True when face n is whole: its thumbnail loads larger than 1 x 1, its two
// textures load with every pixel their headers promise, and its two models
// load with the vertex and triangle counts of the generic head and ears in
// Models/ (any non-empty mesh when those cannot be read).
bool faceExists(int n);

// Reads the face's textures and models (scrambled or plain); a missing,
// empty, truncated or garbage file leaves that object empty. Sets the
// thumbnail path. Reports nothing.
void loadFace(int n, Mesh& mesh1, Bitmap& texture1, Mesh& mesh2, Bitmap& texture2, std::string& thumbnail);

std::string thumbnailPath(int n);

// Empties, then deletes, each of the five files of n; a file that cannot be
// deleted stays empty, so the number is absent either way.
void eraseFaceFiles(int n);

// Copies source to destination unless the destination already opens or the
// source does not. The copy goes through a temporary name, so a destination
// is never left half-written.
void copyFileIfMissing(const char* source, const char* destination);

// First start (no counter yet): copies the sample face 0 from Resources/.
void seedSampleFace();

// The faces the menu lists: every whole face, ascending, whatever the
// counter says. Only numbers with a thumbnail file are looked at, so a huge
// counter does not stall the start. A face that shows a thumbnail but is not
// whole is skipped with one line on standard output.
std::vector<int> listedFaceNumbers();
