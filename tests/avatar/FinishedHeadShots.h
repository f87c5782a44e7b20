#pragma once

// Pictures of a face of the library for a person to look at: the face's two
// meshes with their textures, read back from its files as the library reads
// them, drawn as the program draws a textured head, from the front and
// turned by 90 degrees, on the view grey. Offscreen (OSMesa).

#include "avatar/PartFiles.h"
#include "face/fitting/TexturedMeshDraw.h"
#include "geometry/Mesh.h"
#include "images/Bitmap.h"

#include "OffscreenGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Writes <folder>/<name>_front.png and <name>_90.png from face n in the
// documents folder; each picture must show the head over a fair part of it.
inline void keepFinishedHeadShots(const std::string& documents, int n, const std::string& folder,
                                  const std::string& name) {
    constexpr int kSize = 512;
    constexpr unsigned char kGrey = 242;
    Mesh meshes[2];
    Bitmap textures[2];
    const std::string base = documents + "/" + std::to_string(n);
    readPartMesh((base + "_face_model1").c_str(), meshes[0]);
    readPartMesh((base + "_face_model2").c_str(), meshes[1]);
    readPartTexture((base + "_face_texture1").c_str(), textures[0]);
    readPartTexture((base + "_face_texture2").c_str(), textures[1]);
    ASSERT_FALSE(meshes[0].triangles.empty());
    ASSERT_GT(textures[0].getWidth(), 0);

    OffscreenGL gl(kSize, kSize);
    ASSERT_TRUE(gl.isOk());
    std::filesystem::create_directories(folder);
    for (int degrees : {0, 90}) {
        SCOPED_TRACE(degrees);
        glViewport(0, 0, kSize, kSize);
        glClearColor(kGrey / 255.0f, kGrey / 255.0f, kGrey / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.8, 0.8, -0.8, 0.8, -4, 4);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(degrees, 0, 1, 0);
        GLuint names[2];
        glGenTextures(2, names);
        for (int part = 0; part < 2; ++part) {
            if (textures[part].getWidth() == 0)
                continue;
            Bitmap rgb(textures[part]);
            rgb.setTransparencyFlag(false);
            glBindTexture(GL_TEXTURE_2D, names[part]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, rgb.getWidth(), rgb.getHeight(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                         rgb.getData());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            drawTexturedMesh(meshes[part]);
        }
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(2, names);

        std::vector<unsigned char> rgba(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Bitmap shot(kSize, kSize);
        int head = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* p = rgba.data() + (size_t(kSize - 1 - y) * kSize + x) * 4;
                shot.setPixel(x, y, p[0], p[1], p[2]);
                head += !(p[0] == kGrey && p[1] == kGrey && p[2] == kGrey);
            }
        EXPECT_GT(head, kSize * kSize / 10);
        const std::string path = folder + "/" + name + (degrees == 0 ? "_front.png" : "_90.png");
        EXPECT_TRUE(shot.save(path.c_str(), false)) << path;
    }
}
