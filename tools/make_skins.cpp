// Draws every skin image of the program into Resources/: buttons, labels,
// tabs, sliders, manipulator handles, dialogs, hints, the placeholder photos,
// the handle sprites and the window icon. Deterministic: the same fonts give
// the same files.
//
// Usage: make_skins <output root>   (writes <root>/Resources/...)

#include "images/Bitmap.h"
#include "images/BmpFile.h"
#include "tools/AssetList.h"
#include "tools/PngWriter.h"
#include "tools/SkinStyle.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace style;

namespace {

// Directory every skin path starts from: main sets it to <root>/Resources/ before anything is
// drawn, so it always ends in a slash and file names are appended directly.
std::string outDir;
// Base names given to save, without the @2x suffix. Both density passes insert the same names, and
// the set keeps one copy. main checks this set against kSkinNames in both directions. Files
// written by saveBmp, savePngFile or makeDesktopIcons are not recorded here.
std::set<std::string> written;
// Set by any failed write and never cleared, so one bad file makes main return 1 after every other
// file has still been tried.
bool failed = false;

// A skin drawn at drawing density 2 is the same picture for screens scaled
// by two, saved beside it as name@2x.png.
void save(const std::string& name, const Canvas& c, bool alpha = true) {
    // With alpha false the bitmap is written without transparency, as the opaque backgrounds and
    // pasted sheets below require.
    Bitmap b;
    c.toBitmap(b, alpha);
    std::string path = outDir + name + (c.density() == 2 ? "@2x" : "") + ".png";
    if (!writePng(path.c_str(), b)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
    // The name is recorded even when the write failed. The failure is already reported, and the
    // asset-list check in main then does not report it a second time.
    written.insert(name);
}

// Files read by their full name (handles, placeholders, icons) exist at
// density 1 only.
void saveBmp(const std::string& file, const Canvas& c) {
    // Returning at density 2 stops the second pass of makeAllSkins from overwriting these
    // fixed-name files with a picture twice the size.
    if (c.density() != 1)
        return;
    Bitmap b;
    c.toBitmap(b, false);
    std::string path = outDir + file;
    if (!writeOwnBmp(path.c_str(), b, false)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
}

// Works like saveBmp but writes PNG; the caller chooses whether alpha is kept.
void savePngFile(const std::string& file, const Canvas& c, bool alpha) {
    if (c.density() != 1)
        return;
    Bitmap b;
    c.toBitmap(b, alpha);
    std::string path = outDir + file;
    if (!writePng(path.c_str(), b)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
}

// Text lines centred in a box, in one colour.
void textBlock(Canvas& c, const std::vector<std::string>& lines, float cx, float top, float size, float lineHeight,
               FontStyle fs, const Rgba& colour) {
    // All lines go into one mask and are filled once, so overlapping glyphs are not blended twice.
    Mask m(c.width(), c.height());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Each line is centred on cx by its own measured width, so lines of different lengths stay
        // centred.
        float w = textWidth(lines[i], size, fs);
        // The baseline is top + 0.93 × size, plus one lineHeight per earlier line. For size 15 and
        // top 40 the first baseline is 53.95.
        drawText(m, lines[i], cx - w / 2, top + size * 0.93f + i * lineHeight, size, fs);
    }
    c.fill(m, colour);
}

// Same baseline rule as textBlock, but every line starts at x instead of being centred.
void textLeft(Canvas& c, const std::vector<std::string>& lines, float x, float top, float size, float lineHeight,
              FontStyle fs, const Rgba& colour) {
    Mask m(c.width(), c.height());
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(m, lines[i], x, top + size * 0.93f + i * lineHeight, size, fs);
    c.fill(m, colour);
}

// ---------------------------------------------------------------- main screen

void makeLogo() {
    // Shapes are filled back to front: the base's shadow and the base, then the body, the head,
    // the hair and the face, so each later fill covers the one before.
    Canvas c(420, 240);
    Mask fig(420, 240);
    // A small figurine on its base beside the word mark.
    fig.ellipse(92, 82, 34, 38);
    Mask body(420, 240);
    body.roundRect(64, 118, 120, 172, 18);
    Mask base(420, 240);
    base.ellipse(92, 180, 54, 14);
    // The shadow is cast from the base mask before the base is filled, so it shows only around the
    // base's edge.
    c.shadow(base, 0, 3, 4, 0.3f);
    c.fill(base, verticalGradient(lighter(kPrimary, 0.2f), darker(kPrimary, 0.2f), 166, 194));
    c.fill(body, verticalGradient(lighter(kAccent, 0.15f), darker(kAccent, 0.1f), 118, 172));
    c.fill(fig, verticalGradient(lighter(kSkin, 0.2f), darker(kSkin, 0.08f), 44, 120));
    Mask hair(420, 240);
    hair.ellipse(92, 64, 36, 22);
    Mask cut(420, 240);
    cut.roundRect(40, 66, 150, 130, 0);
    // The hair ellipse spans y 42 to 86. Subtracting the rectangle from y 66 down leaves only a
    // cap over the top of the head, above the eyes at y 86.
    hair.subtract(cut);
    c.fill(hair, hexColour(0x5A3A22));
    Mask eyes(420, 240);
    eyes.circle(80, 86, 3.5f);
    eyes.circle(104, 86, 3.5f);
    c.fill(eyes, kInk);
    Mask smile(420, 240);
    std::vector<Vec2> arc;
    for (int i = 0; i <= 10; ++i) {
        // Angles run from 0.25π to 0.75π in 11 steps. With y pointing down, sin is positive, so
        // the points lie below the centre (92, 94): a smile from about (100.5, 101) through (92,
        // 104).
        float a = 0.25f * 3.14159f + 0.5f * 3.14159f * i / 10;
        arc.push_back({92 + 12 * std::cos(a), 94 + 10 * std::sin(a)});
    }
    smile.polyline(arc, 1.6f);
    c.fill(smile, kInk);

    Mask word(420, 240);
    drawText(word, "Quibli", 160, 128, 66, FontStyle::Bold);
    // The word is filled first, shifted 2 pixels down in 12 % black, to make a drop shadow under
    // the gradient fill that follows.
    c.fill(word.shifted(0, 2), Rgba{0, 0, 0, 0.12f});
    c.fill(word, verticalGradient(lighter(kPrimary, 0.1f), darker(kPrimary, 0.15f), 76, 128));
    Mask dot(420, 240);
    dot.circle(378, 124, 7);
    c.fill(dot, kAccent);
    Mask tag(420, 240);
    drawText(tag, "your face \u00b7 your figurine", 164, 162, 17, FontStyle::Regular);
    c.fill(tag, kMuted);
    save("logo", c);
}

void makeMainButtons() {
    // The launch button heads the left column (110 pixels wide).
    {
        Canvas c(104, 92);
        // The panel is inset from the 104 × 92 canvas, leaving the margin that drawPanel's edges
        // need.
        drawPanel(c, 2, 1, 102, 88, 14, kAccent);
        Mask m(104, 92);
        iconCamera(m, 52, 28, 30);
        drawTextCentred(m, "Create", 52, 56, 14, FontStyle::Bold);
        drawTextCentred(m, "my face", 52, 73, 14, FontStyle::Bold);
        // The icon and text mask is filled one pixel lower in translucent black before the white
        // fill, which leaves a thin shadow under the white.
        c.fill(m.shifted(0, 1), Rgba{0, 0, 0, 0.18f});
        c.fill(m, kWhite);
        save("button_1", c);
    }
    // The first tile of the faces page, as large as a face's thumbnail: the
    // same launch as the button, always there.
    {
        Canvas c(96, 96);
        drawPanel(c, 3, 3, 93, 93, 12, kAccent);
        Mask m(96, 96);
        // A vertical bar (x 44–52, y 16–56) and a horizontal bar (x 28–68, y 32–40) cross at (48,
        // 36) to form a plus sign above the label.
        m.roundRect(44, 16, 52, 56, 2);
        m.roundRect(28, 32, 68, 40, 2);
        drawTextCentred(m, "New face", 48, 74, 13, FontStyle::Bold);
        c.fill(m.shifted(0, 1), Rgba{0, 0, 0, 0.18f});
        c.fill(m, kWhite);
        save("face_new_tile", c);
    }
    // Help and side view sit at (10, 10) and (70, 10): 52 pixels each.
    for (int k = 0; k < 2; ++k) {
        Canvas c(52, 52);
        drawPanel(c, 2, 1, 50, 49, 12, kPrimary);
        Mask m(52, 52);
        if (k == 0)
            iconQuestion(m, 26, 20, 22);
        else
            iconSideView(m, 26, 20, 22);
        drawTextCentred(m, k == 0 ? "Help" : "Side", 26, 40, 10.5f, FontStyle::Bold);
        c.fill(m, kWhite);
        save(k == 0 ? "help" : "viewer_axis", c);
    }
    // button() returns a whole canvas, so these four skins are saved directly, each with its
    // width, colour, label, icon and text size.
    save("upload_button", button(150, 44, kAccent, "Order figurine", iconCart, 14));
    save("save_figure_button", button(150, 44, kPrimary, "Save figure", iconFolder, 14));
    save("tshirt", button(172, 28, kPrimary, "T-shirt picture", iconShirt, 12.5f));
    save("face_erase", button(172, 28, kRed, "Erase this face", iconTrash, 12.5f));
}

// The 40 x 128 pictures beside the vertical sliders: an icon on top and the
// name running upwards.
void makeSideLabel(const char* name, const std::string& text, IconFn icon) {
    // The label is a translucent white pill with a 1-pixel rim, the icon near the top and the text
    // below it.
    Canvas c(40, 128);
    Mask pill(40, 128);
    pill.roundRect(4, 2, 36, 126, 14);
    c.fill(pill, Rgba{1, 1, 1, 0.85f});
    Mask rim(40, 128);
    rim.roundRectOutline(4, 2, 36, 126, 14, 1);
    c.fill(rim, kLine);
    Mask ic(40, 128);
    icon(ic, 20, 20, 22);
    c.fill(ic, kPrimary);
    // The text is drawn level on a 100 × 36 canvas, then turned with rotatedLeft and placed at (2,
    // 30), below the icon, so it runs upwards as the header describes.
    Canvas t(100, 36);
    Mask tm(100, 36);
    drawTextCentred(tm, text, 50, 18, 13, FontStyle::Bold);
    t.fill(tm, kInk);
    c.draw(t.rotatedLeft(), 2, 30);
    save(name, c);
}

void makeArrows() {
    // The front arrow starts 56 pixels left of the launch button's right edge,
    // so its first 56 pixels stay clear and the arrow tip touches the button.
    {
        Canvas c(290, 64);
        Mask arrow(290, 64);
        // The arrow's tip is at x 60 and its shaft reaches x 96, just inside the bubble's left
        // edge at 94. The first 56 pixels of the canvas stay empty, as the comment above requires.
        arrow.polygon({{60, 32}, {80, 14}, {80, 24}, {96, 24}, {96, 40}, {80, 40}, {80, 50}});
        Mask bubble(290, 64);
        bubble.roundRect(94, 8, 286, 56, 12);
        // The arrow is joined to the bubble before the shadow and the gradient are applied, so
        // both read as one shape with a single outline.
        bubble.unite(arrow);
        c.shadow(bubble, 0, 2, 2, 0.3f);
        c.fill(bubble, verticalGradient(lighter(kInk, 0.12f), kInk, 8, 56));
        Mask t(290, 64);
        // Both lines are filled white first. The first line is then drawn again in the lighter
        // accent, and that second fill replaces its white.
        drawText(t, "Start here:", 108, 28, 12.5f, FontStyle::Bold);
        drawText(t, "make your 3D face", 108, 46, 12.5f, FontStyle::Regular);
        c.fill(t, kWhite);
        Mask hl(290, 64);
        drawText(hl, "Start here:", 108, 28, 12.5f, FontStyle::Bold);
        c.fill(hl, lighter(kAccent, 0.1f));
        save("front_arrow", c);
    }
    {
        Canvas c(150, 90);
        Mask bubble(150, 90);
        bubble.roundRect(4, 4, 146, 50, 12);
        // The polygon is added to the same mask as the rounded rectangle, making a pointer on the
        // bubble's lower edge between x 60 and 84.
        bubble.polygon({{60, 48}, {84, 48}, {66, 66}});
        c.shadow(bubble, 0, 2, 2, 0.3f);
        c.fill(bubble, verticalGradient(lighter(kInk, 0.12f), kInk, 4, 50));
        Mask t(150, 90);
        drawTextCentred(t, "Drag to turn", 75, 19, 12.5f, FontStyle::Bold);
        drawTextCentred(t, "your figure", 75, 36, 12.5f, FontStyle::Regular);
        c.fill(t, kWhite);
        // A curved double arrow under the bubble: turn left or right.
        Mask turn(150, 90);
        std::vector<Vec2> arc;
        for (int i = 0; i <= 24; ++i) {
            // The 25 points run from 0.15π to 0.85π around (75, 46) with radii 52 and 30, forming
            // a curve below the bubble. The first point is near (121.3, 59.6) and the last is its
            // mirror near (28.7, 59.6).
            float a = 3.14159f * (0.15f + 0.7f * i / 24);
            arc.push_back({75 + 52 * std::cos(a), 46 + 30 * std::sin(a)});
        }
        turn.polyline(arc, 2.5f);
        // One triangle is placed at each end of the arc, pointing away along it, which gives the
        // double arrow its two heads.
        turn.polygon({{arc.front().x + 8, arc.front().y - 10}, {arc.front().x + 4, arc.front().y + 8},
                      {arc.front().x - 10, arc.front().y - 4}});
        turn.polygon({{arc.back().x - 8, arc.back().y - 10}, {arc.back().x - 4, arc.back().y + 8},
                      {arc.back().x + 10, arc.back().y - 4}});
        c.fill(turn, kAccent);
        save("viewer_arrow", c);
    }
}

void makeViewerBackground() {
    const int w = 352, h = 576;
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // t runs from 0 at the top row to 1 at the bottom. Squaring it keeps the upper part
            // light and darkens mostly towards the floor.
            float t = float(y) / (h - 1);
            Rgba col = mixColour(hexColour(0xF4F7FC), hexColour(0xCCD6E6), t * t);
            // A soft light behind the figure.
            float dx = (x - w * 0.5f) / (w * 0.6f), dy = (y - h * 0.42f) / (h * 0.5f);
            // The glow is a Gaussian centred at (w/2, 0.42 h), about 42 % of the way down. It is 1
            // there, which adds 45 % white, and falls off over about 0.6 w across and 0.5 h down.
            float glow = std::exp(-(dx * dx + dy * dy) * 1.6f);
            col = mixColour(col, kWhite, glow * 0.45f);
            // Alpha is set to 1 so every pixel is opaque, matching the save without alpha below.
            col.a = 1;
            c.set(x, y, col);
        }
    Mask floor(w, h);
    floor.ellipse(w * 0.5f, h * 0.86f, w * 0.36f, 20);
    // The floor ellipse is blurred so its shadow has no hard edge.
    floor.blur(6);
    c.fill(floor, Rgba{0.45f, 0.52f, 0.65f, 0.25f});
    // A faint horizon line where the floor meets the wall.
    Mask horizon(w, h);
    horizon.roundRect(0, h * 0.74f, w, h * 0.74f + 1, 0);
    horizon.blur(1);
    c.fill(horizon, Rgba{1, 1, 1, 0.6f});
    save("viewer_background", c, false);
}

void makeLabels() {
    // The two skin sliders share a 160-pixel width; the face creator's labels below use 112.
    save("skin_brightness", label(160, 22, "Skin brightness"));
    save("skin_contrast", label(160, 22, "Skin contrast"));
    // The face creator's three slider labels share one width so the sliders
    // line up.
    save("brightness", label(112, 22, "Brightness"));
    save("contrast", label(112, 22, "Contrast"));
    // The size argument 11 is passed only for this label, so the longer text gets a smaller font
    // than the other labels.
    save("flash_reduction", label(112, 22, "Flash reduction", 11));
    save("ears_ratio", label(112, 22, "Ear height"));
}

void makeEraseMessage() {
    // Pasted without blending on the dialog's (242, 242, 242) sheet.
    Canvas c(180, 88, hexColour(0xF2F2F2));
    Mask ic(180, 88);
    iconTrash(ic, 90, 20, 26);
    c.fill(ic, kRed);
    // Title and note are two textBlock calls, centred on x 90, with different sizes and colours.
    textBlock(c, {"Erase this face?"}, 90, 40, 15, 18, FontStyle::Bold, kInk);
    textBlock(c, {"This cannot be undone."}, 90, 62, 11.5f, 14, FontStyle::Regular, kMuted);
    save("erase_face_mess", c, false);
}

void makeTabs() {
    // names and icons are paired by index. Tab i is saved as tab_<i+1> and tab_current_<i+1>, for
    // i from 0 to 4.
    const char* names[5] = {"Faces", "Bodies", "Hair", "Extras", "Bases"};
    IconFn icons[5] = {iconFace, iconBody, iconHair, iconGlasses, iconBase};
    for (int i = 0; i < 5; ++i) {
        for (int current = 0; current < 2; ++current) {
            const int w = 70, h = 62;
            Canvas c(w, h);
            Mask tab(w, h);
            // The rectangle reaches to h + 12, below the 62-pixel canvas, so its lower corners are
            // cut off. Only the top corners appear rounded and the tab stays open at the bottom.
            tab.roundRect(2, 6, w - 2, h + 12, 10);
            if (current) {
                // The current tab casts its shadow upwards (offset −1) and gets a light fill;
                // other tabs get a darker gradient and a grey rim.
                c.shadow(tab, 0, -1, 2, 0.35f);
                c.fill(tab, verticalGradient(kWhite, kPanel, 6, h));
                Mask bar(w, h);
                bar.roundRect(2, 6, w - 2, 10, 0);
                // Intersecting with the tab keeps the accent bar, from y 6 to 10, inside the tab's
                // rounded top corners.
                bar.intersect(tab);
                c.fill(bar, kAccent);
            } else {
                c.fill(tab, verticalGradient(hexColour(0xE4E8F0), hexColour(0xC9D0DC), 6, h));
                Mask rim(w, h);
                rim.roundRectOutline(2, 6, w - 2, h + 12, 10, 1);
                c.fill(rim, hexColour(0xA9B1C0));
            }
            Mask ic(w, h);
            icons[i](ic, w / 2.0f, 28, 22);
            c.fill(ic, current ? kPrimary : kMuted);
            Mask t(w, h);
            drawTextCentred(t, names[i], w / 2.0f, 51, 11.5f, FontStyle::Bold);
            c.fill(t, current ? kInk : hexColour(0x4A5063));
            save((current ? "tab_current_" : "tab_") + std::to_string(i + 1), c);
        }
    }
}

void makeMenuParts() {
    {
        Canvas c(24, 24);
        // The red disc gets a shadow, then a white ring and a white cross over it.
        Mask d(24, 24);
        d.circle(12, 11.5f, 10.5f);
        c.shadow(d, 0, 1, 1, 0.35f);
        c.fill(d, verticalGradient(lighter(kRed, 0.1f), darker(kRed, 0.1f), 1, 22));
        Mask ring(24, 24);
        ring.ring(12, 11.5f, 10, 1.5f);
        c.fill(ring, kWhite);
        Mask x(24, 24);
        iconCross(x, 12, 11.5f, 14);
        c.fill(x, kWhite);
        save("menu_remove", c);
    }
    {
        // Stretched over the item plus its margins: a frame with a light tint.
        Canvas c(128, 128);
        // The item stays visible through a 10 % tint of the primary colour, edged by a 5-pixel
        // frame.
        Mask inside(128, 128);
        inside.roundRect(4, 4, 124, 124, 18);
        c.fill(inside, Rgba{kPrimary.r, kPrimary.g, kPrimary.b, 0.10f});
        Mask frame(128, 128);
        frame.roundRectOutline(4, 4, 124, 124, 18, 5);
        c.fill(frame, kPrimary);
        save("menu_select", c);
    }
}

void makeSliders() {
    {
        Canvas c(160, 20);
        Mask track(160, 20);
        track.roundRect(2, 7, 158, 13, 3);
        // verticalGradient shades the horizontal track from top (y 7) to bottom (y 13).
        c.fill(track, verticalGradient(hexColour(0xB9C1CF), hexColour(0xD9DEE7), 7, 13));
        Mask rim(160, 20);
        rim.roundRectOutline(2, 7, 158, 13, 3, 1);
        c.fill(rim, hexColour(0x9AA3B5));
        save("slider_horizontal_background", c);
    }
    {
        Canvas c(20, 128);
        Mask track(20, 128);
        track.roundRect(7, 2, 13, 126, 3);
        // For the vertical track the gradient runs across x. (x − 7) / 6 is 0 at the left edge x 7
        // and 1 at the right edge x 13, so it is shaded across its width like the horizontal
        // track.
        c.fill(track, [](float x, float) {
            return mixColour(hexColour(0xB9C1CF), hexColour(0xD9DEE7), (x - 7) / 6);
        });
        Mask rim(20, 128);
        rim.roundRectOutline(7, 2, 13, 126, 3, 1);
        c.fill(rim, hexColour(0x9AA3B5));
        save("slider_vertical_background", c);
    }
    // Both slider cursors share one knob drawing and differ only in the name they are saved under.
    for (int vertical = 0; vertical < 2; ++vertical) {
        Canvas c(20, 20);
        Mask knob(20, 20);
        knob.circle(10, 9.5f, 8.5f);
        c.shadow(knob, 0, 1, 1, 0.4f);
        c.fill(knob, verticalGradient(lighter(kPrimary, 0.25f), darker(kPrimary, 0.1f), 1, 18));
        Mask ring(20, 20);
        ring.ring(10, 9.5f, 8.5f, 1.2f);
        c.fill(ring, darker(kPrimary, 0.25f));
        Mask dot(20, 20);
        dot.circle(10, 9.5f, 3);
        c.fill(dot, kWhite);
        save(vertical ? "slider_vertical_cursor" : "slider_horizontal_cursor", c);
    }
}

// ------------------------------------------------------------- manipulators

void makeManipulators() {
    // Builds a round handle of the given size: a near-opaque white disc with radius size/2 − 1.5,
    // a 2-pixel ring in the colour, and the icon scaled to size × iconScale. For size 24 and scale
    // 0.7 the icon is 16.8 pixels.
    auto handle = [](int size, const Rgba& colour, IconFn icon, float iconScale) {
        Canvas c(size, size);
        Mask d(size, size);
        d.circle(size / 2.0f, size / 2.0f, size / 2.0f - 1.5f);
        c.fill(d, Rgba{1, 1, 1, 0.92f});
        Mask ring(size, size);
        ring.ring(size / 2.0f, size / 2.0f, size / 2.0f - 2, 2);
        c.fill(ring, colour);
        if (icon) {
            Mask m(size, size);
            icon(m, size / 2.0f, size / 2.0f, size * iconScale);
            c.fill(m, colour);
        }
        return c;
    };
    // Each handle is saved twice, plain in the primary colour and as its "_1" variant in the
    // accent colour.
    save("manipulator_translation", handle(24, kPrimary, iconMove, 0.7f));
    save("manipulator_translation_1", handle(24, kAccent, iconMove, 0.7f));
    save("manipulator_rotation", handle(22, kPrimary, iconRotate, 0.8f));
    save("manipulator_rotation_1", handle(22, kAccent, iconRotate, 0.8f));
    {
        Canvas c(16, 16);
        Mask sq(16, 16);
        sq.roundRect(2, 2, 14, 14, 3);
        c.fill(sq, Rgba{1, 1, 1, 0.95f});
        Mask rim(16, 16);
        rim.roundRectOutline(2, 2, 14, 14, 3, 2);
        c.fill(rim, kPrimary);
        save("manipulator_scale", c);
    }
    // Active scale handles point away from the centre: 1 top-left, 2
    // bottom-left, 3 bottom-right, 4 top-right.
    const float dirs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        Canvas c(20, 20);
        Mask sq(20, 20);
        sq.roundRect(1, 1, 19, 19, 4);
        c.fill(sq, kAccent);
        Mask a(20, 20);
        float dx = dirs[i][0], dy = dirs[i][1];
        // The shaft runs diagonally through the centre (10, 10), four pixels to each side along
        // the direction.
        a.capsule(10 - 4 * dx, 10 - 4 * dy, 10 + 4 * dx, 10 + 4 * dy, 1.4f);
        // A right-angled arrowhead sits at each end. For handle 1 (dx = dy = −1) the first
        // triangle is (4, 4), (10, 4), (4, 10), with its corner at the tip. The second line gives
        // (16, 16), (10, 16), (16, 10), so the arrow is double-headed.
        a.polygon({{10 + 6 * dx, 10 + 6 * dy}, {10 + 6 * dx - 6 * dx, 10 + 6 * dy}, {10 + 6 * dx, 10 + 6 * dy - 6 * dy}});
        a.polygon({{10 - 6 * dx, 10 - 6 * dy}, {10 - 6 * dx + 6 * dx, 10 - 6 * dy}, {10 - 6 * dx, 10 - 6 * dy + 6 * dy}});
        c.fill(a, kWhite);
        save("manipulator_scale_" + std::to_string(i + 1), c);
    }
    {
        // Drawn over the box's centre handle at step 10: marks where the nose
        // goes.
        Canvas c(48, 48);
        Mask disc(48, 48);
        disc.circle(24, 24, 22);
        c.fill(disc, Rgba{1, 1, 1, 0.55f});
        Mask ring(48, 48);
        ring.ring(24, 24, 21, 2.5f);
        c.fill(ring, kAccent);
        // A nose seen from the front: the sides of the bridge and the wings
        // around the nostrils.
        Mask nose(48, 48);
        // The two bridge lines start close together at the top (x 21 and 27) and widen to the
        // nostril wings at x 15.5 and 32.5.
        nose.polyline({{21, 10}, {20.5f, 21}, {17, 28}, {15.5f, 31.5f}}, 1.4f);
        nose.polyline({{27, 10}, {27.5f, 21}, {31, 28}, {32.5f, 31.5f}}, 1.4f);
        nose.polyline({{15.5f, 31.5f}, {17, 34.5f}, {20.5f, 34}, {24, 35.5f}, {27.5f, 34}, {31, 34.5f}, {32.5f, 31.5f}},
                      1.4f);
        nose.ellipse(20.5f, 31.5f, 2.2f, 1.3f);
        nose.ellipse(27.5f, 31.5f, 2.2f, 1.3f);
        c.fill(nose, kInk);
        Mask ticks(48, 48);
        // Four short ticks at the edges mark the horizontal and vertical centre lines of the disc.
        ticks.capsule(24, 1, 24, 6, 1);
        ticks.capsule(24, 42, 24, 47, 1);
        ticks.capsule(1, 24, 6, 24, 1);
        ticks.capsule(42, 24, 47, 24, 1);
        c.fill(ticks, kAccent);
        save("nose_manipulator_big", c);
    }
}

// ------------------------------------------------------------ face creator

void makeFaceCreator() {
    {
        // Same 352 × 576 size as the viewer background. It has a 112-pixel header, a 1-pixel rule
        // under it, a 64-pixel footer and a 3-pixel coloured stripe on the left edge.
        const int w = 352, h = 576;
        Canvas c(w, h, kPanel);
        Mask header(w, h);
        header.roundRect(0, 0, w, 112, 0);
        c.fill(header, verticalGradient(kWhite, hexColour(0xEEF1F7), 0, 112));
        Mask line(w, h);
        line.roundRect(0, 112, w, 113, 0);
        c.fill(line, kLine);
        Mask footer(w, h);
        footer.roundRect(0, h - 64, w, h, 0);
        c.fill(footer, hexColour(0xE9ECF3));
        Mask edge(w, h);
        edge.roundRect(0, 0, 3, h, 0);
        c.fill(edge, verticalGradient(kPrimary, darker(kPrimary, 0.2f), 0, h));
        save("faceCreator_background", c, false);
    }
    save("faceCreator_cam", roundButton(52, kPrimary, iconCamera, 0.52f));
    save("faceCreator_loadImage", button(120, 34, kPrimary, "Load photo", iconFolder, 13));
    save("faceCreator_mirror", button(120, 34, kPrimary, "Mirror", iconMirror, 13));
    save("faceCreator_pause", button(48, 40, kNeutral, "", iconPause));
    save("faceCreator_previous", button(84, 40, kNeutral, "Back", iconChevronLeft, 13.5f));
    {
        // The label first and the chevron after it.
        Canvas c = button(84, 40, kAccent, "", nullptr);
        Mask m(84, 40);
        float tw = textWidth("Next", 13.5f, FontStyle::Bold);
        // The text plus a 16-pixel chevron are centred together. If "Next" measured 30 pixels, x
        // would be (84 − 30 − 16) / 2 = 19 and the chevron centre would be at 59.
        float x = (84 - tw - 16) / 2;
        // The baseline is 19 + 0.729 × 13.5 / 2, about 23.9, measured from the button's middle row
        // at y 19.
        drawText(m, "Next", x, 19 + 0.729f * 13.5f / 2, 13.5f, FontStyle::Bold);
        iconChevronRight(m, x + tw + 10, 19, 16);
        c.fill(m.shifted(0, 1), Rgba{0, 0, 0, 0.18f});
        c.fill(m, kWhite);
        save("faceCreator_next", c);
    }

    // Hint i is saved as faceCreator_tips_<i+1>. Element 0 is the heading and element 1 is the
    // text that gets wrapped.
    const char* tips[9][2] = {
        {"1 \u00b7 Front photo", "Load a photo of the face seen from the front: press Load photo or drop a picture here."},
        {"1 \u00b7 Front photo", "Move, turn and resize the box so it frames the face. Put the round mark on the nose."},
        {"2 \u00b7 Head outline", "Drag the round handles onto the edge of the head: top, temples, cheeks, jaw and chin."},
        {"3 \u00b7 Eyes and mouth", "Drag the ends of the blue lines to the corners of both eyes and of the mouth."},
        {"4 \u00b7 Side photo", "Load a photo of the head seen from the side, or press Next to skip this step."},
        {"4 \u00b7 Side photo", "Frame the head with the box. If the face looks to the left, press Mirror."},
        {"5 \u00b7 Side outline", "Drag the handles onto the profile: forehead, nose, chin and the back of the head."},
        {"6 \u00b7 Ear", "Put the box on the ear and turn it to match. Set the ear's height with the slider."},
        {"Your 3D head is ready!", "Drag it to look around, adjust the colours, then press OK to keep it."},
    };
    for (int i = 0; i < 9; ++i) {
        const int w = 230, h = 86;
        Canvas c(w, h);
        Mask card(w, h);
        card.roundRect(2, 1, w - 2, h - 3, 12);
        c.shadow(card, 0, 2, 2, 0.3f);
        c.fill(card, kWhite);
        Mask rim(w, h);
        rim.roundRectOutline(2, 1, w - 2, h - 3, 12, 1);
        c.fill(rim, kLine);
        Mask stripe(w, h);
        stripe.roundRect(2, 1, 8, h - 3, 0);
        stripe.intersect(card);
        // The last hint, the finished head, uses green for its stripe and heading; all the others
        // use accent and primary.
        c.fill(stripe, i == 8 ? kGreen : kAccent);
        textLeft(c, {tips[i][0]}, 16, 7, 12.5f, 15, FontStyle::Bold, i == 8 ? darker(kGreen, 0.2f) : kPrimary);
        // Text is wrapped to w − 28 = 202 pixels, leaving room for the 16-pixel left inset and a
        // right margin.
        std::vector<std::string> lines = wrapText(tips[i][1], w - 28, 11.5f, FontStyle::Regular);
        // More than four lines only prints a warning and does not set failed. Four lines already
        // put the last baseline near y 78, close to the card bottom at 83.
        if (lines.size() > 4)
            std::fprintf(stderr, "hint %d needs %zu lines\n", i + 1, lines.size());
        textLeft(c, lines, 16, 25, 11.5f, 14, FontStyle::Regular, kInk);
        save("faceCreator_tips_" + std::to_string(i + 1), c);
    }

    {
        // Pixels that are not black replace the photo; keep only small corner
        // marks, away from the face.
        Canvas c(512, 512, Rgba{0, 0, 0, 1});
        // e is the inset from the edges, l the arm length and t the stroke thickness. Each corner
        // gets two capsules forming an L, eight capsules in all.
        Mask marks(512, 512);
        const float e = 10, l = 34, t = 2;
        marks.capsule(e, e, e + l, e, t);
        marks.capsule(e, e, e, e + l, t);
        marks.capsule(512 - e, e, 512 - e - l, e, t);
        marks.capsule(512 - e, e, 512 - e, e + l, t);
        marks.capsule(e, 512 - e, e + l, 512 - e, t);
        marks.capsule(e, 512 - e, e, 512 - e - l, t);
        marks.capsule(512 - e, 512 - e, 512 - e - l, 512 - e, t);
        marks.capsule(512 - e, 512 - e, 512 - e, 512 - e - l, t);
        c.fill(marks, kWhite);
        // Saved without alpha, so the black background is kept as black pixels.
        save("mask_photo", c, false);
    }
}

// The placeholders sit exactly where the default alignment lays the generic
// head (scale 1.5 on a photo spanning -1..1), so the wire overlay fits them.
Vec2 photoPixel(float mx, float my) {
    // Model coordinates are scaled by 1.5 and mapped from −1..1 onto 512 pixels, with y flipped.
    // For example, (0, 0.506) becomes (256, 61.7).
    return {512 * (mx * 1.5f + 1) / 2, 512 * (1 - my * 1.5f) / 2};
}

void makePlaceholders() {
    // Eighteen front-outline points, symmetric about x 0, running from the crown down to the chin
    // and back up.
    static const float outline[18][2] = {
        {0, 0.506f},      {-0.126f, 0.478f}, {-0.198f, 0.411f}, {-0.25f, 0.318f},   {-0.268f, 0.199f},
        {-0.268f, 0.089f}, {-0.25f, -0.009f}, {-0.224f, -0.104f}, {-0.159f, -0.243f}, {0, -0.297f},
        {0.159f, -0.243f}, {0.224f, -0.104f}, {0.25f, -0.009f},  {0.268f, 0.089f},   {0.268f, 0.199f},
        {0.25f, 0.318f},  {0.198f, 0.411f},  {0.126f, 0.478f}};
    const Rgba bg = hexColour(0xF2F2F2);
    const Rgba figure = hexColour(0xC9CED8);
    for (int side = 0; side < 2; ++side) {
        Canvas c(512, 512, bg);
        Mask m(512, 512);
        std::vector<Vec2> head;
        if (!side) {
            for (auto& p : outline)
                head.push_back(photoPixel(p[0], p[1]));
            // The neck rectangle spans model x −0.12 to 0.12 and model y −0.2 to −0.55. Shoulders
            // are added below it as a polygon.
            m.roundRect(photoPixel(-0.12f, 0).x, photoPixel(0, -0.2f).y, photoPixel(0.12f, 0).x,
                        photoPixel(0, -0.55f).y, 8);
            m.polygon({photoPixel(-0.12f, -0.42f), photoPixel(0.12f, -0.42f), photoPixel(0.6f, -0.56f),
                       photoPixel(0.66f, -0.7f), photoPixel(-0.66f, -0.7f), photoPixel(-0.6f, -0.56f)});
        } else {
            // Side frame: image x is the model's z, the face looks right.
            static const float profile[][2] = {
                {0.0f, 0.506f},   {0.14f, 0.48f},   {0.25f, 0.41f},   {0.31f, 0.3f},    {0.33f, 0.19f},
                {0.32f, 0.12f},   {0.33f, 0.08f},   {0.36f, 0.02f},   {0.40f, -0.04f},  {0.38f, -0.07f},
                {0.345f, -0.09f}, {0.355f, -0.13f}, {0.34f, -0.16f},  {0.345f, -0.19f}, {0.32f, -0.25f},
                {0.28f, -0.295f}, {0.2f, -0.3f},    {0.1f, -0.28f},   {0.06f, -0.42f},  {-0.18f, -0.42f},
                {-0.2f, -0.26f},  {-0.3f, -0.15f},  {-0.36f, -0.02f}, {-0.39f, 0.12f},  {-0.37f, 0.27f},
                {-0.3f, 0.4f},    {-0.17f, 0.48f}};
            for (auto& p : profile)
                head.push_back(photoPixel(p[0], p[1]));
            m.polygon({photoPixel(0.08f, -0.4f), photoPixel(-0.2f, -0.4f), photoPixel(-0.36f, -0.56f),
                       photoPixel(-0.42f, -0.7f), photoPixel(0.36f, -0.7f), photoPixel(0.3f, -0.56f)});
        }
        // The head outline is joined to the neck and shoulders in the same mask, so the whole
        // figure gets one gradient fill from y 40 to 480.
        m.polygon(head);
        c.fill(m, verticalGradient(lighter(figure, 0.3f), figure, 40, 480));
        if (side) {
            Mask ear(512, 512);
            ear.ellipse(photoPixel(-0.04f, 0).x, photoPixel(0, 0.06f).y, 16, 30);
            Mask inner(512, 512);
            // The inner ellipse is 2 pixels right of the outer one and smaller. Subtracting it
            // leaves a crescent-shaped ear.
            inner.ellipse(photoPixel(-0.04f, 0).x + 2, photoPixel(0, 0.06f).y, 9, 20);
            ear.subtract(inner);
            c.fill(ear, darker(figure, 0.12f));
        }
        Mask t(512, 512);
        drawTextCentred(t, side ? "Side photo" : "Front photo", 256, 448, 24, FontStyle::Bold);
        drawTextCentred(t, side ? "Optional: load a profile picture" : "Load a picture of the face",
                        256, 478, 15, FontStyle::Regular);
        c.fill(t, hexColour(0x7D8596));
        // savePngFile writes these only at density 1 and without alpha, under fixed file names.
        savePngFile(side ? "side_empty.png" : "front_empty.png", c, false);
    }
}

void makeHandles() {
    // Only the ring between radius 20 and 32 stays visible (the program masks
    // the rest), so each file is a coloured ring with a light rim.
    const Rgba colours[3] = {kGreen, kPrimary, kAccent};
    // handle0, handle1 and handle2 are green, primary and accent. Each has a wide ring and a
    // thinner lighter ring drawn over it, on white, and they are saved as BMP at density 1 only.
    for (int i = 0; i < 3; ++i) {
        Canvas c(100, 100, kWhite);
        Mask ring(100, 100);
        ring.ring(50, 50, 26, 12);
        c.fill(ring, colours[i]);
        Mask inner(100, 100);
        inner.ring(50, 50, 26, 4);
        c.fill(inner, lighter(colours[i], 0.45f));
        saveBmp("handle" + std::to_string(i) + ".bmp", c);
    }
}

// ------------------------------------------------------------------ dialogs

// A card with a coloured title band when band is set; the title is drawn in
// the band unless empty (the program then lays its own title image on it).
Canvas dialogCard(int w, int h, const std::string& title, bool band) {
    Canvas c(w, h);
    Mask card(w, h);
    // The card is inset 4 pixels at the sides, 3 at the top and 6 at the bottom, leaving room for
    // the shadow offset by 3 pixels.
    card.roundRect(4, 3, w - 4, h - 6, 18);
    c.shadow(card, 0, 3, 3, 0.35f);
    c.fill(card, verticalGradient(kWhite, kPanel, 3, h - 6));
    Mask rim(w, h);
    rim.roundRectOutline(4, 3, w - 4, h - 6, 18, 1);
    c.fill(rim, kLine);
    if (band) {
        Mask bandMask(w, h);
        bandMask.roundRect(4, 3, w - 4, 54, 0);
        // The band, from y 3 to 54, is clipped to the card, so its top corners follow the card's
        // radius of 18.
        bandMask.intersect(card);
        c.fill(bandMask, verticalGradient(lighter(kPrimary, 0.1f), kPrimary, 3, 54));
    }
    if (band && !title.empty()) {
        Mask t(w, h);
        // The title baseline is at (24, 36), inside the band.
        drawText(t, title, 24, 36, 17, FontStyle::Bold);
        c.fill(t, kWhite);
    }
    return c;
}

void makeDialogs() {
    save("close", roundButton(30, kRed, iconCross, 0.55f));
    save("cancel", button(76, 40, kNeutral, "Cancel", nullptr, 13.5f));
    save("alert_ok", button(84, 40, kGreen, "OK", iconCheck, 14));
    save("alert_yes", button(84, 40, kGreen, "Yes", iconCheck, 14));
    save("alert_no", button(84, 40, kRed, "No", iconCross, 14));
    // This card has no band at all, unlike the two cards with an empty band or a titled band
    // below.
    save("upload_dialog_3", dialogCard(360, 220, "", false));
    {
        Canvas c = dialogCard(432, 236, "Order your figurine", true);
        textLeft(c, {"Choose the height of your figurine:"}, 24, 64, 13, 16, FontStyle::Regular, kInk);
        save("upload_dialog_1", c);
    }
    {
        Canvas c = dialogCard(432, 236, "Save your figure", true);
        textLeft(c, {"Choose the height of your figure:"}, 24, 64, 13, 16, FontStyle::Regular, kInk);
        save("save_dialog", c);
    }
    save("save_button", button(150, 44, kPrimary, "Save as...", iconFolder, 14));
    // The second order dialog changes its title as the order goes on, so its
    // card has an empty band and each title is an image of its own, drawn
    // where dialogCard puts a title (the dialog lays it at 24, 14).
    save("upload_dialog_2", dialogCard(340, 200, "", true));
    // Each row pairs a skin name with its title text. The titles are drawn white with baseline 22
    // on a transparent 292 × 30 strip, to be laid over the empty band.
    const char* titles[3][2] = {{"upload_title_send", "Sending your order"},
                                {"upload_title_wait", "The shop prepares your order"},
                                {"upload_title_done", "Your order is ready"}};
    for (const auto& title : titles) {
        Canvas c(292, 30);
        Mask t(292, 30);
        drawText(t, title[1], 0, 22, 17, FontStyle::Bold);
        c.fill(t, kWhite);
        save(title[0], c);
    }
    // inches and cm are paired by index. The skin name uses the inch count, so the files are
    // upload_2_inches, upload_3_inches, upload_4_inches and upload_6_inches.
    const int inches[4] = {2, 3, 4, 6};
    const char* cm[4] = {"5 cm", "7.5 cm", "10 cm", "15 cm"};
    for (int i = 0; i < 4; ++i) {
        Canvas c(104, 48);
        drawPanel(c, 2, 1, 102, 45, 10, kPrimary);
        Mask m(104, 48);
        drawTextCentred(m, std::to_string(inches[i]) + " inches", 52, 17, 14, FontStyle::Bold);
        drawTextCentred(m, cm[i], 52, 34, 11.5f, FontStyle::Regular);
        c.fill(m, kWhite);
        save("upload_" + std::to_string(inches[i]) + "_inches", c);
    }
    save("upload_shop_button", button(120, 44, kAccent, "Go to shop", iconShop, 13.5f));
    {
        // The track is 220 pixels wide and the bar piece below is only 20, with the same height
        // and radius so the two line up.
        Canvas c(220, 16);
        Mask track(220, 16);
        track.roundRect(1, 2, 219, 14, 6);
        c.fill(track, verticalGradient(hexColour(0xC3CAD6), hexColour(0xE3E7EE), 2, 14));
        Mask rim(220, 16);
        rim.roundRectOutline(1, 2, 219, 14, 6, 1);
        c.fill(rim, hexColour(0x9AA3B5));
        save("progress_background", c);
    }
    {
        Canvas c(20, 16);
        Mask bar(20, 16);
        bar.roundRect(0, 2, 20, 14, 6);
        c.fill(bar, verticalGradient(lighter(kAccent, 0.2f), darker(kAccent, 0.1f), 2, 14));
        save("progress_bar", c);
    }
    struct Message {
        const char* name;
        const char* title;
        const char* text;
        IconFn icon;
        Rgba colour;
    };
    // All three messages share one layout: a 20-pixel icon at (12, 12), the title at x 28 in the
    // message colour, and the text wrapped to 136 pixels below.
    const Message messages[3] = {
        {"upload_mess_send", "Sending\u2026", "Your figure is on its way to the shop.", iconUpload, kPrimary},
        {"upload_mess_bots", "Almost there", "The shop is preparing your order page.", iconFigure, kPrimary},
        {"upload_mess_success", "Done!", "Open the shop to finish your order.", iconCheck, kGreen},
    };
    for (const Message& msg : messages) {
        Canvas c(140, 64);
        Mask ic(140, 64);
        msg.icon(ic, 12, 12, 20);
        c.fill(ic, msg.colour);
        textLeft(c, {msg.title}, 28, 2, 13, 15, FontStyle::Bold, msg.colour);
        textLeft(c, wrapText(msg.text, 136, 11, FontStyle::Regular), 2, 26, 11, 13, FontStyle::Regular, kInk);
        save(msg.name, c);
    }
    {
        // Shown as the picture of the message dialog.
        Canvas c(300, 110);
        Mask ic(300, 110);
        // The three warning pictures share a layout: the icon at (30, 32), and text from x 64
        // wrapped to 228 pixels, which keeps it within the 300-pixel width.
        iconWarning(ic, 30, 32, 40);
        c.fill(ic, kRed);
        textLeft(c, {"The order could not be sent"}, 64, 14, 14.5f, 17, FontStyle::Bold, kInk);
        textLeft(c, wrapText("Please check your internet connection and try again. Your figure is kept.", 228, 12,
                             FontStyle::Regular),
                 64, 40, 12, 15, FontStyle::Regular, kMuted);
        save("upload_mess_failed", c);
    }
    {
        // Shown in the message dialog when a chosen or dropped file cannot
        // be a photo of the face creator.
        Canvas c(300, 110);
        Mask ic(300, 110);
        iconWarning(ic, 30, 32, 40);
        c.fill(ic, kRed);
        // This title takes two lines, so it starts at y 10 and the body at 50, where the other
        // warnings use 14 and 40.
        textLeft(c, {"This file cannot be used", "as a photo"}, 64, 10, 14.5f, 17, FontStyle::Bold, kInk);
        textLeft(c, wrapText("Please choose a JPEG, PNG, HEIC, WebP, BMP, GIF or TIFF picture of at most 100 megapixels.",
                             228, 12, FontStyle::Regular),
                 64, 50, 12, 15, FontStyle::Regular, kMuted);
        save("photo_unusable_mess", c);
    }
    {
        // Shown in the message dialog when a finished face cannot be written
        // to the library; the face creator keeps the head for another try.
        Canvas c(300, 110);
        Mask ic(300, 110);
        iconWarning(ic, 30, 32, 40);
        c.fill(ic, kRed);
        textLeft(c, {"Your face could not be saved"}, 64, 14, 14.5f, 17, FontStyle::Bold, kInk);
        textLeft(c, wrapText("The disk may be full or read-only. Free some space, then press Finish to try again.",
                             228, 12, FontStyle::Regular),
                 64, 40, 12, 15, FontStyle::Regular, kMuted);
        save("face_not_saved_mess", c);
    }
}

// The program's icon drawn on a square of the given side: the same shapes at
// every size, so the menu icons and the window icon agree.
Canvas drawIcon(int side) {
    // Every shape is defined on a 32-pixel grid and scaled by k. At side 16, k is 0.5, so the
    // background's corner radius becomes 4 pixels.
    const float k = side / 32.0f;
    Canvas c(side, side);
    Mask bg(side, side);
    bg.roundRect(1 * k, 1 * k, 31 * k, 31 * k, 8 * k);
    c.fill(bg, verticalGradient(lighter(kPrimary, 0.15f), darker(kPrimary, 0.15f), 1 * k, 31 * k));
    Mask base(side, side);
    base.ellipse(16 * k, 26 * k, 10 * k, 3 * k);
    c.fill(base, darker(kPrimary, 0.45f));
    Mask body(side, side);
    body.roundRect(10.5f * k, 16 * k, 21.5f * k, 26 * k, 4 * k);
    c.fill(body, kAccent);
    Mask head(side, side);
    head.ellipse(16 * k, 11 * k, 6.5f * k, 7 * k);
    c.fill(head, kSkin);
    return c;
}

// The icon at the sizes desktop menus ask the hicolor theme for, under
// <root>/shell/desktop/hicolor/<n>x<n>/apps/.
void makeDesktopIcons(const std::string& root) {
    // These sizes are written under root, outside Resources, straight through writePng, so they
    // are not recorded in written.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        std::string dir = root + "/shell/desktop/hicolor";
        // mkdir creates one level at a time, so each directory is made in turn. Its result is
        // ignored, which lets existing directories pass.
        mkdir(dir.c_str(), 0755);
        dir += "/" + std::to_string(side) + "x" + std::to_string(side);
        mkdir(dir.c_str(), 0755);
        dir += "/apps";
        mkdir(dir.c_str(), 0755);
        Bitmap b;
        drawIcon(side).toBitmap(b, true);
        std::string path = dir + "/quibli.png";
        if (!writePng(path.c_str(), b)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            failed = true;
        }
    }
}

