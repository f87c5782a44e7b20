#pragma once

// The hand-marked points of the real face photos: tests/data/faces/
// annotations.tsv, one tab-separated row a face (name, package, path in
// the package, view, then x and y of each point in pixels of the file, and
// for a face among several the crop around it). A
// point that could not be marked ("-": hidden, outside the frame, or the
// far side of a profile) reads as NaN. Used by the tests and the placement
// benchmark, which both know QUIBLI_SOURCE_DIR.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct MarkedPoint {
    double x = NAN;
    double y = NAN;
    bool present() const { return std::isfinite(x) && std::isfinite(y); }
};

struct MarkedFace {
    std::string name, package, path, view;  // view: front, side-left or side-right
    MarkedPoint eyeLeft, eyeRight;          // image left and right
    MarkedPoint mouthLeft, mouthRight;
    MarkedPoint chin, top;
    // A face in a photo of several people: the crop around it (pixels of
    // the file); 0 wide when the row is the whole photo's one face.
    int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
    bool hasCrop() const { return cropWidth > 0 && cropHeight > 0; }
};

inline std::string markedFacesTable() { return std::string(QUIBLI_SOURCE_DIR) + "/tests/data/faces/annotations.tsv"; }

// Every row of the table; an unreadable table gives none.
inline std::vector<MarkedFace> readMarkedFaces(const std::string& table = markedFacesTable()) {
    std::vector<MarkedFace> faces;
    std::ifstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        if (f.size() < 16)
            continue;
        MarkedFace face;
        face.name = f[0];
        face.package = f[1];
        face.path = f[2];
        face.view = f[3];
        MarkedPoint* points[] = {&face.eyeLeft,    &face.eyeRight, &face.mouthLeft,
                                 &face.mouthRight, &face.chin,     &face.top};
        for (int i = 0; i < 6; ++i)
            if (f[4 + 2 * i] != "-" && f[5 + 2 * i] != "-")
                *points[i] = {std::stod(f[4 + 2 * i]), std::stod(f[5 + 2 * i])};
        if (f.size() >= 20) {
            face.cropX = std::stoi(f[16]);
            face.cropY = std::stoi(f[17]);
            face.cropWidth = std::stoi(f[18]);
            face.cropHeight = std::stoi(f[19]);
        }
        faces.push_back(face);
    }
    return faces;
}

// The row of the named photo; a face with no points when there is none.
inline MarkedFace markedFace(const std::string& name) {
    for (const MarkedFace& face : readMarkedFaces())
        if (face.name == name)
            return face;
    MarkedFace none;
    none.name = name;
    return none;
}
