/*
 * Writes the figure's parts as a 3MF file. write3mf builds a lib3mf model with one mesh object per
 * non-empty part, colours every triangle corner from the part's texture or a plain grey, and asks
 * lib3mf for the whole package in memory. repackZip then copies that package's entries into the
 * file at path. Each lib3mf handle is owned by a Released guard, so every early return on a failed
 * call frees what was made so far, and reason says which step failed.
 */
#include "upload/ThreeMfWriter.h"

#include <Model/COM/NMR_DLLInterfaces.h>
#include <zip.h>

#include <algorithm>
#include <cmath>

namespace {

// The grey used at each corner of an untextured part and as the object-level default colour; alpha
// is always 255.
constexpr unsigned char kPlainGrey = 204;

// Releases a lib3mf object at the end of a scope.
struct Released {
    // A handle returned by lib3mf; null means nothing to release, as when the call that should
    // fill it failed.
    NMR::PLib3MFBase* object = nullptr;
    ~Released() {
        if (object)
            NMR::lib3mf_release(object);
    }
};

// True for a failed call, with reason naming the step and lib3mf's own
// words for the error of object.
bool failed(LIB3MFRESULT result, NMR::PLib3MFBase* object, const char* what, std::string& reason) {
    if (result == LIB3MF_OK)
        return false;
    reason = std::string(what) + " failed";
    DWORD code = 0;
    LPCSTR message = nullptr;
    // The error text is read from the object the call was made on; for model creation there is
    // none yet, so reason then only names the step.
    if (object && NMR::lib3mf_getlasterror(object, &code, &message) == LIB3MF_OK && message)
        reason += std::string(": ") + message;
    return true;
}

// lib3mf marks every entry of its package with ZIP64 extra fields, which
// some readers (assimp 5.2 among them) fail on. The entries are copied into
// a plain archive, the package's relations first as usual for such
// packages; the content stays byte for byte the same.
bool repackZip(const std::vector<BYTE>& package, const std::string& path, std::string& reason) {
    zip_error_t error;
    zip_error_init(&error);
    // On success zip_open_from_source takes over buffer, and zip_discard(in) later frees it; only
    // when opening fails must buffer be freed here.
    zip_source_t* buffer = zip_source_buffer_create(package.data(), package.size(), 0, &error);
    zip_t* in = buffer ? zip_open_from_source(buffer, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!in) {
        if (buffer)
            zip_source_free(buffer);
        reason = "the package cannot be read back";
        return false;
    }
    int code = 0;
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!out) {
        zip_discard(in);
        reason = "the file cannot be created";
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(in, 0);
    std::vector<zip_uint64_t> order;
    // Pass 0 collects every entry outside "3D/", and pass 1 the model parts under "3D/". An entry
    // whose name cannot be read counts as outside "3D/".
    for (int pass = 0; pass < 2; ++pass)
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(in, zip_uint64_t(i), 0);
            const bool model = name && std::string(name).rfind("3D/", 0) == 0;
            if (model == (pass == 1))
                order.push_back(zip_uint64_t(i));
        }
    bool ok = true;
    for (zip_uint64_t i : order) {
        // Start 0 and length -1 take the whole entry; it is read from in only when out is closed,
        // so in must stay open until after zip_close.
        zip_source_t* entry = zip_source_zip(out, in, i, 0, 0, -1);
        const zip_int64_t index = entry ? zip_file_add(out, zip_get_name(in, i, 0), entry, ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (entry)
                zip_source_free(entry);
            ok = false;
            break;
        }
        // Each entry is stored deflated at level 1, the fastest; the uncompressed bytes are those
        // of the package.
        zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The entries are read from the package only now.
    if (!ok || zip_close(out) != 0) {
        zip_discard(out);
        zip_discard(in);
        reason = "the file cannot be written";
        return false;
    }
    zip_discard(in);
    return true;
}

}  // namespace

// floor(u * w) picks the pixel column, clamped to the picture: for w = 256, u = 1.0 gives 256,
// clamped to 255, and u = -0.2 gives -52, clamped to 0. In this file it is only called for
// textures wider and taller than zero.
void sampleTexture(const Bitmap& picture, double u, double v, unsigned char& r, unsigned char& g, unsigned char& b) {
    const int w = picture.getWidth(), h = picture.getHeight();
    const int x = std::clamp(int(std::floor(u * w)), 0, std::max(w - 1, 0));
    const int y = std::clamp(int(std::floor(v * h)), 0, std::max(h - 1, 0));
    picture.getPixel(x, y, r, g, b);
}

