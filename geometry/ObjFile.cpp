// The Wavefront OBJ subset the program reads and writes: "v", "vt" and "f"
// statements, faces fanned into triangles around their first corner.

#include "geometry/Mesh.h"
#include "images/FileMgr.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isNumberChar(char c) {
    return isDigit(c) || c == '.' || c == ',' || c == '+' || c == '-' || c == 'e' || c == 'E';
}

// The longest valid decimal prefix of [s, e), like strtod but independent of
// the locale; no digits, or a value past the range of double, gives 0.
double convertPrefix(const char* s, const char* e) {
    if (s == e)
        return 0;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
        if (s == e || *s == '+' || *s == '-')
            return 0;
    }
    // Plain integers, the common case of indices, skip the general path.
    std::uint64_t whole = 0;
    const char* d = s;
    while (d < e && d - s < 18 && isDigit(*d))
        whole = whole * 10 + static_cast<std::uint64_t>(*d++ - '0');
    if (d > s && (d == e || (*d != '.' && *d != 'e' && *d != 'E' && !isDigit(*d)))) {
        const double value = static_cast<double>(whole);
        return negative ? -value : value;
    }
    double value = 0;
    const std::from_chars_result r = std::from_chars(s, e, value);
    if (r.ec != std::errc())
        return 0;
    return negative ? -value : value;
}

// Skips white space, takes the run of number characters after it and
// converts its longest valid prefix. p ends after the whole run.
inline double readNumber(const char*& p, const char* end) {
    while (p < end && isSpace(*p))
        ++p;
    const char* start = p;
    while (p < end && isNumberChar(*p))
        ++p;
    return convertPrefix(start, p);
}

// A 1-based file index truncated to an integer, made 0-based; anything
// below 1 gives -1.
inline std::int64_t toIndex(double value) {
    if (!(value >= 1))
        return -1;
    if (value >= 9.0e18)
        return INT64_MAX;
    return static_cast<std::int64_t>(value) - 1;
}

struct Corner {
    std::int64_t vertex;
    std::int64_t texture;  // -1 when the corner names none
};

class ObjParser {
public:
    ObjParser(Mesh& out, ObjReadReport& outReport) : mesh(out), report(outReport) {}

    void parseLine(const char* p, const char* end) {
        if (end - p <= 2 || p[0] == '#')
            return;
        if (p[0] == 'v' && isSpace(p[1])) {
            p += 1;
            const double x = readNumber(p, end);
            const double y = readNumber(p, end);
            const double z = readNumber(p, end);
            mesh.vertices.emplace_back(x, y, z);
        } else if (p[0] == 'v' && p[1] == 't') {
            p += 2;
            const double u = readNumber(p, end);
            const double v = readNumber(p, end);
            const double w = readNumber(p, end);
            texture.emplace_back(u, 1 - v, w);
        } else if (p[0] == 'f' && isSpace(p[1])) {
            parseFace(p + 1, end);
        }
    }

private:
    void parseFace(const char* p, const char* end) {
        corners.clear();
        for (;;) {
            const std::int64_t vertex = toIndex(readNumber(p, end));
            // A corner without a positive vertex index ends the face: the end
            // of the line, a relative index, or a character that no number
            // starts with. Each corner read consumes at least one digit, so
            // this loop always ends.
            if (vertex < 0)
                break;
            std::int64_t tex = -1;
            if (p < end && *p == '/') {
                ++p;
                tex = toIndex(readNumber(p, end));
                if (p < end && *p == '/') {
                    ++p;
                    readNumber(p, end);  // the normal index is not used
                }
            }
            corners.push_back(Corner{vertex, tex});
        }
        for (std::size_t k = 2; k < corners.size(); ++k)
            addTriangle(corners[0], corners[k - 1], corners[k]);
    }

