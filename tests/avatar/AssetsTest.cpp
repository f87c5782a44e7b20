// The data beside the program: every skin, resource file and catalogue part
// the code loads by name must be there and readable, and the generic head
// must keep the proportions the fitting defaults are made for.

#include "geometry/Mesh.h"
#include "images/Bitmap.h"
#include "tools/AssetList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kRoot = QUIBLI_SOURCE_DIR;
const std::string kResources = kRoot + "/Resources/";
const std::string kModels = kRoot + "/Models/";

bool loadsAsImage(const std::string& path, int& w, int& h) {
    Bitmap b;
    b.load(path.c_str());
    w = b.getWidth();
    h = b.getHeight();
    return w > 1 && h > 1;
}

bool loadsAsImage(const std::string& path) {
    int w, h;
    return loadsAsImage(path, w, h);
}

// The skin lookup tries the PNG first, then the BMP.
bool skinLoads(const std::string& name) {
    return loadsAsImage(kResources + name + ".png") || loadsAsImage(kResources + name + ".bmp");
}

void readMesh(const std::string& path, Mesh& m) {
    ObjReadReport report = m.loadObj(path.c_str());
    EXPECT_EQ(report.droppedTriangles, 0) << path;
    EXPECT_FALSE(report.wasCut()) << path;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// String literals passed to the skin lookups in the program's sources.
std::set<std::string> skinNamesInSources() {
    std::set<std::string> names;
    const std::regex call(R"((loadNamedBitmap|showModalMessage)\s*\(([^;]*))");
    const std::regex literal("\"([^\"]*)\"");
    for (const char* dir : {"widgets", "face", "avatar", "viewer", "upload", "shell"}) {
        DIR* d = opendir((kRoot + "/" + dir).c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            std::string file = e->d_name;
            if (file.size() < 4 || file.substr(file.size() - 4) != ".cpp")
                continue;
            std::string text = readText(kRoot + "/" + dir + "/" + file);
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                std::string args = (*it)[2];
                args = args.substr(0, args.find(')'));
                for (std::sregex_iterator lit(args.begin(), args.end(), literal); lit != end; ++lit)
                    names.insert((*lit)[1]);
            }
        }
        closedir(d);
    }
    return names;
}

TEST(Assets, EverySkinLoadsAsNonEmptyImage) {
    for (const char* name : kSkinNames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(skinLoads(name));
    }
}

TEST(Assets, SkinNamesUsedInTheSourcesAreInTheList) {
    std::set<std::string> listed(std::begin(kSkinNames), std::end(kSkinNames));
    for (const std::string& name : skinNamesInSources()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(listed.count(name)) << "add the skin to tools/AssetList.h and draw it in make_skins";
        EXPECT_TRUE(skinLoads(name));
    }
}

