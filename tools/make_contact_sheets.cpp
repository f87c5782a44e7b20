// Renders review sheets of the committed assets.
//
//   make_contact_sheets skins <root> <out.png>
//       every skin and resource image, each loaded through the program's own
//       image reader, on a checkerboard that shows transparency.
//   make_contact_sheets figures <root> <out.png>
//       the sample face dressed with every body, hair, accessory and base of
//       the catalogue, front and side, put together the way the program
//       places the parts at the default head size, and every catalogue
//       thumbnail below.
//   make_contact_sheets screen <root> <out.png>
//       mock-ups of the 704 x 576 window made of the skins at their places:
//       the main screen at start, dressed on the bodies page, and the face
//       creator at its first step.

#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "tools/AssetList.h"
#include "tools/PngWriter.h"
#include "tools/Raster.h"
#include "tools/SkinStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string name;
    Bitmap image;
};

// Loads every named skin (with ".png" appended), then every resource file by its full name, then
// the icon, all from root/Resources, and flows them into rows. Returns 1 when the PNG cannot be
// written, and also when any image came back empty even though the sheet is still written.
int skinsSheet(const std::string& root, const char* out) {
    std::vector<Item> items;
    for (const char* name : kSkinNames) {
        Item it{name, Bitmap()};
        it.image.load((root + "/Resources/" + name + ".png").c_str());
        items.push_back(it);
    }
    for (const char* file : kResourceImageFiles) {
        Item it{file, Bitmap()};
        it.image.load((root + "/Resources/" + file).c_str());
        items.push_back(it);
    }
    Item icon{kIconPng, Bitmap()};
    icon.image.load((root + "/Resources/" + kIconPng).c_str());
    items.push_back(icon);

    // Sheet width, gap between cells, a 26-pixel band below each image for its two label lines,
    // and the longest side an image may keep.
    const int sheetW = 1500, pad = 12, labelH = 26, maxCell = 240;
    // Flow the cells into rows, shrinking big images to the cell limit.
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    // The first row starts 30 pixels lower to leave room for the title, whose baseline is at 26.
    int x = pad, y = pad + 30, rowH = 0;
    for (Item& it : items) {
        int w = it.image.getWidth(), h = it.image.getHeight();
        // An image that did not load gets a 40 x 40 slot, so its red cross has room.
        if (w == 0 || h == 0) {
            w = h = 40;
        }
        // Images are only ever shrunk. For example, 480 x 120 gives s = 0.5 and a 240 x 60 image
        // in a 240 x 86 cell, while 64 x 64 keeps s = 1 and gets a cell 128 wide (the label
        // minimum) and 90 high.
        float s = std::min(1.0f, float(maxCell) / std::max(w, h));
        int cw = std::max(int(w * s), 128), ch = int(h * s) + labelH;
        // Wraps to a new row when the cell and its trailing gap pass the sheet edge; since cw is
        // at most 240, a cell always fits on a fresh row.
        if (x + cw + pad > sheetW) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        // The stored size is the scaled image, not the cell, so w may be less than 128 and the
        // label simply runs into the rest of the slot.
        placed.push_back({x, y, int(w * s), int(h * s)});
        x += cw + pad;
        rowH = std::max(rowH, ch);
    }
    // The whole layout is worked out first, because the canvas height depends on the last row.
    const int sheetH = y + rowH + pad;
    Canvas sheet(sheetW, sheetH, hexColour(0xFFFFFF));
    // Text goes into a full-sheet coverage mask that is then filled with one colour.
    Mask title(sheetW, sheetH);
    drawText(title, "Quibli skins and resource images (" + std::to_string(items.size()) + ")", pad, 26, 18,
             FontStyle::Bold);
    sheet.fill(title, style::kInk);
    int missing = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Placed& p = placed[i];
        Canvas cell(p.w, p.h);
        // The 8-pixel checkerboard under each image makes transparent areas visible.
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < p.w; ++xx)
                cell.set(xx, yy, ((xx / 8 + yy / 8) & 1) ? hexColour(0xDDDDDD) : hexColour(0xF7F7F7));
        const Bitmap& b = items[i].image;
        if (b.getWidth() > 0) {
            // Only loaded images are drawn: one with width 0 counts as missing and gets a red
            // cross instead.
            cell.draw(Canvas::fromBitmap(b).resampled(p.w, p.h), 0, 0);
        } else {
            ++missing;
            Mask m(p.w, p.h);
            style::iconCross(m, p.w / 2.0f, p.h / 2.0f, 30);
            cell.fill(m, style::kRed);
        }
        sheet.draw(cell, p.x, p.y);
        // Each label gets its own mask so it can be filled red when its image is missing and in
        // ink otherwise.
        Mask t(sheetW, sheetH);
        std::string label = items[i].name;
        // Name and size baselines sit 11 and 22 pixels below the image, both inside the 26-pixel
        // label band.
        drawText(t, label, p.x, p.y + p.h + 11, 9, FontStyle::Bold);
        if (b.getWidth() > 0)
            drawText(t, std::to_string(b.getWidth()) + " x " + std::to_string(b.getHeight()), p.x,
                     p.y + p.h + 22, 9, FontStyle::Regular);
        sheet.fill(t, b.getWidth() > 0 ? style::kInk : style::kRed);
    }
    Bitmap result;
    sheet.toBitmap(result, false);
    if (!writePng(out, result)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    // Missing images make the exit status 1 even though the sheet was written, so the missing
    // images can be seen on it.
    return missing ? 1 : 0;
}

}  // namespace

