// Renders review sheets of the committed assets.
//
//   make_contact_sheets skins <root> <out.png>
//       every skin and resource image, each loaded through the program's own
//       image reader, on a checkerboard that shows transparency.

#include "images/Bitmap.h"
#include "tools/AssetList.h"
#include "tools/PngWriter.h"
#include "tools/SkinStyle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
    std::string name;
    Bitmap image;
};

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

    const int sheetW = 1500, pad = 12, labelH = 26, maxCell = 240;
    // Flow the cells into rows, shrinking big images to the cell limit.
    struct Placed {
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    int x = pad, y = pad + 30, rowH = 0;
    for (Item& it : items) {
        int w = it.image.getWidth(), h = it.image.getHeight();
        if (w == 0 || h == 0) {
            w = h = 40;
        }
        float s = std::min(1.0f, float(maxCell) / std::max(w, h));
        int cw = std::max(int(w * s), 128), ch = int(h * s) + labelH;
        if (x + cw + pad > sheetW) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        placed.push_back({x, y, int(w * s), int(h * s)});
        x += cw + pad;
        rowH = std::max(rowH, ch);
    }
    const int sheetH = y + rowH + pad;
    Canvas sheet(sheetW, sheetH, hexColour(0xFFFFFF));
    Mask title(sheetW, sheetH);
    drawText(title, "Quibli skins and resource images (" + std::to_string(items.size()) + ")", pad, 26, 18,
             FontStyle::Bold);
    sheet.fill(title, style::kInk);
    int missing = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Placed& p = placed[i];
        Canvas cell(p.w, p.h);
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < p.w; ++xx)
                cell.set(xx, yy, ((xx / 8 + yy / 8) & 1) ? hexColour(0xDDDDDD) : hexColour(0xF7F7F7));
        const Bitmap& b = items[i].image;
        if (b.getWidth() > 0) {
            cell.draw(Canvas::fromBitmap(b).resampled(p.w, p.h), 0, 0);
        } else {
            ++missing;
            Mask m(p.w, p.h);
            style::iconCross(m, p.w / 2.0f, p.h / 2.0f, 30);
            cell.fill(m, style::kRed);
        }
        sheet.draw(cell, p.x, p.y);
        Mask t(sheetW, sheetH);
        std::string label = items[i].name;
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
    return missing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!initFonts(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "skins") == 0)
        return skinsSheet(argv[2], argv[3]);
    std::fprintf(stderr, "usage: make_contact_sheets skins <root> <out.png>\n");
    return 2;
}
