#include "avatar/MainScreen.h"

#include "avatar/AvatarState.h"
#include "avatar/Composition.h"
#include "avatar/FaceLibrary.h"
#include "avatar/FaceMenu.h"
#include "face/alignment/FaceManipulator.h"
#include "manipulators/Manipulator.h"
#include "face/photos/ImageAreaSelector.h"
#include "face/photos/PhotoPrep.h"
#include "face/wizard/FaceCreator.h"
#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "images/Bitmap.h"
#include "shell/DesktopServices.h"
#include "upload/FigureSave.h"
#include "upload/OrderUpload.h"
#include "upload/ShopAddress.h"
#include "upload/UploadDialog1.h"
#include "upload/UploadDialog2.h"
#include "viewer/Viewer.h"
#include "widgets/Buttons.h"
#include "widgets/Effects.h"
#include "widgets/SDialog.h"
#include "widgets/SMenu.h"
#include "widgets/SPacker.h"
#include "widgets/SSlider.h"
#include "widgets/STab.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <string>
#include <vector>

MainScreenState& mainScreen() {
    static MainScreenState state;
    return state;
}

namespace {

// Normal and current look of the five tab buttons.
const char* const kTabSkins[5][2] = {{"tab_1", "tab_current_1"},
                                     {"tab_2", "tab_current_2"},
                                     {"tab_3", "tab_current_3"},
                                     {"tab_4", "tab_current_4"},
                                     {"tab_5", "tab_current_5"}};

// A 4 x 4 picture of one colour, made from one pixel as the other flat
// pictures of the program are.
Bitmap* makeFlatBitmap(unsigned char r, unsigned char g, unsigned char b) {
    Bitmap* image = new Bitmap(1, 1);
    image->setPixel(0, 0, r, g, b);
    image->resize(4, 4);
    return image;
}

SWidget* makeImage(const char* skin) {
    SWidget* w = new SWidget();
    w->name = skin;
    w->normalBitmap = loadNamedBitmap(skin);
    return w;
}

// An order's own copy of the figure, taken on this thread when it starts:
// the worker that packs it never reads the avatar, which the user may go on
// changing meanwhile.
void takeOrderFigure(OrderFigure& figure) {
    std::vector<const Mesh*> meshes;
    std::vector<const Bitmap*> textures;
    exportParts(meshes, textures);
    for (size_t i = 0; i < meshes.size(); ++i) {
        OrderPart part;
        part.name = "part " + std::to_string(i);
        part.mesh = *meshes[i];
        if (i < textures.size() && textures[i])
            part.texture = *textures[i];
        figure.parts.push_back(std::move(part));
    }
    const AvatarState& a = avatarState();
    figure.zeroBody = a.bodyPresent && a.zeroBody;
}

// The order dialog offers the sizes of the chosen body.
void uploadButtonPressed(SWidget*, int) {
    const AvatarState& a = avatarState();
    openOrderDialog(a.bodyPresent && a.zeroBody);
}

// Saving offers the sizes an order would.
void saveFigureButtonPressed(SWidget*, int) {
    const AvatarState& a = avatarState();
    openSaveFigureDialog(a.bodyPresent && a.zeroBody);
}

// A new skinned button named after its skin.
SWidget* makeButton(const char* skin, SCallback callback) {
    SWidget* w = new SWidget();
    ::makeButton(*w, skin, skin, callback);
    return w;
}

// Centred on 3W/4, bottom edge 4 pixels above the bottom of the area.
void placeAtBottomOfRightHalf(SWidget* w) {
    w->setX(0);
    w->xBitmapWidthFactor = -0.5;
    w->xScreenWidthFactor = 0.75;
    w->setY(0);
    w->y = -4;
    w->yBitmapHeightFactor = -1;
    w->yScreenHeightFactor = 1;
    w->fitBitmap();
}

// Along the bottom of the left half, 16 pixels in from either side.
void placeColourMenu(SMenu* menu) {
    menu->marginX = 4;
    menu->marginY = 4;
    menu->setX(16);
    menu->setY(0);
    menu->setWidth(0);
    menu->width = -32;
    menu->widthScreenWidthFactor = 0.5;
    menu->setHeight(32);
    menu->y = -32;
    menu->yScreenHeightFactor = 1;
    menu->multiSelect = false;
    for (SCore* item : menu->items.children)
        menu->setRemovable(item, false);
}

void brightnessSliderChanged(SSlider*, int, double value) { setSkinBrightness(value); }
void contrastSliderChanged(SSlider*, int, double value) { setSkinContrast(value); }

// Centred on W/4 with its top at H + top.
SSlider* makeSkinSlider(int top, SSliderCallback callback) {
    SSlider* s = new SSlider(true);
    s->setWidth(160);
    s->setX(0);
    s->x = -(s->pixelWidth() / 2);
    s->xScreenWidthFactor = 0.25;
    s->setY(top);
    s->yScreenHeightFactor = 1;
    s->opacity = 0;
    // Range and value before any callback, so building runs none.
    s->setRange(-1, 1);
    s->setValue(0);
    s->setCallback(callback);
    return s;
}

SWidget* makeSkinLabel(const char* skin, int top) {
    SWidget* w = makeImage(skin);
    w->fitBitmap();
    w->setX(0);
    w->x = -(w->pixelWidth() / 2);
    w->xScreenWidthFactor = 0.25;
    w->setY(top);
    w->yScreenHeightFactor = 1;
    w->opacity = 0;
    return w;
}

// A labelled vertical slider of the left column.
SPacker* makeSliderRow(const char* skin, SSlider*& slider, double value, SSliderCallback callback) {
    SPacker* row = new SPacker();
    row->horizontal = true;
    row->setWidth(64);
    row->setHeight(128);
    row->spacing = 0;
    row->add(makeImage(skin));
    slider = new SSlider(false);
    slider->setHeight(128);
    slider->setRange(0, 1);
    slider->setValue(value);
    slider->setCallback(callback);
    row->add(slider);
    return row;
}

// The face creator's launch also brings the figure close, so the new head
// is seen large when it arrives.
void zoomInOnLaunch(SWidget*, int) {
    if (Viewer* v = mainScreen().viewer)
        addAnimator(v, zoomInStep, true);
}

// Show and hide leave a widget that is in the middle of a fade alone; fade
// in and out restart a fade unless the widget is already at its end.
void show(SCore* w) {
    if (w && w->opacity == 0)
        addAnimator(w, fadeIn, true);
}
void hide(SCore* w) {
    if (w && w->opacity == 1)
        addAnimator(w, fadeOut, true);
}
void fadeWidgetIn(SCore* w) {
    if (w && w->opacity != 1)
        addAnimator(w, fadeIn, true);
}
void fadeWidgetOut(SCore* w) {
    if (w && w->opacity != 0)
        addAnimator(w, fadeOut, true);
}
void showIf(SCore* w, bool condition) {
    if (condition)
        show(w);
    else
        hide(w);
}

double faceCreatorOpacity() {
    const FaceCreator* creator = mainScreen().faceCreator;
    return creator ? creator->opacity : 0;
}

void updateSkinSlider(SSlider* slider, SWidget* label) {
    if (!slider || !label)
        return;
    const AvatarState& a = avatarState();
    const bool wanted = a.bodyPresent && a.targetBody && a.faceNumber != -1;
    if (wanted && slider->opacity == 0) {
        addAnimator(slider, fadeIn, true);
        addAnimator(label, fadeIn, true);
    } else if (!wanted && slider->opacity == 1) {
        addAnimator(slider, fadeOut, true);
        addAnimator(label, fadeOut, true);
    }
}

// The "tshirt" button: takes a print off, or asks for a picture file.
void tshirtButtonPressed(SWidget*, int) {
    const Bitmap& print = avatarState().tshirtPicture;
    if (print.getWidth() != 0 || print.getHeight() != 0)
        clearTshirtPicture();
    else
        chooseFileToOpen("*", "", chooseTshirtPicture);
}

// The sliders show the skin values the composition has just reset; their
// callbacks run as for a user's move.
void showSkinValues() {
    const AvatarState& a = avatarState();
    MainScreenState& s = mainScreen();
    if (s.skinBrightnessSlider)
        s.skinBrightnessSlider->setValue(a.skinBrightness);
    if (s.skinContrastSlider)
        s.skinContrastSlider->setValue(a.skinContrast);
}

// A saved face brings the erase button at once; the built-in face takes it
// away at once (the tick only fades it with the page for a saved face).
void showEraseButtonForFace(int number) {
    if (SWidget* erase = mainScreen().eraseButton)
        erase->opacity = number == -1 ? 0 : 1;
}

// The "new face" tile of the faces page launches as the button does, even
// while the button is hidden.
void launchLikeTheButton() {
    if (SWidget* launch = mainScreen().launchButton)
        launch->fireCallbacks(kCallbackReleaseInside);
}

} // namespace

