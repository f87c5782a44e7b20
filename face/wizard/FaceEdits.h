#pragma once

// What the user edits in the face creator, as one flat list of numbers for
// the undo history (EditHistory.h), and the marks that turn the user's
// actions into its steps: the front and side alignments, the front and side
// outline factors, the eye and mouth lines, the ear placement, the side
// photo's mirror and the final view's three sliders. Values the steps derive
// from these (handle positions, meshes, textures) are not in it: they are
// made again from it.
//
// An edit runs from beginFaceEdit (before it changes anything) to
// endFaceEdit (when the pointer lets go), so one drag is one step, however
// many moves it had. Anything that changed the values between two edits was
// not the user (a placement found on a photo, a new photo, a step's entry)
// and is taken into every step when the next edit begins.

#include "face/wizard/EditHistory.h"

struct FaceState;

// The edited values of st in a fixed order; unpack writes them back (all
// but the mirror, which needs the photo flipped: see FaceUndo.h).
EditHistory::Values packFaceEdits(const FaceState& st);
void unpackFaceEdits(const EditHistory::Values& values, FaceState& st);
// Where the mirror and the three slider values lie in the list.
bool isMirroredIn(const EditHistory::Values& values);
// Whether a and b differ in anything but the three slider values.
bool differBeyondSliders(const EditHistory::Values& a, const EditHistory::Values& b);

// Empties the history down to the values as they are now; the launch calls it.
void startEditHistory();
// The user starts changing the values: what changed since the last step
// without the user is taken in first. Nothing more while an edit is open.
void beginFaceEdit();
// The edit is over: its values become a step (none when nothing changed).
void endFaceEdit();
// endFaceEdit once no widget holds the pointer: the tick calls it for the
// drags whose release the wizard does not see (the alignment box and the
// ears-ratio slider).
void endFaceEditWhenReleased();
