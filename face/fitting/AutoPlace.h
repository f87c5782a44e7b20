#pragma once

// Automatic placement of the generic head on a newly set photo. On a front
// photo the face is found by the landmark finder's detector, or by the
// cascade detector where that finds none, and the 68 landmarks placed in
// its box give the front alignment, the eye and mouth lines, the chin and
// the outline along the jaw (FaceLandmarks68.h). Without the landmark model
// the cascades find the eyes and mouth themselves. On a side photo the
// profile cascade gives the side alignment and the mirror. Nothing found,
// or a finding outside sane limits, leaves every value as it was. The
// program ships no detector data of its own: without the system's cascades
// the feature is off.
//
// Findings are in the photo frame of the sheet the image lies on (-1..1,
// y up; see Landmarks.h).

#include "face/fitting/FaceLandmarks68.h"
#include "face/fitting/Landmarks.h"

#include <string>

class Bitmap;
class Mesh;

struct PhotoPoint {
    double x = 0;
    double y = 0;
};

// Where the image handed to the finders lies on its square sheet (pixels).
struct SheetPlacement {
    int left = 0;
    int top = 0;
    int size = 512;
};

struct FrontFinding {
    bool found = false;
    // The face box, and the eyes at image left and right.
    PhotoPoint boxMin, boxMax;
    PhotoPoint eyeLeft, eyeRight;
    bool eyesFound = false;  // false: the eyes are guessed from the box
    bool mouthFound = false;
    PhotoPoint mouth;  // centre of the mouth, when found
    // The 68 landmarks, when the landmark finder placed them; the eyes above
    // are then the centres of its eye contours.
    bool hasPoints = false;
    PhotoPoint points[kFacePoints];
    double turn = 0;              // degrees the photo was turned to find it
    bool boxFromCascade = false;  // the landmark finder's detector found none
    bool turnedSearch = false;    // the looks on the turned photo ran first
};

struct ProfileFinding {
    bool found = false;
    // The face looks towards image left in the image as given.
    bool looksLeft = false;
    // The profile box in the image as it looks once turned to face right.
    PhotoPoint boxMin, boxMax;
};

// The cascade folder: an explicit one (tests; the program takes the
// environment variable QUIBLI_CASCADES), or "" to look where the system
// installs them. Changing it drops the cascades already loaded.
void setCascadeDirectory(const std::string& directory);
// Loads the cascades on first use. False, with one line on standard output,
// when they are missing or unreadable; the placement is then off.
bool autoPlacementAvailable();

// Finders on an image lying at sheet on the photo sheet. The front finder
// uses the landmark model, waiting for its reading (see LandmarkModel.h):
// call it off the GUI thread; CascadesOnly finds eyes and mouth with the
// cascades alone, as without the model.
enum class FrontFinder { Landmarks, CascadesOnly };
FrontFinding findFrontFace(const Bitmap& image, const SheetPlacement& sheet,
                           FrontFinder finder = FrontFinder::Landmarks);
ProfileFinding findProfile(const Bitmap& image, const SheetPlacement& sheet);

// The finding the landmark finder makes of 68 points (photo frame): the eyes
// are the centres of the eye contours, the mouth where the lips meet.
FrontFinding findingFromPoints(const PhotoPoint points[kFacePoints]);

// Turns a finding into placement values. False (and marks untouched) when
// nothing was found or the result is outside sane limits. The outline
// factors are snapped to the face's edges in image.
bool placeFront(LandmarkState& marks, const FrontFinding& finding, const Bitmap& image,
                const SheetPlacement& sheet);
// The front placement off the GUI thread. request hands a copy of the photo
// and of marks to the placement thread, replacing any placement not yet
// taken. take, polled by the GUI thread, never blocks: it says Waiting until
// the result is there, then applies it to marks once, unless marks changed
// since the request (a drag: KeptDrag, the drag wins). Off: the cascades are
// missing and nothing was looked for; Idle: nothing was requested.
enum class FrontPlacement { Idle, Waiting, Placed, NotFound, KeptDrag, Off };
void requestFrontPlacement(const Bitmap& image, const SheetPlacement& sheet, const LandmarkState& marks);
FrontPlacement takeFrontPlacement(LandmarkState& marks);
// True from a request until its result has been taken.
bool frontPlacementInFlight();

// The placed front handles in the photo frame, as one line of text for the
// program's report: "outline=x,y;... features=x,y;..." with the 20 outline
// handles, then start and end of the two eye lines and the two mouth halves.
std::string describeFrontHandles(const LandmarkState& marks);

// The side-frame points of the generic head that a side placement puts on
// the photo: the eye, the mouth corner, the chin and the top of the head.
struct SideHeadPoints {
    PhotoPoint eye, mouth, chin, top;
};
SideHeadPoints sideHeadPoints(const Mesh& head);
// The side placement lays the generic head's eye and chin on the profile.
bool placeSide(LandmarkState& marks, const ProfileFinding& finding, const SideHeadPoints& head);

// Snaps the side outline handles to the head's edge in sheetImage (the whole
// square side sheet as shown) along each handle's ray from the side centre,
// within 0.8 to 1.25 of where they lie. Needs the outline points and centre
// (computeSideOutline). False, the factors untouched, when one was moved
// already or the image is empty.
bool snapSideOutline(LandmarkState& marks, const Bitmap& sheetImage);
// The same, only while the side alignment is still the one the last side
// placement set (a profile was found and nobody moved the head since).
bool snapPlacedSideOutline(LandmarkState& marks, const Bitmap& sheetImage);

// Where a placement puts the marked points on its photo (photo frame): the
// eye centres, mouth corners, chin and top of the head. On a side photo
// only the visible eye and mouth corner count; they are given as eyeLeft
// and mouthLeft, and the others repeat them.
struct PlacedLandmarks {
    PhotoPoint eyeLeft, eyeRight;
    PhotoPoint mouthLeft, mouthRight;
    PhotoPoint chin, top;
};
PlacedLandmarks frontLandmarks(const LandmarkState& marks);

PlacedLandmarks sideLandmarks(const LandmarkState& marks, const SideHeadPoints& head);
