// Scratch preview of the head during development (not installed): the wire
// overlay as the photo steps draw it (front faces only, 3 pixel lines) on a
// 336 pixel view, front and side.
#include "images/Bitmap.h"
#include "tools/FigureParts.h"
#include "tools/HeadModel.h"
#include "tools/PngWriter.h"
#include "tools/Raster.h"

#include <cmath>
#include <string>

int main(int, char** argv) {
    MeshBuilder h = head::buildHead();
    MeshBuilder e = head::buildEars();
    const int view = 336;
    Canvas sheet(2 * view, view, hexColour(0xF2F2F2));
    for (int side = 0; side < 2; ++side) {
        Mask lines(2 * view, view);
        for (const MeshBuilder* m : {&h, &e})
            for (const Triangle& t : m->triangles) {
                float px[3], py[3], pz[3];
                for (int k = 0; k < 3; ++k) {
                    const MeshBuilder::V& v = m->vertices[t.v[k]];
                    float x = side ? v.z : v.x, z = side ? v.x : v.z;
                    px[k] = side * view + view * (x * 1.5f + 1) / 2;
                    py[k] = view * (1 - v.y * 1.5f) / 2;
                    pz[k] = z;
                }
                float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
                bool facing = side ? area > 0 : area < 0;
                if (!facing)
                    continue;
                for (int k = 0; k < 3; ++k)
                    lines.capsule(px[k], py[k], px[(k + 1) % 3], py[(k + 1) % 3], 1.5f);
            }
        sheet.fill(lines, Rgba{0.5f, 0.5f, 0.5f, 1});
    }
    Bitmap b;
    sheet.toBitmap(b, false);
    writePng(argv[1], b);
    if (argv[2]) {
        // The sample face close up, textured, from three sides.
        MeshBuilder f1, f2;
        parts::buildFaceMeshes(f1, f2);
        Bitmap atlas;
        parts::paintFaceAtlas(atlas);
        Bitmap seam = atlas;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                unsigned char r, g, bl;
                atlas.getPixel(x, y, r, g, bl);
                seam.setPixel((x + 256) % 512, y, r, g, bl);
            }
        Canvas faces(3 * 360, 400, hexColour(0xFFFFFF));
        const float yaws[3] = {0, 35, 90};
        for (int i = 0; i < 3; ++i) {
            Raster r(360, 400, 0, 0.05f, 0, 1.15f, yaws[i], 0);
            r.draw(f1.toMesh(true), &atlas, Rgba{1, 1, 1, 1});
            r.draw(f2.toMesh(true), &seam, Rgba{1, 1, 1, 1});
            faces.draw(r.result(), i * 360, 0);
        }
        Bitmap fb;
        faces.toBitmap(fb, false);
        writePng(argv[2], fb);
        writePng((std::string(argv[2]) + ".atlas.png").c_str(), atlas);
    }
    std::printf("head %zu v %zu t, ears %zu v\n", h.vertices.size(), h.triangles.size(), e.vertices.size());
}
