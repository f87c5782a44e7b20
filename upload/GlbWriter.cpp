/*
 * Turns parts into one glTF 2.0 binary buffer in a single pass. For each part, buildPrimitive
 * merges its corners into glTF vertices. A Document then appends the position, normal,
 * texture-coordinate and index arrays, and then any JPEG, to one growing binary chunk, while
 * recording the matching bufferView, accessor, image, texture, material, mesh and node JSON
 * objects. A JSON reference is the position of a string in its list, so entries are pushed before
 * anything refers to them. At the end the lists are joined into the JSON chunk, and both chunks
 * are framed behind the 12-byte header.
 */
#include "upload/GlbWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Constants of the glTF 2.0 binary container and of the GL enums it uses.
constexpr std::uint32_t kGlbMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;     // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;      // "BIN\0"
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kLinear = 9729;
constexpr int kLinearMipmapLinear = 9987;

// Least significant byte first, as the GLB header and chunk headers are little-endian.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Appends the values' bytes as held in memory; the empty check keeps memcpy away from an empty
// vector's data pointer.
template <typename T>
void appendRaw(std::vector<std::uint8_t>& out, const std::vector<T>& values) {
    const std::size_t at = out.size();
    out.resize(at + values.size() * sizeof(T));
    if (!values.empty())
        std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
}

// glTF wants each accessor's data and each chunk to start on a 4-byte boundary; e.g. a 14-byte
// buffer gets 2 filler bytes to reach 16.
void padTo4(std::vector<std::uint8_t>& out, std::uint8_t filler) {
    while (out.size() % 4 != 0)
        out.push_back(filler);
}

// Nine significant digits are enough to give back the exact float, so accessor min and max match
// the stored positions.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A corner as glTF sees a vertex: the mesh vertex and, for a textured part,
// its texture coordinate.
struct CornerKey {
    std::uint32_t vertex;
    float u, v;
    // Exact float comparison: the same vertex with a different texture coordinate is a different
    // glTF vertex, which is how texture seams split; e.g. mesh vertex 5 used with (0.1, 0.2) and
    // with (0.9, 0.2) becomes two vertices.
    bool operator==(const CornerKey& o) const { return vertex == o.vertex && u == o.u && v == o.v; }
};
struct CornerHash {
    std::size_t operator()(const CornerKey& k) const {
        std::uint32_t u, v;
        std::memcpy(&u, &k.u, 4);
        std::memcpy(&v, &k.v, 4);
        return (std::size_t(k.vertex) * 0x9E3779B1u) ^ (std::size_t(u) << 1) ^ (std::size_t(v) * 0x85EBCA6Bu);
    }
};

// The vertex streams of one primitive.
struct Primitive {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> indices;
    // Bounds of the emitted positions, which are relative to centre; they become the POSITION
    // accessor's min and max.
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    float centre[3] = {0, 0, 0};
};

// Area-weighted vertex normals (the cross products summed unnormalised),
// so the surface shades smoothly across texture seams; a vertex without
// area gets "up", since the format wants unit normals everywhere.
std::vector<Point> smoothNormals(const Mesh& mesh) {
    std::vector<Point> sums(mesh.vertices.size());
    for (const Triangle& t : mesh.triangles) {
        const Point& a = mesh.vertices[t.v[0]];
        // The cross product's length is twice the triangle's area, so adding it unnormalised lets
        // larger triangles weigh more in each corner's normal.
        const Point n = cross(mesh.vertices[t.v[1]] - a, mesh.vertices[t.v[2]] - a);
        for (int j = 0; j < 3; ++j)
            sums[t.v[j]] = sums[t.v[j]] + n;
    }
    for (Point& n : sums) {
        const double length = n.computeNorm();
        // A zero, infinite or NaN length falls back to up.
        n = length > 0 && std::isfinite(length) ? n / length : Point(0, 1, 0);
    }
    return sums;
}

