/*
 * Draws a set of textured meshes in an orthographic view turned by a trackball, and lets the
 * selected one be moved with a child manipulator. Each object holds pointers to its own rotation,
 * scale and translation and to a base placement. Drawing applies the placement first, then the
 * base. addObject and clear mark the scene unprepared, and the next draw recomputes bounds, the
 * selection's box and the textures. When the manipulator changes, the selected object's placement
 * is rewritten from the placement saved at selection. GL texture names are only deleted from draw
 * or releaseTextures, through the stale list.
 */
#include "viewer/Viewer.h"

#include "manipulators/Manipulator.h"

#include "images/Bitmap.h"
#include "widgets/SSlider.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>


Viewer* mainViewer = nullptr;
SSlider* mainZoomSlider = nullptr;

namespace {

// What a scene object points at when it is given no transform part.
Quaternion identityRotation(1, 0, 0, 0);
// Shared by every object given no scale or no base scale; one object writing through its pointer
// would change them all.
double unitScale = 1.0;
Point zeroTranslation(0, 0, 0);

// Working storage shared by every draw and every selection: the transformed
// vertices only grow, so a frame allocates nothing once the largest mesh
// has been drawn.
std::vector<Point>& vertexBuffer() {
    static std::vector<Point> buffer;
    return buffer;
}
Mesh& workingMesh() {
    static Mesh mesh;
    return mesh;
}
Placement& placementAtSelection() {
    static Placement p;
    return p;
}

bool isIdentity(const Quaternion& r, double s, const Point& t) {
    // Exact comparison; used only to skip composing the base placement when it changes nothing.
    return s == 1.0 && t.x == 0 && t.y == 0 && t.z == 0 && r.w == 1 && r.x == 0 && r.y == 0 && r.z == 0;
}

// R(p) s + t as a 3 x 4 matrix, so a vertex costs nine multiplications
// instead of a quaternion sandwich.
struct Affine {
    double m[3][4];
};

Affine toAffine(const Quaternion& q, double s, const Point& t) {
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    // The rotation matrix of q (v' = q v q*), for a unit quaternion.
    const double r[3][3] = {{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}};
    Affine a;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            a.m[i][j] = r[i][j] * s;
    }
    a.m[0][3] = t.x;
    a.m[1][3] = t.y;
    a.m[2][3] = t.z;
    return a;
}

// b after a.
Affine then(const Affine& a, const Affine& b) {
    Affine c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += b.m[i][k] * a.m[k][j];
            // b's 3 x 3 part is multiplied into a's full matrix, so a's translation is also
            // carried through b; b's translation is then added. Example: a translates by (1, 0, 0)
            // and b scales by 2, so the result's translation is 2 and x becomes (x + 1) * 2.
            c.m[i][j] = v + (j == 3 ? b.m[i][3] : 0);
        }
    }
    return c;
}

void transformInto(const std::vector<Point>& in, const Affine& a, std::vector<Point>& out) {
    // The output is never shrunk, so callers must read only the first in.size() entries. in and
    // out may be the same vector, as in prepareSelection, since each vertex is read fully before
    // it is written.
    if (out.size() < in.size())
        out.resize(in.size());
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const double x = in[i].x, y = in[i].y, z = in[i].z;
        out[i].x = float(a.m[0][0] * x + a.m[0][1] * y + a.m[0][2] * z + a.m[0][3]);
        out[i].y = float(a.m[1][0] * x + a.m[1][1] * y + a.m[1][2] * z + a.m[1][3]);
        out[i].z = float(a.m[2][0] * x + a.m[2][1] * y + a.m[2][2] * z + a.m[2][3]);
    }
}

void manipulatorChangeHandler(Manipulator* m) {
    // The "Viewer" property is set in the constructor to the viewer that owns this manipulator.
    if (Viewer* v = reinterpret_cast<Viewer*>(getProperty(m, "Viewer")))
        v->manipulatorChanged();
}

} // namespace

Placement composePlacements(const Placement& outer, const Placement& inner) {
    Placement p;
    p.rotation = product(outer.rotation, inner.rotation, true);
    p.scale = outer.scale * inner.scale;
    // inner is applied first: the inner translation is turned and scaled by outer before outer's
    // translation is added.
    p.translation = outer.rotation.rotate(inner.translation) * outer.scale + outer.translation;
    return p;
}

Placement invertPlacement(const Placement& p) {
    Placement q;
    q.rotation = p.rotation.conjugate();
    q.scale = 1.0 / p.scale;
    // Undoes v' = R v s + t as v = R⁻¹ (v' - t) / s, with the conjugate standing for R⁻¹ of a unit
    // quaternion.
    q.translation = q.rotation.rotate(p.translation * -1.0) * (1.0 / p.scale);
    return q;
}

