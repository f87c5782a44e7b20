/*
 * Maps head mesh corners onto a spherical atlas and splits the result at the back seam.
 * atlasTextureCoordinates takes the y range from triangleYRange, sends each triangle corner
 * through atlasPosition, scales the result to 0..1 and lets fixSeam pull wrapped corners next to
 * their neighbours, which can leave u outside 0..1. splitAtSeam reads exactly that to move seam
 * triangles into a patch drawn with a half-turn-rolled texture.
 */
#include "face/texture/Atlas.h"

#include "geometry/Angles.h"
#include "images/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double clampUnit(double v) { return std::min(1.0, std::max(-1.0, v)); }

const Point& corner(const Mesh& mesh, const Triangle& t, int j) { return mesh.vertices[t.v[j]]; }

// The texture coordinate of corner j of triangle i; (0, 0, 0) when the mesh
// has fewer than three per triangle.
Point cornerCoordinate(const Mesh& mesh, size_t i, int j) {
    // Coordinates are stored three per triangle, in triangle order, as atlasTextureCoordinates
    // writes them.
    const size_t k = 3 * i + size_t(j);
    return k < mesh.textureCoordinates.size() ? mesh.textureCoordinates[k] : Point();
}

// Moves by one turn at most, so input is expected in -1..2: -0.05 gives 0.95, and 1.3 gives 0.3.
double wrapUnit(double u) {
    if (u < 0)
        return u + 1;
    if (u >= 1)
        return u - 1;
    return u;
}

Point wrappedCoordinate(const Point& p, double uShift) {
    // u is shifted and wrapped, while v is only clamped to 0..1.
    return Point(wrapUnit(double(p.x) + uShift), std::min(1.0, std::max(0.0, double(p.y))), p.z);
}

}  // namespace

void triangleYRange(const Mesh& mesh, double& ymin, double& ymax) {
    ymin = ymax = 0;
    bool first = true;
    for (const Triangle& t : mesh.triangles)
        for (int j = 0; j < 3; ++j) {
            const double y = corner(mesh, t, j).y;
            if (first || y < ymin)
                ymin = y;
            if (first || y > ymax)
                ymax = y;
            first = false;
        }
}

AtlasPosition atlasPosition(const Point& p, double ymin, double ymax) {
    const double x = double(p.x) + 0.001, y = double(p.y) + 0.001, z = double(p.z) + 0.001;
    AtlasPosition a;
    const double l = std::sqrt(x * x + y * y + z * z);
    if (l == 0)
        return a;
    // Rounding can push these ratios a hair past 1, where the inverse
    // functions would give NaN.
    const double latitude = std::asin(clampUnit(y / l));
    const double c = std::cos(latitude);
    // Longitude is the angle from +z in the horizontal plane divided by pi, with its sign taken
    // from x. A point straight ahead, (0, 0, 1), comes out at about 0.0003 because of the shift.
    const double longitude = c != 0 ? std::acos(clampUnit(z / (l * c))) : 0.0;
    a.x = x < 0 ? -longitude / kPi : longitude / kPi;
    // The shifted y is measured against the unshifted range, so the lowest corner lands a hair
    // above -1.
    a.y = ymax == ymin ? -1.0 : -1.0 + 2.0 * (y - ymin) / (ymax - ymin);
    a.l = l;
    return a;
}

void fixSeam(double& a, double& b, double& c) {
    auto perimeter = [&]() { return std::fabs(a - b) + std::fabs(b - c) + std::fabs(c - a); };
    double e = perimeter();
    double* const order[6] = {&a, &b, &c, &a, &b, &c};
    // Tries +1 on a, b and c, then -1 on each, keeping a move only when the perimeter strictly
    // shrinks. Example: for 0.95, 0.05, 0.1 (perimeter 1.8), every +1 is rejected, then a - 1
    // gives -0.05, 0.05, 0.1 (perimeter 0.3).
    for (int i = 0; i < 6; ++i) {
        double& value = *order[i];
        const double before = value;
        value += i < 3 ? 1.0 : -1.0;
        const double tried = perimeter();
        if (tried < e)
            e = tried;
        else
            value = before;
    }
}

void atlasTextureCoordinates(Mesh& mesh) {
    double ymin, ymax;
    triangleYRange(mesh, ymin, ymax);
    std::vector<Point> coordinates;
    coordinates.reserve(mesh.triangles.size() * 3);
    for (const Triangle& t : mesh.triangles) {
        double u[3], v[3];
        for (int j = 0; j < 3; ++j) {
            const AtlasPosition q = atlasPosition(corner(mesh, t, j), ymin, ymax);
            // x in -1..1 becomes u in 0..1, and y is flipped so the top of the head is at v 0.
            u[j] = (q.x + 1) / 2;
            v[j] = (1 - q.y) / 2;
        }
        // After this, a seam triangle has a u below 0 or of 1 or more, which is what splitAtSeam
        // tests for.
        fixSeam(u[0], u[1], u[2]);
        fixSeam(v[0], v[1], v[2]);
        for (int j = 0; j < 3; ++j)
            coordinates.emplace_back(u[j], v[j], 0);
    }
    mesh.textureCoordinates.swap(coordinates);
}

void splitAtSeam(const Mesh& joined, const Bitmap& headTexture, Mesh& head, Mesh& seamPatch, Bitmap& seamTexture) {
    // The seam texture is the head texture rolled by half a turn, so the
    // back of the head lies in its middle, away from the wrap.
    seamTexture = headTexture;
    const int w = headTexture.getWidth(), h = headTexture.getHeight(), n = headTexture.channels();
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = headTexture.getData() + size_t(y) * w * n;
        unsigned char* dst = seamTexture.getData() + size_t(y) * w * n;
        // Column x goes to (x + w/2) % w. With w 512, column 486 lands at 230, which is where a
        // patch u of -0.05 points after its 0.5 shift (0.45 x 512).
        for (int x = 0; x < w; ++x)
            std::memcpy(dst + size_t((x + w / 2) % w) * n, src + size_t(x) * n, size_t(n));
    }

    head = joined;
    head.triangles.clear();
    head.textureCoordinates.clear();
    // Face normals are carried over only when there is one per triangle; otherwise head gets none.
    const bool keepFaceNormals = joined.faceNormals.size() == joined.triangles.size();
    head.faceNormals.clear();
    seamPatch.clear();
    for (size_t i = 0; i < joined.triangles.size(); ++i) {
        const Triangle& t = joined.triangles[i];
        bool isSeam = false;
        for (int j = 0; j < 3; ++j) {
            const double u = cornerCoordinate(joined, i, j).x;
            isSeam = isSeam || u < 0 || u >= 1;
        }
        if (!isSeam) {
            head.triangles.push_back(t);
            for (int j = 0; j < 3; ++j)
                head.textureCoordinates.push_back(wrappedCoordinate(cornerCoordinate(joined, i, j), 0.0));
            if (keepFaceNormals)
                head.faceNormals.push_back(joined.faceNormals[i]);
            continue;
        }
        const size_t n0 = seamPatch.vertices.size();
        if (n0 + 3 > kMaxIndexedVertices)
            continue;  // past what 16-bit indices reach; a seam never has this many triangles
        Triangle own;
        for (int j = 0; j < 3; ++j) {
            seamPatch.vertices.push_back(corner(joined, t, j));
            own.v[j] = static_cast<std::uint16_t>(n0 + size_t(j));
            seamPatch.textureCoordinates.push_back(wrappedCoordinate(cornerCoordinate(joined, i, j), 0.5));
        }
        seamPatch.triangles.push_back(own);
    }
}