Primitive buildPrimitive(const Mesh& mesh, bool textured) {
    Primitive p;
    Point low, high;
    // Positions are stored relative to the box centre and the node adds it back, keeping the float
    // values small; e.g. a vertex at (1, 2, 0.5) in a box centred at (1, 1.5, 0.5) is stored as
    // (0, 0.5, 0).
    Mesh::boundingBox(mesh.vertices, low, high);
    const Point centre = (low + high) * 0.5;
    p.centre[0] = centre.x, p.centre[1] = centre.y, p.centre[2] = centre.z;
    const std::vector<Point> normals = smoothNormals(mesh);
    std::unordered_map<CornerKey, std::uint32_t, CornerHash> seen;
    seen.reserve(mesh.triangles.size() * 3);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        for (int j = 0; j < 3; ++j) {
            const std::uint32_t vi = mesh.triangles[t].v[j];
            // For an untextured part u and v stay 0, so each mesh vertex becomes exactly one glTF
            // vertex.
            CornerKey key{vi, 0, 0};
            if (textured) {
                // The mesh's v already counts downwards, as glTF's does.
                const Point& uv = mesh.textureCoordinates[3 * t + j];
                key.u = uv.x;
                key.v = uv.y;
            }
            auto found = seen.find(key);
            if (found == seen.end()) {
                // New glTF vertices are numbered in first-seen order, so the new index is the
                // count of vertices already emitted.
                const std::uint32_t index = std::uint32_t(p.positions.size() / 3);
                found = seen.emplace(key, index).first;
                const Point local = mesh.vertices[vi] - centre;
                const float xyz[3] = {local.x, local.y, local.z};
                for (int k = 0; k < 3; ++k) {
                    p.low[k] = index == 0 ? xyz[k] : std::min(p.low[k], xyz[k]);
                    p.high[k] = index == 0 ? xyz[k] : std::max(p.high[k], xyz[k]);
                    p.positions.push_back(xyz[k]);
                }
                p.normals.insert(p.normals.end(), {normals[vi].x, normals[vi].y, normals[vi].z});
                if (textured)
                    p.uvs.insert(p.uvs.end(), {key.u, key.v});
            }
            p.indices.push_back(found->second);
        }
    }
    return p;
}

// Collects the JSON arrays while the binary chunk grows.
struct Document {
    std::vector<std::uint8_t> bin;
    std::vector<std::string> bufferViews, accessors, meshes, nodes, materials, textures, images;

    // A target of 0 leaves the field out, as the JPEG's view needs; e.g. addView(16, 40, 34962)
    // adds a view at byteOffset 16 with byteLength 40 and target 34962, and returns its index.
    int addView(std::size_t offset, std::size_t length, int target) {
        std::string view = "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                           ",\"byteLength\":" + std::to_string(length);
        if (target)
            view += ",\"target\":" + std::to_string(target);
        bufferViews.push_back(view + "}");
        return int(bufferViews.size()) - 1;
    }
    template <typename T>
    int addData(const std::vector<T>& values, int target) {
        // Padding comes before the offset is taken, so each array starts aligned; the view's
        // length counts only the values, not the padding.
        padTo4(bin, 0);
        const std::size_t offset = bin.size();
        appendRaw(bin, values);
        return addView(offset, values.size() * sizeof(T), target);
    }
    // extra goes in raw inside the object and must start with a comma when non-empty, as the
    // bounds string does.
    int addAccessor(int view, int componentType, std::size_t count, const char* type, const std::string& extra) {
        accessors.push_back("{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" +
                            std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                            ",\"type\":\"" + type + "\"" + extra + "}");
        return int(accessors.size()) - 1;
    }
};

std::string joined(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i];
    return out + "]";
}

}  // namespace

