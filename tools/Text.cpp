/*
 * Lays text out and rasterises it with FreeType. initFonts loads three faces once into file-level
 * state, and it must succeed before any other call, since face() reads those slots. Each call
 * resizes the shared face, so a size never carries over between calls. textWidth and drawText
 * decode UTF-8, kern and advance the same way, so a measured width matches the drawn run.
 * drawTextCentred and wrapText build on textWidth.
 */
#include "tools/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#ifndef QUIBLI_FONT_DIR
#error "QUIBLI_FONT_DIR must name the directory of the DejaVu fonts"
#endif

namespace {

FT_Library library = nullptr;
FT_Face faces[3] = {nullptr, nullptr, nullptr};

// At 72 dpi a point equals a pixel, so size 14 becomes 896 in 26.6 units.
FT_Face face(FontStyle style, float size) {
    FT_Face f = faces[int(style)];
    // 26.6 fixed point; fractional sizes keep small labels crisp where needed.
    FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    return f;
}

// Decodes one UTF-8 sequence starting at i and advances i.
unsigned nextCodePoint(const std::string& s, size_t& i) {
    // The lead byte's high bits are masked off by 0x3F >> extra. Example: bytes C3 A9 give extra
    // 1, cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut short by the string's end stops
    // early.
    unsigned char c = (unsigned char)s[i++];
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    unsigned cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | ((unsigned char)s[i++] & 0x3F);
    return cp;
}

}  // namespace

bool initFonts(std::string* error) {
    if (library)
        return true;
    if (FT_Init_FreeType(&library)) {
        if (error)
            *error = "FreeType did not start";
        return false;
    }
    // Slot i holds files[i], so style value i selects that file.
    const char* files[3] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"};
    for (int i = 0; i < 3; ++i) {
        std::string path = std::string(QUIBLI_FONT_DIR) + "/" + files[i];
        if (FT_New_Face(library, path.c_str(), 0, &faces[i])) {
            if (error)
                *error = "cannot open font " + path;
            return false;
        }
    }
    return true;
}

float textWidth(const std::string& text, float size, FontStyle style) {
    FT_Face f = face(style, size);
    float width = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size();) {
        FT_UInt glyph = FT_Get_Char_Index(f, nextCodePoint(text, i));
        // Kerning is skipped when either glyph index is 0. The kerning is in 26.6 units and
        // linearHoriAdvance in 16.16, both unhinted, so widths keep fractions.
        if (previous && glyph && FT_HAS_KERNING(f)) {
            FT_Vector k;
            FT_Get_Kerning(f, previous, glyph, FT_KERNING_UNFITTED, &k);
            width += k.x / 64.0f;
        }
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING) == 0)
            width += f->glyph->linearHoriAdvance / 65536.0f;
        previous = glyph;
    }
    return width;
}

void drawText(Mask& mask, const std::string& text, float x, float baseline, float size, FontStyle style) {
    // A denser mask gets the glyphs rendered at its own pixel size.
    x *= mask.density();
    baseline *= mask.density();
    size *= mask.density();
    FT_Face f = face(style, size);
    float pen = x;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size();) {
        FT_UInt glyph = FT_Get_Char_Index(f, nextCodePoint(text, i));
        if (previous && glyph && FT_HAS_KERNING(f)) {
            FT_Vector k;
            FT_Get_Kerning(f, previous, glyph, FT_KERNING_UNFITTED, &k);
            pen += k.x / 64.0f;
        }
        previous = glyph;
        // Position each glyph at its exact sub-pixel pen position.
        FT_Vector shift{FT_Pos(std::lround((pen - std::floor(pen)) * 64)), 0};
        // The shift stays on the shared face until the reset after the loop, so measurements never
        // see it.
        FT_Set_Transform(f, nullptr, &shift);
        if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot g = f->glyph;
        int ox = int(std::floor(pen)) + g->bitmap_left;
        int oy = int(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                int mx = ox + int(col), my = oy + int(row);
                if (mx < 0 || my < 0 || mx >= mask.deviceWidth() || my >= mask.deviceHeight())
                    continue;
                float c = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                float& m = mask.ref(mx, my);
                // Taking the maximum rather than summing keeps overlapping glyph edges at coverage
                // of 1 or less.
                if (c > m)
                    m = c;
            }
        pen += g->linearHoriAdvance / 65536.0f;
    }
    FT_Set_Transform(f, nullptr, nullptr);
}

// Puts the baseline half a cap height below cy, 5.1 pixels for size 14, so capitals sit centred on
// cy.
void drawTextCentred(Mask& mask, const std::string& text, float cx, float cy, float size, FontStyle style) {
    float w = textWidth(text, size, style);
    // DejaVu's cap height is 0.729 em.
    drawText(mask, text, cx - w / 2, cy + 0.729f * size / 2, size, style);
}

// Splits on each '\n', then fills lines greedily by single spaces. A word wider than maxWidth gets
// its own line and is never broken. Empty text, or text ending in '\n', yields an empty line.
std::vector<std::string> wrapText(const std::string& text, float maxWidth, float size, FontStyle style) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t p = 0;
        while (p < paragraph.size()) {
            size_t q = paragraph.find(' ', p);
            std::string word = paragraph.substr(p, q == std::string::npos ? std::string::npos : q - p);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && textWidth(candidate, size, style) > maxWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (q == std::string::npos)
                break;
            p = q + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}
