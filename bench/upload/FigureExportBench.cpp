// Saving the fully dressed figure in each format the "Save figure" button
// offers, as the button does it (bake, encode, write under a temporary name,
// rename), with the parts the order benchmark packs: the committed sample
// face and catalogue parts. The save runs on the GUI thread, so each format
// must stay within the goal.
#include "support/BestOf.h"
#include "upload/FigureExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

OrderPart loadPart(const char* name, const std::string& mesh, const std::string& texture) {
    OrderPart part;
    part.name = name;
    part.mesh.loadObj((std::string(QUIBLI_SOURCE_DIR) + "/" + mesh).c_str());
    part.texture.load((std::string(QUIBLI_SOURCE_DIR) + "/" + texture).c_str());
    if (part.mesh.triangles.empty() || part.texture.getWidth() == 0)
        std::printf("missing part %s\n", name);
    return part;
}

long sizeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

}  // namespace

int main() {
    // In export order: face, hair, accessories, body, base.
    const std::vector<OrderPart> figure = {
        loadPart("face 1", "Resources/0_face_model1", "Resources/0_face_texture1"),
        loadPart("face 2", "Resources/0_face_model2", "Resources/0_face_texture2"),
        loadPart("hair", "Models/0_hair_model.obj", "Models/0_hair_texture.bmp"),
        loadPart("accessory 0", "Models/0_face_acc_model.obj", "Models/0_face_acc_texture.bmp"),
        loadPart("accessory 1", "Models/1_face_acc_model.obj", "Models/1_face_acc_texture.bmp"),
        loadPart("body", "Models/1_body_model.obj", "Models/1_body_texture_clothes.bmp"),
        loadPart("base", "Models/0_basis_model.obj", "Models/2_basis_color_definition.bmp"),
    };
    size_t triangles = 0, pixels = 0;
    for (const OrderPart& part : figure) {
        triangles += part.mesh.triangles.size();
        pixels += size_t(part.texture.getWidth()) * part.texture.getHeight();
    }
    std::printf("fully dressed figure: %zu parts, %zu triangles, %zu texture pixels\n", figure.size(), triangles,
                pixels);

    char folder[] = "/tmp/quibli-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    bool allOk = true;
    for (const char* name : {"figure.glb", "figure.obj", "figure.zip", "figure.stl", "figure.3mf"}) {
        const std::string path = std::string(folder) + "/" + name;
        bool ok = true;
        std::string reason;
        long bytes = 0;
        const double seconds = bestOf(5, [&] {
            ok = ok && saveFigure(figure, 4, path, reason);
            for (const std::string& f : savedFigureFiles(figure, path)) {
                bytes += f == path ? sizeOf(f) : 0;
                unlink(f.c_str());
            }
        });
        if (!ok)
            std::printf("save %s failed: %s\n", name, reason.c_str());
        allOk = allOk && ok;
        std::printf("save figure as %-10s (%ld bytes): %.1f ms, goal <= 300 ms%s\n", name, bytes / 5, seconds * 1000,
                    ok && seconds <= 0.3 ? "" : "  NOT MET");
    }
    rmdir(folder);
    return allOk ? 0 : 1;
}
