#pragma once

#include "tools/Canvas.h"

#include <string>
#include <vector>

// Labels rendered from a real TrueType font through FreeType, as coverage
// masks for Canvas. Text is UTF-8; sizes are pixel heights of the em square.

enum class FontStyle { Regular, Bold, Condensed };

// Opens the fonts from the directory given at build time. Returns false (and
// the generators stop) when a font is missing, rather than drawing nothing.
bool initFonts(std::string* error);

// Advance width of the text in pixels.
float textWidth(const std::string& text, float size, FontStyle style);
// Draws the text with its left end at x and its baseline at y into the mask.
void drawText(Mask& mask, const std::string& text, float x, float baseline, float size, FontStyle style);
// Centres one line on (cx, cy), using the cap height for vertical centring.
void drawTextCentred(Mask& mask, const std::string& text, float cx, float cy, float size, FontStyle style);
// Breaks text into lines no wider than maxWidth (explicit '\n' kept).
std::vector<std::string> wrapText(const std::string& text, float maxWidth, float size, FontStyle style);
