// Makes the sample face 0 the way a user would: photos of the synthetic
// head from the front and the side go through the face creator, with the
// outline handles and feature lines placed on the head, and the finished
// head, its two textures and its thumbnail are written where the face
// library seeds its first face from. Deterministic.
//
// Usage: make_sample_face <output root>

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "tools/FaceRun.h"
#include "tools/SyntheticHead.h"

#include <GL/osmesa.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = !text.empty() && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

bool writeMesh(const std::string& root, const char* name, const Mesh& mesh) {
    return writeText(root + "/Resources/" + name, mesh.formatObj(name, mesh.perVertexTextureCoordinates()));
}

bool writeImage(const std::string& root, const char* name, const Bitmap& image) {
    return writeOwnBmp((root + "/Resources/" + name).c_str(), image, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_face <output root>\n");
        return 2;
    }
    const std::string root = argv[1];
    std::vector<unsigned char> buffer(512 * 512 * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, 512, 512)) {
        std::fprintf(stderr, "make_sample_face: no offscreen GL context\n");
        return 1;
    }
    const synthetic::Head person = synthetic::buildHead();
    Bitmap front, side;
    synthetic::renderPhoto(person, false, 512, front);
    synthetic::renderPhoto(person, true, 512, side);
    synthetic::FaceRun face;
    if (!synthetic::runFaceCreator(root, front, side, true, face)) {
        std::fprintf(stderr, "make_sample_face: no generic head in %s/Models\n", root.c_str());
        return 1;
    }
    const bool ok = writeMesh(root, "0_face_model1", face.head) && writeMesh(root, "0_face_model2", face.seam) &&
                    writeImage(root, "0_face_texture1", face.headTexture) &&
                    writeImage(root, "0_face_texture2", face.seamTexture) &&
                    writeImage(root, "0_face_thumbnail.bmp", face.thumbnail);
    OSMesaDestroyContext(context);
    if (!ok) {
        std::fprintf(stderr, "make_sample_face: cannot write the sample face into %s/Resources\n", root.c_str());
        return 1;
    }
    return 0;
}