// One part of a figure as the viewer would draw it.
struct Part {
    // When the texture is empty (width 0), the part is drawn flat in colour; the colour defaults
    // to opaque white.
    Mesh mesh;
    Bitmap texture;
    Rgba colour{1, 1, 1, 1};
};

// A file that yields no vertices or no triangles counts as missing; the caller still gets the mesh
// as loaded, so later steps run on it anyway.
bool loadMesh(const std::string& path, Mesh& m, int& missing) {
    m.loadObj(path.c_str());
    if (m.vertices.empty() || m.triangles.empty()) {
        std::fprintf(stderr, "no mesh in %s\n", path.c_str());
        ++missing;
        return false;
    }
    return true;
}

// A width or height of 1 or less counts as not loaded, so even a 1 x 1 image is reported missing.
bool loadImage(const std::string& path, Bitmap& b, int& missing) {
    b.load(path.c_str());
    if (b.getWidth() <= 1 || b.getHeight() <= 1) {
        std::fprintf(stderr, "no image in %s\n", path.c_str());
        ++missing;
        return false;
    }
    return true;
}

// Moves every vertex by the same offset; used for the -0.15 depth shift that places the head
// parts.
void translate(Mesh& m, float dx, float dy, float dz) {
    for (Point& p : m.vertices) {
        p.x += dx;
        p.y += dy;
        p.z += dz;
    }
}

// The hair recolouring rule: scale every mid-tone pixel so the average
// becomes the chosen colour.
void recolour(Bitmap& texture, unsigned char r, unsigned char g, unsigned char b) {
    // Two passes. The first averages each channel over the pixels that are neither near-black (all
    // channels at most 4) nor near-white (all at least 251). The second multiplies those same
    // pixels by target / average. For example, an average of (100, 50, 25) with target (200, 50,
    // 50) gives factors (2, 1, 2), so (120, 60, 30) becomes (240, 60, 60).
    double sum[3] = {0, 0, 0};
    long count = 0;
    auto counted = [](unsigned char cr, unsigned char cg, unsigned char cb) {
        return !(cr <= 4 && cg <= 4 && cb <= 4) && !(cr >= 251 && cg >= 251 && cb >= 251);
    };
    for (int y = 0; y < texture.getHeight(); ++y)
        for (int x = 0; x < texture.getWidth(); ++x) {
            unsigned char cr, cg, cb;
            texture.getPixel(x, y, cr, cg, cb);
            if (counted(cr, cg, cb)) {
                sum[0] += cr;
                sum[1] += cg;
                sum[2] += cb;
                ++count;
            }
        }
    // Nothing is changed when no pixel counts or a channel averages zero, since that would divide
    // by zero.
    if (count == 0 || sum[0] == 0 || sum[1] == 0 || sum[2] == 0)
        return;
    double f[3] = {r / (sum[0] / count), g / (sum[1] / count), b / (sum[2] / count)};
    for (int y = 0; y < texture.getHeight(); ++y)
        for (int x = 0; x < texture.getWidth(); ++x) {
            unsigned char c[3];
            texture.getPixel(x, y, c[0], c[1], c[2]);
            if (!counted(c[0], c[1], c[2]))
                continue;
            for (int k = 0; k < 3; ++k)
                c[k] = (unsigned char)std::min(255.0, std::max(0.0, std::floor(c[k] * f[k] + 0.5)));
            texture.setPixel(x, y, c[0], c[1], c[2]);
        }
}

// The base fitting rule: squeeze the base to 0.12 high under the figure's
// feet, 1.1 times its width and 1.2 times its depth, picture on the front.
void fitBasis(Mesh& basis, const Point& figMin, const Point& figMax) {
    // First the base is squashed to span y from -0.12 up to 0; a flat base (h = 0) collapses onto
    // -0.12.
    Point bmin, bmax;
    Mesh::boundingBox(basis.vertices, bmin, bmax);
    float h = bmax.y - bmin.y;
    for (Point& p : basis.vertices)
        p.y = h > 0 ? -0.12f + 0.12f * (p.y - bmin.y) / h : -0.12f;
    Mesh::boundingBox(basis.vertices, bmin, bmax);
    float bw = bmax.x - bmin.x, bd = bmax.z - bmin.z;
    // Width and depth factors make the base 1.1 times as wide and 1.2 times as deep as the figure;
    // a zero extent is divided by 1 instead.
    float fx = 1.1f * (figMax.x - figMin.x) / (bw == 0 ? 1 : bw), fz = 1.2f * (figMax.z - figMin.z) / (bd == 0 ? 1 : bd);
    for (Point& p : basis.vertices) {
        p.x *= fx;
        p.z *= fz;
        // bmin and bmax here are still the box measured before this loop scaled x and z. Because
        // the top of the squashed base is 0, this puts that top at the figure's lowest y, and the
        // later +0.025 lifts it so the feet sink 0.025 into it.
        p.y -= bmax.y - figMin.y;
        p.x -= 0.5f * (bmin.x + bmax.x) - 0.5f * (figMin.x + figMax.x);
        p.z -= 0.5f * (bmin.z + bmax.z) - 0.5f * (figMin.z + figMax.z);
        p.y += 0.025f;
    }
    Mesh::boundingBox(basis.vertices, bmin, bmax);
    // t is the width-to-height ratio of the fitted base, which is normally well above 1 because
    // the base is only 0.12 high.
    float t = (bmax.y - bmin.y) == 0 ? 1 : (bmax.x - bmin.x) / (bmax.y - bmin.y);
    basis.textureCoordinates.clear();
    for (const Triangle& tri : basis.triangles) {
        // Triangles with any corner at z <= 0 are treated as behind and get (0, 0) at all three
        // corners. Only front triangles receive the planar projection of x and y.
        bool behind = false;
        for (int k = 0; k < 3; ++k)
            behind = behind || basis.vertices[tri.v[k]].z <= 0;
        for (int k = 0; k < 3; ++k) {
            const Point& p = basis.vertices[tri.v[k]];
            float xn = bmax.x > bmin.x ? (p.x - bmin.x) / (bmax.x - bmin.x) : 0;
            float yn = bmax.y > bmin.y ? (p.y - bmin.y) / (bmax.y - bmin.y) : 0;
            // For t >= 1 the picture spans the full width and v is divided by t to keep its
            // proportions. For example, width 1.0 and height 0.12 give t ≈ 8.33, so a bottom
            // vertex (yn = 0) gets v ≈ 0.12. For t < 1, u is squeezed toward 1 instead.
            float u = t >= 1 ? xn : 1 - t * (1 - xn), v = t >= 1 ? (1 - yn) / t : 1 - yn;
            // Coordinates are pushed three per triangle in triangle order, one for each corner,
            // not one for each vertex.
            basis.textureCoordinates.push_back(behind ? Point(0, 0, 0) : Point(u, v, 0));
        }
    }
}

