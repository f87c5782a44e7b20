/*
 * Draws the interface's panels, buttons, labels and icons from vector masks. drawPanel paints the
 * shaded rounded panel that button and roundButton build on; label is a separate translucent pill.
 * Each icon takes a mask, a centre and a size s, and places its shapes in units of s, so one icon
 * fits any button. Most shapes with holes are built in a scratch Mask and then united, so the hole
 * cuts only that icon.
 */
#include "tools/SkinStyle.h"

#include "geometry/Angles.h"

#include <algorithm>
#include <cmath>

namespace style {

namespace {

// Returns steps + 1 points from a0 to a1 inclusive, with angles in radians measured from +x
// towards +y. steps must be positive.
std::vector<Vec2> arcPoints(float cx, float cy, float r, float a0, float a1, int steps) {
    std::vector<Vec2> p;
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * i / steps;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// The tip lies size along the direction from (x, y). The two back corners sit 0.3 size behind it
// and 0.8 size to either side. The direction must be non-zero, because it is divided by its
// length.
void arrowHead(Mask& m, float x, float y, float dirX, float dirY, float size) {
    float len = std::hypot(dirX, dirY);
    dirX /= len;
    dirY /= len;
    float nx = -dirY, ny = dirX;
    m.polygon({{x + dirX * size, y + dirY * size},
               {x - dirX * size * 0.3f + nx * size * 0.8f, y - dirY * size * 0.3f + ny * size * 0.8f},
               {x - dirX * size * 0.3f - nx * size * 0.8f, y - dirY * size * 0.3f - ny * size * 0.8f}});
}

}  // namespace

void drawPanel(Canvas& c, float x0, float y0, float x1, float y1, float radius, const Rgba& colour,
               bool withShadow) {
    Mask body(c.width(), c.height());
    body.roundRect(x0, y0, x1, y1, radius);
    // The shadow goes down first, so the panel fill covers it wherever the two overlap.
    if (withShadow)
        c.shadow(body, 0, 2, 2, 0.35f);
    c.fill(body, verticalGradient(lighter(colour, 0.12f), darker(colour, 0.06f), y0, y1));
    Mask rim(c.width(), c.height());
    rim.roundRectOutline(x0, y0, x1, y1, radius, 1.0f);
    c.fill(rim, darker(colour, 0.18f));
    // A thin light line under the top edge gives the surface a little volume.
    Mask shine(c.width(), c.height());
    // Inset one pixel inside the rim. The radius shrinks with it and stops at zero.
    shine.roundRectOutline(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0f, radius - 1), 1.0f);
    Mask top(c.width(), c.height());
    // A band from the top edge down by the radius, at most half the height. The intersection keeps
    // only the upper arcs and top line of the inset outline.
    top.roundRect(x0, y0, x1, y0 + std::min(radius, (y1 - y0) / 2), 0);
    shine.intersect(top);
    c.fill(shine, Rgba{1, 1, 1, 0.45f});
}

Canvas button(int w, int h, const Rgba& colour, const std::string& text, IconFn icon, float fontSize,
              float radius) {
    Canvas c(w, h);
    // A negative radius asks for rounded ends: height 32 gives min(10, 14) = 10, and height 16
    // gives 6.
    float r = radius < 0 ? std::min(10.0f, (h - 4) / 2.0f) : radius;
    // The panel spans y from 1 to h - 3, so cy = (h - 2) / 2 below centres content on the panel,
    // not on the canvas.
    drawPanel(c, 1.5f, 1, w - 1.5f, h - 3, r, colour);
    // A channel sum above 2.4 (an average above 0.8) counts as light and gets dark ink.
    const bool light = colour.r + colour.g + colour.b > 2.4f;
    const Rgba ink = light ? kInk : kWhite;
    Mask m(w, h);
    float cy = (h - 2) / 2.0f;
    float iconSize = std::min(h * 0.46f, 20.0f);
    float tw = text.empty() ? 0 : textWidth(text, fontSize, FontStyle::Bold);
    float gap = (icon && !text.empty()) ? 6 : 0;
    // Icon, gap and text are centred as one row. With w 120, text 50, icon 20 and gap 6, the total
    // is 76, so the icon's centre is at 32 and the text starts at 48.
    float total = tw + gap + (icon ? iconSize : 0);
    float x = (w - total) / 2;
    if (icon) {
        icon(m, x + iconSize / 2, cy, iconSize);
        x += iconSize + gap;
    }
    if (!text.empty())
        drawText(m, text, x, cy + 0.729f * fontSize / 2, fontSize, FontStyle::Bold);
    // The one-pixel-lower copy is drawn only when the ink is white.
    if (!light) {
        // A faint dark copy below the label keeps it readable on light colours.
        c.fill(m.shifted(0, 1), Rgba{0, 0, 0, 0.18f});
    }
    c.fill(m, ink);
    return c;
}

Canvas roundButton(int size, const Rgba& colour, IconFn icon, float iconScale) {
    Canvas c(size, size);
    // The circle spans y from 1 to size - 3, so the icon goes at its centre 1 + r. icon is called
    // unconditionally and must not be null.
    float r = (size - 4) / 2.0f;
    drawPanel(c, size / 2.0f - r, 1, size / 2.0f + r, 1 + 2 * r, r, colour);
    Mask m(size, size);
    icon(m, size / 2.0f, 1 + r, size * iconScale);
    c.fill(m, kWhite);
    return c;
}

Canvas label(int w, int h, const std::string& text, float fontSize) {
    Canvas c(w, h);
    Mask pill(w, h);
    // A radius of half the height makes both ends full semicircles.
    pill.roundRect(0, 0, w, h, h / 2.0f);
    c.fill(pill, Rgba{1, 1, 1, 0.82f});
    Mask rim(w, h);
    rim.roundRectOutline(0, 0, w, h, h / 2.0f, 1.0f);
    c.fill(rim, Rgba{kLine.r, kLine.g, kLine.b, 0.9f});
    Mask t(w, h);
    drawTextCentred(t, text, w / 2.0f, h / 2.0f, fontSize, FontStyle::Bold);
    c.fill(t, kInk);
    return c;
}

void iconCamera(Mask& m, float cx, float cy, float s) {
    Mask icon(m.width(), m.height());
    icon.roundRect(cx - 0.5f * s, cy - 0.28f * s, cx + 0.5f * s, cy + 0.4f * s, 0.12f * s);
    icon.roundRect(cx - 0.2f * s, cy - 0.42f * s, cx + 0.16f * s, cy - 0.2f * s, 0.06f * s);
    // The hole is cut from the scratch icon, then a smaller lens disc is added back, leaving a 0.1
    // s gap around the lens.
    Mask hole(m.width(), m.height());
    hole.circle(cx, cy + 0.06f * s, 0.24f * s);
    icon.subtract(hole);
    icon.circle(cx, cy + 0.06f * s, 0.14f * s);
    m.unite(icon);
}

void iconCross(Mask& m, float cx, float cy, float s) {
    float d = 0.32f * s, t = 0.09f * s;
    // Two strokes along the diagonals, 0.64 s across.
    m.capsule(cx - d, cy - d, cx + d, cy + d, t);
    m.capsule(cx - d, cy + d, cx + d, cy - d, t);
}

void iconCheck(Mask& m, float cx, float cy, float s) {
    m.polyline({{cx - 0.38f * s, cy + 0.02f * s}, {cx - 0.1f * s, cy + 0.3f * s}, {cx + 0.4f * s, cy - 0.28f * s}},
               0.1f * s);
}

// The mirror image of iconChevronRight across the vertical through cx.
void iconChevronLeft(Mask& m, float cx, float cy, float s) {
    m.polyline({{cx + 0.15f * s, cy - 0.35f * s}, {cx - 0.2f * s, cy}, {cx + 0.15f * s, cy + 0.35f * s}}, 0.1f * s);
}

void iconChevronRight(Mask& m, float cx, float cy, float s) {
    m.polyline({{cx - 0.15f * s, cy - 0.35f * s}, {cx + 0.2f * s, cy}, {cx - 0.15f * s, cy + 0.35f * s}}, 0.1f * s);
}

void iconPause(Mask& m, float cx, float cy, float s) {
    // Two bars, each 0.24 s wide, with a 0.16 s gap between them.
    m.roundRect(cx - 0.32f * s, cy - 0.4f * s, cx - 0.08f * s, cy + 0.4f * s, 0.06f * s);
    m.roundRect(cx + 0.08f * s, cy - 0.4f * s, cx + 0.32f * s, cy + 0.4f * s, 0.06f * s);
}

void iconFolder(Mask& m, float cx, float cy, float s) {
    // The tab overlaps the top of the body, so the union reads as one outline.
    m.roundRect(cx - 0.5f * s, cy - 0.38f * s, cx - 0.05f * s, cy - 0.1f * s, 0.06f * s);
    m.roundRect(cx - 0.5f * s, cy - 0.25f * s, cx + 0.5f * s, cy + 0.38f * s, 0.08f * s);
}

void iconMirror(Mask& m, float cx, float cy, float s) {
    // A filled triangle left of centre and its outlined mirror image to the right, 0.2 s apart.
    m.polygon({{cx - 0.1f * s, cy - 0.38f * s}, {cx - 0.1f * s, cy + 0.38f * s}, {cx - 0.5f * s, cy + 0.38f * s}});
    Mask outline(m.width(), m.height());
    outline.polyline({{cx + 0.1f * s, cy - 0.38f * s},
                      {cx + 0.1f * s, cy + 0.38f * s},
                      {cx + 0.5f * s, cy + 0.38f * s},
                      {cx + 0.1f * s, cy - 0.38f * s}},
                     0.05f * s);
    m.unite(outline);
}

void iconCart(Mask& m, float cx, float cy, float s) {
    // One polyline runs from the handle along the basket's edge at cy + 0.16 s and back across at
    // cy - 0.22 s. The wheels sit beyond it at cy + 0.36 s.
    m.polyline({{cx - 0.5f * s, cy - 0.38f * s},
                {cx - 0.32f * s, cy - 0.38f * s},
                {cx - 0.18f * s, cy + 0.16f * s},
                {cx + 0.36f * s, cy + 0.16f * s},
                {cx + 0.48f * s, cy - 0.22f * s},
                {cx - 0.26f * s, cy - 0.22f * s}},
               0.07f * s);
    m.circle(cx - 0.12f * s, cy + 0.36f * s, 0.09f * s);
    m.circle(cx + 0.3f * s, cy + 0.36f * s, 0.09f * s);
}

void iconTrash(Mask& m, float cx, float cy, float s) {
    // The lid and handle go straight into m. Only the body needs a scratch mask, for its slots.
    m.roundRect(cx - 0.42f * s, cy - 0.36f * s, cx + 0.42f * s, cy - 0.24f * s, 0.04f * s);
    m.roundRect(cx - 0.12f * s, cy - 0.46f * s, cx + 0.12f * s, cy - 0.3f * s, 0.04f * s);
    Mask body(m.width(), m.height());
    body.polygon({{cx - 0.34f * s, cy - 0.18f * s},
                  {cx + 0.34f * s, cy - 0.18f * s},
                  {cx + 0.26f * s, cy + 0.46f * s},
                  {cx - 0.26f * s, cy + 0.46f * s}});
    Mask slots(m.width(), m.height());
    for (int i = -1; i <= 1; ++i)
        slots.capsule(cx + i * 0.13f * s, cy - 0.05f * s, cx + i * 0.11f * s, cy + 0.32f * s, 0.035f * s);
    body.subtract(slots);
    m.unite(body);
}

void iconShirt(Mask& m, float cx, float cy, float s) {
    Mask shirt(m.width(), m.height());
    shirt.polygon({{cx - 0.16f * s, cy - 0.42f * s},
                   {cx - 0.5f * s, cy - 0.26f * s},
                   {cx - 0.38f * s, cy - 0.02f * s},
                   {cx - 0.26f * s, cy - 0.08f * s},
                   {cx - 0.26f * s, cy + 0.44f * s},
                   {cx + 0.26f * s, cy + 0.44f * s},
                   {cx + 0.26f * s, cy - 0.08f * s},
                   {cx + 0.38f * s, cy - 0.02f * s},
                   {cx + 0.5f * s, cy - 0.26f * s},
                   {cx + 0.16f * s, cy - 0.42f * s}});
    Mask neck(m.width(), m.height());
    // The ellipse is centred on the shirt's top edge, so it cuts a neck notch.
    neck.ellipse(cx, cy - 0.42f * s, 0.15f * s, 0.1f * s);
    shirt.subtract(neck);
    m.unite(shirt);
}

void iconQuestion(Mask& m, float cx, float cy, float s) {
    drawTextCentred(m, "?", cx, cy, s * 1.15f, FontStyle::Bold);
}

// A head in profile looking right, in units of the icon size.
static const Vec2 kProfile[] = {
    {-0.05f, -0.5f}, {0.18f, -0.44f}, {0.3f, -0.3f}, {0.33f, -0.12f}, {0.42f, 0.02f}, {0.34f, 0.08f},
    {0.34f, 0.2f},   {0.28f, 0.28f},  {0.12f, 0.3f}, {0.1f, 0.5f},    {-0.25f, 0.5f}, {-0.24f, 0.28f},
    {-0.36f, 0.12f}, {-0.4f, -0.1f},  {-0.34f, -0.34f}, {-0.22f, -0.46f},
};

void iconSideView(Mask& m, float cx, float cy, float s) {
    std::vector<Vec2> p;
    for (const Vec2& v : kProfile)
        p.push_back({cx - 0.08f * s + v.x * 0.8f * s, cy + v.y * 0.8f * s});
    m.polygon(p);
    std::vector<Vec2> arc = arcPoints(cx, cy, 0.5f * s, kPiFloat * 0.15f, kPiFloat * 0.85f, 16);
    m.polyline(arc, 0.05f * s);
    // The arrowhead sits on the arc's last point, at 0.85 pi.
    arrowHead(m, arc.back().x, arc.back().y, -0.6f, -1.0f, 0.14f * s);
}

void iconFace(Mask& m, float cx, float cy, float s) {
    Mask face(m.width(), m.height());
    face.ellipse(cx, cy, 0.38f * s, 0.46f * s);
    Mask holes(m.width(), m.height());
    holes.circle(cx - 0.14f * s, cy - 0.06f * s, 0.06f * s);
    holes.circle(cx + 0.14f * s, cy - 0.06f * s, 0.06f * s);
    // Eyes and smile are cut out of the face, so whatever lies behind the mask shows through them.
    holes.polyline(arcPoints(cx, cy + 0.06f * s, 0.18f * s, kPiFloat * 0.2f, kPiFloat * 0.8f, 10), 0.035f * s);
    face.subtract(holes);
    m.unite(face);
}

void iconBody(Mask& m, float cx, float cy, float s) {
    m.circle(cx, cy - 0.28f * s, 0.18f * s);
    m.roundRect(cx - 0.36f * s, cy - 0.04f * s, cx + 0.36f * s, cy + 0.6f * s, 0.2f * s);
    Mask cut(m.width(), m.height());
    // The cut is subtracted from m itself, so it also clears anything m already held in that band,
    // not only the torso.
    cut.roundRect(cx - 0.6f * s, cy + 0.5f * s, cx + 0.6f * s, cy + 0.8f * s, 0);
    m.subtract(cut);
}

void iconHair(Mask& m, float cx, float cy, float s) {
    Mask hair(m.width(), m.height());
    hair.ellipse(cx, cy - 0.02f * s, 0.44f * s, 0.46f * s);
    Mask face(m.width(), m.height());
    face.ellipse(cx + 0.04f * s, cy + 0.14f * s, 0.29f * s, 0.34f * s);
    Mask fringe(m.width(), m.height());
    fringe.polygon({{cx - 0.34f * s, cy - 0.04f * s},
                    {cx + 0.05f * s, cy - 0.26f * s},
                    {cx + 0.4f * s, cy - 0.02f * s},
                    {cx + 0.4f * s, cy - 0.5f * s},
                    {cx - 0.4f * s, cy - 0.5f * s}});
    // Order matters: removing the fringe from the face first means that subtracting the face
    // afterwards leaves hair over the forehead.
    face.subtract(fringe);
    hair.subtract(face);
    m.unite(hair);
}

void iconGlasses(Mask& m, float cx, float cy, float s) {
    m.ring(cx - 0.24f * s, cy + 0.04f * s, 0.17f * s, 0.08f * s);
    m.ring(cx + 0.24f * s, cy + 0.04f * s, 0.17f * s, 0.08f * s);
    // The bridge is a short arc between the lenses, and the temples angle outward from each ring's
    // outer edge.
    m.polyline(arcPoints(cx, cy + 0.02f * s, 0.08f * s, kPiFloat * 1.15f, kPiFloat * 1.85f, 6), 0.04f * s);
    m.capsule(cx - 0.41f * s, cy, cx - 0.5f * s, cy - 0.1f * s, 0.04f * s);
    m.capsule(cx + 0.41f * s, cy, cx + 0.5f * s, cy - 0.1f * s, 0.04f * s);
}

void iconBase(Mask& m, float cx, float cy, float s) {
    Mask base(m.width(), m.height());
    // A cylinder made of a lower ellipse, a side rectangle and a top ellipse, united below.
    base.ellipse(cx, cy + 0.26f * s, 0.48f * s, 0.16f * s);
    base.roundRect(cx - 0.48f * s, cy + 0.02f * s, cx + 0.48f * s, cy + 0.26f * s, 0);
    Mask top(m.width(), m.height());
    top.ellipse(cx, cy + 0.02f * s, 0.48f * s, 0.16f * s);
    Mask line(m.width(), m.height());
    line.ellipse(cx, cy + 0.02f * s, 0.48f * s, 0.16f * s);
    Mask inner(m.width(), m.height());
    inner.ellipse(cx, cy + 0.0f * s, 0.45f * s, 0.13f * s);
    line.subtract(inner);
    base.unite(top);
    m.unite(base);
    // Little figure standing on it.
    m.circle(cx, cy - 0.38f * s, 0.1f * s);
    m.roundRect(cx - 0.12f * s, cy - 0.26f * s, cx + 0.12f * s, cy - 0.02f * s, 0.06f * s);
}

void iconMagnifier(Mask& m, float cx, float cy, float s) {
    // A ring for the lens, a handle along the diagonal, and a plus sign centred on the lens at (cx
    // - 0.08 s, cy - 0.08 s).
    m.ring(cx - 0.08f * s, cy - 0.08f * s, 0.28f * s, 0.1f * s);
    m.capsule(cx + 0.14f * s, cy + 0.14f * s, cx + 0.42f * s, cy + 0.42f * s, 0.08f * s);
    m.capsule(cx - 0.2f * s, cy - 0.08f * s, cx + 0.04f * s, cy - 0.08f * s, 0.04f * s);
    m.capsule(cx - 0.08f * s, cy - 0.2f * s, cx - 0.08f * s, cy + 0.04f * s, 0.04f * s);
}

void iconHeadSize(Mask& m, float cx, float cy, float s) {
    // Two overlapping circles of different sizes.
    m.circle(cx - 0.18f * s, cy + 0.16f * s, 0.16f * s);
    m.circle(cx + 0.16f * s, cy - 0.08f * s, 0.3f * s);
}

void iconMove(Mask& m, float cx, float cy, float s) {
    // Each stroke ends where its arrowhead begins, 0.34 s from the centre.
    float a = 0.34f * s;
    m.capsule(cx - a, cy, cx + a, cy, 0.06f * s);
    m.capsule(cx, cy - a, cx, cy + a, 0.06f * s);
    arrowHead(m, cx + a, cy, 1, 0, 0.16f * s);
    arrowHead(m, cx - a, cy, -1, 0, 0.16f * s);
    arrowHead(m, cx, cy + a, 0, 1, 0.16f * s);
    arrowHead(m, cx, cy - a, 0, -1, 0.16f * s);
}

void iconRotate(Mask& m, float cx, float cy, float s) {
    // The arc covers 1.45 pi, from -0.1 pi to 1.35 pi, leaving an open gap with the arrowhead at
    // the end.
    std::vector<Vec2> arc = arcPoints(cx, cy, 0.3f * s, kPiFloat * -0.1f, kPiFloat * 1.35f, 20);
    m.polyline(arc, 0.07f * s);
    arrowHead(m, arc.back().x, arc.back().y, 0.9f, -0.45f, 0.2f * s);
}

void iconShop(Mask& m, float cx, float cy, float s) {
    Mask bag(m.width(), m.height());
    bag.roundRect(cx - 0.4f * s, cy - 0.18f * s, cx + 0.4f * s, cy + 0.46f * s, 0.08f * s);
    m.unite(bag);
    // The handle is the half circle from pi to 2 pi, centred on the bag's top edge.
    m.polyline(arcPoints(cx, cy - 0.18f * s, 0.2f * s, kPiFloat, 2 * kPiFloat, 12), 0.06f * s);
}

void iconUpload(Mask& m, float cx, float cy, float s) {
    // A shaft, an arrowhead and a base bar. The arrow's tip lies 0.22 s + 0.28 s = 0.5 s from the
    // centre.
    m.capsule(cx, cy + 0.2f * s, cx, cy - 0.2f * s, 0.08f * s);
    arrowHead(m, cx, cy - 0.22f * s, 0, -1, 0.28f * s);
    m.roundRect(cx - 0.42f * s, cy + 0.34f * s, cx + 0.42f * s, cy + 0.46f * s, 0.05f * s);
}

void iconWarning(Mask& m, float cx, float cy, float s) {
    Mask tri(m.width(), m.height());
    tri.polygon({{cx, cy - 0.46f * s}, {cx + 0.5f * s, cy + 0.42f * s}, {cx - 0.5f * s, cy + 0.42f * s}});
    Mask mark(m.width(), m.height());
    // The exclamation mark is subtracted in a scratch mask, so it cuts only the triangle.
    mark.capsule(cx, cy - 0.16f * s, cx, cy + 0.1f * s, 0.05f * s);
    mark.circle(cx, cy + 0.26f * s, 0.06f * s);
    tri.subtract(mark);
    m.unite(tri);
}

void iconFigure(Mask& m, float cx, float cy, float s) {
    // Head, body and a flat ellipse for the stand.
    m.ellipse(cx, cy - 0.22f * s, 0.22f * s, 0.24f * s);
    m.roundRect(cx - 0.2f * s, cy + 0.04f * s, cx + 0.2f * s, cy + 0.36f * s, 0.1f * s);
    m.ellipse(cx, cy + 0.42f * s, 0.36f * s, 0.08f * s);
}

}  // namespace style