    void addTriangle(const Corner& a, const Corner& b, const Corner& c) {
        const std::int64_t vertexCount = static_cast<std::int64_t>(mesh.vertices.size());
        const std::int64_t textureCount = static_cast<std::int64_t>(texture.size());
        const Corner* corner[3] = {&a, &b, &c};
        bool textured = true;
        for (const Corner* k : corner) {
            if (k->vertex >= vertexCount || k->texture >= textureCount) {
                ++report.droppedTriangles;
                return;
            }
            textured = textured && k->texture >= 0;
        }
        for (const Corner* k : corner) {
            if (k->vertex >= static_cast<std::int64_t>(kMaxIndexedVertices)) {
                ++report.cutTriangles;
                return;
            }
        }
        Triangle t;
        for (int j = 0; j < 3; ++j)
            t.v[j] = static_cast<std::uint16_t>(corner[j]->vertex);
        mesh.triangles.push_back(t);
        if (textured)
            for (const Corner* k : corner)
                mesh.textureCoordinates.push_back(texture[static_cast<std::size_t>(k->texture)]);
    }

    Mesh& mesh;
    ObjReadReport& report;
    std::vector<Point> texture;  // the "vt" entries read so far
    std::vector<Corner> corners;
};

void appendFormatted(std::string& out, const char* format, double a, double b, double c) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, a, b, c);
    if (n > 0)
        out.append(line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
}

}  // namespace

ObjReadReport Mesh::parseObj(const char* bytes, std::size_t size) {
    clear();
    ObjReadReport report;
    ObjParser parser(*this, report);
    const char* p = bytes;
    const char* end = bytes + size;
    while (p < end) {
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = newline ? newline : end;
        parser.parseLine(p, lineEnd);
        p = newline ? newline + 1 : end;
    }
    return report;
}

ObjReadReport Mesh::loadObj(const char* path) {
    std::string text;
    {
        FileMgr file(path, "r");
        if (file.isOpen()) {
            const long expected = FileMgr::getFileSize(path);
            text.resize(expected > 0 ? static_cast<std::size_t>(expected) : 0);
            std::size_t got = text.empty() ? 0 : file.read(&text[0], text.size());
            text.resize(got);
            // The file may have grown since its size was taken.
            char chunk[4096];
            std::size_t more;
            while ((more = file.read(chunk, sizeof chunk)) > 0)
                text.append(chunk, more);
        }
    }
    return parseObj(text.data(), text.size());
}

std::string Mesh::formatObj(const char* objectName, const std::vector<Point>& perVertexTexture) const {
    std::string out;
    if (vertices.empty() || triangles.empty())
        return out;
    out += "# Obj file\n";
    out += "o ";
    out += objectName;
    out += "\n";
    for (const Point& v : vertices)
        appendFormatted(out, "v %g %g %g\n", v.x, v.y, v.z);
    const bool textured = hasTextureCoordinates();
    const bool withNormals = hasNormals();
    if (textured) {
        // Every face names its vertex index as texture index too, so a short
        // list still gets one line per vertex.
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const Point t = i < perVertexTexture.size() ? perVertexTexture[i] : Point();
            appendFormatted(out, "vt %g %g 0.0\n", t.x, 1 - double(t.y), 0);
        }
    }
    if (withNormals)
        for (const Point& n : vertexNormals)
            appendFormatted(out, "vn %g %g %g\n", n.x, n.y, n.z);
    char line[128];
    for (const Triangle& t : triangles) {
        // Indices are unsigned 16-bit values; written 1-based they reach 65536.
        const int a = t.v[0] + 1, b = t.v[1] + 1, c = t.v[2] + 1;
        int n;
        if (textured && withNormals)
            n = std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
        else if (textured)
            n = std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
        else if (withNormals)
            n = std::snprintf(line, sizeof line, "f %d//%d %d//%d %d//%d\n", a, a, b, b, c, c);
        else
            n = std::snprintf(line, sizeof line, "f %d %d %d\n", a, b, c);
        out.append(line, static_cast<std::size_t>(n));
    }
    return out;
}

bool Mesh::saveObj(const char* path, const std::vector<Point>& perVertexTexture) const {
    if (vertices.empty() || triangles.empty())
        return false;
    FileMgr file(path, "wc");
    if (!file.isOpen())
        return false;
    const char* name = path;
    if (const char* slash = std::strrchr(name, '\\'))
        name = slash + 1;
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;
    const std::string text = formatObj(name, perVertexTexture);
    file.write(text.data(), text.size());
    file.close();
    return true;
}