struct Figure {
    // Catalogue file numbers; -1 means no part, and body -1 selects the built-in default face and
    // body. hairColour and basisColour pick the colour definition files.
    int body, hair, accessory, basis, hairColour, basisColour;
    const char* title;
};

// The parts of a figure in figure space, as the composition places them at
// the default head size.
std::vector<Part> assembleFigure(const std::string& root, const Figure& fig, int& missing) {
    // Face meshes and textures are read from Resources by bare names, while the catalogue parts
    // come from Models as "<number>_<kind>_..." files.
    const std::string models = root + "/Models/", res = root + "/Resources/";
    Part face1, face2;
    loadMesh(res + "0_face_model1", face1.mesh, missing);
    loadMesh(res + "0_face_model2", face2.mesh, missing);
    loadImage(res + "0_face_texture1", face1.texture, missing);
    loadImage(res + "0_face_texture2", face2.texture, missing);
    // Every head part gets the same -0.15 depth shift; the body is placed by its own scaling
    // below.
    for (Part* p : {&face1, &face2})
        translate(p->mesh, 0, 0, -0.15f);  // the default head placement
    std::vector<Part> partsList;
    // Copies are drawn, so face1 keeps its texture for the skin colour sampled later even when a
    // and b are replaced.
    Part a = face1, b = face2;
    if (fig.body < 0) {
        // The built-in default face is drawn with a plain grey texture.
        a.texture = Bitmap();
        b.texture = Bitmap();
        a.colour = b.colour = Rgba{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
        loadMesh(res + "default_face_model1", a.mesh, missing);
        loadMesh(res + "default_face_model2", b.mesh, missing);
        translate(a.mesh, 0, 0, -0.15f);
        translate(b.mesh, 0, 0, -0.15f);
    }
    partsList.push_back(a);
    partsList.push_back(b);
    if (fig.hair >= 0) {
        Part hair;
        std::string base = models + std::to_string(fig.hair) + "_hair";
        loadMesh(base + "_model.obj", hair.mesh, missing);
        loadImage(base + "_texture.bmp", hair.texture, missing);
        Bitmap def;
        // The hair colour is the centre pixel of the chosen colour definition image, and the hair
        // texture is rescaled to average to it.
        loadImage(models + std::to_string(fig.hairColour) + "_hair_color_definition.bmp", def, missing);
        unsigned char r = 0, g = 0, bl = 0;
        def.getPixel(def.getWidth() / 2, def.getHeight() / 2, r, g, bl);
        recolour(hair.texture, r, g, bl);
        translate(hair.mesh, 0, 0, -0.15f);
        partsList.push_back(hair);
    }
    if (fig.accessory >= 0) {
        Part acc;
        std::string base = models + std::to_string(fig.accessory) + "_face_acc";
        loadMesh(base + "_model.obj", acc.mesh, missing);
        loadImage(base + "_texture.bmp", acc.texture, missing);
        translate(acc.mesh, 0, 0, -0.15f);
        partsList.push_back(acc);
    }
    Part body;
    if (fig.body < 0) {
        loadMesh(res + "default_body_model", body.mesh, missing);
        body.colour = Rgba{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    } else {
        std::string base = models + std::to_string(fig.body) + "_body";
        loadMesh(base + "_model.obj", body.mesh, missing);
        Bitmap clothes, mask;
        loadImage(base + "_texture_clothes.bmp", clothes, missing);
        loadImage(base + "_texture_skin.bmp", mask, missing);
        // Skin where the mask is neither near-black nor near-white, in
        // the colour sampled from the face texture.
        unsigned char sr, sg, sb;
        // The skin colour is the average of a 6 x 6 block centred at half the width and 307/320 of
        // the height of the face texture; on a 320 x 320 texture the block starts at (157, 304).
        // Resizing it to 1 x 1 gives the average.
        Bitmap block(6, 6);
        face1.texture.extract(block, face1.texture.getWidth() * 160 / 320 - 3,
                              face1.texture.getHeight() * 307 / 320 - 3);
        block.resizeHQ(1, 1);
        block.getPixel(0, 0, sr, sg, sb);
        body.texture = clothes;
        for (int y = 0; y < clothes.getHeight(); ++y)
            for (int x = 0; x < clothes.getWidth(); ++x) {
                unsigned char r, g, bl;
                mask.getPixel(x, y, r, g, bl);
                // The mask thresholds (1 and 254) are tighter than the hair rule's 4 and 251; mask
                // pixels are read at the clothes texture's coordinates.
                if (!(r <= 1 && g <= 1 && bl <= 1) && !(r >= 254 && g >= 254 && bl >= 254))
                    body.texture.setPixel(x, y, sr, sg, sb);
            }
    }
    // Every body, default included, is shrunk to 0.625 about the point (0, -0.2, -0.25). For
    // example, (0.8, 1.0, 0.15) becomes (0.5, 0.55, 0).
    for (Point& p : body.mesh.vertices) {
        p.x = 0 + (p.x - 0) * 0.625f;
        p.y = -0.2f + (p.y + 0.2f) * 0.625f;
        p.z = -0.25f + (p.z + 0.25f) * 0.625f;
    }
    partsList.push_back(body);
    if (fig.basis >= 0) {
        // The box covers every part pushed so far, so the base has to be fitted after the body is
        // added. It fits the whole figure, including hair and accessory.
        Point lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
        for (const Part& p : partsList) {
            Point a0, a1;
            Mesh::boundingBox(p.mesh.vertices, a0, a1);
            lo = min(lo, a0);
            hi = max(hi, a1);
        }
        Part basis;
        loadMesh(models + std::to_string(fig.basis) + "_basis_model.obj", basis.mesh, missing);
        // The base's texture is the colour definition image itself, laid on its front faces by
        // fitBasis.
        loadImage(models + std::to_string(fig.basisColour) + "_basis_color_definition.bmp", basis.texture, missing);
        fitBasis(basis.mesh, lo, hi);
        partsList.push_back(basis);
    }
    return partsList;
}

int figuresSheet(const std::string& root, const char* out) {
    int missing = 0;
    const std::string models = root + "/Models/";
    // Six fixed figures in the Figure field order; the titles are written by hand and must be kept
    // in step with the numbers.
    const Figure figures[] = {
        {-1, -1, -1, -1, -1, -1, "default face and body"},
        {0, 0, -1, 0, 1, 3, "body 0, hair 0, base 0"},
        {1, 1, 0, 1, 2, 2, "body 1, hair 1, glasses, base 1"},
        {2, 0, 1, 0, 0, 1, "body 2, hair 0, hat, base 0"},
        {3, 2, 2, 1, 3, 4, "body 3, hair 2, moustache, base 1"},
        {1, 2, -1, 0, 4, 0, "body 1, hair 2, base 0"},
    };
    // Each figure takes two 230 x 400 views side by side. With 3 columns the sheet is 3 * 2 * 230
    // + 40 = 1420 wide, and with 2 figure rows it is 50 + 2 * 430 + 10 + 180 + 10 = 1110 high.
    const int cellW = 230, cellH = 400, perFigure = 2;
    const int n = int(sizeof figures / sizeof figures[0]);
    const int columns = 3;
    // A fixed allowance below the figures, not measured from the thumbnails that are actually
    // found.
    const int thumbsHeight = (96 + 30) + (24 + 30);  // part thumbnails, then colour swatches
    const int sheetW = columns * perFigure * cellW + 40;
    const int figureRows = (n + columns - 1) / columns;
    const int sheetH = 50 + figureRows * (cellH + 30) + 10 + thumbsHeight + 10;
    Canvas sheet(sheetW, sheetH, hexColour(0xFFFFFF));
    Mask title(sheetW, sheetH);
    drawText(title, "Quibli catalogue: figures at the default head size, front and side", 20, 32, 18, FontStyle::Bold);
    sheet.fill(title, style::kInk);

    for (int f = 0; f < n; ++f) {
        const Figure& fig = figures[f];
        // Every figure reloads the face files, so a missing face file is counted once per figure.
        std::vector<Part> partsList = assembleFigure(root, fig, missing);
        int col = f % columns, row = f / columns;
        // Panels step 460 pixels across and 430 down, leaving 30 under each panel for its title.
        int x0 = 20 + col * perFigure * cellW, y0 = 50 + row * (cellH + 30);
        Mask panel(sheetW, sheetH);
        panel.roundRect(x0 + 4, y0, x0 + perFigure * cellW - 4, y0 + cellH, 16);
        sheet.fill(panel, verticalGradient(hexColour(0xF4F7FC), hexColour(0xD5DDEA), y0, y0 + cellH));
        for (int view = 0; view < perFigure; ++view) {
            // The two views share every camera argument except the seventh, which is 0 for the
            // front view and 90 for the side view.
            Raster r(cellW, cellH, 0, -0.78f, -0.2f, 3.0f, view == 0 ? 0.0f : 90.0f, 0);
            for (const Part& p : partsList)
                r.draw(p.mesh, p.texture.getWidth() > 0 ? &p.texture : nullptr, p.colour);
            sheet.draw(r.result(), x0 + view * cellW, y0);
        }
        Mask label(sheetW, sheetH);
        drawText(label, fig.title, x0 + 12, y0 + cellH + 18, 12, FontStyle::Bold);
        sheet.fill(label, style::kInk);
    }

    // Every catalogue thumbnail, as the menus show them.
    int tx = 20, ty = 50 + figureRows * (cellH + 30) + 10, rowH = 0;
    // Each catalogue type is listed as numbered thumbnails 0..count-1. A thumbnail that fails to
    // load is counted as missing and takes no slot.
    for (const CatalogueType& type : kCatalogue)
        for (int i = 0; i < type.count; ++i) {
            Bitmap thumb;
            if (!loadImage(models + std::to_string(i) + "_" + type.type + "_thumbnail.bmp", thumb, missing))
                continue;
            // Slots are 112 apart, but wrapping checks only 110, so the last slot of a row may
            // touch the 20-pixel margin less closely.
            if (tx + 110 > sheetW) {
                tx = 20;
                // The next row starts 30 below the tallest thumbnail to leave room for the labels.
                ty += rowH + 30;
                rowH = 0;
            }
            sheet.draw(Canvas::fromBitmap(thumb), tx, ty);
            Mask label(sheetW, sheetH);
            drawText(label, std::to_string(i) + "_" + type.type, tx, ty + thumb.getHeight() + 14, 10, FontStyle::Regular);
            sheet.fill(label, style::kInk);
            tx += 112;
            rowH = std::max(rowH, thumb.getHeight());
        }
    Bitmap result;
    sheet.toBitmap(result, false);
    if (!writePng(out, result)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return missing ? 1 : 0;
}

// ------------------------------------------------------------ screen mock-ups

Canvas skinCanvas(const std::string& root, const std::string& name, int& missing) {
    // On failure the loss is counted and a 1 x 1 canvas is returned, so callers can still measure
    // and draw it without special cases.
    Bitmap b;
    if (!loadImage(root + "/Resources/" + name + ".png", b, missing))
        return Canvas(1, 1);
    return Canvas::fromBitmap(b);
}

// A figure rendered into the left half, framed like the viewer at rest.
Canvas viewerImage(const std::string& root, const Figure& fig, int& missing) {
    // The background is stretched to the left half of the window, 352 x 576, and this camera sits
    // slightly differently from the figures sheet (-0.72 and 3.4).
    Canvas v = skinCanvas(root, "viewer_background", missing).resampled(352, 576);
    Raster r(352, 576, 0, -0.72f, -0.2f, 3.4f, 0, 0);
    for (const Part& p : assembleFigure(root, fig, missing))
        r.draw(p.mesh, p.texture.getWidth() > 0 ? &p.texture : nullptr, p.colour);
    v.draw(r.result(), 0, 0);
    return v;
}

// The column is centred vertically. Without the launch button, total = 128 + 16 + 128 = 272, so it
// starts at y = 152; with the button, its height plus 16 is added.
void drawLeftColumn(Canvas& screen, const std::string& root, bool withLaunch, int& missing) {
    Canvas launch = skinCanvas(root, "button_1", missing);
    Canvas head = skinCanvas(root, "head_size", missing), zoom = skinCanvas(root, "zoom", missing);
    Canvas track = skinCanvas(root, "slider_vertical_background", missing);
    Canvas knob = skinCanvas(root, "slider_vertical_cursor", missing);
    int total = 128 + 16 + 128 + (withLaunch ? launch.height() + 16 : 0);
    int y = (576 - total) / 2;
    if (withLaunch) {
        screen.draw(launch, 10, y);
        y += launch.height() + 16;
    }
    const double values[2] = {0.5, 0.75};  // head size, zoom
    for (int row = 0; row < 2; ++row) {
        const Canvas& label = row ? zoom : head;
        screen.draw(label, 10, y);
        // The track is stretched to 128 high and placed right of the label, so the knob offsets
        // below assume a 128-pixel travel.
        screen.draw(track.resampled(track.width(), 128), 10 + label.width(), y);
        int e = knob.height() / 2;
        // The knob is centred on its value. For example, head size 0.5 puts its middle 64 pixels
        // down the track.
        screen.draw(knob, 10 + label.width(), y + int(-e + values[row] * 128));
        y += 128 + 16;
    }
}

void drawTabs(Canvas& screen, const std::string& root, int current, int& missing) {
    // A grey band 62 high across the right half sits behind the tabs.
    Mask band(704, 576);
    band.roundRect(352, 0, 704, 62, 0);
    screen.fill(band, Rgba{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1});
    int x = 352;
    for (int i = 1; i <= 5; ++i) {
        // current is zero-based but the file numbers run 1..5, so current 0 loads tab_current_1
        // and plain tabs elsewhere; each tab starts where the previous one ends.
        Canvas tab = skinCanvas(root, (i == current + 1 ? "tab_current_" : "tab_") + std::to_string(i), missing);
        screen.draw(tab, x, 0);
        x += tab.width();
    }
}

// Items of a menu page flowed with 32-pixel margins; the selected one framed.
void drawMenu(Canvas& screen, const std::string& root, const std::vector<std::string>& thumbs, int selected,
              int& missing) {
    // Positions are relative to the right-half panel below the tabs, which begins at (352, 62).
    const int left = 352, top = 62, width = 352, margin = 32;
    int x = margin, y = margin, rowH = 0;
    Canvas mark = skinCanvas(root, "menu_select", missing);
    Canvas remove = skinCanvas(root, "menu_remove", missing);
    for (size_t i = 0; i < thumbs.size(); ++i) {
        Bitmap b;
        // A thumbnail that fails to load is skipped without taking a slot, but selected still
        // refers to its index in thumbs.
        if (!loadImage(thumbs[i], b, missing))
            continue;
        if (x + b.getWidth() + margin > width) {
            x = margin;
            y += rowH + margin;
            rowH = 0;
        }
        screen.draw(Canvas::fromBitmap(b), left + x, top + y);
        if (int(i) == selected) {
            // The frame is 40 pixels larger than the item and shifted 20 up and left, so it
            // overhangs each side by 20; the remove button sits in the item's top-right corner.
            screen.draw(mark.resampled(b.getWidth() + margin + 8, b.getHeight() + margin + 8), left + x - margin / 2 - 4,
                        top + y - margin / 2 - 4);
            screen.draw(remove, left + x + b.getWidth() - remove.width(), top + y);
        }
        x += b.getWidth() + margin;
        rowH = std::max(rowH, b.getHeight());
    }
}

Canvas mainScreenAtStart(const std::string& root, int& missing) {
    Canvas screen(704, 576, Rgba{1, 1, 1, 1});
    // Start state: the default figure, the face tab, and one face thumbnail with nothing selected.
    screen.draw(viewerImage(root, Figure{-1, -1, -1, -1, -1, -1, ""}, missing), 0, 0);
    screen.draw(skinCanvas(root, "help", missing), 10, 10);
    screen.draw(skinCanvas(root, "viewer_axis", missing), 70, 10);
    // 288 is the vertical middle of the 576-pixel window.
    screen.draw(skinCanvas(root, "front_arrow", missing), 64, 288 - 173);
    screen.draw(skinCanvas(root, "viewer_arrow", missing), int(0.2 * 704) + 60, 288 + 150);
    drawLeftColumn(screen, root, true, missing);
    drawTabs(screen, root, 0, missing);
    drawMenu(screen, root, {root + "/Resources/0_face_thumbnail.bmp"}, -1, missing);
    return screen;
}

Canvas mainScreenDressed(const std::string& root, int& missing) {
    Canvas screen(704, 576, Rgba{1, 1, 1, 1});
    // Body 1, hair 0, accessory 0, base 0 with hair colour 1 and base colour 2; the bodies tab is
    // current (1) and item 1 is selected to match.
    screen.draw(viewerImage(root, Figure{1, 0, 0, 0, 1, 2, ""}, missing), 0, 0);
    screen.draw(skinCanvas(root, "help", missing), 10, 10);
    screen.draw(skinCanvas(root, "viewer_axis", missing), 70, 10);
    Canvas upload = skinCanvas(root, "upload_button", missing);
    // The button's right edge is at x = 342, 10 pixels inside the viewer half.
    screen.draw(upload, 342 - upload.width(), 32);
    drawLeftColumn(screen, root, false, missing);
    // Skin sliders and their labels under the figure.
    Canvas track = skinCanvas(root, "slider_horizontal_background", missing);
    Canvas knob = skinCanvas(root, "slider_horizontal_cursor", missing);
    const char* labels[2] = {"skin_brightness", "skin_contrast"};
    for (int k = 0; k < 2; ++k) {
        Canvas label = skinCanvas(root, labels[k], missing);
        // Labels are centred on x = 176, the middle of the left half. Slider 0 has its label at y
        // 488 and track at 512; slider 1 has them at 536 and 552.
        screen.draw(label, 176 - label.width() / 2, 576 - (k ? 40 : 88));
        int sy = 576 - (k ? 24 : 64);
        screen.draw(track.resampled(160, track.height()), 96, sy);
        // Both knobs sit at the track middle, 80 pixels in, offset by half the knob width.
        screen.draw(knob, 96 + int(-knob.width() / 2 + 0.5 * 160), sy);
    }
    drawTabs(screen, root, 1, missing);
    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i)
        bodies.push_back(root + "/Models/" + std::to_string(i) + "_body_thumbnail.bmp");
    drawMenu(screen, root, bodies, 1, missing);
    Canvas tshirt = skinCanvas(root, "tshirt", missing);
    // Centred on x = 528, the middle of the right half, 4 pixels above the bottom.
    screen.draw(tshirt, 528 - tshirt.width() / 2, 576 - 4 - tshirt.height());
    return screen;
}

Canvas faceCreatorScreen(const std::string& root, int& missing) {
    Canvas screen(704, 576, Rgba{1, 1, 1, 1});
    screen.draw(viewerImage(root, Figure{-1, -1, -1, -1, -1, -1, ""}, missing), 0, 0);
    screen.draw(skinCanvas(root, "help", missing), 10, 10);
    screen.draw(skinCanvas(root, "viewer_axis", missing), 70, 10);
    drawLeftColumn(screen, root, false, missing);
    // The creator over the right half, at step 10 with a photo.
    const int cx = 352;
    screen.draw(skinCanvas(root, "faceCreator_background", missing).resampled(352, 576), cx, 0);
    screen.draw(skinCanvas(root, "faceCreator_cam", missing), cx + 4, 30);
    screen.draw(skinCanvas(root, "faceCreator_tips_2", missing), cx + 62, 30);
    Canvas close = skinCanvas(root, "close", missing);
    screen.draw(close, 704 - close.width() - 16, 16);
    // A 336-pixel square centred in the right half: left = 360, top = 120.
    const int side = 336, left = cx + (352 - side) / 2, top = (576 - side) / 2;
    Bitmap photo;
    loadImage(root + "/Resources/front_empty.png", photo, missing);
    screen.draw(Canvas::fromBitmap(photo).resampled(side, side), left, top);
    // The generic head's wire overlay at the default alignment.
    Mesh head, ears;
    loadMesh(root + "/Models/head.obj", head, missing);
    loadMesh(root + "/Models/ears.obj", ears, missing);
    Mask wire(704, 576);
    for (const Mesh* m : {&head, &ears})
        for (const Triangle& t : m->triangles) {
            float px[3], py[3];
            for (int k = 0; k < 3; ++k) {
                const Point& p = m->vertices[t.v[k]];
                // Mesh x and y are scaled by 1.5 into the square, with y raised by 0.09 and
                // flipped. For example, x = 0 maps to x = 528 and y = 0.09 maps to y = 288, the
                // square's centre.
                px[k] = left + side * (p.x * 1.5f + 1) / 2;
                py[k] = top + side * (1 - (p.y - 0.09f) * 1.5f) / 2;
            }
            // Triangles whose screen-space signed area is zero or positive are skipped, which also
            // drops degenerate ones.
            if ((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]) >= 0)
                continue;  // faces turned away are hidden
            for (int k = 0; k < 3; ++k)
                wire.capsule(px[k], py[k], px[(k + 1) % 3], py[(k + 1) % 3], 1.5f);
        }
    screen.fill(wire, Rgba{0.5f, 0.5f, 0.5f, 1});
    // The alignment box at the default front alignment.
    const float mx = left + side / 2.0f, my = top + side / 2.0f;
    // b = round(336 * 80 / 332) = 81, so r = 0.75 * 81 + 2 = 62.75 is the half-side of the box.
    const int b = int(side * 80.0 / 332 + 0.5);
    const float r = 0.5f * 1.5f * b + 2.0f;
    Mask box(704, 576);
    box.roundRectOutline(mx - r, my - r, mx + r, my + r, 0, 1);
    // A stem rises 20 pixels from the top edge to where the rotation handle is drawn below.
    box.capsule(mx, my - r, mx, my - r - 20, 0.5f);
    screen.fill(box, Rgba{0.5f, 0.5f, 0.5f, 0.6f});
    Canvas scale = skinCanvas(root, "manipulator_scale", missing);
    for (int k = 0; k < 4; ++k) {
        // Corners in order: k = 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
        float dx = (k == 0 || k == 1) ? -r : r, dy = (k == 0 || k == 3) ? -r : r;
        screen.draw(scale, int(mx + dx + 0.5f) - scale.width() / 2, int(my + dy + 0.5f) - scale.height() / 2);
    }
    Canvas rot = skinCanvas(root, "manipulator_rotation", missing);
    screen.draw(rot, int(mx) - rot.width() / 2, int(my - r - 20) - rot.height() / 2);
    Canvas move = skinCanvas(root, "manipulator_translation", missing);
    Canvas nose = skinCanvas(root, "nose_manipulator_big", missing);
    // The translation image is used only for its size: the nose manipulator is stretched to twice
    // that size and centred on the box.
    screen.draw(nose.resampled(2 * move.width(), 2 * move.height()), int(mx) - move.width(), int(my) - move.height());
    Canvas load = skinCanvas(root, "faceCreator_loadImage", missing);
    // The load button starts 2 pixels above the bottom edge of the photo, so it slightly overlaps
    // it.
    screen.draw(load, left, top + side - 2);
    Canvas cancel = skinCanvas(root, "cancel", missing), next = skinCanvas(root, "faceCreator_next", missing);
    int rowW = cancel.width() + 8 + next.width();
    // Cancel and next are centred as one row with an 8-pixel gap, with their taller bottom at y =
    // 566.
    int bx = cx + (352 - rowW) / 2, by = 566 - std::max(cancel.height(), next.height());
    screen.draw(cancel, bx, by);
    screen.draw(next, bx + cancel.width() + 8, by);
    return screen;
}


// The state images of a widget as the toolkit derives them.
Canvas shifted(const Canvas& c, float delta) {
    // Adds delta / 255 to each colour channel, clamped to 0..1, and leaves alpha alone. For
    // example, -76.8 lowers each channel by about 0.30.
    Canvas out = c;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgba p = c.at(x, y);
            p.r = std::min(1.0f, std::max(0.0f, p.r + delta / 255));
            p.g = std::min(1.0f, std::max(0.0f, p.g + delta / 255));
            p.b = std::min(1.0f, std::max(0.0f, p.b + delta / 255));
            out.set(x, y, p);
        }
    return out;
}

