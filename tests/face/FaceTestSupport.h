#pragma once

// Shared set-up of the face creator tests: an offscreen GL context of the
// program window's real size (704 x 576), the toolkit at that size, the
// repository's skins, and a freshly reset wizard.

#include "OffscreenGL.h"

#include <GL/gl.h>

#include "face/wizard/FaceState.h"
#include "face/wizard/FaceSteps.h"
#include "face/wizard/ImageStore.h"
#include "geometry/Angles.h"
#include "images/Bitmap.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

constexpr int kWindowWidth = 704;
constexpr int kWindowHeight = 576;

inline std::string resourceFolder() { return std::string(QUIBLI_SOURCE_DIR) + "/Resources/"; }

inline Bitmap solidImage(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    Bitmap image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, r, g, b);
    return image;
}

// A closed sphere of radius 0.5 about the origin; its texture coordinates
// project it onto a photo spanning -0.5..0.5, along z (front) or along x
// (side).
inline Mesh photoSphere(bool sideCoordinates) {
    Mesh m;
    const int rings = 24, segments = 48;
    for (int i = 0; i <= rings; ++i) {
        const double lat = kPi * (double(i) / rings - 0.5);
        for (int j = 0; j < segments; ++j) {
            const double lon = 2 * kPi * (j + 0.5) / segments;
            m.vertices.emplace_back(0.5 * std::cos(lat) * std::sin(lon), 0.5 * std::sin(lat),
                                    0.5 * std::cos(lat) * std::cos(lon));
        }
    }
    auto index = [&](int i, int j) { return std::uint16_t(i * segments + (j % segments)); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            Triangle a, b;
            a.v[0] = index(i, j);
            a.v[1] = index(i, j + 1);
            a.v[2] = index(i + 1, j);
            b.v[0] = index(i, j + 1);
            b.v[1] = index(i + 1, j + 1);
            b.v[2] = index(i + 1, j);
            m.triangles.push_back(a);
            m.triangles.push_back(b);
        }
    for (const Triangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const Point& p = m.vertices[t.v[k]];
            const double across = sideCoordinates ? p.z : p.x;
            m.textureCoordinates.emplace_back((across / 0.5 + 1) / 2, (1 - p.y / 0.5) / 2, 0);
        }
    return m;
}

// The wizard as a launch leaves it, at step 10 with the placeholder photo.
class FaceCreatorTest : public ::testing::Test {
protected:
    OffscreenGL gl{kWindowWidth, kWindowHeight};

    void SetUp() override {
        ASSERT_TRUE(gl.isOk());
        resetToolkitForTesting();
        setScreenSize(kWindowWidth, kWindowHeight);
        setSkinFolder(resourceFolder().c_str());
        faceState() = FaceState();
        faceState().skinDirectory = resourceFolder();
        // No generic head unless a test asks for one: the default folder is
        // relative, and the head's overlay would change what the view shows
        // with the folder a test happens to start in.
        faceState().modelsDirectory = std::string(QUIBLI_SOURCE_DIR) + "/tests/face/";
        resetFaceCreator();
    }
    void TearDown() override { resetToolkitForTesting(); }

    // Puts a plain photo into the store as the given step's photo and marks
    // it present, as loading one would.
    static void givePhoto(int step, unsigned char r = 200, unsigned char g = 120, unsigned char b = 90) {
        FaceState& st = faceState();
        const bool front = step == kStepFrontPhoto;
        imageStore().put(front ? "image_front.bmp" : "image_side.bmp", solidImage(512, 512, r, g, b));
        (front ? st.frontPhotoPresent : st.sidePhotoPresent) = true;
    }
    // Runs ticks until the page slide is over; returns how many it took.
    static int finishSlide(int limit = 100) {
        int ticks = 0;
        while (faceState().slide.active && ticks < limit) {
            faceCreatorTick();
            ++ticks;
        }
        return ticks;
    }
};

#include "face/wizard/FaceCreator.h"

#include <memory>

// The creator widget over the right half of the window, as the program
// places it, fully shown.
class FaceCreatorWidgetTest : public FaceCreatorTest {
protected:
    std::unique_ptr<FaceCreator> creator;

    void SetUp() override {
        FaceCreatorTest::SetUp();
        creator.reset(new FaceCreator());
        creator->fillScreen();
        creator->setX(0);
        creator->xScreenWidthFactor = 0.5;
        creator->setY(0);
        creator->setWidth(0);
        creator->widthScreenWidthFactor = 0.5;
        creator->opacity = 1;
        topGroup()->add(creator.get());
    }
    void TearDown() override {
        FaceCreatorTest::TearDown();
        creator.reset();
    }
    // One frame as the program paints it.
    void paint() {
        gl.clear(1, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        drawAll();
    }
};