void makeIcon() {
    // main resets the density to 1 before this call, so savePngFile writes the 32-pixel icon
    // instead of returning early.
    Canvas c = drawIcon(32);
    savePngFile(kIconPng, c, true);

    // The same picture as XPM, for the window icon compiled into the program.
    Bitmap b;
    c.toBitmap(b, true);
    std::vector<std::string> colours;
    std::vector<std::string> rows(32, std::string(32, ' '));
    // This string has 78 characters; only the first 77 are used, one per palette entry in the
    // order colours are first met.
    const char* symbols = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+@$%&*=-;:>,<1";
    std::vector<unsigned> palette;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char r, g, bl, a;
            b.getPixel(x, y, r, g, bl, a);
            // Quantise to 4 bits per channel so the palette stays small.
            unsigned key = a < 128 ? 0xFFFFFFFFu : (unsigned(r & 0xF0) << 16) | (unsigned(g & 0xF0) << 8) | (bl & 0xF0);
            size_t k = 0;
            // A linear search is enough for 1024 pixels. A new key is appended, so a colour's
            // symbol index is its order of first appearance.
            while (k < palette.size() && palette[k] != key)
                ++k;
            if (k == palette.size())
                palette.push_back(key);
            // Palette entries from index 77 onward reuse the 77th symbol and get no colour line of
            // their own, so the count written below never exceeds 77.
            rows[y][x] = k < 77 ? symbols[k] : symbols[76];
        }
    std::string path = outDir + kIconXpm;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        failed = true;
        return;
    }
    // The XPM header line gives width, height, number of colours and characters per pixel.
    std::fprintf(f, "/* XPM */\nstatic const char* quibli_icon_xpm[] = {\n\"32 32 %zu 1\",\n", std::min<size_t>(palette.size(), 77));
    for (size_t k = 0; k < palette.size() && k < 77; ++k) {
        if (palette[k] == 0xFFFFFFFFu)
            std::fprintf(f, "\"%c c None\",\n", symbols[k]);
        else
            std::fprintf(f, "\"%c c #%06X\",\n", symbols[k], palette[k] | 0x080808);
    }
    for (int y = 0; y < 32; ++y)
        std::fprintf(f, "\"%s\"%s\n", rows[y].c_str(), y == 31 ? "};" : ",");
    std::fclose(f);
}

