#include "avatar/PartFiles.h"

#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "images/FileMgr.h"

const char* const kModelsFolder = "Models/";

void readPartTexture(const char* path, Bitmap& out) {
    out.load(path);
    if (out.getWidth() == 0 || !(FileMgr::isCrypted(path) || Bitmap::is24BitUncompressedBMP(path)))
        return;
    // The own BMP reader fills a short file up with white; a damaged file
    // is no picture at all.
    const long needed = long(kOwnBmpHeaderSize) + long(ownBmpRowSize(out.getWidth())) * out.getHeight();
    if (FileMgr::getFileSize(path) < needed)
        out.resize(0, 0);
}

void readPartMesh(const char* path, Mesh& out) {
    const ObjReadReport report = out.loadObj(path);
    if (report.droppedTriangles > 0)
        out.clear();
}