bool write3mf(const std::vector<ThreeMfPart>& parts, const std::string& path, std::string& reason) {
    using namespace NMR;
    PLib3MFModel* model = nullptr;
    if (failed(lib3mf_createmodel(&model), nullptr, "creating the model", reason))
        return false;
    // The model is released when write3mf returns, on success or failure; the per-part guards
    // release their handles at the end of each loop pass.
    Released modelGuard{model};
    if (failed(lib3mf_model_setunit(model, MODELUNIT_MILLIMETER), model, "setting the unit", reason))
        return false;

    bool any = false;
    for (const ThreeMfPart& part : parts) {
        // A part without a mesh, triangles or vertices is skipped; if every part is skipped, the
        // call fails after the loop.
        if (!part.mesh || part.mesh->triangles.empty() || part.mesh->vertices.empty())
            continue;
        const Mesh& mesh = *part.mesh;
        std::vector<MODELMESHVERTEX> vertices(mesh.vertices.size());
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            vertices[i].m_fPosition[0] = mesh.vertices[i].x;
            vertices[i].m_fPosition[1] = mesh.vertices[i].y;
            vertices[i].m_fPosition[2] = mesh.vertices[i].z;
        }
        std::vector<MODELMESHTRIANGLE> triangles(mesh.triangles.size());
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t)
            for (int j = 0; j < 3; ++j)
                triangles[t].m_nIndices[j] = mesh.triangles[t].v[j];

        PLib3MFModelMeshObject* object = nullptr;
        if (failed(lib3mf_model_addmeshobject(model, &object), model, "adding a mesh", reason))
            return false;
        Released objectGuard{object};
        if (failed(lib3mf_object_setnameutf8(object, part.name.c_str()), object, "naming a mesh", reason) ||
            failed(lib3mf_meshobject_setgeometry(object, vertices.data(), DWORD(vertices.size()), triangles.data(),
                                                 DWORD(triangles.size())),
                   object, "setting a mesh's geometry", reason))
            return false;

        // Texture coordinates are read per triangle corner, three per triangle in triangle order,
        // so the mesh must have at least 3 per triangle; otherwise every corner stays grey.
        const bool textured = part.texture && part.texture->getWidth() > 0 && part.texture->getHeight() > 0 &&
                              mesh.textureCoordinates.size() >= 3 * mesh.triangles.size();
        std::vector<MODELMESH_TRIANGLECOLOR_SRGB> colours(mesh.triangles.size());
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            for (int j = 0; j < 3; ++j) {
                MODELMESHCOLOR_SRGB& c = colours[t].m_Colors[j];
                c.m_Red = c.m_Green = c.m_Blue = kPlainGrey;
                c.m_Alpha = 255;
                // Each corner starts grey and opaque; with a texture only its red, green and blue
                // are overwritten by the sampled pixel.
                if (textured) {
                    const Point& uv = mesh.textureCoordinates[3 * t + j];
                    sampleTexture(*part.texture, uv.x, uv.y, c.m_Red, c.m_Green, c.m_Blue);
                }
            }
        }
        // 3MF wants an object-level colour beside the per-triangle ones.
        PLib3MFDefaultPropertyHandler* defaults = nullptr;
        if (failed(lib3mf_object_createdefaultpropertyhandler(object, &defaults), object, "colouring a mesh", reason))
            return false;
        Released defaultsGuard{defaults};
        if (failed(lib3mf_defaultpropertyhandler_setcolorrgb(defaults, kPlainGrey, kPlainGrey, kPlainGrey), defaults,
                   "colouring a mesh", reason))
            return false;
        PLib3MFPropertyHandler* handler = nullptr;
        if (failed(lib3mf_meshobject_createpropertyhandler(object, &handler), object, "colouring a mesh", reason))
            return false;
        Released handlerGuard{handler};
        if (failed(lib3mf_propertyhandler_setgradientcolorarray(handler, colours.data()), handler, "colouring a mesh", reason))
            return false;

        PLib3MFModelBuildItem* item = nullptr;
        if (failed(lib3mf_model_addbuilditem(model, object, nullptr, &item), model, "placing a mesh", reason))
            return false;
        Released itemGuard{item};
        // Set only after every call for this part succeeded.
        any = true;
    }
    if (!any) {
        reason = "the figure has no part to save";
        return false;
    }

    PLib3MFModelWriter* writer = nullptr;
    if (failed(lib3mf_model_querywriter(model, "3mf", &writer), model, "getting the writer", reason))
        return false;
    Released writerGuard{writer};
    ULONG64 size = 0;
    if (failed(lib3mf_writer_getstreamsize(writer, &size), writer, "measuring the package", reason))
        return false;
    // The buffer is sized from lib3mf's own measure of the package, and the whole package is
    // written into it before anything touches path.
    std::vector<BYTE> package(size);
    if (failed(lib3mf_writer_writetobuffer(writer, package.data(), size), writer, "writing the package", reason))
        return false;
    return repackZip(package, path, reason);
}
