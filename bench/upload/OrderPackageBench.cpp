// Building the package of a fully dressed figure as the order worker does:
// the scene of every part, a JPEG per texture and the zip archive. The parts
// are the sample face and catalogue parts as they are committed.
#include "support/BestOf.h"
#include "upload/OrderPackage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads one part from a mesh and a texture path under the source tree. A part that fails to load
// is reported but still returned, so the run goes on with an empty mesh or texture and smaller
// totals.
OrderPart loadPart(const char* name, const std::string& mesh, const std::string& texture) {
    OrderPart part;
    part.name = name;
    part.mesh.loadObj((std::string(QUIBLI_SOURCE_DIR) + "/" + mesh).c_str());
    part.texture.load((std::string(QUIBLI_SOURCE_DIR) + "/" + texture).c_str());
    if (part.mesh.triangles.empty() || part.texture.getWidth() == 0)
        std::printf("missing part %s\n", name);
    return part;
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
        // Pixels add up as width times height per texture, so a 1024 x 1024 texture adds 1048576.
        pixels += size_t(part.texture.getWidth()) * part.texture.getHeight();
    }

    // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array rather than a
    // string literal.
    char folder[] = "/tmp/quibli-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    // The trailing slash is needed because the package and archive names are appended to it
    // directly.
    const std::string documents = std::string(folder) + "/";
    long archiveBytes = 0;
    bool ok = true;
    // bestOf keeps the shortest of five runs. Each run deletes every file it wrote, so the next
    // run starts from an empty folder and rmdir below can remove it.
    const double seconds = bestOf(5, [&] {
        std::vector<std::string> files;
        std::string reason;
        // zipPackage runs only when writePackageFiles succeeded. Once any run fails, ok stays
        // false and later runs skip both steps.
        ok = ok && writePackageFiles(figure, 4, documents, packageName(4217), files, reason) &&
             zipPackage(files, documents + kArchiveName, reason);
        if (!ok)
            std::printf("package failed: %s\n", reason.c_str());
        struct stat info;
        // The printed size is that of the last archive that stat could find.
        if (stat((documents + kArchiveName).c_str(), &info) == 0)
            archiveBytes = long(info.st_size);
        for (const std::string& f : files)
            removePackageFile(f);
        removePackageFile(documents + kArchiveName);
    });
    rmdir(folder);
    std::printf("order package of a fully dressed figure (%zu parts, %zu triangles, %zu texture pixels, "
                "archive %ld bytes): %.1f ms, goal <= 300 ms%s\n",
                figure.size(), triangles, pixels, archiveBytes, seconds * 1000,
                ok && seconds <= 0.3 ? "" : "  NOT MET");
    // The exit status follows only whether packaging succeeded; a missed time goal shows up only
    // in the printed line.
    return ok ? 0 : 1;
}
