#pragma once

// The faces page of the main screen and its dialogs: the "face" menu of the
// library's faces, the hand-over of a head the face creator finished, and
// the question before a face is erased. It changes the figure only through
// the composition and the library only through FaceLibrary.

class Bitmap;
class Mesh;
class SCore;
class SDialog;
class SMenu;
class SWidget;

// The "face" menu: first the "new face" tile (properties "id" = -1, "type" =
// "new_face"), which runs the launch setNewFaceLaunch gives and is never
// selected, then one thumbnail item per face listedFaceNumbers() gives; none
// removable, single selection, the composition's select and remove callbacks
// for the faces. The actions below work on the menu built last.
SMenu* buildFaceMenu();

// A menu item for face n: its thumbnail in a bitmap the item owns, named by
// the thumbnail path, properties "id" = n and "type" = "face".
SWidget* makeFaceMenuItem(int n);

// The screen's message dialog, which asks the erase question and tells of a
// face that could not be saved.
void setFaceMenuDialog(SDialog* dialog);
// What the "new face" tile runs: the same launch as the screen's button.
void setNewFaceLaunch(void (*launch)());

// What the face creator delivers when a head is finished.
struct CreatedFace {
    const Mesh* mesh1;
    const Bitmap* texture1;
    const Mesh* mesh2;
    const Bitmap* texture2;
    const Bitmap* thumbnail;
};

// Takes a finished head: saves it, makes it current, lists it in the face
// menu, applies it and closes the face creator. A thumbnail not wider than
// 1 pixel means the creation was abandoned: only the closing runs. A save
// that fails changes neither the library nor the figure: the message dialog
// says so and the creator goes back to its final view, head and all, where
// Finish tries again.
void addCreatedFace(const CreatedFace& result);

// The main screen's tick: when the shown face creator has finished, takes
// its result into addCreatedFace.
void takeFinishedFace();

// The "face_erase" button: asks for confirmation of erasing the selected
// face with a picture of its thumbnail in the message dialog.
void askEraseSelectedFace(SWidget* button, int code);
// The dialog's answer; only "yes" erases.
void answerEraseFace(SWidget* button, int code);
// The confirmation picture for a thumbnail (200 x 200, grey (242, 242, 242)).
void makeEraseConfirmation(const Bitmap& thumbnail, Bitmap& picture);
// The face an open erase dialog would erase, -1 when none.
int faceAwaitingErase();
