// Installs the program into a temporary prefix, as `cmake --install` does for
// a package, and starts the installed launcher the way a desktop menu would:
// from outside the source tree, with a user's own HOME.
#include "GuiSession.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The files of the sample face that the library seeds into a new Documents/.
const char* const kSampleFaceFiles[] = {"0_face_model1", "0_face_model2", "0_face_texture1", "0_face_texture2",
                                        "0_face_thumbnail.bmp"};

// Sets an environment variable for the scope of a test; null unsets it.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const char* value) : name(variable) {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (hadOld)
            setenv(name, oldValue.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool hadOld = false;
    std::string oldValue;
};

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = new TempDir();
        installStatus = runWithDisplay({QUIBLI_CMAKE, "--install", QUIBLI_BUILD_DIR, "--prefix", prefix->path()}, "",
                                       &installLog);
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }

    // Starts the installed launcher with HOME set to home and waits for the
    // window; the launcher runs from an unrelated directory.
    void startLauncher(ChildProgram& app, XvfbDisplay& x, const std::string& home, const std::string& cwd) {
        ScopedVariable setHome("HOME", home.c_str());
        ASSERT_TRUE(app.start({prefix->file("bin/quibli")}, cwd, x.name()));
        ScreenRect canvas;
        ASSERT_TRUE(pollUntil([&] { return findClientArea(x.name(), "Quibli", canvas) && canvas.width >= 704; }))
            << app.output() << app.errorOutput();
    }

    static TempDir* prefix;
    static int installStatus;
    static std::string installLog;
};

TempDir* Installed::prefix = nullptr;
int Installed::installStatus = -1;
std::string Installed::installLog;

TEST_F(Installed, LaysOutProgramsDataMenuEntryAndIcons) {
    ASSERT_EQ(installStatus, 0) << installLog;
    for (const char* path : {"bin/quibli", "lib/quibli/quibli", "lib/quibli/pixdown", "share/quibli/Resources/logo.png",
                             "share/quibli/Models/head.obj", "share/applications/quibli.desktop",
                             "share/icons/hicolor/48x48/apps/quibli.png", "share/icons/hicolor/256x256/apps/quibli.png",
                             "share/man/man1/quibli.1.gz", "share/doc/quibli/copyright"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(fs::exists(prefix->file(path)));
    }
    // pixdown is run by the program only; it must not land on the user's PATH.
    EXPECT_FALSE(fs::exists(prefix->file("bin/pixdown")));

    std::string out;
    EXPECT_EQ(runWithDisplay({"desktop-file-validate", prefix->file("share/applications/quibli.desktop")}, "", &out),
              0)
        << out;
}

TEST_F(Installed, LauncherPreparesEachUsersOwnLibrary) {
    ASSERT_EQ(installStatus, 0) << installLog;
    if (!guiToolsAvailable())
        SKIP_FOR_MISSING_TOOL(guiToolsMissingMessage());
    TempDir firstHome, secondHome, elsewhere;
    XvfbDisplay x;
    ASSERT_TRUE(x.start());

    const fs::path firstWork = fs::path(firstHome.path()) / ".local/share/quibli";
    {
        ScopedVariable noData("XDG_DATA_HOME", nullptr);
        ChildProgram app;
        startLauncher(app, x, firstHome.path(), elsewhere.path());
        for (const char* name : kSampleFaceFiles) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(pollUntil([&] { return fs::exists(firstWork / "Documents" / name); }));
        }
        EXPECT_EQ(fs::canonical(firstWork / "Resources"), fs::canonical(prefix->file("share/quibli/Resources")));
        EXPECT_EQ(fs::canonical(firstWork / "Models"), fs::canonical(prefix->file("share/quibli/Models")));
        app.stop();
    }
    // Work of the first user that the second must never see.
    std::ofstream(firstWork / "Documents" / "1_face_thumbnail.bmp") << "first user's face";

    // The second user names their data folder explicitly.
    const fs::path secondData = fs::path(secondHome.path()) / "data";
    {
        ScopedVariable data("XDG_DATA_HOME", secondData.c_str());
        ChildProgram app;
        startLauncher(app, x, secondHome.path(), elsewhere.path());
        const fs::path documents = secondData / "quibli" / "Documents";
        ASSERT_TRUE(pollUntil([&] { return fs::exists(documents / "0_face_thumbnail.bmp"); }));
        app.stop();
        std::vector<std::string> faces;
        for (const auto& entry : fs::directory_iterator(documents))
            if (entry.path().filename().string().find("_face_") != std::string::npos)
                faces.push_back(entry.path().filename().string());
        for (const std::string& name : faces) {
            SCOPED_TRACE(name);
            EXPECT_EQ(name.rfind("0_face_", 0), 0u);
        }
        EXPECT_FALSE(fs::exists(fs::path(secondHome.path()) / ".local/share/quibli"));
    }
    EXPECT_TRUE(fs::exists(firstWork / "Documents" / "1_face_thumbnail.bmp"));
    // Nothing was written where the launcher was started.
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