// Each make function only draws and saves, so one call produces every skin at the drawing density
// currently set.
void makeAllSkins() {
    makeLogo();
    makeMainButtons();
    makeSideLabel("head_size", "Head size", iconHeadSize);
    makeSideLabel("zoom", "Zoom", iconMagnifier);
    makeArrows();
    makeViewerBackground();
    makeLabels();
    makeEraseMessage();
    makeTabs();
    makeMenuParts();
    makeSliders();
    makeManipulators();
    makeFaceCreator();
    makePlaceholders();
    makeHandles();
    makeDialogs();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skins <output root>\n");
        return 2;
    }
    std::string error;
    // Fonts must be loaded before any drawing, since text is measured and drawn throughout
    // makeAllSkins.
    if (!initFonts(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    outDir = std::string(argv[1]) + "/Resources/";
    // Only Resources is created here, so the output root itself must already exist.
    mkdir(outDir.c_str(), 0755);

    // Every skin twice: at density 1, then at density 2 for scaled screens.
    for (int density : {1, 2}) {
        // The same drawing code runs twice. The density changes the canvas scale and save's file
        // suffix, while saveBmp and savePngFile skip the second pass.
        setDrawingDensity(density);
        makeAllSkins();
    }
    setDrawingDensity(1);
    makeIcon();
    makeDesktopIcons(argv[1]);

    // Every name in the asset list must have been saved at least once; a missing one is reported
    // and sets failed.
    for (const char* name : kSkinNames)
        if (!written.count(name)) {
            std::fprintf(stderr, "no picture made for skin \"%s\"\n", name);
            failed = true;
        }
    // The reverse check: a name passed to save but absent from kSkinNames is also an error. Each
    // name is found by a linear scan of the list.
    for (const std::string& name : written) {
        bool listed = false;
        for (const char* n : kSkinNames)
            listed = listed || name == n;
        if (!listed) {
            std::fprintf(stderr, "skin \"%s\" is not in the asset list\n", name.c_str());
            failed = true;
        }
    }
    return failed ? 1 : 0;
}
