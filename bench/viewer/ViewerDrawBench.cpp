// Times the viewer's draw of a dressed figure (the sample face, a body,
// hair, three accessories and a basis with its colour, all from the
// committed resources and catalogue) on llvmpipe at 704 x 576, beside the
// floor: the same triangles, already transformed, with the same textures
// and matrices, drawn from vertex arrays.
#include "images/Bitmap.h"
#include "support/BestOf.h"
#include "viewer/Viewer.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Parts are kept behind unique_ptr so that the mesh and texture addresses handed to addObject stay
// fixed while the vector grows.
struct Part {
    Mesh mesh;
    Bitmap texture;
};

// The floor's data for one object: one position and one texture
// coordinate per triangle corner, in figure space.
struct Arrays {
    std::vector<float> positions;
    std::vector<float> uvs;
    GLuint texture = 0;
};

// Rotates, then scales, then translates. With a rotation that leaves p as it is, s = 2, t = (0, 0,
// -0.15) and p = (1, 0, 0), the result is (2, 0, -0.15).
Point place(const Quaternion& r, double s, const Point& t, const Point& p) { return r.rotate(p) * s + t; }

} // namespace

int main() {
    const int width = 704, height = 576;
    // Four bytes per pixel: 704 x 576 x 4 = 1622016 bytes. The context draws into this buffer, so
    // it must outlive the context.
    std::vector<unsigned char> buffer(size_t(width) * height * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
        std::printf("no offscreen GL context\n");
        return 1;
    }
    const std::string source = QUIBLI_SOURCE_DIR;
    setSkinFolder((source + "/Resources/").c_str());
    setScreenSize(width, height);

    // name, mesh, texture, on the head (hair and accessories) or not.
    struct Spec {
        std::string mesh, texture;
        // Face parts follow the head transform alone; onHead parts apply their own transform first
        // and then the head's.
        bool onHead, isFace;
    };
    const std::string m = source + "/Models/", r = source + "/Resources/";
    const Spec specs[] = {
        {r + "0_face_model1", r + "0_face_texture1", false, true},
        {r + "0_face_model2", r + "0_face_texture2", false, true},
        {m + "1_hair_model.obj", m + "1_hair_texture.bmp", true, false},
        {m + "0_face_acc_model.obj", m + "0_face_acc_texture.bmp", true, false},
        {m + "1_face_acc_model.obj", m + "1_face_acc_texture.bmp", true, false},
        {m + "2_face_acc_model.obj", m + "2_face_acc_texture.bmp", true, false},
        {m + "1_body_model.obj", m + "1_body_texture_clothes.bmp", false, false},
        {m + "0_basis_model.obj", m + "3_basis_color_definition.bmp", false, false},
    };
    std::vector<std::unique_ptr<Part>> parts;
    for (const Spec& s : specs) {
        auto p = std::make_unique<Part>();
        p->mesh.loadObj(s.mesh.c_str());
        p->texture.load(s.texture.c_str());
        // Any part missing its vertices or texture ends the benchmark with exit status 1.
        if (p->mesh.vertices.empty() || p->texture.getWidth() == 0) {
            std::printf("missing part %s\n", s.mesh.c_str());
            return 1;
        }
        parts.push_back(std::move(p));
    }
    Quaternion headR;
    double headS = 1.0;
    Point headT(0, 0, -0.15);
    // These are indexed by the part's index i, so their eight entries must cover every entry of
    // specs.
    Quaternion ownR[8];
    double ownS[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Point ownT[8];

    Viewer* viewer = new Viewer;
    viewer->fillParent();
    // With a width of 0 and a width factor of 0.5, the viewer is sized to half of its parent. That
    // is the area the floor's viewport of width / 2 covers.
    viewer->setWidth(0);
    viewer->widthParentWidthFactor = 0.5;
    topGroup()->add(viewer);
    size_t triangles = 0, vertices = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        Part& p = *parts[i];
        triangles += p.mesh.triangles.size();
        vertices += p.mesh.vertices.size();
        if (specs[i].isFace)
            viewer->addObject(&p.mesh, &p.texture, false, false, &headR, &headS, &headT, nullptr, nullptr, nullptr);
        else if (specs[i].onHead)
            viewer->addObject(&p.mesh, &p.texture, false, true, &ownR[i], &ownS[i], &ownT[i], &headR, &headS, &headT);
        else
            viewer->addObject(&p.mesh, &p.texture);
    }
    // This first draw stays outside the timing, so the timed draws do not include its preparation.
    viewer->draw();  // prepares: bounds and textures
    glFinish();
    // glFinish makes the software renderer complete each frame inside the timed run.
    const double viewerDraw = bestOf(30, [&] {
        viewer->draw();
        glFinish();
    });

    // The floor: the viewer's matrices and textures, arrays made once.
    std::vector<Arrays> arrays(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Mesh& mesh = parts[i]->mesh;
        Arrays& a = arrays[i];
        // Reusing the viewer's texture names gives the floor the same textures. This relies on
        // glNames following the order of the addObject calls.
        a.texture = GLuint(viewer->glNames[i]);
        // Texture coordinates are used only when there are three per triangle; otherwise every
        // corner gets a default Point.
        const bool hasUv = mesh.textureCoordinates.size() >= mesh.triangles.size() * 3;
        for (size_t t = 0; t < mesh.triangles.size(); ++t)
            for (int j = 0; j < 3; ++j) {
                // Transforms are applied once here on the CPU, so the floor pays nothing for them
                // per frame. A part on the head goes through its own transform, then the head's.
                Point v = mesh.vertices[mesh.triangles[t].v[j]];
                if (specs[i].isFace)
                    v = place(headR, headS, headT, v);
                else if (specs[i].onHead)
                    v = place(headR, headS, headT, place(ownR[i], ownS[i], ownT[i], v));
                a.positions.insert(a.positions.end(), {v.x, v.y, v.z});
                const Point uv = hasUv ? mesh.textureCoordinates[3 * t + j] : Point();
                a.uvs.insert(a.uvs.end(), {uv.x, uv.y});
            }
    }
    // This extra draw exists only to leave the viewer's matrices current so they can be read back.
    viewer->draw();  // leaves its projection and model view in place
    GLdouble projection[16], modelView[16];
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // The viewer's background picture is part of both.
    auto floorDraw = [&] {
        glViewport(0, 0, width / 2, height);
        viewer->background.draw();
        glEnable(GL_DEPTH_TEST);
        // Only depth is cleared, so the background's colours stay under the figure, as in the
        // viewer's frame.
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelView);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (const Arrays& a : arrays) {
            glBindTexture(GL_TEXTURE_2D, a.texture);
            glVertexPointer(3, GL_FLOAT, 0, a.positions.data());
            glTexCoordPointer(2, GL_FLOAT, 0, a.uvs.data());
            // Each corner has three floats, so the count of vertices is positions.size() / 3.
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(a.positions.size() / 3));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
        // The full viewport is restored so that the next run, and the background timing, start
        // from the same state.
        glViewport(0, 0, width, height);
        glFinish();
    };
    // The first call is an untimed warm-up.
    floorDraw();
    const double floor = bestOf(30, floorDraw);
    // What the viewer adds besides the figure: its background picture.
    const double background = bestOf(30, [&] {
        glViewport(0, 0, width / 2, height);
        viewer->background.draw();
        glViewport(0, 0, width, height);
        glFinish();
    });

    // For example, a viewer draw of 13 ms against a floor of 10 ms gives 1.30, which just meets
    // the goal.
    const double ratio = viewerDraw / floor;
    std::printf("dressed figure: %zu objects, %zu triangles, %zu vertices\n", parts.size(), triangles, vertices);
    std::printf("viewer draw: best %.2f ms (its background picture alone %.2f ms)\n", 1000 * viewerDraw,
                1000 * background);
    std::printf("floor, the background and vertex arrays of the same triangles and textures: best %.2f ms\n",
                1000 * floor);
    std::printf("viewer / floor = %.2f, goal <= 1.3%s\n", ratio, ratio <= 1.3 ? "" : "  GOAL NOT MET");
    OSMesaDestroyContext(context);
    // The exit status is 0 even when the goal is not met; only the printed line reports it.
    return 0;
}