// A dialog box: the background at its size (or stretched around a picture),
// the close button in the top-right corner and a centred button row.
void drawDialog(Canvas& panel, const std::string& root, const char* background, const Canvas* content,
                const std::vector<const char*>& buttons, int x0, int y0, int& missing) {
    Canvas bg = skinCanvas(root, background, missing);
    // Without content the background keeps its own size. With content it is stretched to 32 pixels
    // around the sides and top, plus 96 below for the buttons.
    int w = bg.width(), h = bg.height();
    if (content) {
        w = content->width() + 64;
        h = content->height() + 128;
        bg = bg.resampled(w, h);
    }
    panel.draw(bg, x0, y0);
    if (content)
        panel.draw(*content, x0 + 32, y0 + 32);
    Canvas close = skinCanvas(root, "close", missing);
    panel.draw(close, x0 + w - 8 - close.width(), y0 + 8);
    std::vector<Canvas> row;
    int rowW = 0;
    for (const char* b : buttons) {
        row.push_back(skinCanvas(root, b, missing));
        // The row width adds an 8-pixel gap before every button after the first. For example,
        // buttons 100 and 80 wide give rowW = 188.
        rowW += row.back().width() + (row.size() > 1 ? 8 : 0);
    }
    int bx = x0 + (w - rowW) / 2;
    for (const Canvas& b : row) {
        // Buttons are centred vertically in a 64-pixel band that starts 80 pixels above the
        // dialog's bottom.
        panel.draw(b, bx, y0 + h - 80 + (64 - b.height()) / 2);
        bx += b.width() + 8;
    }
}