Point applyPlacement(const Placement& p, const Point& v) { return p.rotation.rotate(v) * p.scale + p.translation; }

void viewHalfExtents(int w, int h, double zoom, double& halfX, double& halfY) {
    // The wider side gets the larger half extent. For w 800, h 400 and zoom 1 the aspect is 2 and
    // the base is 0.6, so halfX is 1.2 and halfY is 0.6. A height of 0 counts as square.
    const double a = h == 0 ? 1.0 : double(w) / h;
    const double base = 0.3 + 0.3 * zoom;
    if (a > 1) {
        halfX = a * base;
        halfY = base;
    } else {
        halfX = base;
        halfY = base / a;
    }
}

Viewer::Viewer() : manipulator(new Manipulator()) {
    background.normalBitmap = loadNamedBitmap("viewer_background");
    background.isSensible = false;
    manipulator->opacity = 0;
    add(manipulator);
    manipulator->setChangeCallback(manipulatorChangeHandler);
    setProperty(manipulator, "Viewer", reinterpret_cast<intptr_t>(this));
    trackball.reset();
}

// The manipulator is a child; like every widget it lives as long as the
// program, so it is not deleted here.
Viewer::~Viewer() = default;

void Viewer::addObject(Mesh* mesh, Bitmap* texture) {
    // An object added this way has the identity placement and base and is not selected.
    addObject(mesh, texture, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Viewer::addObject(Mesh* mesh, Bitmap* texture, bool select, bool scalable, Quaternion* rotation, double* uniformScale,
                       Point* translation, Quaternion* baseRotation, double* baseScale, Point* baseTranslation) {
    meshes.push_back(mesh);
    textures.push_back(texture);
    rotations.push_back(rotation ? rotation : &identityRotation);
    scales.push_back(uniformScale ? uniformScale : &unitScale);
    translations.push_back(translation ? translation : &zeroTranslation);
    baseRotations.push_back(baseRotation ? baseRotation : &identityRotation);
    baseScales.push_back(baseScale ? baseScale : &unitScale);
    baseTranslations.push_back(baseTranslation ? baseTranslation : &zeroTranslation);
    prepared = false;
    // Selecting makes the new object current, turns on the manipulator's rotation and translation
    // and, when scalable, its scaling. It then fits the manipulator's box to the object as drawn.
    if (select) {
        selected = int32_t(meshes.size()) - 1;
        manipulator->setSwitches(true, true, scalable);
        prepareSelection();
    }
}

void Viewer::clear() {
    selected = -1;
    manipulator->opacity = 0;
    dropTextures();
    meshes.clear();
    textures.clear();
    rotations.clear();
    scales.clear();
    translations.clear();
    baseRotations.clear();
    baseScales.clear();
    baseTranslations.clear();
    glNames.clear();
    prepared = false;
    // Runs prepare on the empty scene so the bounds go back to zero at once. prepared is then
    // cleared again so the next draw prepares afresh.
    prepare();
    prepared = false;
}

void Viewer::prepare() {
    if (prepared)
        return;
    prepared = true;
    computeBounds();
    prepareSelection();
    // The scene has changed, so every texture name is dropped; makeTextures creates them again in
    // the next draw.
    dropTextures();
}

void Viewer::dropTextures() {
    // A name of -1 marks an object that never got a texture.
    for (int32_t existing : glNames)
        if (existing != -1)
            staleTextures.push_back(existing);
    glNames.clear();
    texturesMade = false;
}

void Viewer::deleteStaleTextures() {
    for (int32_t existing : staleTextures) {
        const GLuint n = GLuint(existing);
        glDeleteTextures(1, &n);
    }
    staleTextures.clear();
}

void Viewer::makeTextures() {
    deleteStaleTextures();
    // Stale names are deleted on every call, even when the textures already exist.
    if (texturesMade)
        return;
    texturesMade = true;
    for (int i = 0; i < objectCount(); ++i)
        bindTexture(i);
}

void Viewer::computeBounds() {
    boundsMinimum = boundsMaximum = Point(0, 0, 0);
    bool first = true;
    for (int i = 0; i < objectCount(); ++i) {
        // Bounds use each object's placement without its base placement; with no vertices at all
        // they stay at zero.
        const Placement p{*rotations[i], *scales[i], *translations[i]};
        for (const Point& v : meshes[i]->vertices) {
            const Point q = applyPlacement(p, v);
            if (first) {
                boundsMinimum = boundsMaximum = q;
                first = false;
            } else {
                boundsMinimum = min(boundsMinimum, q);
                boundsMaximum = max(boundsMaximum, q);
            }
        }
    }
}

void Viewer::prepareSelection() {
    if (selected < 0 || selected >= objectCount())
        return;
    const int i = selected;
    // The placement at selection is kept so that manipulatorChanged can apply the manipulator's
    // whole change since then, not one step at a time.
    Placement& p0 = placementAtSelection();
    p0 = Placement{*rotations[i], *scales[i], *translations[i]};
    const Placement b{*baseRotations[i], *baseScales[i], *baseTranslations[i]};
    Mesh& work = workingMesh();
    work = *meshes[i];
    // The box is taken around the vertices as drawn (placement, then base), so it matches what the
    // user sees; the manipulator's own placement is reset to none.
    transformInto(work.vertices, then(toAffine(p0.rotation, p0.scale, p0.translation),
                                      toAffine(b.rotation, b.scale, b.translation)),
                  work.vertices);
    Point lo, hi;
    Mesh::boundingBox(work.vertices, lo, hi);
    manipulator->setBox(lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    manipulator->resetPlacement();
}

void Viewer::manipulatorChanged() {
    if (selected < 0 || selected >= objectCount())
        return;
    const int i = selected;
    double degrees = 0, ax = 1, ay = 0, az = 0, factor = 1, tx = 0, ty = 0, tz = 0;
    manipulator->getPlacement(degrees, ax, ay, az, factor, tx, ty, tz);
    const Point axis(ax, ay, az), translation(tx, ty, tz);
    Placement m;
    // A zero axis gives the identity rotation.
    m.rotation = axis.computeNorm() != 0 ? Quaternion(degrees, axis) : Quaternion();
    m.scale = factor;
    m.translation = translation;
    const Placement b{*baseRotations[i], *baseScales[i], *baseTranslations[i]};
    // Reading right to left: the saved placement, then the base, then the manipulator's move, then
    // the base undone. The base applied after the result thus gives the manipulator's move of the
    // object as it was drawn at selection.
    const Placement p = composePlacements(
        invertPlacement(b), composePlacements(m, composePlacements(b, placementAtSelection())));
    *rotations[i] = p.rotation;
    *scales[i] = p.scale;
    *translations[i] = p.translation;
}

void Viewer::bindTexture(int i) {
    // New entries are -1, meaning no texture made yet.
    if (glNames.size() < textures.size())
        glNames.resize(textures.size(), -1);
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(1, 1, 1);
    if (glNames[i] != -1) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(glNames[i]));
        return;
    }
    GLuint created = 0;
    glGenTextures(1, &created);
    glNames[i] = int32_t(created);
    glBindTexture(GL_TEXTURE_2D, created);
    // Pixel rows are read with no padding, so a width whose row is not a multiple of 4 bytes still
    // loads correctly.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const Bitmap* b = textures[i];
    // Pictures with transparency are loaded as 4 bytes per pixel, others as 3.
    const GLenum format = b->getTransparencyFlag() ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), b->getWidth(), b->getHeight(), 0, format, GL_UNSIGNED_BYTE,
                 b->getData());
    glEnable(GL_TEXTURE_2D);
    // Modulate multiplies the texture by the current colour, which is set to white above, so the
    // texture shows unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void Viewer::releaseTextures() {
    dropTextures();
    deleteStaleTextures();
}

