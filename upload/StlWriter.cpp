#include "upload/StlWriter.h"

#include <cstring>

namespace {

// STL is little-endian, as is every machine the program is built for; the
// floats are copied as their IEEE bytes.
void putFloat(std::uint8_t*& at, float value) {
    std::memcpy(at, &value, 4);
    at += 4;
}

void putPoint(std::uint8_t*& at, const Point& p) {
    putFloat(at, p.x);
    putFloat(at, p.y);
    putFloat(at, p.z);
}

}  // namespace

std::vector<std::uint8_t> encodeStl(const std::vector<const Mesh*>& meshes) {
    std::uint32_t count = 0;
    for (const Mesh* mesh : meshes)
        count += mesh ? std::uint32_t(mesh->triangles.size()) : 0;
    if (count == 0)
        return {};
    std::vector<std::uint8_t> out(84 + std::size_t(count) * 50, 0);
    // The header must not begin with "solid", which readers take for the
    // text form.
    const char header[] = "Quibli figure, binary STL, millimetres, z up";
    std::memcpy(out.data(), header, sizeof header - 1);
    for (int i = 0; i < 4; ++i)
        out[80 + i] = std::uint8_t(count >> (8 * i));
    std::uint8_t* at = out.data() + 84;
    for (const Mesh* mesh : meshes) {
        if (!mesh)
            continue;
        for (const Triangle& t : mesh->triangles) {
            const Point& a = mesh->vertices[t.v[0]];
            const Point& b = mesh->vertices[t.v[1]];
            const Point& c = mesh->vertices[t.v[2]];
            putPoint(at, cross(b - a, c - a).normalized());
            putPoint(at, a);
            putPoint(at, b);
            putPoint(at, c);
            at += 2;  // attribute byte count, zero
        }
    }
    return out;
}