std::vector<std::uint8_t> encodeGlb(const std::vector<GlbPart>& parts) {
    Document doc;
    for (const GlbPart& part : parts) {
        if (!part.mesh || part.mesh->triangles.empty() || part.mesh->vertices.empty())
            continue;
        const Mesh& mesh = *part.mesh;
        // A part is textured only when it has JPEG bytes and at least three texture coordinates
        // per triangle; otherwise it gets the grey material and no TEXCOORD_0.
        const bool textured =
            !part.jpeg.empty() && mesh.textureCoordinates.size() >= 3 * mesh.triangles.size();
        const Primitive p = buildPrimitive(mesh, textured);
        const std::size_t vertexCount = p.positions.size() / 3;

        const std::string bounds = ",\"min\":[" + number(p.low[0]) + "," + number(p.low[1]) + "," +
                                   number(p.low[2]) + "],\"max\":[" + number(p.high[0]) + "," +
                                   number(p.high[1]) + "," + number(p.high[2]) + "]";
        // Each addData pads and appends to bin before its accessor is made, so the views and
        // accessors of a part follow the order position, normal, texture coordinate, indices.
        const int position = doc.addAccessor(doc.addData(p.positions, kArrayBuffer), kFloat, vertexCount, "VEC3", bounds);
        const int normal = doc.addAccessor(doc.addData(p.normals, kArrayBuffer), kFloat, vertexCount, "VEC3", "");
        std::string attributes = "{\"POSITION\":" + std::to_string(position) + ",\"NORMAL\":" + std::to_string(normal);
        if (textured) {
            const int uv = doc.addAccessor(doc.addData(p.uvs, kArrayBuffer), kFloat, vertexCount, "VEC2", "");
            attributes += ",\"TEXCOORD_0\":" + std::to_string(uv);
        }
        attributes += "}";
        const int indices = doc.addAccessor(doc.addData(p.indices, kElementArrayBuffer), kUnsignedInt,
                                            p.indices.size(), "SCALAR", "");

        std::string pbr;
        if (textured) {
            // The JPEG goes into the same binary chunk, aligned like the arrays, behind a view
            // without a target.
            padTo4(doc.bin, 0);
            const std::size_t offset = doc.bin.size();
            appendRaw(doc.bin, part.jpeg);
            const int view = doc.addView(offset, part.jpeg.size(), 0);
            doc.images.push_back("{\"bufferView\":" + std::to_string(view) + ",\"mimeType\":\"image/jpeg\"}");
            // Each texture points at sampler 0, the one sampler written below.
            doc.textures.push_back("{\"sampler\":0,\"source\":" + std::to_string(doc.images.size() - 1) + "}");
            pbr = "{\"baseColorTexture\":{\"index\":" + std::to_string(doc.textures.size() - 1) + "},";
        } else {
            pbr = "{\"baseColorFactor\":[0.8,0.8,0.8,1],";
        }
        pbr += "\"metallicFactor\":0,\"roughnessFactor\":1}";
        // Parts are open shells (a face, a t-shirt), seen from both sides,
        // as the order's scene marks them too.
        doc.materials.push_back("{\"name\":" + quoted(part.name) + ",\"pbrMetallicRoughness\":" + pbr +
                                ",\"doubleSided\":true}");
        doc.meshes.push_back("{\"name\":" + quoted(part.name) + ",\"primitives\":[{\"attributes\":" + attributes +
                             ",\"indices\":" + std::to_string(indices) + ",\"material\":" +
                             std::to_string(doc.materials.size() - 1) + ",\"mode\":4}]}");
        // The node's translation moves the centred vertices back to where the part was.
        doc.nodes.push_back("{\"name\":" + quoted(part.name) + ",\"mesh\":" + std::to_string(doc.meshes.size() - 1) +
                            ",\"translation\":[" + number(p.centre[0]) + "," + number(p.centre[1]) + "," +
                            number(p.centre[2]) + "]}");
    }
    // When no part has triangles, the result is an empty vector rather than a file with an empty
    // scene.
    if (doc.nodes.empty())
        return {};
    padTo4(doc.bin, 0);

    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Quibli\"},\"scene\":0,\"scenes\":[{\"nodes\":[";
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
        json += (i ? "," : "") + std::to_string(i);
    json += "]}],\"nodes\":" + joined(doc.nodes) + ",\"meshes\":" + joined(doc.meshes) +
            ",\"materials\":" + joined(doc.materials);
    // textures, images and samplers are written only when some part is textured, since glTF does
    // not allow these arrays to be empty.
    if (!doc.textures.empty()) {
        json += ",\"textures\":" + joined(doc.textures) + ",\"images\":" + joined(doc.images) +
                ",\"samplers\":[{\"magFilter\":" + std::to_string(kLinear) +
                ",\"minFilter\":" + std::to_string(kLinearMipmapLinear) + "}]";
    }
    json += ",\"accessors\":" + joined(doc.accessors) + ",\"bufferViews\":" + joined(doc.bufferViews) +
            ",\"buffers\":[{\"byteLength\":" + std::to_string(doc.bin.size()) + "}]}";
    // The JSON chunk is padded with spaces, the binary one with zeros.
    while (json.size() % 4 != 0)
        json += ' ';

    std::vector<std::uint8_t> out;
    // The total is the 12-byte header, an 8-byte header for each chunk and both padded chunks;
    // e.g. 100 bytes of JSON and 40 of binary give 12 + 8 + 100 + 8 + 40 = 168.
    out.reserve(12 + 8 + json.size() + 8 + doc.bin.size());
    appendU32(out, kGlbMagic);
    appendU32(out, 2);
    appendU32(out, std::uint32_t(12 + 8 + json.size() + 8 + doc.bin.size()));
    appendU32(out, std::uint32_t(json.size()));
    appendU32(out, kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    appendU32(out, std::uint32_t(doc.bin.size()));
    appendU32(out, kBinChunk);
    out.insert(out.end(), doc.bin.begin(), doc.bin.end());
    return out;
}