void Viewer::toggleSideView() {
    double degrees, ax, ay, az;
    trackball.currentRotation(pixelWidth(), pixelHeight(), degrees, ax, ay, az);
    // A view at 0 degrees switches to 90 degrees about the y axis; any other rotation goes back to
    // the front view.
    if (degrees == 0)
        trackball.setRotation(90, 0, 1, 0);
    else
        trackball.setRotation(0, 0, 0, 1);
    requestRedraw();
}

void Viewer::setZoom(double value) {
    zoom = value;
    requestRedraw();
}

void Viewer::onPress() {
    // A hidden viewer, or a press already taken by another widget, is ignored.
    if (effectiveOpacity() == 0 || pressedWidget)
        return;
    const int px = pixelX(), py = pixelY();
    if (pointerX < px || pointerX >= px + pixelWidth() || pointerY < py || pointerY >= py + pixelHeight())
        return;
    // Children, the manipulator among them, get the press first; the trackball only starts when
    // none of them took it.
    SGroup::onPress();
    if (pressedWidget)
        return;
    pressedWidget = this;
    hoveredWidget = this;
    trackball.press(pointerX, pointerY);
}

void Viewer::onMove() {
    if (effectiveOpacity() == 0)
        return;
    SGroup::onMove();
    if (mouseButtonDown) {
        trackball.move(pointerX, pointerY);
        // The trackball follows the pointer while a button is down, but a redraw is only asked for
        // when the pointer is inside or the viewer holds the press.
        if (contains(pointerX, pointerY) || pressedWidget == this)
            requestRedraw();
    }
}