void connectFigureToScreen() {
    MainScreenState& s = mainScreen();
    setFigureViewer(s.viewer);
    FigureHooks hooks;
    hooks.skinValuesReset = showSkinValues;
    hooks.faceApplied = showEraseButtonForFace;
    setFigureHooks(hooks);
    setFaceMenuDialog(s.messageDialog);
    setNewFaceLaunch(launchLikeTheButton);
}

int currentTabPage() {
    const STab* tab = mainScreen().tabControl;
    return tab ? tab->pages.getIndex() : -1;
}

const char* guidePageAddress() {
    static std::string address;
    address = shopUrl("/SW/guide.html");
    return address.c_str();
}

void openGuidePage(SWidget*, int) { openWithSystem(guidePageAddress()); }

void buildMainScreen(int width, int height) {
    MainScreenState& s = mainScreen();
    AvatarState& a = avatarState();

    seedSampleFace();
    setSkinFolder("Resources/");
    loadDefaultParts();

    ImageAreaSelector* selector = new ImageAreaSelector();
    selector->opacity = 0;
    setImageAreaSelector(selector);

    // The one reusable message dialog; its users set it up before showing.
    s.messageDialog = new SDialog();
    s.messageDialog->setup(loadNamedBitmap("upload_mess_bots"), false, nullptr);
    modalGroup()->add(s.messageDialog);
    s.messageDialog->opacity = 0;
    setPhotoRefusedHandler(showPhotoRefused);

    s.uploadDialog2 = new UploadDialog2();
    s.uploadDialog2->opacity = 0;
    modalGroup()->add(s.uploadDialog2);
    s.uploadDialog1 = new UploadDialog1();
    s.uploadDialog1->opacity = 0;
    modalGroup()->add(s.uploadDialog1);
    setUploadWidgets(s.uploadDialog1, s.uploadDialog2, s.messageDialog);
    s.saveDialog = buildSaveFigureDialog();
    s.saveDialog->opacity = 0;
    modalGroup()->add(s.saveDialog);
    setOrderFigureSource(takeOrderFigure);

    s.faceCreator = new FaceCreator();
    s.faceCreator->opacity = 0;
    s.faceCreator->fillScreen();
    s.faceCreator->setX(0);
    s.faceCreator->xScreenWidthFactor = 0.5;
    s.faceCreator->setY(0);
    s.faceCreator->setWidth(0);
    s.faceCreator->widthScreenWidthFactor = 0.5;

    s.viewer = new Viewer();
    s.viewer->fillParent();
    s.viewer->setWidth(0);
    s.viewer->widthParentWidthFactor = 0.5;
    mainViewer = s.viewer;

    s.hairColorMenu = buildCatalogueMenu("hair_color", false);
    placeColourMenu(s.hairColorMenu);
    s.hairColorMenu->opacity = 0;
    s.basisColorMenu = buildCatalogueMenu("basis_color", true);
    placeColourMenu(s.basisColorMenu);
    s.basisColorMenu->opacity = 0;

    s.skinBrightnessSlider = makeSkinSlider(-64, brightnessSliderChanged);
    s.brightnessLabel = makeSkinLabel("skin_brightness", -88);
    s.skinContrastSlider = makeSkinSlider(-24, contrastSliderChanged);
    s.contrastLabel = makeSkinLabel("skin_contrast", -40);

    // The tab area: five tab buttons over one page per kind of part.
    s.tabArea = new SGroup();
    s.tabControl = new STab();
    s.tabControl->tabs.spacing = 0;
    s.faceMenu = buildFaceMenu();
    s.bodyMenu = buildCatalogueMenu("body", true);
    s.hairMenu = buildCatalogueMenu("hair", true);
    s.faceAccMenu = buildCatalogueMenu("face_acc", true);
    s.basisMenu = buildCatalogueMenu("basis", true);
    SMenu* pages[] = {s.faceMenu, s.bodyMenu, s.hairMenu, s.faceAccMenu, s.basisMenu};
    for (int i = 0; i < 5; ++i) {
        pages[i]->opacity = i == 0 ? 1 : 0;
        SWidget* button = new SWidget();
        button->name = kTabSkins[i][0];
        button->normalBitmap = loadNamedBitmap(kTabSkins[i][0]);
        button->unsensibleBitmap = loadNamedBitmap(kTabSkins[i][1]);
        deriveStateBitmaps(button);
        s.tabControl->tabs.add(button);
    }
    for (SMenu* page : pages)
        s.tabControl->pages.add(page);
    s.tabControl->fillParent();
    s.tabControl->setX(0);
    s.tabControl->xScreenWidthFactor = 0.5;
    s.tabControl->setWidth(0);
    s.tabControl->widthScreenWidthFactor = 0.5;
    s.tabControl->height = -32;

    s.greyBand = new SWidget();
    s.greyBand->name = "grey_band";
    s.greyBand->normalBitmap = makeFlatBitmap(128, 128, 128);
    s.greyBand->fillParent();
    s.greyBand->setX(0);
    s.greyBand->xParentWidthFactor = 0.5;
    s.greyBand->setWidth(0);
    s.greyBand->widthParentWidthFactor = 0.5;
    s.greyBand->setHeight(62);

    s.eraseButton = makeButton("face_erase", askEraseSelectedFace);
    placeAtBottomOfRightHalf(s.eraseButton);
    s.eraseButton->opacity = 0;
    s.tshirtButton = makeButton("tshirt", tshirtButtonPressed);
    placeAtBottomOfRightHalf(s.tshirtButton);
    s.tshirtButton->opacity = 0;

    // The alignment box lies in front of the face creator and shows with it.
    s.alignmentBox = new FaceManipulator();
    s.alignmentBox->opacity = 0;

    SGroup* top = topGroup();
    top->add(s.alignmentBox);
    top->add(s.faceCreator);
    top->add(s.tshirtButton);
    top->add(s.eraseButton);
    top->add(s.tabArea);
    s.tabArea->add(s.tabControl);
    s.tabArea->add(s.greyBand);

    s.launchButton = makeButton("button_1", wizardButtonHandler);
    s.launchButton->name = "launchFaceCreator";
    s.launchButton->callbacks.push_back(zoomInOnLaunch);
    SPacker* headRow = makeSliderRow("head_size", s.headSizeSlider, a.headSize, headSizeChanged);
    SPacker* zoomRow = makeSliderRow("zoom", s.zoomSlider, s.viewer->zoom, viewerZoomSet);
    mainZoomSlider = s.zoomSlider;

    s.uploadButton = makeButton("upload_button", uploadButtonPressed);
    s.uploadButton->x = -10;
    s.uploadButton->xBitmapWidthFactor = -1;
    s.uploadButton->xScreenWidthFactor = 0.5;
    s.uploadButton->y = 32;
    // Under the order button, right edges aligned.
    s.saveFigureButton = makeButton("save_figure_button", saveFigureButtonPressed);
    s.saveFigureButton->x = -10;
    s.saveFigureButton->xBitmapWidthFactor = -1;
    s.saveFigureButton->xScreenWidthFactor = 0.5;
    s.saveFigureButton->y = 84;
    s.sideViewButton = makeButton("viewer_axis", viewerSideViewPressed);
    s.sideViewButton->x = 70;
    s.sideViewButton->y = 10;
    s.helpButton = makeButton("help", openGuidePage);
    s.helpButton->x = 10;
    s.helpButton->y = 10;

    SPacker* column = new SPacker();
    column->horizontal = false;
    column->vAlign = 0;
    column->spacing = 16;
    column->setX(10);
    column->setWidth(110);
    column->add(s.launchButton);
    column->add(headRow);
    column->add(zoomRow);
    s.leftColumn = column;

    s.frontArrow = makeImage("front_arrow");
    s.frontArrow->isSensible = false;
    s.frontArrow->x = 64;
    s.frontArrow->y = -173;
    s.frontArrow->yScreenHeightFactor = 0.5;
    s.viewerArrow = makeImage("viewer_arrow");
    s.viewerArrow->isSensible = false;
    s.viewerArrow->x = 60;
    s.viewerArrow->xScreenWidthFactor = 0.2;
    s.viewerArrow->y = 150;
    s.viewerArrow->yScreenHeightFactor = 0.5;

    for (SCore* w : std::initializer_list<SCore*>{s.hairColorMenu, s.basisColorMenu, s.skinBrightnessSlider,
                                                  s.skinContrastSlider, s.brightnessLabel, s.contrastLabel,
                                                  s.helpButton, s.uploadButton, s.saveFigureButton,
                                                  s.sideViewButton})
        top->add(w);
    top->add(s.frontArrow);
    addAnimator(s.frontArrow, timedFadeOut7, false);
    top->add(s.viewerArrow);
    addAnimator(s.viewerArrow, timedFadeOut7, false);
    top->add(column);
    top->add(s.viewer);

    connectFigureToScreen();

    s.logo = showModalMessage("logo", makeVeil(1));

    requestRedraw();
    setScreenSize(width, height);
}

