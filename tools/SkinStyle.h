#pragma once

#include "tools/Canvas.h"
#include "tools/Text.h"

#include <string>

// The shared look of the skins: one palette, rounded shapes with a soft
// shadow and a gentle top-to-bottom gradient, white bold labels on coloured
// buttons and ink labels on light ones.
namespace style {

inline const Rgba kInk = hexColour(0x2B2D42);
inline const Rgba kMuted = hexColour(0x6B7285);
inline const Rgba kPrimary = hexColour(0x3A7BD5);
inline const Rgba kAccent = hexColour(0xFF8A3D);
inline const Rgba kGreen = hexColour(0x2FB36D);
inline const Rgba kRed = hexColour(0xE5484D);
inline const Rgba kNeutral = hexColour(0x8A93A6);
inline const Rgba kPanel = hexColour(0xF5F6FA);
inline const Rgba kLine = hexColour(0xD5D9E2);
inline const Rgba kWhite = hexColour(0xFFFFFF);
inline const Rgba kSkin = hexColour(0xF2C6A0);

// A filled rounded shape with shadow, gradient body, rim and top highlight,
// inset so the shadow stays inside the image.
void drawPanel(Canvas& c, float x0, float y0, float x1, float y1, float radius, const Rgba& colour,
               bool withShadow = true);
// A button of the canvas' full size with an optional icon left of the label.
// The icon callback draws into a mask centred on (cx, cy) with size s.
using IconFn = void (*)(Mask& m, float cx, float cy, float s);
Canvas button(int w, int h, const Rgba& colour, const std::string& label, IconFn icon = nullptr,
              float fontSize = 14.0f, float radius = -1.0f);
// A round button with an icon only.
Canvas roundButton(int size, const Rgba& colour, IconFn icon, float iconScale = 0.5f);
// A text label: ink text on a light translucent pill, so it reads on any
// background.
Canvas label(int w, int h, const std::string& text, float fontSize = 12.0f);

// Icons.
void iconCamera(Mask& m, float cx, float cy, float s);
void iconCross(Mask& m, float cx, float cy, float s);
void iconCheck(Mask& m, float cx, float cy, float s);
void iconChevronLeft(Mask& m, float cx, float cy, float s);
void iconChevronRight(Mask& m, float cx, float cy, float s);
void iconPause(Mask& m, float cx, float cy, float s);
void iconFolder(Mask& m, float cx, float cy, float s);
void iconMirror(Mask& m, float cx, float cy, float s);
void iconCart(Mask& m, float cx, float cy, float s);
void iconTrash(Mask& m, float cx, float cy, float s);
void iconShirt(Mask& m, float cx, float cy, float s);
void iconQuestion(Mask& m, float cx, float cy, float s);
void iconSideView(Mask& m, float cx, float cy, float s);
void iconFace(Mask& m, float cx, float cy, float s);
void iconBody(Mask& m, float cx, float cy, float s);
void iconHair(Mask& m, float cx, float cy, float s);
void iconGlasses(Mask& m, float cx, float cy, float s);
void iconBase(Mask& m, float cx, float cy, float s);
void iconMagnifier(Mask& m, float cx, float cy, float s);
void iconHeadSize(Mask& m, float cx, float cy, float s);
void iconMove(Mask& m, float cx, float cy, float s);
void iconRotate(Mask& m, float cx, float cy, float s);
void iconShop(Mask& m, float cx, float cy, float s);
void iconUpload(Mask& m, float cx, float cy, float s);
void iconWarning(Mask& m, float cx, float cy, float s);
void iconFigure(Mask& m, float cx, float cy, float s);

}  // namespace style