Canvas dialogsPanel(const std::string& root, int& missing) {
    Canvas panel(704, 576, hexColour(0x8C95A6));
    // Erase confirmation: the message on a grey sheet with the face's
    // thumbnail, Yes and No.
    Canvas sheet(200, 200, hexColour(0xF2F2F2));
    sheet.draw(skinCanvas(root, "erase_face_mess", missing), 10, 10);
    Bitmap thumb;
    // Near-white thumbnail pixels (all channels above 250/255) are repainted in the sheet's grey
    // so the thumbnail blends into it.
    if (loadImage(root + "/Resources/0_face_thumbnail.bmp", thumb, missing)) {
        Canvas t = Canvas::fromBitmap(thumb);
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) {
                Rgba p = t.at(x, y);
                if (p.r > 250 / 255.0f && p.g > 250 / 255.0f && p.b > 250 / 255.0f)
                    t.set(x, y, hexColour(0xF2F2F2));
            }
        sheet.draw(t, 52, 104);
    }
    // The 200 x 200 sheet makes this dialog 264 x 328 at (8, 8).
    drawDialog(panel, root, "upload_dialog_3", &sheet, {"alert_yes", "alert_no"}, 8, 8, missing);
    // The failure alert below it would not fit; the first order dialog with
    // its size menu (4 inches chosen, shown insensible) and the second one
    // while sending.
    {
        // x0 = 276 puts this dialog 4 pixels right of the erase dialog, which ends at 8 + 264 =
        // 272.
        const int x0 = 272 + 4, y0 = 8;
        drawDialog(panel, root, "upload_dialog_1", nullptr, {}, x0, y0, missing);
        // The 4-inch item is darkened to show it as insensible, while its selection frame still
        // overhangs it by 12 on each side.
        Canvas item4 = shifted(skinCanvas(root, "upload_4_inches", missing), -76.8f);
        Canvas item6 = skinCanvas(root, "upload_6_inches", missing);
        Canvas mark = skinCanvas(root, "menu_select", missing);
        const int mx = x0 + 88, my = y0 + 92;
        panel.draw(item4, mx + 16, my + 16);
        panel.draw(item6, mx + 16 + item4.width() + 16, my + 16);
        panel.draw(mark.resampled(item4.width() + 24, item4.height() + 24), mx + 16 - 12, my + 16 - 12);
        panel.draw(skinCanvas(root, "upload_button", missing), x0 + 98, y0 + 168);
    }
    {
        // Offset to (322, 256) so it sits below the first order dialog and slightly to its right.
        const int x0 = 272 + 4 + 46, y0 = 8 + 236 + 12;
        drawDialog(panel, root, "upload_dialog_2", nullptr, {}, x0, y0, missing);
        panel.draw(skinCanvas(root, "progress_background", missing), x0 + 60, y0 + 80);
        panel.draw(skinCanvas(root, "progress_bar", missing), x0 + 60 + 71, y0 + 80);
        panel.draw(shifted(skinCanvas(root, "upload_shop_button", missing), -76.8f), x0 + 58, y0 + 120);
        panel.draw(skinCanvas(root, "upload_mess_send", missing), x0 + 185, y0 + 120);
    }
    {
        // The failure alert: its picture inside the message dialog, OK only.
        Canvas failed = skinCanvas(root, "upload_mess_failed", missing);
        // Its height is the picture plus 128, so this y puts its bottom 8 pixels above the panel's
        // bottom edge.
        drawDialog(panel, root, "upload_dialog_3", &failed, {"alert_ok"}, 8 + 8, 576 - failed.height() - 128 - 8,
                   missing);
    }
    return panel;
}

