#pragma once

// The interactive orthographic view of the figure: a list of scene objects
// (mesh, texture, placement, base transform), turned with a trackball,
// framed with a zoom, and one selected object that an embedded manipulator
// moves, turns and resizes. Everything a scene object names belongs to the
// caller, who keeps it alive while it is in the view; the viewer reads it at
// every draw and writes the selected object's placement back through it.

#include "geometry/Mesh.h"
#include "geometry/Point.h"
#include "geometry/Quaternion.h"
#include "geometry/Trackball.h"
#include "widgets/SGroup.h"
#include "widgets/SWidget.h"

#include <cstdint>
#include <vector>

class Bitmap;
class Manipulator;
class SSlider;

// A transform (rotation R, uniform scale s, translation t) mapping p to
// R(p) s + t.
struct Placement {
    Quaternion rotation;
    double scale = 1.0;
    Point translation;
};

// outer after inner: (normalise(R1 R2), s1 s2, R1(t2) s1 + t1).
Placement composePlacements(const Placement& outer, const Placement& inner);
// (conjugate R, 1 / s, conjugate R applied to -t, times 1 / s).
Placement invertPlacement(const Placement& p);
Point applyPlacement(const Placement& p, const Point& v);

// Orthographic half-extents for a view of w x h at the given zoom:
// h0 = 0.3 + 0.3 zoom on the shorter side, stretched by the aspect ratio on
// the longer one; a zero height counts as a square view.
void viewHalfExtents(int w, int h, double zoom, double& halfX, double& halfY);

class Viewer : public SGroup {
public:
    Viewer();
    ~Viewer() override;

    void onRelease() override;
    void onPress() override;
    void onMove() override;
    void draw() override;

    // An object with identity placement and base transform, not selected.
    void addObject(Mesh* mesh, Bitmap* texture);
    // Null transform pointers stand for the shared identity parts. select
    // makes the object the selected one; scalable shows the manipulator's
    // scale handles.
    void addObject(Mesh* mesh, Bitmap* texture, bool select, bool scalable, Quaternion* rotation, double* scale,
                   Point* translation, Quaternion* baseRotation, double* baseScale, Point* baseTranslation);
    // Empties the scene and hides the manipulator. Needs no GL context: the
    // scene's GL textures are deleted by the next draw (menus clear the scene
    // from their callbacks, outside the canvas's context).
    void clear();
    // After a change of the scene: bounds and selection box; the textures are
    // marked for making again at the next draw. Needs no GL context.
    void prepare();
    // Binds object i's texture, creating and uploading it when needed. GL.
    void bindTexture(int i);
    // Deletes every texture object the viewer made, now. GL.
    void releaseTextures();
    // Deletes the textures given up by clear and prepare; the draw does this
    // first. GL.
    void deleteStaleTextures();
    // Front view to side view (90 degrees about y) and back.
    void toggleSideView();
    void setZoom(double value);
    // Reads the manipulator and writes the selected object's new placement
    // P' = B^-1 M B P0 through its placement pointers.
    void manipulatorChanged();

    int objectCount() const { return int(meshes.size()); }

    // Scene object lists, one entry per object; glNames may lag behind.
    std::vector<Mesh*> meshes;
    std::vector<Bitmap*> textures;
    std::vector<Quaternion*> rotations;
    std::vector<double*> scales;
    std::vector<Point*> translations;
    std::vector<Quaternion*> baseRotations;
    std::vector<double*> baseScales;
    std::vector<Point*> baseTranslations;
    std::vector<int32_t> glNames;
    // Texture names given up by clear and prepare, deleted by the next draw.
    std::vector<int32_t> staleTextures;
    // Whether the draw has made every object's texture since the last prepare.
    bool texturesMade = false;

    Trackball trackball;
    bool prepared = false;
    int32_t selected = -1;
    Point boundsMinimum;
    Point boundsMaximum;
    SWidget background;
    Manipulator* manipulator;
    double zoom = 0.75;

private:
    // Moves the texture names into staleTextures (no GL).
    void dropTextures();
    // Deletes the stale textures and makes any missing ones, in the draw.
    void makeTextures();
    void computeBounds();
    void prepareSelection();
    void drawObject(int i);
};

// The program's viewer and its zoom slider, set by whoever builds the
// screen; the zoom-in step below works on them.
extern Viewer* mainViewer;
extern SSlider* mainZoomSlider;

// Animator: takes the zoom 0.1 closer per step until it reaches 0; keeps
// the zoom slider in step. Ignores the widget it runs for.
bool zoomInStep(SCore* ignored);
// Callbacks for the screen's controls.
void viewerZoomSet(SSlider* slider, int code, double value);
void viewerSideViewPressed(SWidget* button, int code);