void animationStep() {
    MainScreenState& s = mainScreen();
    AvatarState& a = avatarState();

    // Hover follows widgets that appear or vanish under a still pointer.
    ++s.tickCounter;
    if (s.tickCounter % 64 == 0)
        mouseMove(pointerX, pointerY);

    // The default figure enters the view on the first tick.
    if (s.viewer) {
        if (!s.firstTickDone) {
            applyDefaultFace();
            applyDefaultBody();
            rebuildScene();
            s.firstTickDone = true;
        }
        s.viewer->manipulator->hoverCheck();
    }

    // Fades, shakes and slides advance; the tab page shown picks the part
    // the viewer's manipulator moves.
    runAnimators();
    updateManipulationTarget(currentTabPage());

    const double creator = faceCreatorOpacity();

    // Ordering and saving only for a saved face on a catalogue body, creator away.
    showIf(s.uploadButton, !(a.faceNumber == -1 || a.bodyId == -1 || creator != 0));
    showIf(s.saveFigureButton, !(a.faceNumber == -1 || a.bodyId == -1 || creator != 0));

    // The upload's follow-up, busy cursor and dialog 2's tick.
    uploadFrameTick();

    // The shown face creator's own tick.
    if (s.faceCreator && s.faceCreator->opacity == 1) {
        faceCreatorTick();
        if (faceState().redrawRequest)
            requestRedraw();
    }

    // Launch only while the built-in face is shown and the creator is away.
    const bool offerLaunch = creator == 0 && !(a.facePresent && a.faceNumber != -1);
    if (offerLaunch)
        show(s.launchButton);
    if (!offerLaunch)
        hide(s.launchButton);

    // A finished head joins the library.
    takeFinishedFace();

    // The erase button belongs to the faces page.
    if (a.faceNumber != -1) {
        if (currentTabPage() != 0)
            fadeWidgetOut(s.eraseButton);
        else
            fadeWidgetIn(s.eraseButton);
    }

    // A colour menu shows while its part is chosen and is the target.
    showIf(s.hairColorMenu, a.hairPresent && a.targetHair);
    showIf(s.basisColorMenu, a.basisPresent && a.targetBasis);

    // The skin sliders show while the body of a saved face is the target.
    updateSkinSlider(s.skinBrightnessSlider, s.brightnessLabel);

    // Only bodies 1 and 3 carry a print, and only on the bodies page.
    if (currentTabPage() == 1 && (a.bodyId == 1 || a.bodyId == 3))
        fadeWidgetIn(s.tshirtButton);
    else
        fadeWidgetOut(s.tshirtButton);

    updateSkinSlider(s.skinContrastSlider, s.contrastLabel);

    // The alignment box shows with the creator.
    if (s.alignmentBox)
        s.alignmentBox->opacity = faceCreatorOpacity();

    reportFaceCreator(s.launchButton);
}

void mainScreenKeyPressed(int) {}

void mainScreenFileOffered(const char* path) { offerDroppedFile(path); }

void showPhotoRefused(const char*) {
    SDialog* dialog = mainScreen().messageDialog;
    if (!dialog)
        return;
    dialog->setup(loadNamedBitmap("photo_unusable_mess"), false, nullptr);
    dialog->show();
    requestRedraw();
}
