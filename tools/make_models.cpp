// Builds the meshes and textures: the generic head and ears in Models/, the
// default face and body in Resources/, and the catalogue
// of bodies, hair, accessories, bases and colours in Models/, each with its
// thumbnail. Deterministic.
//
// Usage: make_models <output root>

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "tools/Canvas.h"
#include "tools/FigureParts.h"
#include "tools/HeadModel.h"
#include "tools/Raster.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

std::string root;
bool failed = false;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", what.c_str());
        failed = true;
    }
}

void writeObj(const std::string& path, const MeshBuilder& m, bool withTexture) {
    if (m.vertices.size() > 32768) {
        std::fprintf(stderr, "%s has %zu vertices, more than the program can index\n", path.c_str(), m.vertices.size());
        failed = true;
    }
    check(m.writeObj(root + path, withTexture), path);
}

void writeBmp(const std::string& path, const Bitmap& b) {
    check(writeOwnBmp((root + path).c_str(), b, false), path);
}

// A 96 x 96 menu picture: the rendered part on a soft rounded tile.
Bitmap thumbnail(const Canvas& render) {
    Canvas tile(96, 96, Rgba{1, 1, 1, 1});
    Mask m(96, 96);
    m.roundRect(2, 2, 94, 94, 14);
    tile.fill(m, verticalGradient(hexColour(0xF7F9FC), hexColour(0xDCE3EE), 2, 94));
    tile.draw(render, 0, 0);
    Bitmap b;
    tile.toBitmap(b, false);
    return b;
}

// A small round swatch for the colour menus (24 x 24).
Bitmap swatch(unsigned char r, unsigned char g, unsigned char b) {
    Canvas c(24, 24, hexColour(0xD3DCEA));
    Mask disc(24, 24);
    disc.circle(12, 12, 10.5f);
    c.fill(disc, Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1});
    Mask ring(24, 24);
    ring.ring(12, 12, 10.5f, 1.5f);
    c.fill(ring, Rgba{1, 1, 1, 1});
    Mask shine(24, 24);
    shine.ellipse(9, 8, 4, 2.5f);
    c.fill(shine, Rgba{1, 1, 1, 0.3f});
    Bitmap out;
    c.toBitmap(out, false);
    return out;
}

Bitmap composedBody(const Bitmap& clothes, const Bitmap& mask) {
    Bitmap out = clothes;
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x) {
            unsigned char r, g, b;
            mask.getPixel(x, y, r, g, b);
            bool nearBlack = r <= 1 && g <= 1 && b <= 1, nearWhite = r >= 254 && g >= 254 && b >= 254;
            if (!nearBlack && !nearWhite)
                out.setPixel(x, y, 226, 182, 150);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <output root>\n");
        return 2;
    }
    root = std::string(argv[1]) + "/";
    mkdir((root + "Models").c_str(), 0755);
    mkdir((root + "Resources").c_str(), 0755);

    // Generic head and ears, stored 0.09 higher than the face creator uses
    // them.
    MeshBuilder headMesh = head::buildHead();
    MeshBuilder ears = head::buildEars();
    headMesh.translate(0, head::kFileShiftY, 0);
    ears.translate(0, head::kFileShiftY, 0);
    writeObj("Models/head.obj", headMesh, false);
    writeObj("Models/ears.obj", ears, false);

    // The default face: the joined head split at the back seam. The sample
    // face is made from photos by make_sample_face.
    MeshBuilder face1, face2;
    parts::buildFaceMeshes(face1, face2);
    writeObj("Resources/default_face_model1", face1, true);
    writeObj("Resources/default_face_model2", face2, true);

    Mesh headForThumbs = head::buildHead().toMesh(false);
    Mesh earsForThumbs = head::buildEars().toMesh(false);

    // Bodies; the default body is the t-shirt body without its clothes.
    for (int n = 0; n < parts::kBodyCount; ++n) {
        MeshBuilder shown = parts::buildBody(n);
        MeshBuilder stored = shown;
        parts::bodyToStored(stored);
        std::string base = "Models/" + std::to_string(n) + "_body";
        writeObj(base + "_model.obj", stored, true);
        if (n == 1)
            writeObj("Resources/default_body_model", stored, true);
        Bitmap clothes, mask;
        parts::bodyClothes(n, clothes, mask);
        writeBmp(base + "_texture_clothes.bmp", clothes);
        writeBmp(base + "_texture_skin.bmp", mask);
        Bitmap composed = composedBody(clothes, mask);
        Raster r(96, 96, 0, -1.05f, -0.22f, 2.2f, 22, 4);
        r.draw(shown.toMesh(true), &composed, Rgba{1, 1, 1, 1});
        writeBmp(base + "_thumbnail.bmp", thumbnail(r.result()));
    }

    // Hair and accessories, shown on a plain head.
    for (int kind = 0; kind < 2; ++kind) {
        const char* type = kind == 0 ? "hair" : "face_acc";
        int count = kind == 0 ? parts::kHairCount : parts::kAccessoryCount;
        for (int n = 0; n < count; ++n) {
            MeshBuilder part = kind == 0 ? parts::buildHair(n) : parts::buildAccessory(n);
            Bitmap texture;
            if (kind == 0)
                parts::hairTexture(n, texture);
            else
                parts::accessoryTexture(n, texture);
            std::string base = "Models/" + std::to_string(n) + "_" + type;
            writeObj(base + "_model.obj", part, true);
            writeBmp(base + "_texture.bmp", texture);
            float yaw = kind == 0 ? 40.0f : 28.0f;
            float cy = (kind == 1 && n == 1) ? 0.18f : 0.06f;
            Raster r(96, 96, 0, cy, 0, kind == 1 && n == 1 ? 1.25f : 1.15f, yaw, 6);
            r.draw(headForThumbs, nullptr, hexColour(0xD9DEE7));
            r.draw(earsForThumbs, nullptr, hexColour(0xD9DEE7));
            r.draw(part.toMesh(true), &texture, Rgba{1, 1, 1, 1});
            writeBmp(base + "_thumbnail.bmp", thumbnail(r.result()));
        }
    }

    // Bases; their texture is read by the program but not shown.
    for (int n = 0; n < parts::kBasisCount; ++n) {
        MeshBuilder basis = parts::buildBasis(n);
        std::string base = "Models/" + std::to_string(n) + "_basis";
        writeObj(base + "_model.obj", basis, false);
        Bitmap texture;
        parts::basisColourPicture(0, texture);
        writeBmp(base + "_texture.bmp", texture);
        Raster r(96, 96, 0, -0.05f, 0, 1.25f, 20, 28);
        r.draw(basis.toMesh(false), nullptr, hexColour(0xB9C3D3));
        writeBmp(base + "_thumbnail.bmp", thumbnail(r.result()));
    }

    // Colours: the definition's centre pixel is the colour.
    for (int n = 0; n < parts::kColourCount; ++n) {
        parts::Colour h = parts::hairColour(n);
        Bitmap def;
        def.reallocate(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                def.setPixel(x, y, h.r, h.g, h.b);
        std::string base = "Models/" + std::to_string(n) + "_hair_color";
        writeBmp(base + "_definition.bmp", def);
        writeBmp(base + "_thumbnail.bmp", swatch(h.r, h.g, h.b));

        parts::Colour b = parts::basisColour(n);
        Bitmap picture;
        parts::basisColourPicture(n, picture);
        base = "Models/" + std::to_string(n) + "_basis_color";
        writeBmp(base + "_definition.bmp", picture);
        writeBmp(base + "_thumbnail.bmp", swatch(b.r, b.g, b.b));
    }
    return failed ? 1 : 0;
}
