#pragma once

// The program's one screen: the viewer with its column of controls on the
// left, the tab area with one page per kind of part on the right (the face
// creator covers it while a face is made), the small buttons, the skin
// sliders and colour menus, and the dialogs in "modal". buildMainScreen
// makes the tree once; animationStep keeps the context-dependent controls
// shown or hidden on every tick.
//
// A new control takes a pointer in MainScreenState, its widget and place in
// buildMainScreen, and, when it depends on the figure, one rule in
// animationStep that derives its visibility from avatarState(). The modules
// below the screen (composition, face menu) never touch its widgets; what
// they must show at once goes through the hooks of connectFigureToScreen.

class FaceCreator;
class FaceManipulator;
class SDialog;
class SGroup;
class SMenu;
class SSlider;
class STab;
class SWidget;
class UploadDialog1;
class UploadDialog2;
class Viewer;

// Pointers to the screen's widgets, set by buildMainScreen and valid until
// the process ends. Only the screen changes these widgets: the composition
// and the face menu tell it what changed through the hooks it registers
// (connectFigureToScreen), and the tick derives the rest from the state.
struct MainScreenState {
    Viewer* viewer = nullptr;
    FaceCreator* faceCreator = nullptr;
    FaceManipulator* alignmentBox = nullptr;
    SDialog* messageDialog = nullptr;
    UploadDialog1* uploadDialog1 = nullptr;
    UploadDialog2* uploadDialog2 = nullptr;
    UploadDialog1* saveDialog = nullptr;  // the order's size dialog, dressed for saving
    SGroup* tabArea = nullptr;
    STab* tabControl = nullptr;
    SMenu* faceMenu = nullptr;
    SMenu* bodyMenu = nullptr;
    SMenu* hairMenu = nullptr;
    SMenu* faceAccMenu = nullptr;
    SMenu* basisMenu = nullptr;
    SMenu* hairColorMenu = nullptr;
    SMenu* basisColorMenu = nullptr;
    SSlider* skinBrightnessSlider = nullptr;
    SSlider* skinContrastSlider = nullptr;
    SWidget* brightnessLabel = nullptr;
    SWidget* contrastLabel = nullptr;
    SSlider* headSizeSlider = nullptr;
    SSlider* zoomSlider = nullptr;
    SWidget* eraseButton = nullptr;
    SWidget* tshirtButton = nullptr;
    SWidget* launchButton = nullptr;
    SWidget* uploadButton = nullptr;
    SWidget* saveFigureButton = nullptr;
    SWidget* helpButton = nullptr;
    SWidget* sideViewButton = nullptr;
    SWidget* frontArrow = nullptr;
    SWidget* viewerArrow = nullptr;
    SGroup* leftColumn = nullptr;
    SWidget* greyBand = nullptr;
    SWidget* logo = nullptr;
    int tickCounter = 0;
    bool firstTickDone = false;
};

MainScreenState& mainScreen();

// Builds the whole tree for a width x height drawing area, shows the
// start-up logo and stores the size as the drawing-area size. Run once.
void buildMainScreen(int width, int height);

// Points the composition at the viewer, registers the screen's hooks for
// the skin sliders and the erase button, and gives the face menu the
// message dialog and the launch of its "new face" tile, all as they stand
// in mainScreen(). buildMainScreen runs
// it; a test that sets the pointers by hand runs it after.
void connectFigureToScreen();

// One tick of the screen (every 10 ms timer and every idle event).
void animationStep();

// Key presses are ignored; dropped files go to the face creator.
void mainScreenKeyPressed(int key);
void mainScreenFileOffered(const char* path);
// Tells the user, in the message dialog, that a chosen or dropped file
// cannot be used as a photo.
void showPhotoRefused(const char* path);

// The current page of the tab control (0 faces, 1 bodies, 2 hair, 3 face
// accessories, 4 bases); -1 before the first draw picks one.
int currentTabPage();

// The guide page's address and the help button's action.
const char* guidePageAddress();
void openGuidePage(SWidget* button, int code);
