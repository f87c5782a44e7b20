#pragma once

#include "geometry/Point.h"

#include <string>
#include <vector>

class Bitmap;
class Mesh;
class SCore;
class SMenu;
class SSlider;
class Viewer;

// The figure assembled from catalogue parts: the default parts, the menus of
// Models/, the dispatcher that turns a click on a menu item into a change of
// avatarState(), the scene built into the viewer, the baked copies in figure
// space and the manipulation target. It reads the library and the catalogue
// through FaceLibrary and PartFiles and never reaches into the screen: what
// the screen shows beside the viewer it learns through FigureHooks.

// What the screen registers to follow changes the composition makes outside
// the viewer. Hooks left empty are skipped.
struct FigureHooks {
    // The skin values in the record were reset to 0; the sliders showing
    // them should follow (running their change callbacks is fine).
    void (*skinValuesReset)() = nullptr;
    // A face was applied: a saved one (number >= 0) or the built-in one (-1).
    void (*faceApplied)(int number) = nullptr;
};
void setFigureHooks(const FigureHooks& hooks);

// The viewer the scene is built into; without one rebuildScene does nothing
// and the manipulation target only changes the record.
void setFigureViewer(Viewer* viewer);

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

// Reads the default face meshes and the default body mesh from
// "Resources/" and makes the default texture (4 x 4 of grey 200). An
// unreadable model leaves its mesh empty.
void loadDefaultParts();

// The built-in face: both face meshes and textures from the default parts,
// head placement reset, skin values at 0, target cleared.
void applyDefaultFace();
// The built-in body: the default body mesh with the default texture, head
// translation reset, skin values at 0, body mesh rescaled by the head
// size, target cleared.
void applyDefaultBody();

// A head just made by the face creator becomes the current face, not yet
// saved (its number is left as it was): head translation reset, skin values
// at 0.
void takeCreatedFace(const Mesh& mesh1, const Bitmap& texture1, const Mesh& mesh2, const Bitmap& texture2);

// Both skin values back to 0, and the skinValuesReset hook.
void resetSkinValues();

// Refills the viewer from the record: face meshes on the head placement,
// hair and accessories on their placements with the head placement as
// base, then the body and the basis; requests a redraw. Does nothing
// without a viewer.
void rebuildScene();

// Clears every target flag and the accessory id, and gives the viewer's
// manipulator the translation axis factors (1, 1, 1).
void clearManipulationTarget();

// Points the manipulation target at the part of the tab page shown (0
// faces, 1 bodies, 2 hair, 3 face accessories, 4 bases) when that part
// exists and is not the target yet. The scene is not rebuilt; the next
// rebuild selects the part.
void updateManipulationTarget(int page);

// Loads a picture file as the t-shirt print; an unusable file changes
// nothing. Recomposes, rebuilds the scene and asks for a redraw.
void chooseTshirtPicture(const char* path);
// Takes the print off, recomposes, rebuilds and asks for a redraw.
void clearTshirtPicture();

// The head-size slider's callback: rescales the body, refits the basis,
// rebuilds the scene.
void headSizeChanged(SSlider* slider, int code, double value);
// A skin value (-1 to 1) changed: recomposes the body texture and rebuilds.
void setSkinBrightness(double value);
void setSkinContrast(double value);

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
