#pragma once

#include "geometry/Point.h"

#include <string>
#include <vector>

class Bitmap;
class Mesh;
class SCore;
class SMenu;
class SSlider;

// The figure assembled from catalogue parts: the menus of Models/, the
// dispatcher that turns a click on a menu item into a change of
// avatarState(), the baked copies in figure space and the automatic
// manipulation target.

extern const char* const kModelsFolder;  // "Models/"

// Catalogue numbers run from 0 to kCatalogueSize - 1.
constexpr int kCatalogueSize = 20;

// Models/ + n + "_" + type + suffix.
std::string cataloguePath(int n, const char* type, const char* suffix);

// True when the part's thumbnail loads larger than 1 x 1.
bool catalogueItemExists(const char* type, int n);

// The menu named type with one thumbnail item per existing part (properties
// "id" and "type"), none removable, the chosen and removed callbacks below.
// withGreyImages derives the items' hover, pressed and unsensible looks.
// Single selection for "body", "hair" and "basis", several for the others.
SMenu* buildCatalogueMenu(const char* type, bool withGreyImages);

// The menus' onSelect: a click on a selected item selects it for
// manipulation, otherwise it chooses it; the clicked item shows its remove
// button (never in the colour menus).
void catalogueItemChosen(SMenu* menu, SCore* item);
// The menus' onRemove: deselects the item and removes the part.
void catalogueItemRemoved(SMenu* menu, SCore* item);

enum class DispatchAction { choose, remove, selectForManipulation };

// Runs the action for the part type ("face", "hair", "body", "face_acc",
// "basis", "hair_color", "basis_color") and number, then rebuilds the scene
// and asks for a redraw. Unknown types change nothing but the redraw.
void dispatch(DispatchAction action, const char* type, int id);

// The single actions on avatarState() (without the rebuild).
void applyFace(int n);
void chooseHair(int n);
void chooseHairColour(int n);
void chooseBody(int n);
void addAccessory(int n);
void removeAccessory(int n);
void chooseBasis(int n);
void chooseBasisColour(int n);

// Slider callbacks of the main screen.
void headSizeChanged(SSlider* slider, int code, double value);
void skinSliderChanged(SSlider* slider, int code, double value);

// Brings the baked copies (every part in figure space) up to date, fitting
// the basis when there is one.
void refreshBakedCopies();
// Reshapes the basis under the figure as it stands now.
void refitBasis();
// The union of the boxes of the parts exportParts lists, without the basis;
// false (and zero bounds) for a figure without vertices.
bool figureBounds(Point& minimum, Point& maximum);

// Refreshes the baked copies and lists them with their textures, in the
// order face 1, face 2, hair, accessories, body, basis (each when present).
void exportParts(std::vector<const Mesh*>& meshes, std::vector<const Bitmap*>& textures);
