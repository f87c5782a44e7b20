#pragma once

#include "geometry/Mesh.h"
#include "geometry/Point.h"
#include "images/Bitmap.h"

#include <string>
#include <vector>

// The package of an order: the figure as one VRML scene with a JPEG texture
// per part, zipped. Plain functions on a list of parts, so they run on the
// upload worker without touching the avatar and in tests without a window.

// One part of the figure as the order exports it: its mesh in figure space
// and its texture (empty when the part has none). name only labels the part
// in diagnostics.
struct OrderPart {
    std::string name;
    Mesh mesh;
    Bitmap texture;
};

// Where the package files are written, and the archive's name there.
extern const char* const kOrderFolder;   // "Documents/"
extern const char* const kArchiveName;   // "out_data"
extern const char* const kOldArchiveName;  // "out.zip", left by older versions

// "Quibli_" followed by number, left-padded with zeros to six digits.
std::string packageName(int number);

// The number behind a package name: rand() % 99999 after seeding with the
// current time in seconds. Tests replace it; null restores it.
using PackageNumberSource = int (*)();
void setPackageNumberSource(PackageNumberSource source);
int nextPackageNumber();

// What moves and scales the figure for the printer: offset puts the union of
// the parts' boxes on y = 0, centred in x and z; scale then makes it
// inches x 2.54 cm tall, in metres. scale is 0 for a figure without height.
struct OrderPlacement {
    Point offset;
    double scale = 0;
};
OrderPlacement orderPlacement(const std::vector<OrderPart>& parts, double inches);
// A copy of mesh translated by the offset, then scaled in all three axes.
Mesh placedMesh(const Mesh& mesh, const OrderPlacement& placement);

// The texture file name of part i: id + "_" + i + ".jpg".
std::string textureFileName(const std::string& id, int i);

// Writes folder + id + ".wrl" (every part with a mesh, in order, as one
// Shape) and folder + textureFileName(id, i) for every such part that has a
// texture; a part without texture gets an untextured Shape. Each path is
// appended to files before it is written, so a clean-up also finds a file
// that failed half-way. False, with reason set, when there is nothing to
// export or any file cannot be written completely.
bool writePackageFiles(const std::vector<OrderPart>& parts, double inches, const std::string& folder,
                       const std::string& id, std::vector<std::string>& files, std::string& reason);

// Zips files into archivePath, each under its bare name (the text after the
// last '/'). JPEG textures are stored as they are, since deflate cannot
// shrink them; everything else is deflated. False, with reason set, when the
// archive cannot be created or any file cannot be added; no archive is then
// left behind.
bool zipPackage(const std::vector<std::string>& files, const std::string& archivePath, std::string& reason);

// Truncates the file (so its bytes are gone even if the delete fails) and
// deletes it. Missing files are fine.
void removePackageFile(const std::string& path);

// True for a name an order's package gives its files: "Quibli_" and six
// digits, then ".wrl" or "_" and a part number and ".jpg"; or the archive's
// name, old or new.
bool isPackageFileName(const std::string& name);

// Removes every package file in folder, whichever order left it: an order
// killed while it wrote or posted its package leaves files that no later
// order would know of otherwise.
void removeLeftoverPackageFiles(const std::string& folder);