void Viewer::onRelease() {
    // Every child gets the release, whichever widget was pressed.
    for (SCore* c : children)
        c->onRelease();
    if (pressedWidget == this)
        trackball.release(pointerX, pointerY);
}

void Viewer::drawObject(int i) {
    bindTexture(i);
    const Mesh& mesh = *meshes[i];
    std::vector<Point>& out = vertexBuffer();
    Affine a = toAffine(*rotations[i], *scales[i], *translations[i]);
    // The base placement is applied after the object's own, and left out when it is the identity.
    if (!isIdentity(*baseRotations[i], *baseScales[i], *baseTranslations[i]))
        a = then(a, toAffine(*baseRotations[i], *baseScales[i], *baseTranslations[i]));
    transformInto(mesh.vertices, a, out);

    const size_t vertexCount = mesh.vertices.size();
    const bool hasUv = mesh.textureCoordinates.size() >= mesh.triangles.size() * 3;
    glBegin(GL_TRIANGLES);
    for (size_t t = 0; t < mesh.triangles.size(); ++t) {
        const Triangle& tri = mesh.triangles[t];
        // A triangle with a corner index past the vertex list is skipped, not drawn.
        if (tri.v[0] >= vertexCount || tri.v[1] >= vertexCount || tri.v[2] >= vertexCount)
            continue;
        for (int j = 0; j < 3; ++j) {
            const uint16_t v = tri.v[j];
            if (hasUv) {
                const Point& uv = mesh.textureCoordinates[3 * t + j];
                glTexCoord2f(uv.x, uv.y);
            } else {
                // Without texture coordinates for every corner, all corners sample the texture at
                // (0, 0).
                glTexCoord2f(0, 0);
            }
            glVertex3fv(&out[v].x);
        }
    }
    glEnd();
}

void Viewer::draw() {
    if (effectiveOpacity() == 0)
        return;
    // The manipulator shows only while an object is selected.
    manipulator->opacity = selected >= 0 ? 1.0 : 0.0;

    const int w = pixelWidth(), h = pixelHeight();
    double degrees, ax, ay, az;
    trackball.currentRotation(w, h, degrees, ax, ay, az);
    const Point axis(ax, ay, az);
    // The manipulator is given the same rotation as the scene, so its handles turn with the view.
    manipulator->setCamera(degrees != 0 && axis.computeNorm() != 0 ? Quaternion(degrees, axis) : Quaternion());

    prepare();
    makeTextures();

    // Widget y counts down from the top of the screen and GL y counts up from the bottom, hence
    // screenHeight - pixelY() - h.
    setUnitViewport(pixelX(), screenHeight - pixelY() - h, w, h);
    background.setX(pixelX());
    background.setY(pixelY());
    background.setWidth(w);
    background.setHeight(h);
    background.draw();

    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);

    double halfX, halfY;
    viewHalfExtents(w, h, zoom, halfX, halfY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfX, halfX, -halfY, halfY, -2, 2);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(degrees, ax, ay, az);
    const Point extent = boundsMaximum - boundsMinimum;
    double m = std::max(extent.x, std::max(extent.y, extent.z));
    if (!(m > 0))
        m = 1;
    // Scales the largest box side m so that a cube of that side has a diagonal of 2. The figure
    // then stays within ±1 and inside the depth range of -2 to 2 at any rotation.
    const double k = 2 / (std::sqrt(3.0) * m);
    glScaled(k, k, k);
    const Point centre = (boundsMinimum + boundsMaximum) * 0.5;
    // At zoom 1 the box centre moves to the view's centre; at zoom 0 the world origin stays there.
    glTranslated(-zoom * centre.x, -zoom * centre.y, -zoom * centre.z);

    for (int i = 0; i < objectCount(); ++i)
        drawObject(i);

    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Children, the manipulator among them, are drawn after the meshes, and the viewport is then
    // given back to the whole screen.
    SGroup::draw();
    setUnitViewport(0, 0, screenWidth, screenHeight);
}

bool zoomInStep(SCore*) {
    Viewer* v = mainViewer;
    if (!v)
        return false;
    // Each step lowers zoom by 0.1 and returns true. For example 0.15 becomes 0.05; the next step
    // would give -0.05, so zoom is set to 0, the slider follows, and false is returned.
    double z = v->zoom - 0.1;
    if (z <= 0) {
        v->zoom = 0;
        if (mainZoomSlider)
            mainZoomSlider->setValue(0);
        return false;
    }
    v->zoom = z;
    if (mainZoomSlider)
        mainZoomSlider->setValue(z);
    requestRedraw();
    return true;
}

void viewerZoomSet(SSlider*, int, double value) {
    if (mainViewer)
        mainViewer->setZoom(value);
}

void viewerSideViewPressed(SWidget*, int) {
    if (mainViewer)
        mainViewer->toggleSideView();
}