TEST(Assets, SkinsFitTheirPlaces) {
    // Sizes the layout depends on: the face creator's button row holds four
    // buttons in 352 pixels, the dialog button row is 64 high, the tabs share
    // the right half, the upload menu items fit two to a 256-pixel row.
    struct Case {
        const char* name;
        int maxW, maxH;
    };
    const Case cases[] = {
        {"cancel", 90, 56},          {"faceCreator_pause", 60, 56},    {"faceCreator_previous", 96, 56},
        {"faceCreator_next", 96, 56}, {"alert_ok", 96, 56},             {"alert_yes", 120, 64},
        {"alert_no", 120, 64},        {"tab_1", 70, 62},                {"tab_current_5", 70, 62},
        {"help", 56, 56},             {"viewer_axis", 56, 56},          {"button_1", 110, 120},
        {"head_size", 44, 128},       {"zoom", 44, 128},                {"slider_vertical_background", 20, 128},
        {"erase_face_mess", 180, 90}, {"upload_2_inches", 104, 48},     {"faceCreator_tips_1", 240, 90},
        {"tshirt", 352, 32},          {"face_erase", 352, 32},          {"close", 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        ASSERT_TRUE(loadsAsImage(kResources + c.name + ".png", w, h));
        EXPECT_LE(w, c.maxW);
        EXPECT_LE(h, c.maxH);
    }
}

TEST(Assets, ResourceFilesLoad) {
    for (const char* file : kResourceImageFiles) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(loadsAsImage(kResources + file));
    }
    int w = 0, h = 0;
    EXPECT_TRUE(loadsAsImage(kResources + kIconPng, w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    std::string xpm = readText(kResources + kIconXpm);
    EXPECT_NE(xpm.find("\"32 32 "), std::string::npos);
    for (const char* file : kResourceMeshFiles) {
        SCOPED_TRACE(file);
        Mesh m;
        readMesh(kResources + file, m);
        EXPECT_FALSE(m.vertices.empty());
        EXPECT_FALSE(m.triangles.empty());
        EXPECT_LE(m.vertices.size(), 32768u);
    }
}

TEST(Assets, PlaceholderPhotosAndHandlesHaveTheirSizes) {
    int w = 0, h = 0;
    for (const char* file : {"front_empty.png", "side_empty.png"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(loadsAsImage(kResources + file, w, h));
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 512);
    }
    // Only the ring between radius 20 and 32 of a 100 x 100 handle shows.
    for (const char* file : {"handle0.bmp", "handle1.bmp", "handle2.bmp"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(loadsAsImage(kResources + file, w, h));
        EXPECT_EQ(w, 100);
        EXPECT_EQ(h, 100);
    }
}

TEST(Assets, GenericHeadKeepsTheFittingProportions) {
    Mesh head, ears;
    readMesh(kModels + kGenericMeshFiles[0], head);
    readMesh(kModels + kGenericMeshFiles[1], ears);
    ASSERT_FALSE(head.vertices.empty());
    ASSERT_FALSE(ears.vertices.empty());
    EXPECT_LE(head.vertices.size() + ears.vertices.size(), 32768u);
    // The face creator moves both by (0, -0.09, 0).
    float top = -1e9f, widest = 0, chin = 1e9f, frontZ = -1e9f, backZ = 1e9f, noseY = 0;
    for (const Point& p : head.vertices) {
        float y = p.y - 0.09f;
        top = std::max(top, y);
        if (y > -0.2f)
            widest = std::max(widest, std::fabs(p.x));
        if (std::fabs(p.x) < 0.02f && p.z > 0.1f)
            chin = std::min(chin, y);
        if (p.z > frontZ) {
            frontZ = p.z;
            noseY = y;
        }
        backZ = std::min(backZ, p.z);
    }
    const float tolerance = 0.02f;
    EXPECT_NEAR(top, 0.506f, tolerance);
    EXPECT_NEAR(widest, 0.268f, tolerance);
    EXPECT_NEAR(chin, -0.297f, tolerance);
    // Facing +z: the nose tip is the frontmost point, between eyes and mouth.
    EXPECT_GT(frontZ, 0.3f);
    EXPECT_LT(backZ, -0.3f);
    EXPECT_GT(noseY, -0.144f);
    EXPECT_LT(noseY, 0.08f);
    // Two ears at the sides, at eye to nose height.
    Point lo, hi;
    Mesh::boundingBox(ears.vertices, lo, hi);
    EXPECT_LT(lo.x, -0.25f);
    EXPECT_GT(hi.x, 0.25f);
    EXPECT_NEAR((lo.y + hi.y) / 2 - 0.09f, 0.05f, 0.06f);
}

// Six times the signed volume enclosed by the triangles: positive when they
// face outwards.
double signedVolume(const Mesh& m) {
    double v = 0;
    for (const Triangle& t : m.triangles) {
        const Point &a = m.vertices[t.v[0]], &b = m.vertices[t.v[1]], &c = m.vertices[t.v[2]];
        v += dot(a, cross(b, c));
    }
    return v;
}

TEST(Assets, GenericHeadIsClosedAndFacesOutwards) {
    Mesh head, ears;
    readMesh(kModels + kGenericMeshFiles[0], head);
    readMesh(kModels + kGenericMeshFiles[1], ears);
    // Every edge of the head borders exactly two triangles, once each way.
    std::map<std::pair<int, int>, int> edges;
    for (const Triangle& t : head.triangles)
        for (int k = 0; k < 3; ++k)
            ++edges[{t.v[k], t.v[(k + 1) % 3]}];
    for (const auto& e : edges) {
        ASSERT_EQ(e.second, 1) << e.first.first << "-" << e.first.second;
        ASSERT_EQ(edges.count({e.first.second, e.first.first}), 1u) << e.first.first << "-" << e.first.second;
    }
    EXPECT_GT(signedVolume(head), 0);
    EXPECT_GT(signedVolume(ears), 0);
}

TEST(Assets, CatalogueIsComplete) {
    for (const CatalogueType& type : kCatalogue)
        for (int n = 0; n < type.count; ++n) {
            std::string base = kModels + std::to_string(n) + "_" + type.type;
            SCOPED_TRACE(base);
            EXPECT_TRUE(loadsAsImage(base + "_thumbnail.bmp"));
            if (type.hasModel) {
                Mesh m;
                readMesh(base + "_model.obj", m);
                EXPECT_FALSE(m.triangles.empty());
                EXPECT_LE(m.vertices.size(), 32768u);
            }
            if (type.hasTexture) {
                EXPECT_TRUE(loadsAsImage(base + "_texture.bmp"));
            }
            if (type.hasDefinition) {
                EXPECT_TRUE(loadsAsImage(base + "_definition.bmp"));
            }
            if (type.isBody) {
                int w = 0, h = 0, mw = 0, mh = 0;
                EXPECT_TRUE(loadsAsImage(base + "_texture_clothes.bmp", w, h));
                EXPECT_TRUE(loadsAsImage(base + "_texture_skin.bmp", mw, mh));
                EXPECT_EQ(w, 512);
                EXPECT_EQ(mw, w);
                EXPECT_EQ(mh, h);
            }
        }
    // Nothing past the shipped count is offered by accident.
    for (const CatalogueType& type : kCatalogue) {
        std::string next = kModels + std::to_string(type.count) + "_" + type.type + "_thumbnail.bmp";
        EXPECT_FALSE(loadsAsImage(next)) << next;
    }
}

bool isSkin(const Bitmap& mask, int x, int y) {
    unsigned char r, g, b;
    mask.getPixel(x, y, r, g, b);
    bool nearBlack = r <= 1 && g <= 1 && b <= 1, nearWhite = r >= 254 && g >= 254 && b >= 254;
    return !nearBlack && !nearWhite;
}

TEST(Assets, BodiesShowSkinAndKeepThePrintAreaOnTheShirt) {
    struct Case {
        int body;
        int printY;  // -1: no print
    };
    const Case cases[] = {{0, -1}, {1, 80}, {2, -1}, {3, 406}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Bitmap mask;
        mask.load((kModels + std::to_string(c.body) + "_body_texture_skin.bmp").c_str());
        ASSERT_GT(mask.getWidth(), 1);
        int skin = 0;
        for (int y = 0; y < mask.getHeight(); ++y)
            for (int x = 0; x < mask.getWidth(); ++x)
                skin += isSkin(mask, x, y);
        EXPECT_GT(skin, 1000);  // hands, neck and arms take the face's colour
        if (c.printY < 0)
            continue;
        // The largest print is 64 x 64 around the centre: all of it cloth.
        int skinInPrint = 0;
        for (int y = c.printY - 32; y < c.printY + 32; ++y)
            for (int x = 384 - 32; x < 384 + 32; ++x)
                skinInPrint += isSkin(mask, x, y);
        EXPECT_EQ(skinInPrint, 0);
    }
}

TEST(Assets, SampleFaceHasItsFiveFiles) {
    Bitmap thumb;
    thumb.load((kResources + "0_face_thumbnail.bmp").c_str());
    EXPECT_GT(thumb.getWidth(), 1);
    EXPECT_GT(thumb.getHeight(), 1);
    Mesh m1, m2;
    readMesh(kResources + "0_face_model1", m1);
    readMesh(kResources + "0_face_model2", m2);
    EXPECT_TRUE(m1.hasTextureCoordinates());
    EXPECT_TRUE(m2.hasTextureCoordinates());
    // Together they are the head and the ears: the seam patch adds faces only
    // along the back.
    EXPECT_GT(m1.triangles.size(), 10 * m2.triangles.size());
}

}  // namespace