int screenSheet(const std::string& root, const char* out) {
    int missing = 0;
    const int gap = 24;
    // Two rows of 704 x 576 tiles with 24-pixel gaps and a 30-pixel title strip: 2208 x 1254.
    Canvas sheet(3 * 704 + 4 * gap, 2 * 576 + 3 * gap + 30, hexColour(0xE9ECF2));
    Mask title(sheet.width(), sheet.height());
    drawText(title, "Quibli at 704 x 576: start, dressed figure on the bodies page, face creator at the first step; "
                    "dialogs and the start-up logo",
             gap, 32, 18, FontStyle::Bold);
    sheet.fill(title, style::kInk);
    Canvas screens[3] = {mainScreenAtStart(root, missing), mainScreenDressed(root, missing),
                         faceCreatorScreen(root, missing)};
    for (int i = 0; i < 3; ++i)
        sheet.draw(screens[i], gap + i * (704 + gap), gap + 30);
    // Second row: the dialogs at x = 24 and the logo at x = 752, both at y = 654.
    sheet.draw(dialogsPanel(root, missing), gap, 2 * gap + 30 + 576);
    Canvas logo(704, 576, Rgba{1, 1, 1, 1});
    Canvas l = skinCanvas(root, "logo", missing);
    logo.draw(l, (704 - l.width()) / 2, (576 - l.height()) / 2);
    sheet.draw(logo, 2 * gap + 704, 2 * gap + 30 + 576);
    Bitmap result;
    sheet.toBitmap(result, false);
    if (!writePng(out, result)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return missing ? 1 : 0;
}

int main(int argc, char** argv) {
    std::string error;
    // Fonts must open before any sheet is drawn, since every sheet writes labels; a failure ends
    // the run with status 1.
    if (!initFonts(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Exactly three arguments are accepted; anything else prints the usage and returns 2, separate
    // from the 1 returned for failures.
    if (argc == 4 && std::strcmp(argv[1], "skins") == 0)
        return skinsSheet(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "figures") == 0)
        return figuresSheet(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "screen") == 0)
        return screenSheet(argv[2], argv[3]);
    std::fprintf(stderr, "usage: make_contact_sheets skins|figures|screen <root> <out.png>\n");
    return 2;
}
